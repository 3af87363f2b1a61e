; The Windows installer: the VST 3 bundle (x86-64 and x86 modules), the two VST 2 DLLs and, where
; it is built, the CLAP module, each a component the user can tick, and an uninstaller listed in
; Apps that removes exactly what was installed. scripts/package builds it:
;
;   makensis -DVERSION=1.0.0 -DSTAGE=DIR -DOUTFILE=FILE.exe [-DWITH_CLAP] Tockwhirl3.nsi
;
; STAGE holds vst3\Tockwhirl3.vst3\Contents\{x86_64-win,x86-win}\Tockwhirl3.vst3,
; vst2-x64\Tockwhirl364.dll, vst2-x86\Tockwhirl332.dll, clap-x64\Tockwhirl3.clap,
; clap-x86\Tockwhirl3.clap and LICENSE.txt.
;
; Silent installation, for administrators (docs/packaging.md):
;
;   Tockwhirl3-1.0.0-windows-setup.exe /S [/COMPONENTS=vst3,vst3-x86,vst2-x64,vst2-x86,clap,clap-x86]
;       [/VST2DIR64=FOLDER] [/VST2DIR32=FOLDER] [/D=FOLDER OF THE UNINSTALLER]
;
; Without /COMPONENTS the ticked defaults install. Exit status 0 done, 2 an unknown component.
; Uninstall.exe /S removes it silently.
;
; The installer is a 32-bit program, so that it runs on every Windows: it names the 64-bit folders
; and the registry's 64-bit view explicitly. What it installs and every folder it had to create are
; written into its Uninstall key, and the uninstaller removes those files, then those folders where
; they are empty, then the key.

Unicode true
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ManifestDPIAware true

!ifndef VERSION | STAGE | OUTFILE
  !error "define VERSION, STAGE and OUTFILE"
!endif

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh
!include x64.nsh

!define PRODUCT Tockwhirl3
!define PUBLISHER larkwisper
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define BUNDLE Tockwhirl3.vst3

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey ProductName "${PRODUCT}"
VIAddVersionKey CompanyName "${PUBLISHER}"
VIAddVersionKey FileDescription "${PRODUCT} ${VERSION} setup"
VIAddVersionKey FileVersion "${VERSION}"
VIAddVersionKey ProductVersion "${VERSION}"
VIAddVersionKey LegalCopyright "Copyright (c) ${PUBLISHER}, MIT License"

Var Vst2Dir64
Var Vst2Dir32

!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS

!define MUI_PAGE_HEADER_TEXT "VST 2 plug-in for 64-bit hosts"
!define MUI_PAGE_HEADER_SUBTEXT "Choose the folder your 64-bit host scans for VST 2 plug-ins."
!define MUI_DIRECTORYPAGE_TEXT_TOP "Tockwhirl364.dll goes into this folder. Most hosts list the folders they scan in their plug-in settings."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "VST 2 folder (64-bit)"
!define MUI_DIRECTORYPAGE_VARIABLE $Vst2Dir64
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipUnlessVst2x64
!insertmacro MUI_PAGE_DIRECTORY

!define MUI_PAGE_HEADER_TEXT "VST 2 plug-in for 32-bit hosts"
!define MUI_PAGE_HEADER_SUBTEXT "Choose the folder your 32-bit host scans for VST 2 plug-ins."
!define MUI_DIRECTORYPAGE_TEXT_TOP "Tockwhirl332.dll goes into this folder. Most hosts list the folders they scan in their plug-in settings."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "VST 2 folder (32-bit)"
!define MUI_DIRECTORYPAGE_VARIABLE $Vst2Dir32
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipUnlessVst2x86
!insertmacro MUI_PAGE_DIRECTORY

!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "Tockwhirl3 is installed. Rescan plug-ins in your host and look for Tockwhirl3 by larkwisper among the effects."
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; Creates FOLDER and every missing folder above it, and records the ones it made (deepest first,
; each followed by "|") in the Uninstall key's value NAME, beside what an earlier component of this
; run recorded there.
!macro CreateFolderRecorded FOLDER NAME
  Push "${FOLDER}"
  Push "${NAME}"
  Call CreateFolderRecorded
!macroend

Function CreateFolderRecorded
  Exch $R8  ; the value's name
  Exch
  Exch $R9  ; the folder
  Push $R7
  Push $R6
  ReadRegStr $R7 HKLM "${UNINSTALL_KEY}" $R8
  StrCpy $R6 $R9
  ${DoUntil} ${FileExists} "$R6\*.*"
    StrCpy $R7 "$R7$R6|"
    ${GetParent} $R6 $R6
    ${IfThen} $R6 == "" ${|} ${ExitDo} ${|}
  ${Loop}
  WriteRegStr HKLM "${UNINSTALL_KEY}" $R8 $R7
  CreateDirectory $R9
  Pop $R6
  Pop $R7
  Pop $R9
  Pop $R8
