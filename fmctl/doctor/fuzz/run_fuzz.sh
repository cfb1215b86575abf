#!/bin/sh
# Builds the doctor's PE reader fuzz target with clang's libFuzzer and runs it.
#   fmctl/doctor/fuzz/run_fuzz.sh [seconds, default 60] [work folder]
# Its seeds, made at each run in the work folder: the hand-made headers of
# make_seeds.py, and the build's own DLLs and programs of up to 64 KiB
# copied from build/x86 and build/x64 when those trees are built. A finding
# leaves its input as crash-* in the work folder and fails the run.
set -eu
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
doctor=$(dirname "$here")
root=$(cd "$doctor/../.." && pwd)
work=${2:-$root/build/fuzz-pe}
cxx=${CXX:-clang++}
max_len=65536
mkdir -p "$work/corpus"
rm -rf "$work/seeds"
python3 "$here/make_seeds.py" "$work/seeds"

built=0
for tree in x86 x64; do
    for file in "$root/build/$tree/bin"/*.dll "$root/build/$tree/bin"/*.exe "$root/build/$tree/bin"/*/*.dll; do
        [ -f "$file" ] && [ "$(wc -c <"$file")" -le $max_len ] || continue
        name=$(echo "${file#"$root/build/"}" | tr / -)
        cp "$file" "$work/seeds/$name"
        built=$((built + 1))
    done
done
echo "run_fuzz.sh: $(ls "$work/seeds" | wc -l) seeds, $built of them the build's own files"

"$cxx" -std=c++17 -O1 -g -Wall -Wextra -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I"$doctor" "$here/fuzz_pe_image.cpp" "$doctor/pe_image.cpp" -o "$work/pe_image_fuzz"

"$work/pe_image_fuzz" -max_total_time="$seconds" -max_len=$max_len -timeout=10 \
    -artifact_prefix="$work/" "$work/corpus" "$work/seeds"
