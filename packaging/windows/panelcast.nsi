; The Windows installer, panelcast-VERSION-setup.exe, made by makensis from
; the folder the zip is made from (packaging/windows/CMakeLists.txt passes
; VERSION, STAGE, OUTFILE, ICON, SIZE_KB and, for each window program built, HAVE_PANELCAST
; and HAVE_TALLYBOX). It installs for the user who runs it, without asking
; for an administrator: the programs and manuals into
; %LOCALAPPDATA%\Programs\Panelcast, the Start-menu entries, the uninstaller
; in the system's list of programs, and the work folder Documents\Panelcast
; with its sources folder and an example adv.bat. Panelcast empties adv in the
; folder it starts in, so its entry starts it in the work folder, never in
; the program's own. The uninstaller removes what was installed and leaves
; the work folder, which holds the user's own files.
; The programs are 64-bit, and so is the installer: it runs wherever they do
; (and under wine64, which runs no 32-bit program).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Panelcast"
!define WORK "$DOCUMENTS\Panelcast"

Name "Panelcast ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Panelcast"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Panelcast"
VIAddVersionKey /LANG=1033 "CompanyName" "Panelcast"
VIAddVersionKey /LANG=1033 "FileDescription" "Panelcast ${VERSION} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "OriginalFilename" "panelcast-${VERSION}-setup.exe"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Panelcast maintainers"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README-Windows.txt"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Show README-Windows.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Panelcast"
  SetOutPath "$INSTDIR"
  File "${STAGE}/panelcast-cli.exe"
  File "${STAGE}/panelcast-cli.txt"
!ifdef HAVE_PANELCAST
  File "${STAGE}/panelcast.exe"
  File "${STAGE}/panelcast.txt"
!endif
!ifdef HAVE_TALLYBOX
  File "${STAGE}/tallybox.exe"
  File "${STAGE}/tallybox.txt"
!endif
  File "${STAGE}/README-Windows.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The work folder. An adv.bat that is there already is the user's own and
  ; stays as it is.
  CreateDirectory "${WORK}\sources"
  SetOutPath "${WORK}"
  SetOverwrite off
  File "${STAGE}/adv.bat"
  SetOverwrite on

  ; The output path is the working folder every shortcut below starts in.
  CreateDirectory "$SMPROGRAMS\Panelcast"
!ifdef HAVE_PANELCAST
  CreateShortcut "$SMPROGRAMS\Panelcast\Panelcast.lnk" "$INSTDIR\panelcast.exe" '"${WORK}\sources"' \
    "$INSTDIR\panelcast.exe" 0 SW_SHOWNORMAL "" "Turn pictures and text files into a slideshow package"
!endif
!ifdef HAVE_TALLYBOX
  CreateShortcut "$SMPROGRAMS\Panelcast\Tallybox.lnk" "$INSTDIR\tallybox.exe" "" \
    "$INSTDIR\tallybox.exe" 0 SW_SHOWNORMAL "" "Show the length in bytes of an XML body"
!endif
  ; A console in the work folder that finds panelcast-cli.exe.
  CreateShortcut "$SMPROGRAMS\Panelcast\Panelcast command line.lnk" "$SYSDIR\cmd.exe" \
    '/k "set PATH=$INSTDIR;%PATH%"' "$SYSDIR\cmd.exe" 0 SW_SHOWNORMAL "" \
    "A console in the work folder, with panelcast-cli.exe on its path"
  CreateShortcut "$SMPROGRAMS\Panelcast\Panelcast work folder.lnk" "${WORK}"
  CreateShortcut "$SMPROGRAMS\Panelcast\README-Windows.lnk" "$INSTDIR\README-Windows.txt"

  ; The entry in the system's list of programs.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Panelcast ${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Panelcast"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
!ifdef HAVE_PANELCAST
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\panelcast.exe"
!else
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\panelcast-cli.exe"
!endif
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Panelcast\Panelcast.lnk"
  Delete "$SMPROGRAMS\Panelcast\Tallybox.lnk"
  Delete "$SMPROGRAMS\Panelcast\Panelcast command line.lnk"
  Delete "$SMPROGRAMS\Panelcast\Panelcast work folder.lnk"
  Delete "$SMPROGRAMS\Panelcast\README-Windows.lnk"
  RMDir "$SMPROGRAMS\Panelcast"

  Delete "$INSTDIR\panelcast.exe"
  Delete "$INSTDIR\panelcast.txt"
  Delete "$INSTDIR\panelcast-cli.exe"
  Delete "$INSTDIR\panelcast-cli.txt"
  Delete "$INSTDIR\tallybox.exe"
  Delete "$INSTDIR\tallybox.txt"
  Delete "$INSTDIR\README-Windows.txt"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: anything else there is not ours.
  RMDir "$INSTDIR"

  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The work folder (Documents\Panelcast) holds the user's sources, packages
  ; and adv.bat: it stays.
SectionEnd
