#!/bin/sh
# Runs every libFuzzer target of a fuzz build for a number of seconds each,
# one at a time, and fails when any target finds a crash, a leak, undefined
# behaviour, a time-out or a run-away allocation.
#
#   sh tools/run-fuzz.sh [BUILD_DIR [SECONDS [TARGET...]]]
#
# Each target <name>_fuzz reads the seeds kept in git in
# tests/fuzz/corpus/<name>/ and the inputs earlier runs found in
# BUILD_DIR/corpus/<name>/; new inputs go to the build directory only, so a
# run never floods the checkout, and after a clean run only the found inputs
# that reach more than the seeds are kept. A reproducer is written to
# BUILD_DIR/crashes/<name>-<kind>-<hash> and its path printed; run it again
# with `BUILD_DIR/<name>_fuzz PATH`. Environment: FUZZ_JOBS (default 1)
# parallel jobs per target, FUZZ_TIMEOUT (default 5) seconds for one input,
# FUZZ_KEEP=1 to add to the seeds in git, after a clean run, the few found
# inputs that reach code (edges) the seeds do not (libFuzzer's -merge).
BUILD=${1:-build-fuzz}
SECONDS_EACH=${2:-30}
[ $# -ge 2 ] && shift 2 || shift $#
ROOT=$(cd "$(dirname "$0")/.." && pwd)
TIMEOUT=${FUZZ_TIMEOUT:-5}
JOBS=${FUZZ_JOBS:-1}

case "$SECONDS_EACH" in
  '' | *[!0-9]*) echo "run-fuzz: SECONDS must be a whole number, got '$SECONDS_EACH'" >&2; exit 2 ;;
esac

if [ $# -gt 0 ]; then
  targets=""
  for t in "$@"; do targets="$targets $(cd "$BUILD" 2>/dev/null && pwd)/${t%_fuzz}_fuzz"; done
else
  targets=$(ls "$BUILD"/*_fuzz 2>/dev/null)
fi
if [ -z "$targets" ]; then
  echo "run-fuzz: no *_fuzz programs in $BUILD (build it with TAVLIN_FUZZ=ON and clang)" >&2
  exit 2
fi

mkdir -p "$BUILD/crashes" "$BUILD/corpus"
# Absolute paths: some targets work in a temporary directory of their own.
BUILD=$(cd "$BUILD" && pwd)
status=0
printf '%-12s %8s %12s %10s %8s  %s\n' target seconds executions exec/s cov result
for bin in $targets; do
  name=$(basename "$bin" _fuzz)
  if [ ! -x "$bin" ]; then
    printf '%-12s %8s %12s %10s %8s  %s\n' "$name" - - - - "MISSING: $bin not built"
    status=1
    continue
  fi
  seeds="$ROOT/tests/fuzz/corpus/$name"
  found="$BUILD/corpus/$name"
  mkdir -p "$seeds" "$found"
  log="$BUILD/$name.log"
  # Leave no reproducer of an earlier run behind to be mistaken for this one.
  rm -f "$BUILD/crashes/$name"-*
  if [ "$JOBS" -gt 1 ]; then
    parallel="-jobs=$JOBS -workers=$JOBS"
  else
    parallel=""
  fi
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1} \
  UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  "$bin" -max_total_time="$SECONDS_EACH" -timeout="$TIMEOUT" -rss_limit_mb=2048 \
    -malloc_limit_mb=1024 -print_final_stats=1 $parallel \
    -artifact_prefix="$BUILD/crashes/$name-" "$found" "$seeds" </dev/null >"$log" 2>&1
  rc=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -Eo ' cov: [0-9]+' "$log" | tail -1 | tr -dc 0-9)
  repro=$(ls "$BUILD/crashes/$name"-* 2>/dev/null | head -1)
  if [ $rc -eq 0 ] && [ -z "$repro" ]; then
    result=ok
    # Of the found inputs only those are kept that reach more than the seeds
    # and the others kept do: a corpus that grows with every run is replayed
    # whole at the start of the next (the session target's had 1,567 inputs
    # after six runs, of which this keeps 679, and the first three seconds
    # of a run went to replaying them).
    trimmed="$BUILD/corpus/.$name.trim"
    rm -rf "$trimmed" && mkdir -p "$trimmed" && cp -R "$seeds"/. "$trimmed"/
    if "$bin" -merge=1 -timeout="$TIMEOUT" -rss_limit_mb=2048 -malloc_limit_mb=1024 \
      "$trimmed" "$found" </dev/null >"$BUILD/$name.trim.log" 2>&1; then
      for seed in "$seeds"/*; do rm -f "$trimmed/${seed##*/}"; done
      rm -rf "$found" && mv "$trimmed" "$found"
    else
      rm -rf "$trimmed"
      echo "run-fuzz: trimming the found inputs of $name failed, see $BUILD/$name.trim.log" >&2
    fi
    if [ "${FUZZ_KEEP:-0}" = 1 ]; then
      before=$(ls "$seeds" | wc -l)
      "$bin" -merge=1 -use_counters=0 -timeout="$TIMEOUT" "$seeds" "$found" </dev/null >"$BUILD/$name.merge.log" 2>&1 ||
        echo "run-fuzz: merging the corpus of $name failed, see $BUILD/$name.merge.log" >&2
      result="ok, $(($(ls "$seeds" | wc -l) - before)) inputs kept"
    fi
  else
    kind=$(grep -Eo 'ERROR: (libFuzzer|AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer): [a-z-]+' "$log" |
      head -1 | sed 's/^ERROR: //')
    [ -n "$kind" ] || kind=$(grep -Eo 'runtime error: .*' "$log" | head -1)
    [ -n "$kind" ] || kind="exit status $rc"
    result="FOUND A FAULT ($kind): reproducer ${repro:-none written}, log $log"
    status=1
  fi
  printf '%-12s %8s %12s %10s %8s  %s\n' "$name" "$SECONDS_EACH" "${execs:--}" "${rate:--}" \
    "${cov:--}" "$result"
done
exit $status