FunctionEnd

; Runs first: an earlier installation is removed, so that nothing of it is left behind in
; folders this one does not use.
Section "-Previous" SecPrevious
  SetRegView 64
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" InstallLocation
  ${If} $1 != ""
  ${AndIf} ${FileExists} "$1\Uninstall.exe"
    ; _?= keeps the uninstaller from copying itself away, so this waits for it to finish.
    ExecWait '"$1\Uninstall.exe" /S _?=$1'
    Delete "$1\Uninstall.exe"
    RMDir $1
  ${EndIf}
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

Section "VST 3" SecVst3
  StrCpy $0 "$COMMONFILES64\VST3"
  !insertmacro CreateFolderRecorded $0 CreatedFolders
  SetOutPath "$0\${BUNDLE}\Contents\x86_64-win"
  File "${STAGE}\vst3\${BUNDLE}\Contents\x86_64-win\Tockwhirl3.vst3"
  SetOutPath "$0\${BUNDLE}\Contents\x86-win"
  File "${STAGE}\vst3\${BUNDLE}\Contents\x86-win\Tockwhirl3.vst3"
  WriteRegStr HKLM "${UNINSTALL_KEY}" Vst3Folder $0
SectionEnd

Section /o "VST 3 for 32-bit hosts" SecVst3x86
  StrCpy $0 "$COMMONFILES32\VST3"
  !insertmacro CreateFolderRecorded $0 CreatedFolders
  SetOutPath "$0\${BUNDLE}\Contents\x86-win"
  File "${STAGE}\vst3\${BUNDLE}\Contents\x86-win\Tockwhirl3.vst3"
  WriteRegStr HKLM "${UNINSTALL_KEY}" Vst3x86Folder $0
SectionEnd

Section "VST 2, 64-bit" SecVst2x64
  !insertmacro CreateFolderRecorded $Vst2Dir64 CreatedFolders
  SetOutPath $Vst2Dir64
  File "${STAGE}\vst2-x64\Tockwhirl364.dll"
  WriteRegStr HKLM "${UNINSTALL_KEY}" Vst2x64Folder $Vst2Dir64
SectionEnd

Section /o "VST 2, 32-bit" SecVst2x86
  !insertmacro CreateFolderRecorded $Vst2Dir32 CreatedFolders
  SetOutPath $Vst2Dir32
  File "${STAGE}\vst2-x86\Tockwhirl332.dll"
  WriteRegStr HKLM "${UNINSTALL_KEY}" Vst2x86Folder $Vst2Dir32
SectionEnd

!ifdef WITH_CLAP
Section "CLAP" SecClap
  StrCpy $0 "$COMMONFILES64\CLAP"
  !insertmacro CreateFolderRecorded $0 CreatedFolders
  SetOutPath $0
  File "${STAGE}\clap-x64\Tockwhirl3.clap"
  WriteRegStr HKLM "${UNINSTALL_KEY}" ClapFolder $0
SectionEnd

Section /o "CLAP for 32-bit hosts" SecClapx86
  StrCpy $0 "$COMMONFILES32\CLAP"
  !insertmacro CreateFolderRecorded $0 CreatedFolders
  SetOutPath $0
  File "${STAGE}\clap-x86\Tockwhirl3.clap"
  WriteRegStr HKLM "${UNINSTALL_KEY}" Clapx86Folder $0
SectionEnd
!endif

; Adds a ticked component's size, in KiB, to $2.
!macro AddSizeWhenSelected SECTION
  ${If} ${SectionIsSelected} ${SECTION}
    SectionGetSize ${SECTION} $4
    IntOp $2 $2 + $4
  ${EndIf}
!macroend

; Runs last: the uninstaller and its entry in Apps.
Section "-Uninstaller"
  !insertmacro CreateFolderRecorded $INSTDIR CreatedFolders
  SetOutPath $INSTDIR
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" DisplayName "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" DisplayVersion "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" Publisher "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" InstallLocation $INSTDIR
  WriteRegStr HKLM "${UNINSTALL_KEY}" UninstallString '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" QuietUninstallString '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" NoModify 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" NoRepair 1
  StrCpy $2 0
  !insertmacro AddSizeWhenSelected ${SecVst3}
  !insertmacro AddSizeWhenSelected ${SecVst3x86}
  !insertmacro AddSizeWhenSelected ${SecVst2x64}
  !insertmacro AddSizeWhenSelected ${SecVst2x86}
