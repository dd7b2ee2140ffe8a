; The Windows installer: per user, without elevation, into
; %LOCALAPPDATA%\Programs\Vestrel, with a Start-menu shortcut and an
; uninstaller registered for the user. The user's settings under
; HKCU\Software\Kestov\Vestrel stay when it is removed.
; Neither installs nor uninstalls while the program runs (it holds a named
; mutex): interactively it asks in Russian to close it, with Retry and
; Cancel; silently (/S) it leaves everything as it was and exits with
; status 2. The uninstaller runs on from a copy of itself, so a caller that
; needs its status runs it as Uninstall.exe /S _?=<its folder>, which waits.
; Built by scripts/package: makensis -DVERSION=... -DVERSION4=... -DSOURCE=...
; -DOUTFILE=... -DSTUB=<a scratch file> vestrel.nsi
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true
; Vestrel's own icon on both, and no line naming the installer tool.
Icon "${__FILEDIR__}/../icons/a_main.ico"
UninstallIcon "${__FILEDIR__}/../icons/a_main.ico"
BrandingText " "
; No time stamp in the stub's PE header, as in Vestrel.exe's.
!packhdr "${STUB}" '"${__FILEDIR__}/zero-pe-stamp" "${STUB}"'

!searchparse /file "${__FILEDIR__}/../version.h" '#define VESTREL_RUNNING_MUTEX "' RUNNING_MUTEX '"'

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

AllowSkipFiles off  ; a file that cannot be replaced is never passed over

; Returns once the program is not running; quits with status 2 when the
; user cancels, or at once when silent.
!macro WAIT_UNTIL_CLOSED un
Function ${un}waitUntilClosed
  retry:
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MUTEX}") p .r0'
    IntPtrCmp $0 0 closed
    System::Call 'kernel32::CloseHandle(p r0)'
    IfSilent cancelled
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "Vestrel запущен. Закройте его и повторите попытку или отмените." IDRETRY retry
  cancelled:
    SetErrorLevel 2
    Quit
  closed:
FunctionEnd
!macroend
!insertmacro WAIT_UNTIL_CLOSED ""
!insertmacro WAIT_UNTIL_CLOSED "un."

Function .onInit
  Call waitUntilClosed
FunctionEnd

Function un.onInit
  Call un.waitUntilClosed
FunctionEnd

; Adds the size of the file in bytes to $R0.
!macro ADD_FILE_SIZE path
  FileOpen $1 "${path}" r
  FileSeek $1 0 END $2
  FileClose $1
  IntOp $R0 $R0 + $2
!macroend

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
  ; Every file installed, the uninstaller and the shortcut among them, in KiB.
  StrCpy $R0 0
  !insertmacro ADD_FILE_SIZE "$INSTDIR\Vestrel.exe"
  !insertmacro ADD_FILE_SIZE "$INSTDIR\README.txt"
  !insertmacro ADD_FILE_SIZE "$INSTDIR\Uninstall.exe"
  !insertmacro ADD_FILE_SIZE "$SMPROGRAMS\Vestrel.lnk"
  IntOp $R0 $R0 + 1023
  IntOp $R0 $R0 / 1024
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $R0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  ; The program first: while it cannot go, nothing else goes either.
  ClearErrors
  Delete "$INSTDIR\Vestrel.exe"
  IfErrors 0 +3
    SetErrorLevel 2
    Abort "Vestrel.exe не удалён: закройте Vestrel и удалите его снова."
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Vestrel.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The program registers its path here at every start.
  DeleteRegKey HKCU "${APP_PATHS_KEY}"
SectionEnd
