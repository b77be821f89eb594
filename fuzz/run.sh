#!/usr/bin/env bash
# Runs every fuzz target for SECONDS seconds each (default 20), one job each,
# from the seed corpus made from the golden cases plus what earlier runs
# found (kept in fuzz/corpus-*/, outside git). Builds build-fuzz first.
#   fuzz/run.sh              # 20 s a target (what CI runs)
#   nice fuzz/run.sh 3600    # an hour per target
# A crash, a hang or a sanitizer report stops that target with its input
# saved in build-fuzz/findings/ (crash-*, timeout-*, leak-*, oom-*), and the
# script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DZQT_FUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz
seeds=build-fuzz/seeds
rm -rf "$seeds"
python3 fuzz/make_corpus.py tests/golden/cases "$seeds"
findings=build-fuzz/findings
rm -rf "$findings"
mkdir -p "$findings"
for target in interpreter key_decoder operands telnet_codec sim_rules options net_read; do
  corpus=fuzz/corpus-$target
  # A target the golden cases give no seeds for starts from its corpus alone.
  mkdir -p "$corpus" "$seeds/$target"
  echo "== fuzz_$target for ${seconds}s"
  log=build-fuzz/fuzz_$target.log
  # The fuzzer's own status is not needed: what it found is in $findings.
  (cd build-fuzz && ./fuzz_$target -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
     -artifact_prefix=findings/ -max_len=8192 -dict=../fuzz/zqt.dict -print_final_stats=1 \
     "../$corpus" "seeds/$target" >"../$log" 2>&1) || true
  grep -E '^#[0-9]+[[:space:]]+DONE|^stat::number_of_executed_units|ERROR|SUMMARY|Test unit written' "$log" || {
    echo "fuzz_$target did not run: see $log"
    exit 1
  }
done
if [ -n "$(ls -A "$findings")" ]; then
  echo "fuzzing found inputs that fail: $(ls "$findings")"
  exit 1
fi
echo "fuzzing found nothing"
