# Sourced by the Windows scripts: varnolix_wine_prefix makes a fresh Wine
# prefix (WINEPREFIX, or a new one) set up so that the window draws as on
# Windows, and sets `wine`.
# 宋体 and SimSun are mapped to an installed Ming face (without it every
# Chinese text is boxes); with no window manager, Wine's X11 driver must not
# wait for one, or every destroyed window costs two seconds.
varnolix_wine_prefix() {
    export WINEPREFIX=${WINEPREFIX:-$(mktemp -d)/wine} WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
    mkdir -p "$(dirname "$WINEPREFIX")"
    wine=/usr/lib/wine/wine64
    "$wine" wineboot -i >/dev/null 2>&1 || true
    local reg
    reg=$(mktemp --suffix=.reg)
    printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
        '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]' \
        '"宋体"="AR PL UMing CN"' '"SimSun"="AR PL UMing CN"' '"NSimSun"="AR PL UMing CN"' '' \
        '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' '"Managed"="N"' '"Decorated"="Y"' '' |
        iconv -f UTF-8 -t UTF-16 >"$reg"
    "$wine" regedit /S "$(winepath_of "$reg")" >/dev/null 2>&1
    rm -f "$reg"
    # Wine's own faces (the caption buttons' Marlett, Tahoma), from fonts-wine.
    cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
    /usr/lib/wine/wineserver -w
}
winepath_of() { echo "Z:${1//\//\\}"; }
