; The Windows installer: the licence to agree to, both programs and the
; licence under Program Files, a Start-menu entry, and an uninstaller
; registered with Windows. It speaks Simplified Chinese on a Chinese Windows
; and English on any other, as the system's language says, with no question.
; Built by the cross-build (target varnolix_packages), which passes the paths
; and the version.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!include MUI2.nsh

!define APP_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Varnolix"
!define SHORTCUT "$SMPROGRAMS\Varnolix 车牌归属地查询.lnk"

Name "Varnolix 车牌归属地查询"
BrandingText "Varnolix 车牌归属地查询 ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Varnolix"
RequestExecutionLevel admin

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
; LICENSE (plain ASCII) with CRLF line ends, each paragraph one line, which
; the licence page wraps to its width; LICENSE.txt is the file as it is.
!insertmacro MUI_PAGE_LICENSE "${LICENSE_PAGE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The first is the language of a Windows whose language is neither; a
; Chinese Windows of any region gets Simplified Chinese.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

; Windows' four-number form of the version, MAJOR.MINOR.YYYY.MMDD.
VIProductVersion "${VERSION_NUMBERS}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "Varnolix"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "Varnolix 车牌归属地查询 installer"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "Varnolix"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright (c) 2018-2026 The Varnolix authors, MIT licence"

Section "Varnolix"
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File "${WINDOW_EXE}"
    File "${LOOKUP_EXE}"
    File "${LICENSE}"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "${SHORTCUT}" "$INSTDIR\varnolix.exe"
    WriteRegStr HKLM "${APP_KEY}" "DisplayName" "Varnolix 车牌归属地查询"
    WriteRegStr HKLM "${APP_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${APP_KEY}" "Publisher" "Varnolix"
    WriteRegStr HKLM "${APP_KEY}" "DisplayIcon" "$INSTDIR\varnolix.exe"
    WriteRegStr HKLM "${APP_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${APP_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${APP_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${APP_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${APP_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    Delete "${SHORTCUT}"
    Delete "$INSTDIR\varnolix.exe"
    Delete "$INSTDIR\varnolix-lookup.exe"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${APP_KEY}"
SectionEnd
