#!/bin/sh
# Runs every libFuzzer target of BUILD_DIR for SECONDS each on its corpus in
# tests/fuzz/corpus/, adding what it finds to the corpus. Exits non-zero when
# a target crashes (the crashing input is left in build-fuzz/crashes/).
BUILD=${1:-build-fuzz}
SECONDS_EACH=${2:-30}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$BUILD/crashes"
status=0
for bin in "$BUILD"/*_fuzz; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin" _fuzz)
  corpus="$ROOT/tests/fuzz/corpus/$name"
  [ -d "$corpus" ] || corpus="$ROOT/tests/fuzz/corpus/${name}_fuzz"
  mkdir -p "$corpus"
  echo "== $name: ${SECONDS_EACH}s on $(ls "$corpus" | wc -l) seeds"
  if ! "$bin" -max_total_time="$SECONDS_EACH" -timeout=5 -rss_limit_mb=2048 \
      -artifact_prefix="$BUILD/crashes/$name-" -print_final_stats=0 "$corpus" \
      >"$BUILD/$name.log" 2>&1; then
    echo "   FOUND A FAULT: see $BUILD/$name.log and $BUILD/crashes/"
    status=1
  else
    grep -E '^#[0-9]+.*(DONE|pulse)' "$BUILD/$name.log" | tail -1
  fi
done
exit $status
