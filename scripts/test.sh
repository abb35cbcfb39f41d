#!/usr/bin/env bash
# Runs every test of the project on this machine: installs what is missing,
# then builds and tests the Linux build, the sanitizer build, the Windows build
# under Wine, the release package (scripts/package.sh, built twice and
# checked), the memory check over the stand-in host's tests and the fuzzers,
# and last prints the benchmark table (bench/run.sh; it fails only when a
# benchmark does not build or run, never on a figure).
# Prints each runner's summary, then every test that was skipped with its
# reason, and ends with one line "N passed, N failed, N skipped"; exits
# non-zero when anything failed or did not build. A skipped test is neither
# passed nor failed; a test program that runs whole (the Windows build's)
# counts each case it skipped as skipped besides its own pass.
#
#   scripts/test.sh [STAGE...]     stages: linux asan windows package memcheck fuzz bench
#
# Environment: QP_BUILD_PREFIX (default build/test-) names the build folders;
# QP_FUZZ_SECONDS (default 60) bounds each fuzzer; QP_TEST_TIMEOUT (default 300)
# bounds each test in seconds.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

jobs="$(nproc 2>/dev/null || echo 4)"
prefix="${QP_BUILD_PREFIX:-build/test-}"
timeout_s="${QP_TEST_TIMEOUT:-300}"
export QP_FUZZ_SECONDS="${QP_FUZZ_SECONDS:-60}"
all_stages=(linux asan windows package memcheck fuzz bench)
usage() {
  cat <<'EOS'
usage: scripts/test.sh [STAGE...]

Runs the named stages in order (all of them when none is named), after
scripts/install-deps.sh; ends with "N passed, N failed, N skipped".

  linux     the Linux build and its tests (build/test-linux)
  asan      the AddressSanitizer build and its tests
  windows   the Windows build, its tests under Wine
  package   the release zip, built twice and checked
  memcheck  the stand-in host's tests under valgrind memcheck
  fuzz      each fuzzer for QP_FUZZ_SECONDS (default 60)
  bench     the benchmark table (bench/run.sh)

  -h, --help  prints this and exits
EOS
}
stages=()
for arg in "$@"; do
  case " ${all_stages[*]} " in
    *" $arg "*) stages+=("$arg"); continue ;;
  esac
  case "$arg" in
    -h|--help) usage; exit 0 ;;
    *) echo "scripts/test.sh: unknown stage: $arg" >&2; usage >&2; exit 2 ;;
  esac
