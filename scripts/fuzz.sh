#!/usr/bin/env bash
# Longer fuzzing runs of the readers' targets with libFuzzer (tests/fuzz).
#
#   bash scripts/fuzz.sh [TARGET|all] [SECONDS] [-- libFuzzer options...]
#
# Builds build/fuzz with clang (-fsanitize=fuzzer,address,undefined) from a
# copy of the sources whose narrow literals are hex escapes of their CP932
# bytes (scripts/fuzz-literals.py: clang refuses -fexec-charset=CP932), then
# runs each target for SECONDS (default 60) over the checked-in seeds of
# tests/fuzz/corpus/TARGET; what it finds new goes to build/fuzz/corpus/TARGET
# and crashes to build/fuzz/crashes/. Copy an input worth keeping into the
# checked-in corpus so the native tests replay it.
set -euo pipefail
TQ_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$TQ_ROOT"

target=${1:-all}
seconds=${2:-60}
shift $(( $# > 2 ? 2 : $# ))
[ "${1:-}" = "--" ] && shift
extra=("$@")

if ! command -v clang++ >/dev/null; then
  apt-get install -y -qq clang >/dev/null
fi

out=build/fuzz
src=$out/src
mkdir -p "$out/obj" "$out/bin" "$out/crashes"
python3 scripts/fuzz-literals.py --self-test
python3 scripts/fuzz-literals.py "$TQ_ROOT" "$src" core raster win32 document docwindow paths render3d app palettes plugins tests/fuzz

flags=(-std=c++17 -O1 -g -fno-omit-frame-pointer -ffp-contract=off -DTQ_NATIVE=1 -I"$src"
       -fsanitize=address,undefined -fno-sanitize-recover=all -Wno-invalid-source-encoding)

# The portable library sources (no "Win32" in the name), compiled once.
mapfile -t sources < <(cd "$src" && find core raster win32 document paths docwindow/exchange plugins/codecpack plugins/common \
  plugins/effectpack render3d -name '*.cpp' ! -name '*Win32*' | sort)
# The shell's portable part: the plug-in list and the host that takes it
# (the plug-in list's target) with the command framework under its adapters.
mapfile -t -O "${#sources[@]}" sources < <(cd "$src" && find app -name '*.cpp' ! -name '*Win32*' | sort)
sources+=(tests/fuzz/FuzzTargets.cpp)
compile() { # source
  local o="$out/obj/${1//\//_}.o"
  if [ ! -e "$o" ] || [ "$src/$1" -nt "$o" ]; then
    clang++ "${flags[@]}" -fsanitize=fuzzer-no-link -c "$src/$1" -o "$o"
  fi
}
export -f compile
export out src
export FLAGS_STR="${flags[*]}"
printf '%s\n' "${sources[@]}" | xargs -P "${TQ_JOBS:-6}" -I{} bash -c 'flags=($FLAGS_STR); compile "$@"' _ {}
objects=()
for s in "${sources[@]}"; do objects+=("$out/obj/${s//\//_}.o"); done

mapfile -t all < <(sed -n 's/^    {"\([a-z_]*\)", Fuzz[A-Za-z]*},$/\1/p' tests/fuzz/FuzzTargets.cpp)
[ "$target" = all ] && targets=("${all[@]}") || targets=("$target")

status=0
for t in "${targets[@]}"; do
  bin="$out/bin/fuzz_$t"
  clang++ "${flags[@]}" -fsanitize=fuzzer -DTQ_FUZZ_TARGET="\"$t\"" "$src/tests/fuzz/libfuzzer/FuzzMain.cpp" \
    "${objects[@]}" -lz -o "$bin"
  mkdir -p "$out/corpus/$t"
  echo "== $t (${seconds} s)"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$bin" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
      -artifact_prefix="$out/crashes/$t-" -print_final_stats=1 "${extra[@]}" \
      "$out/corpus/$t" "tests/fuzz/corpus/$t" 2>"$out/$t.log" || { status=1; tail -40 "$out/$t.log"; }
  grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$out/$t.log" || true
done
exit $status