!ifdef WITH_CLAP
  !insertmacro AddSizeWhenSelected ${SecClap}
  !insertmacro AddSizeWhenSelected ${SecClapx86}
!endif
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" EstimatedSize $2
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecVst3} "The VST 3 plug-in for 64-bit and 32-bit hosts, into Common Files\VST3, where every VST 3 host looks."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecVst3x86} "A copy of the VST 3 plug-in for 32-bit hosts, which look in Program Files (x86)\Common Files\VST3."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecVst2x64} "Tockwhirl364.dll, the VST 2 plug-in for 64-bit hosts, into a folder you choose next."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecVst2x86} "Tockwhirl332.dll, the VST 2 plug-in for 32-bit hosts, into a folder you choose next."
!ifdef WITH_CLAP
  !insertmacro MUI_DESCRIPTION_TEXT ${SecClap} "The CLAP plug-in for 64-bit hosts, into Common Files\CLAP."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecClapx86} "The CLAP plug-in for 32-bit hosts, into Program Files (x86)\Common Files\CLAP."
!endif
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function SkipUnlessVst2x64
  ${IfNot} ${SectionIsSelected} ${SecVst2x64}
    Abort
  ${EndIf}
FunctionEnd

Function SkipUnlessVst2x86
  ${IfNot} ${SectionIsSelected} ${SecVst2x86}
    Abort
  ${EndIf}
FunctionEnd

; A component that cannot apply on this Windows: unticked, and not offered.
!macro Unavailable SECTION
  !insertmacro UnselectSection ${SECTION}
  SectionSetText ${SECTION} ""
!macroend

; Finds the option NAME (for example "/VST2DIR64=") on the command line and leaves its value on
; the stack, with the errors flag set when it is not there. A value may be quoted, as
; /VST2DIR64="C:\My Plugins", or the whole option, as "/VST2DIR64=C:\My Plugins".
!macro GetOption NAME OUT
  Push "${NAME}"
  Call GetOption
  Pop ${OUT}
!macroend

Function GetOption
  Exch $R0  ; the option's name
  Push $R1  ; the command line
  Push $R2  ; the position in it
  Push $R3  ; a character, then a word's start
  Push $R4  ; the word so far
  Push $R5  ; 1 inside quotes
  Push $R6  ; the name's length
  Push $R7  ; the value
  Push $R8  ; 1 when found
  Push $R9  ; the command line's length
  ${GetParameters} $R1
  StrLen $R9 $R1
  StrLen $R6 $R0
  StrCpy $R2 0
  StrCpy $R4 ""
  StrCpy $R5 0
  StrCpy $R7 ""
  StrCpy $R8 0
  ${Do}
    StrCpy $R3 $R1 1 $R2
    IntOp $R2 $R2 + 1
    ${If} $R3 == '"'
      IntOp $R5 1 - $R5
      ${Continue}
    ${EndIf}
    ${If} $R3 == " "
      ${If} $R5 == 1
        StrCpy $R4 "$R4$R3"
        ${Continue}
      ${EndIf}
    ${ElseIf} $R3 != ""
      StrCpy $R4 "$R4$R3"
      ${Continue}
    ${EndIf}
    ; A whole word: is it the option?
    StrCpy $R3 $R4 $R6
    ${If} $R3 == $R0
      StrCpy $R7 $R4 "" $R6
      StrCpy $R8 1
    ${EndIf}
    StrCpy $R4 ""
  ${LoopUntil} $R2 > $R9
  ClearErrors
  ${IfThen} $R8 == 0 ${|} SetErrors ${|}
  StrCpy $R0 $R7
  Pop $R9
  Pop $R8
  Pop $R7
  Pop $R6
  Pop $R5
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

Function .onInit
  SetRegView 64
  StrCpy $Vst2Dir64 "$PROGRAMFILES64\Steinberg\VstPlugins"
  StrCpy $Vst2Dir32 "$PROGRAMFILES32\Steinberg\VstPlugins"
  !insertmacro GetOption "/VST2DIR64=" $R1
  ${IfNot} ${Errors}
    StrCpy $Vst2Dir64 $R1
  ${EndIf}
  !insertmacro GetOption "/VST2DIR32=" $R1
  ${IfNot} ${Errors}
    StrCpy $Vst2Dir32 $R1
  ${EndIf}
  !insertmacro GetOption "/COMPONENTS=" $R1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SecVst3}
    !insertmacro UnselectSection ${SecVst3x86}
    !insertmacro UnselectSection ${SecVst2x64}
    !insertmacro UnselectSection ${SecVst2x86}
