#!/usr/bin/env bash
# Builds the Debian packages from BUILD_DIR (default build/, made by
# scripts/build.sh): varnolix (the programs), libvarnolix-dev (the libraries
# to build on), where the C API is built, libvarnolix1, and python3-varnolix
# (the Python module, which this script builds in the same tree). Validates
# the desktop files, checks each package's name, fields and lintian's
# verdict, installs them all with apt, checks that both installed programs
# work, that the Python module imports and answers, and that a program
# builds on the installed libraries (scripts/consumer.sh --prefix /usr), and
# removes them again, leaving none of their files.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh build package python
build=${1:-build}
# The Python module for Debian's python3, built beside the rest.
if [ -f python/CMakeLists.txt ]; then
    cmake -S . -B "$build" -DVARNOLIX_BUILD_PYTHON=ON -DPython_EXECUTABLE=/usr/bin/python3 >/dev/null
    cmake --build "$build" --target varnolix_python_package
fi
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

desktop-file-validate data/example.varnolix.Varnolix.desktop
# The metadata as the build configured it, with the version.
appstreamcli validate --no-net "$build/data/example.varnolix.Varnolix.metainfo.xml"

rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
shopt -s nullglob
debs=("$build"/*.deb)
shopt -u nullglob
# One package each, named as Debian names them: libvarnolix1 for the
# soname libvarnolix.so.1, its development files in libvarnolix-dev.
expected=(varnolix libvarnolix-dev)
[ ! -f capi/CMakeLists.txt ] || expected+=(libvarnolix1)
[ ! -f python/CMakeLists.txt ] || expected+=(python3-varnolix)
declare -A deb_of=()
for deb in "${debs[@]}"; do
    deb_of[$(dpkg-deb --field "$deb" Package)]=$deb
done
made=$(printf '%s\n' "${!deb_of[@]}" | sort | tr '\n' ' ')
wanted=$(printf '%s\n' "${expected[@]}" | sort | tr '\n' ' ')
if [ "$made" != "$wanted" ] || [ ${#debs[@]} -ne ${#expected[@]} ]; then
    echo "package: cpack should have made one package each of $wanted in $build, not: ${debs[*]}"
    exit 1
fi
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
version=$(dpkg-deb --field "${deb_of[varnolix]}" Version)

# field PACKAGE FIELD WANTED: the package's control field is WANTED.
field() {
    local got
    got=$(dpkg-deb --field "${deb_of[$1]}" "$2")
    [ "$got" = "$3" ] || { echo "package: $1's $2 is '$got', not '$3'"; exit 1; }
}
for package in "${expected[@]}"; do
    deb=${deb_of[$package]}
    echo "package: $deb"
    dpkg-deb --field "$deb" Package Version Section Multi-Arch Depends
    [ "$(basename "$deb")" = "${package}_${version}_$(dpkg-deb --field "$deb" Architecture).deb" ] ||
        { echo "package: $deb is not named PACKAGE_VERSION_ARCHITECTURE.deb"; exit 1; }
done
field varnolix Section utils
field libvarnolix-dev Section libdevel
# Libraries of several architectures may be installed side by side, each in
# its own lib/<multiarch tuple>.
field libvarnolix-dev Multi-Arch same
if dpkg-deb --fsys-tarfile "${deb_of[libvarnolix-dev]}" | tar -t | grep -E '^\./usr/lib/.*[^/]$' |
    grep -v "^\./usr/lib/$multiarch/" >/dev/null; then
    echo "package: libvarnolix-dev has libraries outside /usr/lib/$multiarch (configure $build afresh?)"
    exit 1
fi
if [ -n "${deb_of[libvarnolix1]+set}" ]; then
    field libvarnolix1 Section libs
    field libvarnolix1 Multi-Arch same
    dpkg-deb --field "${deb_of[libvarnolix-dev]}" Depends | grep -F "libvarnolix1 (= $version)" >/dev/null ||
        { echo "package: libvarnolix-dev does not depend on libvarnolix1 at its version"; exit 1; }
    dpkg-deb --info "${deb_of[libvarnolix1]}" shlibs | grep -x "libvarnolix 1 libvarnolix1 (>= $version)" >/dev/null ||
        { echo "package: libvarnolix1 has no shlibs entry for libvarnolix.so.1"; exit 1; }
fi

if [ -n "${deb_of[python3-varnolix]+set}" ]; then
    field python3-varnolix Section python
    dpkg-deb --field "${deb_of[python3-varnolix]}" Depends | grep -F "python3 (>= " >/dev/null ||
        { echo "package: python3-varnolix does not depend on the python3 it is built for"; exit 1; }
fi

# Any error or warning fails the check; lintian's own output is shown as it
# stands. Warnings kept on purpose, and overrides: none (lintian 2.116 on
# Debian 12). Informational notes it has, not shown by default (lintian -I):
# binary-has-unneeded-section .comment (CPack strips the programs, the
# shared library and the Python module with plain strip, which keeps the
# compiler's version note),
# and in static libraries static-library-has-unneeded-sections .comment (the
# same note; static libraries are installed as built);
# static-link-time-optimization (libvarnolix-dev: beside their machine code
# the objects carry GCC's link-time code, for varnolix-lookup's build);
# hardening-no-fortify-functions for varnolix-lookup (built with
# _FORTIFY_SOURCE=2, but no call it makes has a size the compiler can check;
# scripts/hardening.sh checks the protections); no-symbols-control-file
# (libvarnolix1: programs that link it depend on it through its shlibs
# file).
for package in "${expected[@]}"; do
    lintian --fail-on error,warning "${deb_of[$package]}"
done
echo "package: lintian found no error or warning"

remove() {
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq "${expected[@]}" >/dev/null
}
debs=()
for package in "${expected[@]}"; do
    debs+=("$(realpath "${deb_of[$package]}")")
done
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${debs[@]}" >/dev/null
trap remove EXIT

got=$(/usr/bin/varnolix-lookup --plate 京 A)
[ "$got" = "京A北京市（京）北京市" ] || { echo "package: varnolix-lookup answered '$got'"; exit 1; }
for file in /usr/share/applications/example.varnolix.Varnolix.desktop \
            /usr/share/metainfo/example.varnolix.Varnolix.metainfo.xml \
            /usr/share/icons/hicolor/scalable/apps/varnolix.svg \
            /usr/share/icons/hicolor/48x48/apps/varnolix.png \
            /usr/share/man/man1/varnolix.1.gz \
            /usr/share/man/man1/varnolix-lookup.1.gz; do
    [ -f "$file" ] || { echo "package: $file is missing"; exit 1; }
done
for package in "${expected[@]}"; do
    for file in copyright changelog.gz; do
        [ -f "/usr/share/doc/$package/$file" ] || { echo "package: /usr/share/doc/$package/$file is missing"; exit 1; }
    done
done
# The Python module imports from Debian's place for it and answers as the
# installed varnolix-lookup does, with nothing from the environment or the
# tree on its path.
if [ -n "${deb_of[python3-varnolix]+set}" ]; then
    got=$(cd / && /usr/bin/python3 -I -c 'import varnolix; print(varnolix.__file__); print(varnolix.lookup("鄂F12345").to_json())')
    [ "$got" = "/usr/lib/python3/dist-packages/varnolix/__init__.py
$(/usr/bin/varnolix-lookup --json 鄂F12345)" ] || { echo "package: the installed module answered '$got'"; exit 1; }
fi
# The window comes up and stays up until it is closed.
QT_QPA_PLATFORM=offscreen /usr/bin/varnolix &
window=$!
sleep 2
kill -0 "$window" 2>/dev/null || { echo "package: the installed varnolix did not stay up"; exit 1; }
kill "$window"
# A program builds on the installed libraries, as the README says, with no
# help to find them.
bash scripts/consumer.sh --prefix /usr

remove
trap - EXIT
for package in "${expected[@]}"; do
    while read -r file; do
        if [ -e "$file" ] || [ -L "$file" ]; then
            echo "package: $file is left after removal of $package"
            exit 1
        fi
    done < <(dpkg-deb --fsys-tarfile "${deb_of[$package]}" | tar -t | sed -n 's|^\./|/|; /[^/]$/p')
done
# Nor the modules byte-compiled when it was installed.
if [ -e /usr/lib/python3/dist-packages/varnolix ]; then
    echo "package: /usr/lib/python3/dist-packages/varnolix is left after removal"
    exit 1
fi
echo "package: built, installed, ran, built on and removed cleanly"
