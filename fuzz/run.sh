#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time, all at
# once, starting from its seeds (fuzz/corpus/<target>) and kept findings
# (fuzz/regressions/<target>). A target that finds a fault fails; its input is
# left in <build>/findings/<target>/ (copy it into fuzz/regressions/<target>/
# to keep it as a regression case once the fault is mended).
#
#   fuzz/run.sh [TARGET...]    QP_FUZZ_SECONDS (default 60), QP_FUZZ_BUILD (default build/fuzz)
#
# Ends with the line "fuzz: N passed, N failed"; exits non-zero on a finding
# (or on a fuzzer that outlives its time by two minutes: it is then killed).
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${QP_FUZZ_BUILD:-build/fuzz}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
seconds="${QP_FUZZ_SECONDS:-60}"

if ! cmake -S "$here" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
       -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build.configure.log" 2>&1 ||
   ! cmake --build "$build" -j "$(nproc)"; then
  cat "$build.configure.log" 2>/dev/null
  echo "fuzz: 0 passed, 1 failed"
  exit 1
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$build"/bin/*_fuzz; do targets+=("$(basename "${exe%_fuzz}")"); done
fi

pids=()
for t in "${targets[@]}"; do
  # The run grows a corpus of its own; the committed seeds stay as they are.
  work="$build/runs/$t"
  rm -rf "$work" && mkdir -p "$work/corpus" "$build/findings/$t"
  seeds=("$here/corpus/$t")
  [ -d "$here/regressions/$t" ] && seeds+=("$here/regressions/$t")
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    timeout -k 10 $((seconds + 120)) "$build/bin/${t}_fuzz" "$work/corpus" "${seeds[@]}" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -artifact_prefix="$build/findings/$t/" -print_final_stats=1 \
      >"$work/log" 2>&1 &
  pids+=($!)
done

passed=0
failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then
    passed=$((passed + 1))
    printf 'fuzz %-13s ok     %s\n' "$t" "$(grep -E '^stat::number_of_executed_units' "$build/runs/$t/log" | awk '{print $2 " runs"}')"
  else
    failed=$((failed + 1))
    printf 'fuzz %-13s FAILED (input in %s)\n' "$t" "$build/findings/$t/"
    grep -E 'ERROR|fuzz check failed|SUMMARY|^#0|^    #[0-9] ' "$build/runs/$t/log" | head -20
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