!ifdef WITH_CLAP
    !insertmacro UnselectSection ${SecClap}
    !insertmacro UnselectSection ${SecClapx86}
!endif
    ; Each name up to the next comma.
    ${DoWhile} $R1 != ""
      StrCpy $R5 0
      ${Do}
        StrCpy $R6 $R1 1 $R5
        ${IfThen} $R6 == "," ${|} ${ExitDo} ${|}
        ${IfThen} $R6 == "" ${|} ${ExitDo} ${|}
        IntOp $R5 $R5 + 1
      ${Loop}
      StrCpy $R2 $R1 $R5
      IntOp $R5 $R5 + 1
      StrCpy $R1 $R1 "" $R5
      ${Select} $R2
        ${Case} vst3
          !insertmacro SelectSection ${SecVst3}
        ${Case} vst3-x86
          !insertmacro SelectSection ${SecVst3x86}
        ${Case} vst2-x64
          !insertmacro SelectSection ${SecVst2x64}
        ${Case} vst2-x86
          !insertmacro SelectSection ${SecVst2x86}
!ifdef WITH_CLAP
        ${Case} clap
          !insertmacro SelectSection ${SecClap}
        ${Case} clap-x86
          !insertmacro SelectSection ${SecClapx86}
!endif
        ${CaseElse}
          MessageBox MB_ICONSTOP "Unknown component in /COMPONENTS: $R2" /SD IDOK
          SetErrorLevel 2
          Quit
      ${EndSelect}
    ${Loop}
  ${EndIf}
  ${IfNot} ${RunningX64}
    ; On 32-bit Windows the 64-bit folders are the 32-bit ones and 64-bit hosts do not exist.
    !insertmacro Unavailable ${SecVst3x86}
    !insertmacro Unavailable ${SecVst2x64}
!ifdef WITH_CLAP
    !insertmacro Unavailable ${SecClapx86}
!endif
  ${EndIf}
FunctionEnd

; Removes, deepest first, the folders listed in the Uninstall key's value NAME, each where empty.
Function un.RemoveRecordedFolders
  Exch $R8
  Push $R7
  Push $R6
  Push $R5
  ReadRegStr $R7 HKLM "${UNINSTALL_KEY}" $R8
  ${DoWhile} $R7 != ""
    ; The next folder ends at the first "|".
    StrCpy $R5 0
    ${Do}
      StrCpy $R6 $R7 1 $R5
      ${IfThen} $R6 == "|" ${|} ${ExitDo} ${|}
      ${IfThen} $R6 == "" ${|} ${ExitDo} ${|}
      IntOp $R5 $R5 + 1
    ${Loop}
    StrCpy $R6 $R7 $R5
    IntOp $R5 $R5 + 1
    StrCpy $R7 $R7 "" $R5
    RMDir $R6
  ${Loop}
  Pop $R5
  Pop $R6
  Pop $R7
  Pop $R8
FunctionEnd

Section "Uninstall"
  SetRegView 64
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" Vst3Folder
  ${If} $0 != ""
    Delete "$0\${BUNDLE}\Contents\x86_64-win\Tockwhirl3.vst3"
    Delete "$0\${BUNDLE}\Contents\x86-win\Tockwhirl3.vst3"
    RMDir "$0\${BUNDLE}\Contents\x86_64-win"
    RMDir "$0\${BUNDLE}\Contents\x86-win"
    RMDir "$0\${BUNDLE}\Contents"
    RMDir "$0\${BUNDLE}"
  ${EndIf}
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" Vst3x86Folder
  ${If} $0 != ""
    Delete "$0\${BUNDLE}\Contents\x86-win\Tockwhirl3.vst3"
    RMDir "$0\${BUNDLE}\Contents\x86-win"
    RMDir "$0\${BUNDLE}\Contents"
    RMDir "$0\${BUNDLE}"
  ${EndIf}
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" Vst2x64Folder
  ${IfThen} $0 != "" ${|} Delete "$0\Tockwhirl364.dll" ${|}
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" Vst2x86Folder
  ${IfThen} $0 != "" ${|} Delete "$0\Tockwhirl332.dll" ${|}
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" ClapFolder
  ${IfThen} $0 != "" ${|} Delete "$0\Tockwhirl3.clap" ${|}
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" Clapx86Folder
  ${IfThen} $0 != "" ${|} Delete "$0\Tockwhirl3.clap" ${|}
  Delete "$INSTDIR\Uninstall.exe"
  Push CreatedFolders
  Call un.RemoveRecordedFolders
  RMDir $INSTDIR
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
