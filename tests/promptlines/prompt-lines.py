#!/usr/bin/env python3
"""Prompt lines run with the real svn.exe under Wine: the five of the seven
commands, and update, revert, log and status.

    prompt-lines.py [--box] VANTEL SVN_DIR LAUNCHER RUNNER...

For each name below, beside a decoy that a wrongly read line would act on,
in code pages 1252 (English locale) and 932 (Japanese): the stand-in host
(VANTEL, the plug-in beside it) gives each command's line in a working copy;
LAUNCHER runs it through cmd.exe /c and started directly, in a fresh working
copy each; svn status (and for diff the output) tells what it acted on. Every
line must act on exactly its name. Prints the table; exit status 1 if a row
failed. A line through cmd.exe /V:ON (delayed expansion) is shown, not
judged. With --box, only this: a name that svn.exe cannot be given and that
has no short name (its entry vanished) gets a box and no line.
"""
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import unicodedata

# --box: only the box for an entry svn.exe cannot be given (the stand-in sees
# boxes only under a display, where every Wine start is slow).
box_only = sys.argv[1:2] == ["--box"]
arguments = sys.argv[2:] if box_only else sys.argv[1:]
vantel, svn_dir, launcher, *runner = [os.path.abspath(a) if os.path.exists(a) else a for a in arguments]

# (name, decoy or None): the decoy is what cmd's expansion, a best-fit
# conversion or a lost quote would make of the name.
NAMES = [
    ("x %OS% y.txt", "x Windows_NT y.txt"),
    ("%PATH%.txt", None),
    ("100%.txt", "100"),
    ("R&D.txt", "R"),
    ("a^b.txt", "ab.txt"),
    ("Tom & Jerry.txt", "Tom"),
    ("wow!.txt", "wow.txt"),
    ("café.txt", "cafe.txt"),
    ("絵文字😀.txt", None),
    ("能 %OS%.txt", "能 Windows_NT.txt"),  # 能 is 0x94 0x5C in 932: a backslash byte before a quote
    ("ソ.txt", None),
    ("v@", "v"),  # svn reads a final "@..." as a peg revision
    ("-x.txt", None),  # and a leading "-" as an option
    ("plain.txt", None),
]
# The five of the seven commands take every name; the four after them the
# names svn reads apart, one that cmd.exe would expand and one that code
# page 932 cannot hold.
FIVE = ["SVNAdd", "SVNCommit", "SVNDelete", "SVNDiff", "SVNMove"]
FOUR = ["SVNUpdate", "SVNRevert", "SVNLog", "SVNStatus"]
COMMANDS = FIVE + FOUR
FOUR_NAMES = ["v@", "-x.txt", "plain.txt", "x %OS% y.txt", "café.txt"]


def names_for(command):
    return [name for name, _ in NAMES if command in FIVE or name in FOUR_NAMES]
LOCALES = [("en_US.UTF-8", "1252"), ("ja_JP.UTF-8", "932")]

tmp = tempfile.mkdtemp(prefix="qp-prompt-lines.")
failures = 0


def winpath(path):
    return "Z:" + path.replace("/", "\\")


def wine_env(locale):
    env = dict(os.environ, LANG=locale, LC_ALL=locale, WINEPATH=winpath(svn_dir))
    return env


def wine(args, locale, cwd=None, stdin=None):
    return subprocess.run(runner + args, cwd=cwd, env=wine_env(locale), input=stdin, capture_output=True)


def linux_svn(*args, cwd=None):
    env = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8")
    return subprocess.run(["svn", *args], cwd=cwd, env=env, capture_output=True, text=True, check=True).stdout


def svn_path(path):
    """Path as the Linux client reads it on its command line: a final "@"
    after one holding "@", which it would read as a peg revision."""
    return path + "@" if "@" in path else path


def all_files():
    out = []
    for index, (name, decoy) in enumerate(NAMES):
        out.append((name, f"mark-{index}"))
        if decoy:
            out.append((decoy, f"mark-{index}-decoy"))
    return out


def make_repository(label):
    repo = os.path.join(tmp, "repo-" + label)
    subprocess.run(["svnadmin", "create", repo], check=True)
    seed = os.path.join(tmp, "seed-" + label)
    linux_svn("checkout", "-q", "file://" + repo, seed)
    os.makedirs(os.path.join(seed, "files"))
    os.makedirs(os.path.join(seed, "empty"))
    for name, mark in all_files():
        with open(os.path.join(seed, "files", name), "w") as f:
            f.write(f"{mark} base\n")
    linux_svn("add", "-q", "files", "empty", cwd=seed)
    linux_svn("commit", "-q", "-m", "names and decoys", cwd=seed)
    # Revision 1 is the base that update starts from; then one commit per
    # file, whose message log shows.
    for name, mark in all_files():
        with open(os.path.join(seed, "files", name), "a") as f:
            f.write(f"{mark} later\n")
        linux_svn("commit", "-q", "-m", f"changes {mark}", svn_path(os.path.join("files", name)), cwd=seed)
    return "file:///" + winpath(repo).replace("\\", "/")