done
[ ${#stages[@]} -gt 0 ] || stages=("${all_stages[@]}")

total_pass=0
total_fail=0
total_skip=0
summary=()
skipped=()  # "stage  name: reason", one per skipped test

note() { printf '\n=== %s\n' "$*"; }

# Adds one runner's figures to the totals and to the summary printed at the end.
count() {  # stage passed failed [skipped]
  local skip="${4:-0}"
  total_pass=$((total_pass + $2))
  total_fail=$((total_fail + $3))
  total_skip=$((total_skip + skip))
  summary+=("$(printf '%-9s %5d passed, %d failed, %d skipped' "$1" "$2" "$3" "$skip")")
}

# The skipped GoogleTest cases in ctest's detailed log, one line each:
# CTEST-NAME<TAB>CASE<TAB>REASON, the reason being what the test gave
# GTEST_SKIP() (the lines between "FILE:LINE: Skipped" and "[  SKIPPED ]").
skipped_cases() {  # LastTest.log
  [ -f "$1" ] || return 0
  tr -d '\r' <"$1" | awk '
    /^[0-9]+\/[0-9]+ Testing: / { test = substr($0, index($0, "Testing: ") + 9); grab = 0; next }
    /: Skipped$/ { grab = 1; reason = ""; next }
    grab && /^\[  SKIPPED \] .* \([0-9]+ ms\)$/ {
      name = $0; sub(/^\[  SKIPPED \] /, "", name); sub(/ \([0-9]+ ms\)$/, "", name)
      print test "\t" name "\t" reason; grab = 0; next
    }
    grab { reason = reason (reason == "" ? "" : " ") $0 }'
}

# Counts from ctest's own summary line in a log ("NN% tests passed, F tests
# failed out of T") and its list of tests that did not run; a log without the
# summary line (ctest itself failed) counts as one failure. Each skipped test
# is named with its reason from the detailed log of the build folder.
count_ctest_log() {  # stage log build-dir
  local line failed all stage="$1" name reason test case
  line="$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$2" | tail -1)"
  if [ -z "$line" ]; then
    count "$stage" 0 1
    return
  fi
  failed="$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")"
  all="$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")"
  local -A reasons=() not_run=()
  while IFS=$'\t' read -r test case reason; do
    [ -n "$test" ] && reasons[$test]="${reason:-no reason given}"
  done < <(skipped_cases "$3/Testing/Temporary/LastTest.log")
  # "  12 - Name (Skipped)" or "(Disabled)" under "The following tests did not run:".
  while IFS= read -r name; do
    not_run[$name]=1
  done < <(tr -d '\r' <"$2" | sed -nE 's/^[[:space:]]+[0-9]+ - (.*) \((Skipped|Disabled)\)$/\1/p')
  local skip=0
  for name in "${!not_run[@]}"; do
    skip=$((skip + 1))
    skipped+=("$(printf '%-9s %s: %s' "$stage" "$name" "${reasons[$name]:-no reason given}")")
  done
  # Cases skipped inside a test program that ran whole and passed.
  while IFS=$'\t' read -r test case reason; do
    [ -n "$test" ] && [ -z "${not_run[$test]:-}" ] || continue
    skip=$((skip + 1))
    skipped+=("$(printf '%-9s %s, case %s: %s' "$stage" "$test" "$case" "${reason:-no reason given}")")
  done < <(skipped_cases "$3/Testing/Temporary/LastTest.log")
  count "$stage" $((all - failed - ${#not_run[@]})) "$failed" "$skip"
}

# Runs ctest in a build folder, each test with a time limit, and counts.
run_ctest() {  # stage build-dir [extra ctest args...]
  local stage="$1" dir="$2"
  shift 2
  local log="$dir/ctest-summary.log"
  ctest --test-dir "$dir" --timeout "$timeout_s" -j "$jobs" --output-on-failure \
        --no-tests=error "$@" 2>&1 | tee "$log"
  count_ctest_log "$stage" "$log" "$dir"
}

# Configures and builds one preset into its own folder; a failure counts once.
build_preset() {  # stage preset dir [cmake -D...]
  local stage="$1" preset="$2" dir="$3"
  shift 3
  note "$stage: configure and build ($preset preset, $dir)"
  if cmake --preset "$preset" -B "$dir" "$@" >"$dir.configure.log" 2>&1 ||
     { cat "$dir.configure.log"; false; }; then
    if cmake --build "$dir" -j "$jobs"; then
      return 0
    fi
  fi
  count "$stage" 0 1
  return 1
}

stage_linux() {
  local dir="${prefix}linux"
  mkdir -p "$(dirname "$dir")"
  build_preset linux linux "$dir" || return
  note "linux: tests"
  run_ctest linux "$dir" -LE memcheck
}

stage_asan() {
  local dir="${prefix}asan"
  mkdir -p "$(dirname "$dir")"
  build_preset asan asan "$dir" || return
  note "asan: tests (AddressSanitizer + UndefinedBehaviorSanitizer)"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  run_ctest asan "$dir" -LE memcheck
  rerun_tracer_crashes "$dir"
  unset ASAN_OPTIONS UBSAN_OPTIONS
}

# The tests whose failure was LeakSanitizer's own crash (its tracer thread
# caught a signal while it stopped the process at exit; seen under heavy
# load, never a finding about our code). ctest prints a failed test's output
# right after its result line.
tracer_crashes() {  # log
  tr -d '\r' <"$1" | awk '
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { current = ($0 ~ /\*\*\*Failed/) ? $4 : ""; next }
    /^ +Start +[0-9]+: / { current = ""; next }
    current != "" && /LeakSanitizer has encountered a fatal error/ { print current; current = "" }'
}

# Runs each such test once more; one that passes then counts as passed, and
# the summary names it. Any other failure stands as it is.
rerun_tracer_crashes() {  # build-dir
  local dir="$1" name
  while IFS= read -r name; do
    [ -n "$name" ] || continue
    note "asan: $name failed by LeakSanitizer's own crash; once more"
    if ctest --test-dir "$dir" --timeout "$timeout_s" --output-on-failure -R "^${name//./\\.}\$" 2>&1 |
         tee "$dir/ctest-rerun.log" | tail -3 && grep -q '100% tests passed' "$dir/ctest-rerun.log"; then
      total_pass=$((total_pass + 1))
      total_fail=$((total_fail - 1))
      summary+=("$(printf '%-9s %s passed when run again after LeakSanitizer crashed in it' asan "$name")")
    fi
  done < <(tracer_crashes "$dir/ctest-summary.log")
}

# Starts Wine's prefix once, outside any test's time limit: the first start
# creates the prefix and can take a minute; it is retried once from scratch.
wine_prefix_ready() {
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
  local i
  for i in 1 2; do
    if timeout 600 wineboot -i >/dev/null 2>&1 && timeout 120 wineserver -w; then
      return 0
    fi
    echo "windows: wineboot failed (try $i), starting over with a new prefix" >&2
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
  done
  return 1
}

# The real Windows svn client for the tests that run against it: built once
# into a cache outside the build folders, later only checked. Its first build
# is long and mostly waits on one compiler at a time, so it starts with the
# run, in the background beside the Linux stages, when the Windows stage is
# asked for; that stage waits for it. Its folder goes to ${prefix}svn-win32.dir.
svn_win32_pid=""
start_svn_win32() {
  case " ${stages[*]} " in *" windows "*) ;; *) return 0 ;; esac
  mkdir -p "$(dirname "${prefix}x")"
  bash scripts/build-svn-win32.sh </dev/null >"${prefix}svn-win32.dir" 2>"${prefix}svn-win32.log" &
  svn_win32_pid=$!
}

