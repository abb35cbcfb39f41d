#!/usr/bin/env python3
"""Folders copied out through the stand-in host (vantel.exe, the plug-in
beside it) with the real svn.exe under Wine, in code pages 1252 and 932.

    folder-export.py VANTEL SVN_DIR RUNNER...

A folder of nested files and empty folders copies out as svn export writes
it (compared with the Linux client's export and svn.exe's own); copied again,
the folder there stays; a folder holding a name Windows cannot hold, and one
deleted from the repository after the pane listed it, fail with a box and
leave nothing. Exit status 1 if a check failed.
"""
import os
import shutil
import subprocess
import sys
import tempfile

vantel, svn_dir, *runner = [os.path.abspath(a) if os.path.exists(a) else a for a in sys.argv[1:]]
tmp = tempfile.mkdtemp(prefix="qp-folder-export.")
failures = 0
LOCALES = [("en_US.UTF-8", "1252"), ("ja_JP.UTF-8", "932")]


def winpath(path):
    return "Z:" + path.replace("/", "\\")


def wine_env(locale):
    return dict(os.environ, LANG=locale, LC_ALL=locale, WINEPATH=winpath(svn_dir))


def linux_svn(*args, cwd=None):
    env = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8")
    return subprocess.run(["svn", *args], cwd=cwd, env=env, capture_output=True, check=True).stdout


def check(cp, what, ok, detail=""):
    global failures
    if not ok:
        failures += 1
    print(f"{cp:>4} {'ok  ' if ok else 'FAIL'} {what}")
    if not ok and detail:
        print(detail)


def tree(root):
    """Every entry below root by its path: 'dir' for a folder, else the bytes."""
    out = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs:
            out[os.path.relpath(os.path.join(folder, name), root)] = "dir"
        for name in files:
            with open(os.path.join(folder, name), "rb") as f:
                out[os.path.relpath(os.path.join(folder, name), root)] = f.read()
    return out


def make_repository():
    repo = os.path.join(tmp, "repo")
    subprocess.run(["svnadmin", "create", repo], check=True)
    seed = os.path.join(tmp, "seed")
    linux_svn("checkout", "-q", "file://" + repo, seed)
    files = {
        "tree/a.txt": b"top\r\nline two\n",
        "tree/v@": b"at\n",
        "tree/-x.txt": b"dash\n",
        "tree/100% x.txt": b"percent\n",
        "tree/sub/b.bin": bytes((i * 13) % 256 for i in range(5000)),
        "tree/sub/deeper/日本語 名.txt": "日本語\n".encode(),
        "tree/sub/deeper/café.txt": b"accent\n",
        "bad/ok.txt": b"ok\n",
        "bad/inner/NUL .txt": b"device\n",
        "bad/inner/x.": b"final dot\n",
        "gone/file.txt": b"soon gone\n",
    }
    for path, data in files.items():
        os.makedirs(os.path.dirname(os.path.join(seed, path)), exist_ok=True)
        with open(os.path.join(seed, path), "wb") as f:
            f.write(data)
    for folder in ["tree/empty", "tree/sub/empty too"]:
        os.makedirs(os.path.join(seed, folder))
    linux_svn("add", "-q", "tree", "bad", "gone", cwd=seed)
    linux_svn("commit", "-q", "-m", "fixture", cwd=seed)
    return repo


def vantel_run(locale, commands):
    done = subprocess.run(runner + [vantel], env=wine_env(locale), input=commands.encode(), capture_output=True)
    return done.returncode, done.stdout.decode("utf-8", errors="replace")


def main():
    repo = make_repository()
    url = "file:///" + winpath(repo).replace("\\", "/")
    reference = os.path.join(tmp, "reference")
    linux_svn("export", "-q", "file://" + repo + "/tree@", reference)
    for locale, cp in LOCALES:
        target = os.path.join(tmp, f"target-{cp}")
        os.makedirs(target)
        own = os.path.join(tmp, f"svn-exe-export-{cp}")
        subprocess.run(runner + [os.path.join(svn_dir, "svn.exe"), "export", "-q", url + "/tree@", winpath(own)],
                       env=wine_env(locale), check=True, capture_output=True)

        status, out = vantel_run(locale, f"open {url}\ncopy tree '{winpath(target)}'\n")
        copied = tree(os.path.join(target, "tree"))
        check(cp, "the folder copies out as the Linux client's svn export writes it",
              status == 0 and copied == tree(reference), out)
        check(cp, "and as svn.exe's own svn export writes it", copied == tree(own))
        check(cp, "empty folders kept", copied.get("empty") == "dir" and copied.get(os.path.join("sub", "empty too")) == "dir")
        check(cp, "nothing else beside it", sorted(os.listdir(target)) == ["tree"], str(os.listdir(target)))

        with open(os.path.join(target, "tree", "mine.txt"), "wb") as f:
            f.write(b"mine")
        status, out = vantel_run(locale, f"open {url}\ncopy tree '{winpath(target)}'\n")
        kept = dict(copied, **{"mine.txt": b"mine"})
        check(cp, "copied again: a box says the folder there stays, and it does",
              status == 1 and "すでに「tree」があります" in out and tree(os.path.join(target, "tree")) == kept
              and sorted(os.listdir(target)) == ["tree"], out)

        status, out = vantel_run(locale, f"open {url}\ncopy bad '{winpath(target)}'\n")
        check(cp, "a name Windows cannot hold: a box names it, nothing is written",
              status == 1 and "「inner/NUL .txt」" in out and sorted(os.listdir(target)) == ["tree"], out)

        # Deleted from the repository after the pane listed it.
        host = subprocess.Popen(runner + [vantel], env=wine_env(locale), stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        host.stdin.write(f"open {url}\npwd\n".encode())
        host.stdin.flush()
        host.stdout.readline()
        linux_svn("delete", "-q", "-m", "gone", "file://" + repo + "/gone")
        out, _ = host.communicate(f"copy gone '{winpath(target)}'\nquit\n".encode())
        out = out.decode("utf-8", errors="replace")
        check(cp, "a failed export: a box, nothing left",
              host.returncode == 1 and "message\t" in out and sorted(os.listdir(target)) == ["tree"], out)
        linux_svn("copy", "-q", "-m", "back", f"file://{repo}/gone@1", f"file://{repo}/gone")
    return 1 if failures else 0


try:
    sys.exit(main())
finally:
    shutil.rmtree(tmp, ignore_errors=True)
