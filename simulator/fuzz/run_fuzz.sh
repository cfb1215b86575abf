#!/bin/sh
# Builds the fuzz target with clang's libFuzzer and runs it for a while.
#   simulator/fuzz/run_fuzz.sh [seconds, default 60] [work folder]
# A finding leaves its input as crash-* in the work folder and fails the run.
set -eu
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
simulator=$(dirname "$here")
work=${2:-$simulator/../build/fuzz}
cxx=${CXX:-clang++}
mkdir -p "$work/corpus"

"$cxx" -std=c++17 -O1 -g -Wall -Wextra -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I"$simulator/core" -I"$simulator/rdsdump" \
    "$here/fuzz_band_and_log.cpp" "$simulator"/core/*.cpp "$simulator/rdsdump/dump.cpp" \
    -o "$work/simulator_fuzz"

"$work/simulator_fuzz" -max_total_time="$seconds" -max_len=16384 -timeout=10 \
    -artifact_prefix="$work/" "$work/corpus" "$here/seeds" "$simulator/bands"
