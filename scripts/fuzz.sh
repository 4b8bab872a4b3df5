#!/bin/bash
# Runs every fuzz target (or the ones named) for the given number of seconds each, starting from its seed
# corpus in fuzz/corpus/, several at once at low priority, and prints one line of figures per target.
# A crash, a failed check, a leak, a hang of more than 10 s or more than 2 GB of memory fails the run; the
# input that did it is kept under the build folder and its log is printed.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]        (default 60 s; targets: ls fuzz/*_fuzz.cpp)
#
# QUORIX_FUZZ_JOBS sets how many run at once (default: the number of cores). QUORIX_FUZZ_CORPUS names a
# folder where each target's corpus grows from run to run; by default new inputs are thrown away.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}
shift || true
BUILD=${QUORIX_SANITIZE_DIR:-build-sanitize}
JOBS=${QUORIX_FUZZ_JOBS:-$(nproc)}

./scripts/sanitize.sh --build-only >/dev/null
if [ ! -d "$BUILD/fuzz" ]; then
  echo "fuzz: no fuzz targets were built (they need clang; scripts/install-deps.sh installs it)" >&2
  exit 1
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/*_fuzz.cpp; do n=$(basename "$f" .cpp); targets+=("${n%_fuzz}"); done
fi

source scripts/sanitizer-env.sh
work=${QUORIX_FUZZ_CORPUS:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
[ -n "$work" ] || work="$scratch/corpus"
logs="$BUILD/fuzz-logs"
artifacts="$BUILD/fuzz-artifacts"
mkdir -p "$logs" "$artifacts"

run_one() {
  local t=$1
  mkdir -p "$work/$t"
  # The seeds are read, never written: new inputs go to the first folder.
  if nice -n 10 "$BUILD/fuzz/${t}_fuzz" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/$t-" "$work/$t" "fuzz/corpus/$t" >"$logs/$t.log" 2>&1; then
    echo ok >"$scratch/$t.status"
  else
    echo failed >"$scratch/$t.status"
  fi
}

echo "== fuzzing ${targets[*]}: ${SECONDS_EACH} s each, $JOBS at once"
running=0
for t in "${targets[@]}"; do
  [ -x "$BUILD/fuzz/${t}_fuzz" ] || { echo "fuzz: no target $t" >&2; exit 1; }
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$JOBS" ]; then wait -n; running=$((running - 1)); fi
done
wait

failed=0
for t in "${targets[@]}"; do
  log="$logs/$t.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1)
  corpus=$(grep -oE 'corp: [0-9]+/[0-9]+[a-zA-Z]*' "$log" | tail -1)
  printf '%-10s %s: %s runs in %s s (%s per second), %s, %s\n' "$t" "$(cat "$scratch/$t.status")" \
    "${runs:-?}" "$SECONDS_EACH" "${rate:-?}" "${cov:-cov: ?}" "${corpus:-corp: ?}"
  if [ "$(cat "$scratch/$t.status")" != ok ]; then
    failed=1
    echo "---- $log (last lines)"
    tail -n 60 "$log"
  fi
done
exit $failed
