; The setup program: puts Velmaro FM into Zelvane's folder as the release ZIP
; lays it out, registers it with the system's list of installed programs and
; takes it out again. It touches only the files it lists: never the receiver
; maker's gpstmc.dll, never Zelvane's shared Plugins\plugins.ini (which holds
; the user's settings and other plug-ins' sections).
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
; /SIMULATOR also installs the simulated receiver. The uninstaller takes /S.

Unicode true
Target ${TARGET}
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include MUI2.nsh
!include LogicLib.nsh
!include Sections.nsh
!include FileFunc.nsh

!define PRODUCT "Velmaro FM"
!define PUBLISHER "Velmaro FM"
!define UNINSTALLER "VelmaroFM-Uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VelmaroFM"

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

!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_DIRECTORYPAGE_TEXT_TOP "Choose Zelvane's folder, the one that holds Zelvane.exe. The plug-in goes into its Plugins folder, the test console beside Zelvane.exe."
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE CheckHostFolder
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "${PRODUCT} has been installed into $INSTDIR.$\r$\n$\r$\nThe plug-in needs the receiver maker's gpstmc.dll beside Zelvane.exe. Start Zelvane and open the plug-in's configuration to enter the receiver's COM port and volume level."
!insertmacro MUI_PAGE_FINISH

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
!macro InstallFile FOLDER PATH SOURCE MODE
    SetOutPath "$INSTDIR\${FOLDER}"
    !if "${MODE}" == "keep"
        SetOverwrite off
    !endif
    File "/oname=$INSTDIR\${PATH}" "${SOURCE}"
    SetOverwrite on
!macroend
!macro UninstallFile FOLDER PATH SOURCE MODE
    Delete "$INSTDIR\${PATH}"
!macroend
!include "${FILES}"

!define HOST_WARNING "$INSTDIR holds no Zelvane.exe.$\r$\n$\r$\nVelmaro FM belongs in Zelvane's own folder, the one that holds Zelvane.exe: Zelvane loads its plug-ins from the Plugins folder below it."

Function CheckHostFolder
    ${IfNot} ${FileExists} "$INSTDIR\Zelvane.exe"
        MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "${HOST_WARNING}$\r$\n$\r$\nInstall into this folder anyway?" /SD IDYES IDYES install_anyway
        Abort
        install_anyway:
    ${EndIf}
FunctionEnd

Section "Velmaro FM plug-in and test console" SectionMain
    SectionIn RO
    ${IfNot} ${FileExists} "$INSTDIR\Zelvane.exe"
        DetailPrint "Warning: $INSTDIR holds no Zelvane.exe; installing there as asked."
    ${EndIf}
    SetOverwrite on
    !insertmacro VelmaroFiles InstallFile
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
SectionEnd

Section /o "Simulated receiver (in a folder of its own)" SectionSimulator
    !insertmacro SimulatorFiles InstallFile
SectionEnd

; Last: the registry entry, once every file is in place, with the size of
; what was actually installed.
Section "-Register"
    ; An upgrade without the simulator takes out the one installed before.
    ${IfNot} ${SectionIsSelected} ${SectionSimulator}
        !insertmacro SimulatorFiles UninstallFile
        !insertmacro RemoveSimulatorFolders
    ${EndIf}
    SectionGetSize ${SectionMain} $0
    ; The uninstaller, written rather than packed, counts too.
    ${GetSize} "$INSTDIR" "/M=${UNINSTALLER} /S=0K /G=0" $1 $2 $3
    IntOp $0 $0 + $1
    ${If} ${SectionIsSelected} ${SectionSimulator}
        SectionGetSize ${SectionSimulator} $1
        IntOp $0 $0 + $1
        WriteRegDWORD HKLM "${UNINSTALL_KEY}" "VelmaroFMSimulator" 1
    ${Else}
        WriteRegDWORD HKLM "${UNINSTALL_KEY}" "VelmaroFMSimulator" 0
    ${EndIf}
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${UNINSTALLER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function .onInit
    ; An upgrade keeps the earlier choice of the simulator; /SIMULATOR asks
    ; for it in an unattended installation.
    ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "VelmaroFMSimulator"
    ${GetParameters} $1
    ClearErrors
    ${GetOptions} $1 "/SIMULATOR" $2
    ${IfNot} ${Errors}
        StrCpy $0 1
    ${EndIf}
    ${If} $0 == 1
        !insertmacro SelectSection ${SectionSimulator}
    ${EndIf}
FunctionEnd

Section "Uninstall"
    !insertmacro VelmaroFiles UninstallFile
    !insertmacro SimulatorFiles UninstallFile
    ; Only when empty: a band file of the user's keeps the folder. Plugins
    ; and the host's folder are Zelvane's and stay.
    !insertmacro RemoveSimulatorFolders
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    Delete "$INSTDIR\${UNINSTALLER}"
SectionEnd