stage_windows() {
  local dir="${prefix}windows" svn_win32="" svn_win32_translated=""
  mkdir -p "$(dirname "$dir")"
  note "windows: the real svn.exe (scripts/build-svn-win32.sh)"
  [ -n "$svn_win32_pid" ] || start_svn_win32
  local built=0
  wait "$svn_win32_pid" || built=$?
  svn_win32_pid=""
  if [ "$built" -eq 0 ] && svn_win32="$(tail -1 "${prefix}svn-win32.dir")" && [ -n "$svn_win32" ]; then
    svn_win32_translated="$(bash scripts/build-svn-win32.sh --translated)"  # the same build, cached
    echo "windows: svn.exe in $svn_win32, the translated one in $svn_win32_translated"
  else
    cat "${prefix}svn-win32.log"
    count windows 0 1
    svn_win32=""
  fi
  build_preset windows windows "$dir" -DQP_WIN32_SVN_DIR="$svn_win32" \
    -DQP_WIN32_SVN_TRANSLATED_DIR="$svn_win32_translated" || return
  export QP_WINEPREFIX="$root/${dir}-wineprefix"
  export WINEPREFIX="$QP_WINEPREFIX"
  note "windows: preparing the Wine prefix $WINEPREFIX"
  if ! wine_prefix_ready; then
    count windows 0 1
    return
  fi
  note "windows: tests under Wine (xvfb-run)"
  # xvfb-run gives the tests a display of their own. Inside it: one wineserver
  # for the whole run, kept until the end however long no test uses it (one
  # that went idle and was started again by a test would hold that test's
  # output open), and Wine's system processes started from wineboot with
  # nothing for standard streams (started by the first test instead, they
  # would keep that test's output pipe open and ctest waiting on it); then
  # ctest, within an outer limit; then the end of that wineserver and its
  # desktop, before the display goes, also when the run is interrupted.
  local log="$dir/ctest-summary.log"
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
      trap "wineserver -k >/dev/null 2>&1" EXIT
      wineserver -p </dev/null >/dev/null 2>&1
      timeout 300 wineboot </dev/null >/dev/null 2>&1
      timeout -k 30 2700 ctest --test-dir "$1" --timeout "$2" -j "$3" --output-on-failure --no-tests=error' \
      windows-tests "$dir" "$timeout_s" "$(( jobs < 4 ? jobs : 4 ))" 2>&1 | tee "$log"
  count_ctest_log windows "$log" "$dir"
}

