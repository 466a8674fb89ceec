#!/usr/bin/env bash
# Builds the Debian package of the programs (CPack, its dependencies computed by
# dpkg-shlibdeps) and prints the path of the .deb:
#
#   scripts/package.sh [--build DIR] [--output DIR] [--no-build]
#     --build DIR   the build folder (default: build-package, configured for /usr)
#     --output DIR  where the .deb goes (default: DIR/package of the build folder)
#     --no-build    package what the build folder holds, without building first
#
# Install it with `sudo apt install ./selvane_*.deb`, remove it with `sudo apt remove selvane`.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-package
output=""
do_build=1
while (($#)); do
  case "$1" in
    --build) build=${2:?--build needs a folder}; shift 2 ;;
    --output) output=${2:?--output needs a folder}; shift 2 ;;
    --no-build) do_build=0; shift ;;
    -h | --help) sed -n '2,11p' "$0"; exit 0 ;;
    *) echo "package: unknown option $1" >&2; exit 2 ;;
  esac
done
output=${output:-$build/package}

if ((do_build)); then
  if [ ! -f "$build/CMakeCache.txt" ]; then
    launcher=()
    if command -v ccache >/dev/null 2>&1; then
      export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
      launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    fi
    # Installed under /usr, the libraries' folder is Debian's multiarch one.
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
      -DSELVANE_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
  fi
  cmake --build "$build" -j "$(nproc)" --target selvane_programs
fi
[ -f "$build/CPackConfig.cmake" ] || { echo "package: $build is not a configured build folder" >&2; exit 1; }

mkdir -p "$output"
output=$(cd "$output" && pwd)
log="$output/cpack.log"
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$output" >"$log" 2>&1; then
  cat "$log" >&2
  echo "package: cpack failed" >&2
  exit 1
fi
rm -rf "$output/_CPack_Packages"
deb=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' "$log")
[ -f "$deb" ] || { cat "$log" >&2; echo "package: cpack named no .deb" >&2; exit 1; }
echo "$deb"
