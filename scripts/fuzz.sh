#!/usr/bin/env bash
# Builds the readers' libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer in
# build-fuzz/ and runs them side by side for the given time each (default 60 s). New inputs are kept under
# tests/<folder>/fuzz/corpus/ only when they add coverage (libFuzzer's -merge=1); an input that crashes,
# hangs (more than 5 s), leaks or trips a sanitizer is saved under tests/<folder>/fuzz/crashes/, where the
# normal build's replay tests (fuzz_replay_*) keep running it. Logs: build-fuzz/logs/<target>.log.
#   scripts/fuzz.sh [seconds per target] [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-60}
[ $# -gt 0 ] && shift
declare -A folders=(
  [translator]=tests/utilities/sql/fuzz [setup]=tests/session/fuzz [script]=tests/updater/fuzz
  [nfe_reader]=tests/nfe/xml/fuzz [json]=tests/marketplace/fuzz [answer]=tests/nfe/bridge/fuzz)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(translator setup script nfe_reader json answer)

./scripts/install-deps.sh
# libFuzzer's runtime comes with clang's runtime package on some releases.
probe=$(mktemp -d)
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' > "$probe/p.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" 2>/dev/null; then
  major=$(clang++ -dumpversion | cut -d. -f1)
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get install -y -q --no-install-recommends "libclang-rt-$major-dev"
fi
rm -rf "$probe"

launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-fuzz -G Ninja -DPELMAR_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  "${launcher[@]}" >/dev/null
cmake --build build-fuzz --target "${targets[@]/#/fuzz_}"

mkdir -p build-fuzz/logs
pids=()
for t in "${targets[@]}"; do
  (
    dir="$root/${folders[$t]}"
    mkdir -p "$dir/corpus" "$dir/crashes"
    work=$(mktemp -d)
    cd build-fuzz/bin
    status=0
    ./fuzz_"$t" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$dir/crashes/" "$work" "$dir/corpus" > "$root/build-fuzz/logs/$t.log" 2>&1 || status=$?
    ./fuzz_"$t" -merge=1 "$dir/corpus" "$work" >> "$root/build-fuzz/logs/$t.log" 2>&1 || true
    rm -rf "$work"
    cov=$(grep -o 'cov: [0-9]*' "$root/build-fuzz/logs/$t.log" | tail -1)
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$root/build-fuzz/logs/$t.log" | grep -o '[0-9]*$' | tail -1)
    if [ "$status" -eq 0 ]; then
      echo "$t: ${runs:-?} runs, ${cov:-cov: ?}, no fault"
    else
      echo "$t: FAULT (exit $status), input saved in ${folders[$t]}/crashes/; see build-fuzz/logs/$t.log"
    fi
    exit "$status"
  ) &
  pids+=($!)
done
failed=0
for p in "${pids[@]}"; do wait "$p" || failed=1; done
exit $failed
