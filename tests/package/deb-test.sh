#!/usr/bin/env bash
# The Debian package as a user gets it:
#   deb-test.sh SOURCE_DIR BUILD_DIR WORK_DIR
# built by scripts/package.sh from the build folder, checked by lintian (no error), installed
# with dpkg into a throw-away root, where the installed programs answer --version and
# selvane-samples then selvane-transfer copy the samples with --verify, with the source and
# build trees hidden when the machine allows it; then removed again, leaving no file behind.
set -uo pipefail
source_dir=$(cd "$1" && pwd) build=$(cd "$2" && pwd) work=$3
for tool in cpack dpkg dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps.sh)"; exit 77; }
done
# dpkg wants to own what it unpacks; without root, fakeroot lets it believe it does.
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v fakeroot >/dev/null || { echo "SKIP: not root and no fakeroot"; exit 77; }
  as_root=(fakeroot)
fi

failures=0
# dpkg looks for ldconfig and start-stop-daemon on the PATH, which for a user may lack sbin.
export PATH="$PATH:/usr/sbin:/sbin"
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
finish() {
  ((failures == 0)) || { echo "$failures failures"; exit 1; }
  echo "the package passes lintian, installs, copies the samples from its own files and goes again"
  exit 0
}

rm -rf "$work"
mkdir -p "$work"
# The root and the run live outside the source and build trees, which may be hidden.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/selvane-deb-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root

if ! deb=$(bash "$source_dir/scripts/package.sh" --build "$build" --no-build --output "$work"); then
  fail "scripts/package.sh did not make the package"
  finish
fi
echo "package: $deb"

if ! lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1; then
  fail "lintian reports errors:"
  cat "$work/lintian.txt"
else
  sed 's/^/lintian: /' "$work/lintian.txt"
fi

mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
# The dependencies are the host's, not the empty root's.
if ! "${as_root[@]}" dpkg --root="$root" --force-depends --force-not-root -i "$deb" >"$work/dpkg-install.txt" 2>&1; then
  fail "dpkg could not install the package: $(cat "$work/dpkg-install.txt")"
  finish
fi
"${as_root[@]}" dpkg --root="$root" -L selvane >"$work/files.txt"
for file in /usr/bin/selvane-transfer /usr/bin/selvane-samples /usr/bin/paradox-dump \
  /usr/share/man/man1/selvane-transfer.1.gz /usr/share/bash-completion/completions/selvane-transfer \
  /usr/share/doc/selvane/copyright; do
  grep -qx "$file" "$work/files.txt" || fail "the package does not install $file"
done
odbc_library=$(grep '/odbc/libselvane_odbcsetup.so$' "$work/files.txt")
[[ $odbc_library == /usr/lib/*/odbc/libselvane_odbcsetup.so ]] ||
  fail "the ODBC setup library is not beside Debian's ODBC drivers: ${odbc_library:-missing}"

# Nothing installed points back into the build tree.
if referring=$(grep -rlF "$build" "$root/usr"); then
  fail "installed files name the build folder: $referring"
fi
for program in "$root"/usr/bin/* "$root"/usr/libexec/selvane/*; do
  if file -b "$program" | grep -q ELF && readelf -d "$program" | grep -qE 'RPATH|RUNPATH'; then
    fail "$program keeps a library search path: $(readelf -d "$program" | grep -E 'RPATH|RUNPATH')"
  fi
done

# What a user types after installing, in a clean environment and a home of its own.
cat >"$scratch/as-user.sh" <<'USER'
set -euo pipefail
cd "$HOME"
selvane-transfer --version
selvane-samples --quiet
. ~/.local/share/selvane/samples/selvane.env
grep "^Setup=" "$ODBCSYSINI/odbcinst.ini"
selvane-transfer --from paradox:SAMPLES --to sqlserver:SelvaneSamples --drop --verify --progress none
USER
mkdir -p "$scratch/home"
run_as_user=(env -i HOME="$scratch/home" PATH="$root/usr/bin:/usr/bin:/bin" LANG=C.UTF-8
  TMPDIR="$scratch" bash "$scratch/as-user.sh")
# The source and build trees hidden behind empty folders, so that a file of theirs that the
# installed programs still needed could not be found.
hide="mount -t tmpfs none '$build' && mount -t tmpfs none '$source_dir' && exec \"\$@\""
if unshare -m --propagation private sh -c "mount -t tmpfs none '$build'" 2>/dev/null; then
  echo "running the installed programs with $source_dir and $build hidden"
  run_as_user=(unshare -m --propagation private sh -c "$hide" hide "${run_as_user[@]}")
else
  echo "running the installed programs (unshare not permitted: trees not hidden)"
fi
"${run_as_user[@]}" >"$work/as-user.txt" 2>&1
status=$?
sed 's/^/installed: /' "$work/as-user.txt"
((status == 0)) || fail "the installed programs' sample copy ended with status $status"
# The package's version and its programs' come from the same build.
package_version=$(dpkg-deb -f "$deb" Version)
program_version=$(grep -m1 "^selvane-transfer " "$work/as-user.txt")
commit=$(sed -n 's/^.*+git[0-9]*\.\([0-9a-f]*\).*$/\1/p' <<<"$package_version")
if [[ $program_version != "selvane-transfer ${package_version%%+*}"* ]] ||
  [[ -n $commit && $program_version != *"git $commit"* ]]; then
  fail "the installed selvane-transfer says \"$program_version\", the package $package_version"
fi
grep -q "^Setup=$root$odbc_library$" "$work/as-user.txt" ||
  fail "the samples do not register the installed ODBC setup library"
for table in Stranke Artikli Racuni "Stare stranke"; do
  grep -q "$table" "$work/as-user.txt" || fail "the sample copy does not show $table"
done

if ! "${as_root[@]}" dpkg --root="$root" --force-not-root --purge selvane >"$work/dpkg-remove.txt" 2>&1; then
  fail "dpkg could not remove the package: $(cat "$work/dpkg-remove.txt")"
fi
left=$(find "$root/usr" -mindepth 1 2>/dev/null)
[ -z "$left" ] || fail "removing the package left: $left"
finish