def checkout(url, folder, locale, label, revision="HEAD"):
    wc = os.path.join(tmp, label)
    done = wine(["svn.exe", "checkout", "-q", "-r", revision, url + "/" + folder, winpath(wc)], locale)
    if done.returncode != 0:
        sys.exit(f"FAIL: svn.exe could not check out {folder}: {done.stderr.decode(errors='replace')}")
    return wc


def status(wc):
    """Each entry's status letters and working revision."""
    out = {}
    for line in linux_svn("status", "-v", cwd=wc).splitlines():
        # "        > moved from X" lines say more of the entry above.
        if len(line) > 8 and not line[8:].lstrip().startswith("> "):
            fields = line[8:].split(None, 3)
            if len(fields) == 4:
                out[fields[3]] = (line[:7].rstrip(), fields[0])
            else:  # unversioned or added: no revisions
                out[line[8:].strip()] = (line[:7].rstrip(), "")
    out.pop(".", None)
    return out


def lines_of(wc, locale):
    """Each (name, command)'s prompt: (text, selstart, sellength), or 'box'."""
    keys = [(name, command) for command in COMMANDS for name in names_for(command)]
    script = "".join(f"select '{name}'\nrun {command}\n" for name, command in keys)
    done = wine([vantel, winpath(wc)], locale, stdin=script.encode())
    out = done.stdout.decode("utf-8", errors="replace").splitlines()
    found = {}
    it = iter(keys)
    for line in out:
        if line.startswith("prompt\t"):
            _, _, _, text, start, length = line.split("\t")
            found[next(it)] = (text.replace("\\t", "\t"), int(start), int(length))
        elif line.startswith("message\t"):
            found[next(it)] = "box"
    if len(found) != len(keys):
        sys.exit(f"FAIL: the stand-in gave {len(found)} of {len(keys)} lines\n{done.stdout.decode(errors='replace')}"
                 f"{done.stderr.decode(errors='replace')}")
    return found


def with_destination(text, start, length, destination):
    units = text.encode("utf-16-le")
    return (units[: 2 * start] + destination.encode("utf-16-le") + units[2 * (start + length):]).decode("utf-16-le")


def cp_of(locale):
    return dict(LOCALES)[locale]


def run_line(line, mode, wc, locale):
    line_file = wc + ".line.txt"  # one working copy's runs go one after the other
    with open(line_file, "w", encoding="utf-8") as f:
        f.write(line)
    return wine([launcher, mode, winpath(line_file)], locale, cwd=wc)


def marks(output, prefix):
    """The files whose marks follow prefix at the start of an output line."""
    got = set()
    for raw in output.splitlines():
        text = raw.decode("latin-1").rstrip("\r")
        if text.startswith(prefix):
            got.add(text[len(prefix):].split(" ")[0])
    by_mark = {mark: name for name, mark in all_files()}
    return sorted(by_mark[m] for m in got if m in by_mark)


def status_names(output, cp):
    """The entries that svn status printed. svn.exe writes names in the code
    page, which may turn one into its decoy's (café.txt into cafe.txt under
    932), so the status letters tell them apart: the names have changed text
    ("M" first), the decoys a changed property ("M" second). A line that
    matches none is kept as it is."""
    def rendered(files):
        # Each name as the code page holds it: its characters replaced, or
        # (best fit) stripped of their accents.
        forms = {}
        for name in files:
            plain = "".join(c for c in unicodedata.normalize("NFKD", name) if not unicodedata.combining(c))
            for form in (name, plain):
                forms[form.encode(f"cp{cp}", errors="replace").decode(f"cp{cp}")] = name
        return forms
    names = rendered(name for name, _ in NAMES)
    decoys = rendered(decoy for _, decoy in NAMES if decoy)
    got = []
    for raw in output.splitlines():
        text = raw.decode(f"cp{cp}", errors="replace").rstrip("\r")
        if len(text) > 8:
            among = names if text[0] == "M" else decoys if text[1] == "M" else {}
            got.append(among.get(text[8:], "?" + text))
    return sorted(got)


def acted_on(command, line, mode, wc, locale):
    before = status(wc)
    done = run_line(line, mode, wc, locale)
    if command == "SVNDiff":
        return marks(done.stdout, "+")
    if command == "SVNLog":
        return marks(done.stdout, "changes ")
    if command == "SVNStatus":
        return status_names(done.stdout, cp_of(locale))
    after = status(wc)
    return sorted(p for p in set(before) | set(after) if before.get(p) != after.get(p))


