; The setup program: puts Velmaro FM into Zelvane's folder as the release ZIP
; lays it out, registers it with the system's list of installed programs and
; takes it out again. It touches only the files it lists: never the receiver
; maker's gpstmc.dll, and it never installs or replaces Zelvane's shared
; Plugins\plugins.ini (which holds the user's settings and other plug-ins'
; sections): only the receiver's port is written there, through fmctl, when
; the listener or /PORT= asks (receiver_page.nsh).
;
; Nothing is changed while a file it must replace or remove is in use
; (in_use.nsh), and every run is one transaction (transaction.nsh): it
; succeeds whole or leaves everything as it was. Each run writes its log
; (log.nsh) to the temporary folder.
;
; makensis defines, set by cmake/SetupPackage.cmake:
;   VERSION     the four-part version of project(VERSION) in CMakeLists.txt
;   TARGET      x86-unicode (shipped) or amd64-unicode (the twin for 64-bit Wine)
;   FILES       a generated script listing the staged files
;   LICENSE     the licence text shown before installing
;   OUTFILE     the setup program to write
;   SIGN        optional: a command signing a file in place ("%1" = the file)
;
; Switches: /S silent, /D=FOLDER the host's folder (last, unquoted),
; /SIMULATOR also installs the simulated receiver, /NOSHORTCUTS leaves the
; start-menu shortcuts out, /PORT=N or /PORT=AUTO sets the receiver's COM
; port in a silent run. The uninstaller takes /S.
; Exit codes: 0 done, 1 cancelled, 2 stopped by NSIS itself (or by a
; /PORT= that names no port, before anything is done), 3 in use,
; 4 could not be written or removed, 3010 done but a file goes at the next
; restart (transaction.nsh).

Unicode true
Target ${TARGET}
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include MUI2.nsh
!include LogicLib.nsh
!include Sections.nsh
!include FileFunc.nsh
!addincludedir "${__FILEDIR__}"

!define PRODUCT "Velmaro FM"
!define PUBLISHER "Velmaro FM"
!define UNINSTALLER "VelmaroFM-Uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VelmaroFM"
; For all users (SetShellVarContext all).
!define SHORTCUTS_FOLDER "$SMPROGRAMS\${PRODUCT}"
!define CONSOLE_SHORTCUT "${SHORTCUTS_FOLDER}\Velmaro FM Console.lnk"
!define GUIDE_SHORTCUT "${SHORTCUTS_FOLDER}\Velmaro FM Guide.lnk"
!define SETUP_LOG "VelmaroFM-Setup.log"
!define UNINSTALL_LOG "VelmaroFM-Uninstall.log"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; Zelvane is a 32-bit program: its usual folder is the 32-bit Program Files.
InstallDir "$PROGRAMFILES32\Zelvane"
; An upgrade offers the folder of the earlier installation.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show
BrandingText "${PRODUCT} ${VERSION}"

!ifdef SIGN
!finalize '"${SIGN}" "%1"' = 0
!uninstfinalize '"${SIGN}" "%1"' = 0
!endif

VIProductVersion ${VERSION}
VIFileVersion ${VERSION}

!define HOST_WARNING "$INSTDIR holds no Zelvane.exe.$\r$\n$\r$\nVelmaro FM belongs in Zelvane's own folder, the one that holds Zelvane.exe: Zelvane loads its plug-ins from the Plugins folder below it."
!define IN_USE_STOPPED "These files of Velmaro FM in $INSTDIR are in use:$InUse"
!define IN_USE_QUESTION "${IN_USE_STOPPED}$\r$\n$\r$\nClose the programs that use them (Zelvane, the Velmaro FM console, fmctl), then click Retry. Click Cancel to change nothing."
!define RESTART_TO_FINISH "These files of Velmaro FM were in use and are removed when Windows restarts:$RemovedAtRestart"
!define REMOVAL_AT_RESTART "${RESTART_TO_FINISH}$\r$\n$\r$\nVelmaro FM stays in the list of installed programs until then. After the restart, remove it there once more to take out its entry."

!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_DIRECTORYPAGE_TEXT_TOP "Choose Zelvane's folder, the one that holds Zelvane.exe. The plug-in goes into its Plugins folder, the test console beside Zelvane.exe."
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE LeaveFolderPage
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
Page custom ReceiverPageShow ReceiverPageLeave
!define MUI_FINISHPAGE_TEXT "${PRODUCT} has been installed into $INSTDIR.$\r$\n$\r$\nThe plug-in needs the receiver maker's gpstmc.dll beside Zelvane.exe. To change the receiver's COM port or the volume level later, open the plug-in's configuration in Zelvane."
!insertmacro MUI_PAGE_FINISH