# The release zip, built twice from scratch in two folders: both runs must give
# the same bytes, and the zip must pass scripts/check-package.sh.
stage_package() {
  local base="${prefix}package" zips=() run out
  note "package: scripts/package.sh, twice"
  for run in a b; do
    rm -rf "$base-$run" "$base-$run-dist"
    if ! out="$(QP_PACKAGE_BUILD="$base-$run" QP_PACKAGE_DIST="$base-$run-dist" QP_JOBS="$jobs" \
                bash scripts/package.sh 2>"$base-$run.log")"; then
      cat "$base-$run.log"
      count package 0 1
      return
    fi
    zips+=("$(tail -1 <<<"$out")")
    echo "package: run $run wrote ${zips[-1]}"
  done
  local pass=0 fail=0
  if cmp "${zips[0]}" "${zips[1]}"; then
    echo "package: both runs gave the same zip"
    pass=$((pass + 1))
  else
    echo "package: the two runs differ"
    fail=$((fail + 1))
  fi
  if bash scripts/check-package.sh "${zips[0]}"; then
    pass=$((pass + 1))
  else
    fail=$((fail + 1))
  fi
  # The DLL as built, before the strip, must fail the same check for its
  # debug sections: the check sees them when there are some.
  local version
  version="$(basename "${zips[0]}" .zip)"
  version="${version#quillpost-}"
  if grep -q 'debug sections' <<<"$(python3 scripts/check-dll.py "$base-a/bin/quillpost.dll" "${version%-win32}")"; then
    pass=$((pass + 1))
  else
    echo "package: the check found no debug sections in the unstripped DLL"
    fail=$((fail + 1))
  fi
  count package "$pass" "$fail"
}

# The stand-in host's tests and the fault cases under valgrind memcheck (tests
# labelled "memcheck" in the Linux build; they run only here).
stage_memcheck() {
  local dir="${prefix}linux"
  if [ ! -f "$dir/CTestTestfile.cmake" ]; then
    build_preset memcheck linux "$dir" || return
  fi
  note "memcheck: valgrind over the stand-in host's tests"
  if [ -z "$(ctest --test-dir "$dir" -N -L memcheck 2>/dev/null | grep -E '^ +Test +#')" ]; then
    echo "memcheck: no tests labelled memcheck yet"
    count memcheck 0 0
    return
  fi
  run_ctest memcheck "$dir" -L memcheck
}

stage_fuzz() {
  note "fuzz: libFuzzer targets, ${QP_FUZZ_SECONDS}s each"
  local log="${prefix}fuzz.log"
  mkdir -p "$(dirname "$log")"
  if [ ! -x fuzz/run.sh ]; then
    echo "fuzz: no fuzz targets yet"
    count fuzz 0 0
    return
  fi
  QP_FUZZ_BUILD="${prefix}fuzz" fuzz/run.sh 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  local line
  line="$(grep -E '^fuzz: [0-9]+ passed, [0-9]+ failed$' "$log" | tail -1)"
  if [ -z "$line" ]; then
    count fuzz 0 1
    return
  fi
  local p f
  p="$(sed -E 's/^fuzz: ([0-9]+) passed, ([0-9]+) failed$/\1/' <<<"$line")"
  f="$(sed -E 's/^fuzz: ([0-9]+) passed, ([0-9]+) failed$/\2/' <<<"$line")"
  [ "$rc" -eq 0 ] || [ "$f" -gt 0 ] || f=1
  count fuzz "$p" "$f"
}

stage_bench() {
  note "bench: the project's figures"
  if QP_BENCH_BUILD="${prefix}bench" bash bench/run.sh; then
    count bench 1 0
  else
    count bench 0 1
  fi
}

note "dependencies"
if ! bash scripts/install-deps.sh </dev/null; then
  echo "install-deps failed" >&2
  count deps 0 1
fi

start_svn_win32
for s in "${stages[@]}"; do
  case "$s" in
    linux|asan|windows|package|memcheck|fuzz|bench) "stage_$s" ;;
    *) echo "unknown stage: $s" >&2; count "$s" 0 1 ;;
  esac
done

note "summary"
printf '%s\n' "${summary[@]}"
if [ ${#skipped[@]} -gt 0 ]; then
  echo "skipped:"
  printf '  %s\n' "${skipped[@]}" | LC_ALL=C sort
fi
echo "$total_pass passed, $total_fail failed, $total_skip skipped"
[ "$total_fail" -eq 0 ]
