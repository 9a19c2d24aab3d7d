#!/bin/sh
# Runs every benchmark in BUILD_DIR (the executables named *_bench), keeps
# the FIGURE lines they print (FIGURE<TAB>what<TAB>value<TAB>reference<TAB>ratio)
# and prints them as one aligned table. A benchmark that fails, crashes or
# runs past its time limit becomes a row saying so. Never fails the build.
# Usage: tools/run-bench.sh BUILD_DIR [SECONDS_PER_BENCH]
BUILD_DIR=${1:-build}
LIMIT=${2:-${BENCH_SECONDS:-900}}

rows=$(mktemp)
log=$(mktemp)
trap 'rm -f "$rows" "$log"' EXIT INT TERM

found=0
for bench in "$BUILD_DIR"/*_bench; do
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  found=1
  name=$(basename "$bench")
  echo "== $name" >&2
  if command -v timeout >/dev/null 2>&1; then
    # -k: a benchmark that ignores the TERM is killed 10 s later.
    timeout -k 10 "$LIMIT" "$bench" >"$log" 2>&1
  else
    "$bench" >"$log" 2>&1
  fi
  status=$?
  # Everything else the benchmark says goes to standard error, for the record.
  grep -v '^FIGURE	' "$log" | sed "s/^/   /" >&2
  figures=$(grep -c '^FIGURE	' "$log")
  grep '^FIGURE	' "$log" | cut -f2- | sed "s/^/$name	/" >>"$rows"
  if [ "$status" -ne 0 ]; then
    if [ "$status" -eq 124 ]; then
      why="stopped after ${LIMIT} s"
    elif [ "$status" -gt 128 ]; then
      why="killed by signal $((status - 128))"
    else
      why="exit status $status"
    fi
    printf '%s\t(benchmark did not finish)\t%s\t-\t-\n' "$name" "$why" >>"$rows"
  elif [ "$figures" -eq 0 ]; then
    printf '%s\t(no figures printed)\t-\t-\t-\n' "$name" >>"$rows"
  fi
done
[ "$found" -eq 1 ] || printf '%s\t(no benchmarks built in %s)\t-\t-\t-\n' "-" "$BUILD_DIR" >>"$rows"

# One table: bench, what, value, reference, ratio; columns as wide as their
# widest cell.
awk -F '\t' '
  BEGIN { n = 0; w[1] = length("bench"); w[2] = length("what"); w[3] = length("value");
          w[4] = length("reference"); w[5] = length("ratio") }
  { n++; for (i = 1; i <= 5; i++) { c[n, i] = $i; if (length($i) > w[i]) w[i] = length($i) } }
  function line(a, b, d, e, f) {
    printf("%-" w[1] "s  %-" w[2] "s  %" w[3] "s  %" w[4] "s  %" w[5] "s\n", a, b, d, e, f)
  }
  END {
    line("bench", "what", "value", "reference", "ratio")
    sep = ""; for (i = 1; i <= 5; i++) { s = ""; for (j = 0; j < w[i]; j++) s = s "-"; sep = sep s (i < 5 ? "  " : "") }
    print sep
    for (r = 1; r <= n; r++) line(c[r, 1], c[r, 2], c[r, 3], c[r, 4], c[r, 5])
  }' "$rows"
exit 0
