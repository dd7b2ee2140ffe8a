; The Windows installer: per user, without elevation, into
; %LOCALAPPDATA%\Programs\Vestrel, with a Start-menu shortcut and an
; uninstaller registered for the user. The user's settings under
; HKCU\Software\Kestov\Vestrel stay when it is removed.
; Built by scripts/package: makensis -DVERSION=... -DVERSION4=... -DSOURCE=...
; -DOUTFILE=... vestrel.nsi
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vestrel"
!define APP_PATHS_KEY "Software\Microsoft\Windows\CurrentVersion\App Paths\Vestrel.exe"

Name "Vestrel"
Caption "Vestrel ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Vestrel"
ShowInstDetails nevershow
ShowUninstDetails nevershow
LoadLanguageFile "${NSISDIR}\Contrib\Language files\Russian.nlf"

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=1049 "ProductName" "Vestrel"
VIAddVersionKey /LANG=1049 "CompanyName" "Kestov"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка Kestov - Vestrel ${VERSION}"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "© Kestov"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Vestrel"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${SOURCE}\Vestrel.exe"
  File "${SOURCE}\README.txt"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Vestrel.lnk" "$INSTDIR\Vestrel.exe" "" "$INSTDIR\Vestrel.exe" 0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Vestrel"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Kestov"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Vestrel.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$INSTDIR\Vestrel.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Vestrel.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The program registers its path here at every start.
  DeleteRegKey HKCU "${APP_PATHS_KEY}"
SectionEnd