!define MUI_PAGE_CUSTOMFUNCTION_LEAVE un.LeaveConfirmPage
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

VIAddVersionKey /LANG=${LANG_ENGLISH} ProductName "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} CompanyName "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} LegalCopyright "Copyright (C) 2026 Velmaro FM"
VIAddVersionKey /LANG=${LANG_ENGLISH} FileDescription "${PRODUCT} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} FileVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} ProductVersion "${VERSION}"

; FILES defines the macros VelmaroFiles and SimulatorFiles, which apply an
; action to each staged file: FOLDER (below the host's folder, empty for the
; folder itself), PATH (below the host's folder), the staged SOURCE, and MODE
; (replace, or keep: a settings file written only when missing, so that an
; upgrade keeps what the user set); and RemoveSimulatorFolders, which takes
; the simulator's folders out when they are empty.
!include "${FILES}"
!include log.nsh
!include transaction.nsh
!insertmacro TransactionFunctions ""
!insertmacro TransactionFunctions "un."
!include in_use.nsh
!insertmacro InUseFunctions ""
!insertmacro InUseFunctions "un."

!macro StageInstalledFile FOLDER PATH SOURCE MODE
    !if "${MODE}" == "keep"
        ${IfNot} ${FileExists} "$INSTDIR\${PATH}"
    !endif
    !if "${FOLDER}" == ""
        !insertmacro MakeFolder "$INSTDIR"
    !else
        !insertmacro MakeFolder "$INSTDIR\${FOLDER}"
    !endif
    !insertmacro StageFile "$INSTDIR\${PATH}" "${SOURCE}"
    !if "${MODE}" == "keep"
        ${EndIf}
    !endif
!macroend
!macro PlaceInstalledFile FOLDER PATH SOURCE MODE
    !insertmacro PlaceStaged "$INSTDIR\${PATH}"
!macroend
!macro RetireInstalledFile FOLDER PATH SOURCE MODE
    !insertmacro Retire "$INSTDIR\${PATH}"
!macroend

; Leaving the folder page: a folder without Zelvane.exe is confirmed, and
; nothing of ours there may be in use.
Function LeaveFolderPage
    ${IfNot} ${FileExists} "$INSTDIR\Zelvane.exe"
        MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "${HOST_WARNING}$\r$\n$\r$\nInstall into this folder anyway?" /SD IDYES IDYES install_anyway
        Abort
        install_anyway:
    ${EndIf}
    Call WaitUntilNothingInUse
    ${If} $InUse != ""
        Abort
    ${EndIf}
FunctionEnd

; First everything is written under staged names; then, in "-Register",
; swapped into place and registered.
Section "Velmaro FM plug-in and test console" SectionMain
    SectionIn RO
    !insertmacro Log "Installing ${PRODUCT} ${VERSION} into $INSTDIR."
    Call WaitUntilNothingInUse
    ${If} $InUse != ""
        !insertmacro FailRun ${EXIT_IN_USE} "${IN_USE_STOPPED}"
    ${EndIf}
    ${IfNot} ${FileExists} "$INSTDIR\Zelvane.exe"
        !insertmacro Log "Warning: $INSTDIR holds no Zelvane.exe; installing there as asked."
    ${EndIf}
    !insertmacro BeginTransaction
    !insertmacro VelmaroFiles StageInstalledFile
    !insertmacro ClearLeftovers "$INSTDIR\${UNINSTALLER}"
    Push "S$INSTDIR\${UNINSTALLER}"
    ClearErrors
    WriteUninstaller "$INSTDIR\${UNINSTALLER}${STAGED}"
    ${If} ${Errors}
        !insertmacro FailRun ${EXIT_NOT_WRITTEN} "Could not write $INSTDIR\${UNINSTALLER}."
    ${EndIf}
SectionEnd

Section /o "Simulated receiver (in a folder of its own)" SectionSimulator
    !insertmacro SimulatorFiles StageInstalledFile
SectionEnd

; Made in "-Register", once the console and the guide are in place.
Section "Start-menu shortcuts" SectionShortcuts
SectionEnd

; Last: the files swapped into place, the shortcuts, and the registry entry,
; with the size of what was actually installed.
Section "-Register"
    !insertmacro VelmaroFiles PlaceInstalledFile
    !insertmacro PlaceStaged "$INSTDIR\${UNINSTALLER}"
    ; An upgrade without the simulator takes out the one installed before.
    ${If} ${SectionIsSelected} ${SectionSimulator}
        !insertmacro SimulatorFiles PlaceInstalledFile
    ${Else}
        !insertmacro SimulatorFiles RetireInstalledFile
    ${EndIf}
    ${If} ${SectionIsSelected} ${SectionShortcuts}
        !insertmacro MakeFolder "${SHORTCUTS_FOLDER}"
        ; The console's working folder is Zelvane's, so that it reads
        ; Zelvane's Plugins\plugins.ini.
        SetOutPath "$INSTDIR"
        !insertmacro ClearLeftovers "${CONSOLE_SHORTCUT}"
        Push "S${CONSOLE_SHORTCUT}"
        ClearErrors
        CreateShortCut "${CONSOLE_SHORTCUT}${STAGED}" "$INSTDIR\fmconsole.exe"
        ${If} ${Errors}
            !insertmacro FailRun ${EXIT_NOT_WRITTEN} "Could not make the shortcut ${CONSOLE_SHORTCUT}."
        ${EndIf}
        !insertmacro ClearLeftovers "${GUIDE_SHORTCUT}"
        Push "S${GUIDE_SHORTCUT}"
        CreateShortCut "${GUIDE_SHORTCUT}${STAGED}" "$INSTDIR\VelmaroFM-Readme.txt"
        ${If} ${Errors}
            !insertmacro FailRun ${EXIT_NOT_WRITTEN} "Could not make the shortcut ${GUIDE_SHORTCUT}."
        ${EndIf}
        !insertmacro PlaceStaged "${CONSOLE_SHORTCUT}"
        !insertmacro PlaceStaged "${GUIDE_SHORTCUT}"
    ${Else}
        !insertmacro Retire "${CONSOLE_SHORTCUT}"
        !insertmacro Retire "${GUIDE_SHORTCUT}"
    ${EndIf}

    SectionGetSize ${SectionMain} $0
    ; The uninstaller, written rather than packed, counts too.
    ${GetSize} "$INSTDIR" "/M=${UNINSTALLER} /S=0K /G=0" $1 $2 $3
    IntOp $0 $0 + $1
    StrCpy $2 0
    ${If} ${SectionIsSelected} ${SectionSimulator}
        SectionGetSize ${SectionSimulator} $1
        IntOp $0 $0 + $1
        StrCpy $2 1
    ${EndIf}
    StrCpy $3 0
    ${If} ${SectionIsSelected} ${SectionShortcuts}
        StrCpy $3 1
    ${EndIf}
    ; The version last: an entry that could not be written whole still
    ; names the earlier version, whose files undoing puts back.
    ClearErrors
    ReadRegStr $4 HKLM "${UNINSTALL_KEY}" "DisplayVersion"
    StrCpy $5 1
    ${If} ${Errors}
        StrCpy $5 0
    ${EndIf}
    ClearErrors
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "VelmaroFMSimulator" $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "VelmaroFMShortcuts" $3
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${UNINSTALLER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    ${If} ${Errors}
        ${If} $5 == 0
            DeleteRegKey HKLM "${UNINSTALL_KEY}"
        ${EndIf}
        !insertmacro FailRun ${EXIT_NOT_WRITTEN} "Could not write the entry of ${PRODUCT} in the installed programs."
    ${EndIf}

    Call CommitTransaction
    ${IfNot} ${SectionIsSelected} ${SectionSimulator}
        !insertmacro RemoveSimulatorFolders
    ${EndIf}
    ${IfNot} ${SectionIsSelected} ${SectionShortcuts}
        RMDir "${SHORTCUTS_FOLDER}"
    ${EndIf}
    ${If} ${RebootFlag}
        !insertmacro Log "${RESTART_TO_FINISH}"
        SetErrorLevel ${EXIT_RESTART}
    ${EndIf}
SectionEnd

; The receiver's port, once everything is in place (fmctl.exe too).
!include receiver_page.nsh

Function .onInit
    SetShellVarContext all
    !insertmacro BeginLog "${SETUP_LOG}" "${PRODUCT} ${VERSION} setup"
    Call ReadPortSwitch
    ${GetParameters} $1
    ; An upgrade keeps the earlier choices; /SIMULATOR asks for the simulator
    ; in an unattended installation, /NOSHORTCUTS leaves the shortcuts out.
    ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "VelmaroFMSimulator"
    ClearErrors
    ${GetOptions} $1 "/SIMULATOR" $2
    ${IfNot} ${Errors}
        StrCpy $0 1
    ${EndIf}
    ${If} $0 == 1
        !insertmacro SelectSection ${SectionSimulator}
    ${EndIf}
    ClearErrors
    ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "VelmaroFMShortcuts"
    ${If} ${Errors}
        StrCpy $0 1
    ${EndIf}
    ClearErrors
    ${GetOptions} $1 "/NOSHORTCUTS" $2
    ${IfNot} ${Errors}
        StrCpy $0 0
    ${EndIf}
    ${If} $0 == 0
        !insertmacro UnselectSection ${SectionShortcuts}
    ${EndIf}
FunctionEnd

Function .onInstSuccess
    GetErrorLevel $0
    ${If} $0 = -1
        StrCpy $0 0
    ${EndIf}
    !insertmacro Log "Installed. Exit code $0."
FunctionEnd

; Also after a stop of NSIS's own (a write error it reported): nothing half done stays.
Function .onInstFailed
    ${If} $JournalOpen == 1
        Call UndoTransaction
        ${If} $NotPutBack == ""
            !insertmacro Log "${NOTHING_CHANGED}"
        ${Else}
            !insertmacro Log "${NOT_PUT_BACK}$NotPutBack"
        ${EndIf}
    ${EndIf}
    GetErrorLevel $0
    ${If} $0 = -1
        StrCpy $0 2
    ${EndIf}
    !insertmacro Log "Not installed. Exit code $0."
FunctionEnd

Function un.onInit
    SetShellVarContext all
    !insertmacro BeginLog "${UNINSTALL_LOG}" "${PRODUCT} ${VERSION} uninstaller"
    ; Run from Zelvane's folder itself (started with _?=), it could not
    ; remove its own file.
    ${If} $EXEPATH == "$INSTDIR\${UNINSTALLER}"
        !insertmacro Log "Run from $INSTDIR itself, the uninstaller cannot remove its own file. Start it without _?=, or a copy of it outside that folder. Exit code ${EXIT_IN_USE}."
        MessageBox MB_OK|MB_ICONSTOP "The uninstaller cannot remove its own file while it runs from $INSTDIR. Start $INSTDIR\${UNINSTALLER} without _?=, or a copy of it outside that folder." /SD IDOK
        SetErrorLevel ${EXIT_IN_USE}
        Quit
    ${EndIf}
FunctionEnd

Function un.LeaveConfirmPage
    Call un.WaitUntilNothingInUse
    ${If} $InUse != ""
        Abort
    ${EndIf}
FunctionEnd

; Everything is moved aside first, so that a file that cannot be taken out
; undoes the run; then deleted. The entry and the uninstaller stay as long
; as anything of ours does.
Section "Uninstall"
    !insertmacro Log "Removing ${PRODUCT} from $INSTDIR."
    Call un.WaitUntilNothingInUse
    ${If} $InUse != ""
        !insertmacro FailRun ${EXIT_IN_USE} "${IN_USE_STOPPED}"
    ${EndIf}
    !insertmacro BeginTransaction
    !insertmacro VelmaroFiles RetireInstalledFile
    !insertmacro SimulatorFiles RetireInstalledFile
    !insertmacro Retire "${CONSOLE_SHORTCUT}"
    !insertmacro Retire "${GUIDE_SHORTCUT}"
    Call un.CommitTransaction
    ; Only when empty: a band file of the user's keeps the folder. Plugins
    ; and the host's folder are Zelvane's and stay.
    !insertmacro RemoveSimulatorFolders
    RMDir "${SHORTCUTS_FOLDER}"
    ${If} ${RebootFlag}
        !insertmacro Log "${RESTART_TO_FINISH}"
        !insertmacro Log "Exit code ${EXIT_RESTART}."
        SetErrorLevel ${EXIT_RESTART}
        MessageBox MB_OK|MB_ICONINFORMATION "${REMOVAL_AT_RESTART}" /SD IDOK
    ${Else}
        !insertmacro ClearLeftovers "$INSTDIR\${UNINSTALLER}"
        Delete "$INSTDIR\${UNINSTALLER}"
        ${If} ${FileExists} "$INSTDIR\${UNINSTALLER}"
            !insertmacro Log "Could not remove $INSTDIR\${UNINSTALLER}; the entry in the installed programs stays. Exit code ${EXIT_NOT_WRITTEN}."
            SetErrorLevel ${EXIT_NOT_WRITTEN}
        ${Else}
            DeleteRegKey HKLM "${UNINSTALL_KEY}"
            !insertmacro Log "Removed. Exit code 0."
        ${EndIf}
    ${EndIf}
SectionEnd

Function un.onUninstFailed
    ${If} $JournalOpen == 1
        Call un.UndoTransaction
        ${If} $NotPutBack == ""
            !insertmacro Log "${NOTHING_CHANGED}"
        ${Else}
            !insertmacro Log "${NOT_PUT_BACK}$NotPutBack"
        ${EndIf}
    ${EndIf}
    GetErrorLevel $0
    ${If} $0 = -1
        StrCpy $0 2
    ${EndIf}
    !insertmacro Log "Not removed. Exit code $0."
FunctionEnd
