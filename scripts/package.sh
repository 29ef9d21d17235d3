#!/usr/bin/env bash
# Builds the Debian package from BUILD_DIR (default build/, made by
# scripts/build.sh), validates the desktop files, installs the package with
# apt, checks that both installed programs work, and removes it again.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

desktop-file-validate data/example.varnolix.Varnolix.desktop
# The metadata as the build configured it, with the version.
appstreamcli validate --no-net "$build/data/example.varnolix.Varnolix.metainfo.xml"

rm -f "$build"/varnolix_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/varnolix_*.deb)
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Depends

"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$(realpath "$deb")" >/dev/null
trap '"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq varnolix >/dev/null' EXIT

got=$(/usr/bin/varnolix-lookup --plate 京 A)
[ "$got" = "京A北京市（京）北京市" ] || { echo "package: varnolix-lookup answered '$got'"; exit 1; }
for file in /usr/share/applications/example.varnolix.Varnolix.desktop \
            /usr/share/metainfo/example.varnolix.Varnolix.metainfo.xml \
            /usr/share/icons/hicolor/scalable/apps/varnolix.svg \
            /usr/share/icons/hicolor/48x48/apps/varnolix.png \
            /usr/share/man/man1/varnolix-lookup.1.gz; do
    [ -f "$file" ] || { echo "package: $file is missing"; exit 1; }
done
# The window comes up and stays up until it is closed.
QT_QPA_PLATFORM=offscreen /usr/bin/varnolix &
window=$!
sleep 2
kill -0 "$window" 2>/dev/null || { echo "package: the installed varnolix did not stay up"; exit 1; }
kill "$window"

"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq varnolix >/dev/null
trap - EXIT
for file in /usr/bin/varnolix /usr/bin/varnolix-lookup /usr/share/applications/example.varnolix.Varnolix.desktop; do
    [ ! -e "$file" ] || { echo "package: $file is left after removal"; exit 1; }
done
echo "package: built, installed, ran and removed cleanly"
