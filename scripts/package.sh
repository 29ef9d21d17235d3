#!/usr/bin/env bash
# Builds the Debian package from BUILD_DIR (default build/, made by
# scripts/build.sh), validates the desktop files, checks the package with
# lintian, installs it with apt, checks that both installed programs work,
# and removes it again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh build package
build=${1:-build}
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

desktop-file-validate data/example.varnolix.Varnolix.desktop
# The metadata as the build configured it, with the version.
appstreamcli validate --no-net "$build/data/example.varnolix.Varnolix.metainfo.xml"

rm -f "$build"/varnolix_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
shopt -s nullglob
debs=("$build"/varnolix_*.deb)
shopt -u nullglob
if [ ${#debs[@]} -ne 1 ]; then
    echo "package: cpack should have made one varnolix_*.deb in $build, not ${#debs[@]}: ${debs[*]}"
    exit 1
fi
deb=${debs[0]}
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Depends

# Any error fails the check; lintian's own output is shown as it stands.
# Warnings kept on purpose: none (lintian 2.116 on Debian 12 reports no
# warning). Informational notes it has, not shown by default (lintian -I):
# binary-has-unneeded-section .comment (CPack strips with plain strip, which
# keeps the compiler's version note) and hardening-no-fortify-functions for
# varnolix-lookup (built with _FORTIFY_SOURCE=2, but no call it makes has a
# size the compiler can check; scripts/hardening.sh checks the protections).
lintian --fail-on error "$deb"
echo "package: lintian found no error"

"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$(realpath "$deb")" >/dev/null
trap '"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq varnolix >/dev/null' EXIT

got=$(/usr/bin/varnolix-lookup --plate 京 A)
[ "$got" = "京A北京市（京）北京市" ] || { echo "package: varnolix-lookup answered '$got'"; exit 1; }
for file in /usr/share/applications/example.varnolix.Varnolix.desktop \
            /usr/share/metainfo/example.varnolix.Varnolix.metainfo.xml \
            /usr/share/icons/hicolor/scalable/apps/varnolix.svg \
            /usr/share/icons/hicolor/48x48/apps/varnolix.png \
            /usr/share/man/man1/varnolix.1.gz \
            /usr/share/man/man1/varnolix-lookup.1.gz \
            /usr/share/doc/varnolix/copyright \
            /usr/share/doc/varnolix/changelog.gz; do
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
