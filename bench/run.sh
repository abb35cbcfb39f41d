#!/usr/bin/env bash
# Builds the Linux preset's benchmarks in a folder of their own and prints one
# table of every figure they report (FIGURE lines, see bench/README.md), each
# beside the figure it is compared with, all from this one run.
#
#   bench/run.sh               QP_BENCH_BUILD (default build/bench-linux)
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build="${QP_BENCH_BUILD:-build/bench-linux}"
log="$build/bench-output.log"

mkdir -p "$(dirname "$build")"
if ! cmake --preset linux -B "$build" -DCMAKE_BUILD_TYPE=Release >"$build.configure.log" 2>&1; then
  cat "$build.configure.log"
  exit 1
fi
# Only the benchmarks and what they need (some drive the tests' svn double).
targets=($(cmake --build "$build" --target help | sed -n 's/^\.\.\. \([A-Za-z0-9_]*_bench\)$/\1/p'))
if [ ${#targets[@]} -eq 0 ]; then
  echo "bench: no benchmark targets"
  exit 1
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" >"$build.build.log" 2>&1 ||
  { tail -40 "$build.build.log"; exit 1; }

: >"$log"
rows=()
failed=0
# The benchmarks run one after another, so none measures with another's load.
for t in "${targets[@]}"; do
  exe="$build/bin/$t"
  [ -x "$exe" ] || continue
  name="$(basename "$exe")"
  echo "== $name" >>"$log"
  # A benchmark that hangs is ended after ten minutes and counts as failed.
  out="$(timeout -k 10 600 "$exe" 2>>"$log")"
  rc=$?
  printf '%s\n' "$out" >>"$log"
  found=0
  while IFS=$'\t' read -r tag fname value unit baseline ratio; do
    [ "$tag" = FIGURE ] || continue
    rows+=("$fname"$'\t'"$value"$'\t'"$unit"$'\t'"${baseline:--}"$'\t'"${ratio:--}"$'\t'"$name")
    found=1
  done <<<"$out"
  if [ $rc -ne 0 ]; then
    rows+=("($name failed, exit $rc)"$'\t'"-"$'\t'"-"$'\t'"-"$'\t'"-"$'\t'"$name")
    failed=1
  elif [ $found -eq 0 ]; then
    rows+=("($name: no FIGURE lines, see log)"$'\t'"-"$'\t'"-"$'\t'"-"$'\t'"-"$'\t'"$name")
  fi
done

{
  printf 'figure\tvalue\tunit\tcompared with\tratio\tbenchmark\n'
  printf '%s\n' "${rows[@]}"
} | awk -F'\t' '{ for (i = 1; i <= NF; i++) { cell[NR, i] = $i; if (length($i) > w[i]) w[i] = length($i) } n = NF > n ? NF : n }
  END { for (r = 1; r <= NR; r++) { line = ""; for (i = 1; i <= n; i++) line = line sprintf("%-*s  ", w[i], cell[r, i]); sub(/ +$/, "", line); print line } }'
echo
echo "full output: $log"
exit $failed
