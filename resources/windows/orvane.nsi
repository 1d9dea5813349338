; The Windows installer: the zip's folder installed for the current user,
; with no administrator rights, into %LOCALAPPDATA%\Programs\Orvane (or a
; folder the user picks); a Start menu entry; an entry in the list of
; installed programs; "Open with" entries for the screen endings that take
; no default association (".scr" stays the screensaver's); Explorer's
; thumbnail handler (orvane-thumbnails.dll) for the same endings; and an
; uninstaller that removes exactly what was installed, and the choice of
; colours and formats that the window saved.
; makensis /DVERSION=1.0.0 /DSOURCE=<the zip's folder> /DFILES=<files.nsh>
;          /DENDINGS=<endings.nsh> /DTHUMBNAILS=<thumbnail-handler.nsh>
;          /DICON=<orvane.ico> /DOUTFILE=<installer.exe> orvane.nsi
; FILES lists the folder's files and folders for the uninstaller (made by
; scripts/test-windows): only they are removed, never the folder's other
; contents. ENDINGS is the build's endings.nsh: the table of kinds'
; endings, each given to OpenWith or NoLongerOpenWith below. THUMBNAILS is
; the build's thumbnail-handler.nsh: the handler's CLSID and DLL.
; 64-bit, as the programs: a 64-bit Windows needs no 32-bit layer to run it.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvane"
!define PROG_ID "Orvane.Screen"
!define CLASSES "Software\Classes"
!include "${THUMBNAILS}"
; Where Explorer looks for an ending's thumbnail handler (IThumbnailProvider).
!define THUMBNAIL_PROVIDER "ShellEx\{e357fccd-a995-4576-b01f-234630154e96}"
!define THUMBNAIL_HANDLER_KEY "${CLASSES}\CLSID\${THUMBNAIL_HANDLER_CLSID}"

Name "Orvane"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Orvane"
BrandingText "Orvane ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Orvane"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Orvane ${VERSION} setup"
VIAddVersionKey "CompanyName" "Orvane developers"
VIAddVersionKey "LegalCopyright" "GNU General Public License version 3"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\orvane.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; "Open with" for one ending: Orvane listed among its programs, the
; ending's default left as it is; and its thumbnails drawn by Orvane's
; handler, unless the user has another program's handler for it.
!macro OpenWith ending
    WriteRegStr HKCU "${CLASSES}\.${ending}\OpenWithProgids" "${PROG_ID}" ""
    WriteRegStr HKCU "${CLASSES}\Applications\orvane.exe\SupportedTypes" ".${ending}" ""
    ReadRegStr $0 HKCU "${CLASSES}\.${ending}\${THUMBNAIL_PROVIDER}" ""
    StrCmp $0 "" 0 +2
        WriteRegStr HKCU "${CLASSES}\.${ending}\${THUMBNAIL_PROVIDER}" "" "${THUMBNAIL_HANDLER_CLSID}"
!macroend
!macro NoLongerOpenWith ending
    ; Only our own handler's key: another program's stays.
    ReadRegStr $0 HKCU "${CLASSES}\.${ending}\${THUMBNAIL_PROVIDER}" ""
    StrCmp $0 "${THUMBNAIL_HANDLER_CLSID}" 0 +2
        DeleteRegKey HKCU "${CLASSES}\.${ending}\${THUMBNAIL_PROVIDER}"
    DeleteRegKey /ifempty HKCU "${CLASSES}\.${ending}\ShellEx"
    DeleteRegValue HKCU "${CLASSES}\.${ending}\OpenWithProgids" "${PROG_ID}"
    DeleteRegKey /ifempty HKCU "${CLASSES}\.${ending}\OpenWithProgids"
    DeleteRegKey /ifempty HKCU "${CLASSES}\.${ending}"
!macroend
!include "${ENDINGS}"

Section "Orvane"
    SetOutPath "$INSTDIR"
    File /r "${SOURCE}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\Orvane.lnk" "$INSTDIR\orvane.exe" "" "$INSTDIR\orvane.exe" 0 SW_SHOWNORMAL "" \
        "View ZX Spectrum screen files"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Orvane"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Orvane developers"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\orvane.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

    WriteRegStr HKCU "${CLASSES}\${PROG_ID}" "" "ZX Spectrum screen"
    WriteRegStr HKCU "${CLASSES}\${PROG_ID}\DefaultIcon" "" "$INSTDIR\orvane.exe,0"
    WriteRegStr HKCU "${CLASSES}\${PROG_ID}\shell\open\command" "" '"$INSTDIR\orvane.exe" "%1"'
    WriteRegStr HKCU "${CLASSES}\Applications\orvane.exe" "FriendlyAppName" "Orvane"
    WriteRegStr HKCU "${CLASSES}\Applications\orvane.exe\shell\open\command" "" '"$INSTDIR\orvane.exe" "%1"'
    ; The thumbnail handler's class, for this user: loaded by Explorer's
    ; thumbnail process, in its single-threaded apartments.
    WriteRegStr HKCU "${THUMBNAIL_HANDLER_KEY}" "" "Orvane thumbnails of ZX Spectrum files"
    WriteRegStr HKCU "${THUMBNAIL_HANDLER_KEY}\InprocServer32" "" "$INSTDIR\${THUMBNAIL_HANDLER_DLL}"
    WriteRegStr HKCU "${THUMBNAIL_HANDLER_KEY}\InprocServer32" "ThreadingModel" "Apartment"
    !insertmacro OpenWithEveryEnding
    ; Explorer reads the associations again.
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
    !include "${FILES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    ; Made for the default folder when missing; removed only when empty.
    RMDir "$LOCALAPPDATA\Programs"
    ; The choice of colours and formats the window saved for this user.
    Delete "$APPDATA\Orvane\orvane.ini"
    RMDir "$APPDATA\Orvane"
    Delete "$SMPROGRAMS\Orvane.lnk"

    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    DeleteRegKey /ifempty HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"
    DeleteRegKey HKCU "${CLASSES}\${PROG_ID}"
    DeleteRegKey HKCU "${CLASSES}\Applications\orvane.exe"
    DeleteRegKey /ifempty HKCU "${CLASSES}\Applications"
    !insertmacro NoLongerOpenWithEveryEnding
    DeleteRegKey HKCU "${THUMBNAIL_HANDLER_KEY}"
    DeleteRegKey /ifempty HKCU "${CLASSES}\CLSID"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