def row(cp, mode, command, name, line, acted, expected, judged=True):
    """The table's line for one run, and whether it failed."""
    verdict = "ok" if acted == expected else ("FAIL" if judged else "shown")
    acted_text = ", ".join(acted) if acted else "(nothing)"
    text = f"{cp:>4} {mode:<6} {command:<9} {name:<17} {verdict:<5} acted on: {acted_text:<34} line: {line}"
    return text, judged and verdict == "FAIL"


def command_rows(url, lines, locale, cp, mode, command):
    """Every name's line of one command in a working copy of its own."""
    folder = "empty" if command == "SVNAdd" else "files"
    revision = "1" if command == "SVNUpdate" else "HEAD"
    wc = checkout(url, folder, locale, f"{cp}-{mode}-{command}", revision)
    if command == "SVNAdd":
        for name, mark in all_files():
            with open(os.path.join(wc, name), "w") as f:
                f.write(f"{mark} new\n")
    if command in ("SVNDiff", "SVNCommit", "SVNRevert", "SVNStatus"):
        for name, mark in all_files():
            if command == "SVNStatus" and mark.endswith("-decoy"):
                continue
            with open(os.path.join(wc, name), "a") as f:
                f.write(f"{mark} changed\n")
    if command == "SVNStatus":
        decoys = [svn_path(decoy) for _, decoy in NAMES if decoy]
        linux_svn("propset", "-q", "qp:decoy", "yes", *decoys, cwd=wc)
    rows = []
    for index, (name, _) in enumerate(NAMES):
        if name not in names_for(command):
            continue
        prompt = lines[(name, command)]
        expected = [name]
        if prompt == "box":
            rows.append(row(cp, mode, command, name, "(a box)", [], expected))
            continue
        text, start, length = prompt
        if command == "SVNMove":
            text = with_destination(text, start, length, f"moved-{index}.txt")
            expected = sorted([name, f"moved-{index}.txt"])
        rows.append(row(cp, mode, command, name, text, acted_on(command, text, mode, wc, locale), expected))
    return rows


def vanished_entry_gets_a_box(wc, locale, cp):
    """An entry that the code page cannot hold and that is gone from the disk
    when the command runs: a box, no line."""
    global failures
    name = "消えた😀.txt"
    path = os.path.join(wc, name)
    with open(path, "w") as f:
        f.write("x\n")
    host = subprocess.Popen(runner + [vantel, winpath(wc)], env=wine_env(locale), stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    host.stdin.write(f"select '{name}'\npwd\n".encode())
    host.stdin.flush()
    host.stdout.readline()  # the pane's folder: the entry is selected
    os.remove(path)
    out, _ = host.communicate(b"run SVNDelete\nquit\n")
    text = out.decode("utf-8", errors="replace")
    ok = "message\t削除...\t" in text and "prompt\t" not in text and "result\tfalse" in text
    if not ok:
        failures += 1
    print(f"{cp:>4} vanished entry {name}: {'ok' if ok else 'FAIL'} (a box, no line)")
    if not ok:
        print(text)


def main():
    global failures
    # A repository for each way of running, whose commits run beside the other's.
    urls = {mode: make_repository(mode) for mode in ["cmd", "direct"]}
    url = urls["cmd"]
    if box_only:
        for locale, cp in LOCALES:
            vanished_entry_gets_a_box(checkout(url, "files", locale, f"{cp}-box"), locale, cp)
        return 1 if failures else 0
    expected_rows = 0
    for locale, cp in LOCALES:
        lines = lines_of(checkout(url, "files", locale, f"lines-{cp}"), locale)
        # Each command in each mode in a working copy of its own, four at a
        # time; the table in order. Commits go to files of their own.
        jobs = [(mode, command) for mode in ["cmd", "direct"] for command in COMMANDS]
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            results = list(pool.map(lambda job: command_rows(urls[job[0]], lines, locale, cp, *job), jobs))
        for rows in results:
            for text, failed in rows:
                print(text)
                failures += failed
                expected_rows += 1
        # Delayed expansion takes "!" whatever the quoting: shown, not judged.
        wc = checkout(url, "files", locale, f"{cp}-cmdv")
        text = lines[("wow!.txt", "SVNDelete")][0]
        print(row(cp, "cmd/V", "SVNDelete", "wow!.txt", text, acted_on("SVNDelete", text, "cmdv", wc, locale),
                  ["wow!.txt"], judged=False)[0])
    print(f"{expected_rows} rows, {failures} failed")
    return 1 if failures else 0


try:
    sys.exit(main())
finally:
    shutil.rmtree(tmp, ignore_errors=True)
