; SPDX-License-Identifier: MIT
; The Windows installer of the task grabber (NSIS 3, built by scripts/package-windows):
; velkor-grabber.exe, velkor-grab.exe and WAV\ring.wav into Program Files\Velkor for all
; users, a Start-menu entry, and an uninstaller registered in Add/Remove Programs.
; Installed there the programs cannot write beside themselves and keep their files in
; %LOCALAPPDATA%\Velkor, each user his own; the uninstaller leaves those alone.
; Defines given by the script: VERSION (3.0), VI_VERSION (3.0.0.0), STAGE (the folder of
; the files), ICON (the program's normal.ico), ESTIMATED_KB, OUTFILE.
; A 64-bit installer for 64-bit programs: it runs where they run (Wine's wine64 included),
; and Program Files and the registry are the 64-bit ones without redirection.
Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include MUI2.nsh

!define PRODUCT "Velkor维柯网抢任务系统"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velkor"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Velkor"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VI_VERSION}"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=2052 "LegalCopyright" "MIT"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
; No "start the program now" on the last page: it would run with the installer's
; administrator rights.
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

LangString StartMenuEntry ${LANG_SIMPCHINESE} "${PRODUCT}"

; For all users: the Start-menu entry goes to the common Start menu.
Function .onInit
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetShellVarContext all
FunctionEnd

Section "Install"
  SetOutPath "$INSTDIR"
  File "${STAGE}\velkor-grabber.exe"
  File "${STAGE}\velkor-grab.exe"
  SetOutPath "$INSTDIR\WAV"
  File "${STAGE}\WAV\ring.wav"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\$(StartMenuEntry).lnk" "$INSTDIR\velkor-grabber.exe" "" "$INSTDIR\velkor-grabber.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Velkor"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$\"$INSTDIR\velkor-grabber.exe$\",0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" "$\"$INSTDIR\uninstall.exe$\""
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" "$\"$INSTDIR\uninstall.exe$\" /S"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${ESTIMATED_KB}
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\$(StartMenuEntry).lnk"
  Delete "$INSTDIR\velkor-grabber.exe"
  Delete "$INSTDIR\velkor-grab.exe"
  Delete "$INSTDIR\WAV\ring.wav"
  Delete "$INSTDIR\uninstall.exe"
  ; Not recursive: what a user put there himself stays, and so does its folder.
  RMDir "$INSTDIR\WAV"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
