#!/usr/bin/env bash
# Fuzzes one target (a CTest test of the fuzz preset; scripts/fuzz runs them):
# its corpus grows in BUILD_DIR/corpus/TARGET, seeded from BUILD_DIR/seeds
# (fuzz/make_seeds.sh), and a crash input lands in BUILD_DIR/artifacts/TARGET/.
#
#   fuzz/run_target.sh BUILD_DIR TARGET FUZZER
#
# $PLIMKO_FUZZ_SECONDS is the time (default 60, 0 for no limit) and
# $PLIMKO_FUZZ_OPTIONS more libFuzzer options, split on spaces.
set -euo pipefail
build=$1 target=$2 fuzzer=$3
seeds=$build/seeds
corpus=$build/corpus/$target
artifacts=$build/artifacts/$target
mkdir -p "$corpus" "$artifacts"
case $target in
  load_image) seed_dirs=("$seeds/bmp" "$seeds/png" "$seeds/jpeg" "$seeds/regressions") ;;
  *) seed_dirs=("$seeds/$target" "$seeds/regressions") ;;
esac
# Each input's budget, the same for every target: seconds and MiB of resident
# memory, both under ASan and UBSan. The decoders refuse images over 2^24
# pixels (64 MiB decoded), bound the work and memory of their libraries, and
# here cannot allocate more than 4 MiB at once (fuzz/memory_cap.cpp), so an
# input past either budget is a finding, not a slow machine.
timeout=10
rss=2048
read -r -a options <<<"${PLIMKO_FUZZ_OPTIONS:-}"
echo "== fuzzing $target for ${PLIMKO_FUZZ_SECONDS:-60}s (per input: ${timeout}s, ${rss} MiB)"
# 64 KiB holds every seed but the largest BMP Suite file, and keeps the runs
# fast.
exec "$fuzzer" -max_total_time="${PLIMKO_FUZZ_SECONDS:-60}" -max_len=65536 -rss_limit_mb="$rss" \
  -timeout="$timeout" -dict="$build/$target.dict" -artifact_prefix="$artifacts/" \
  -print_final_stats=1 ${options[@]+"${options[@]}"} "$corpus" "${seed_dirs[@]}"
