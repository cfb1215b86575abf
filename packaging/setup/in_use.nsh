; Before anything is copied or removed: which of the files a run must replace
; or remove are held, and which programs run from the host's folder.
;
; A file is held when Windows will not open it for writing and deleting
; while others may go on sharing it: that refuses exactly what replacing or
; removing it needs, and it is refused for a running program's own file, a
; library a program has loaded (Zelvane holds Plugins\VelmaroFM.dll, the
; console its VelmaroFM.dll), and a file another program keeps open without
; sharing. The held files decide. The running programs, every process whose
; program lies below the folder, only name the holder: a held file that is a
; running program is named as running, and Zelvane.exe running from the
; folder counts as in use by itself, since it may load the plug-in at any
; moment.
;
; Needs the file list (VelmaroFiles, SimulatorFiles), UNINSTALLER and RETIRED.

!define IN_USE_MAX_TEXT 600
!define PROCESS_QUERY_LIMITED_INFORMATION 0x1000
!define TH32CS_SNAPPROCESS 2
; sizeof(PROCESSENTRY32W): its one pointer-sized field moves the rest.
!if ${NSIS_PTR_SIZE} > 4
    !define PROCESSENTRY32W_SIZE 568
!else
    !define PROCESSENTRY32W_SIZE 556
!endif
; GENERIC_WRITE | DELETE, shared for reading, writing and deleting; OPEN_EXISTING.
!define HELD_ACCESS 0x40010000
!define HELD_SHARING 7
!define ERROR_SHARING_VIOLATION 32

Var InUse       ; a line for each thing in use, empty when nothing is
Var Running     ; |path below the folder| of each program running from it
Var HeldPath
Var HeldName
Var InUseCut    ; 1 once $InUse was cut short

; The file and its earlier copy that a run left for the next restart (a
; program that still runs from it holds it).
!macro CheckHeldFile FOLDER PATH SOURCE MODE
    StrCpy $HeldPath "$INSTDIR\${PATH}"
    StrCpy $HeldName "${PATH}"
    !insertmacro CallShared CheckHeld
    StrCpy $HeldPath "$INSTDIR\${PATH}${RETIRED}"
    StrCpy $HeldName "${PATH}${RETIRED}"
    !insertmacro CallShared CheckHeld
!macroend

!macro InUseFunctions UN
    ; $Running for the processes now running whose program lies below
    ; $INSTDIR, compared by the folder's long name, as processes report it.
    Function ${UN}FindRunningPrograms
        Push $0
        Push $1
        Push $2
        Push $3
        Push $4
        Push $5
        Push $6
        Push $7
        StrCpy $Running "|"
        StrCpy $5 $INSTDIR
        System::Call 'kernel32::GetLongPathNameW(w r5, w .r5, i ${NSIS_MAX_STRLEN}) i .r0'
        ${If} $0 = 0
        ${OrIf} $0 >= ${NSIS_MAX_STRLEN}
            StrCpy $5 $INSTDIR
        ${EndIf}
        StrCpy $5 "$5\"
        StrLen $6 $5
        System::Call 'kernel32::CreateToolhelp32Snapshot(i ${TH32CS_SNAPPROCESS}, i 0) p .r0'
        ${If} $0 P<> -1
            System::Alloc ${PROCESSENTRY32W_SIZE}
            Pop $1
            System::Call '*$1(i ${PROCESSENTRY32W_SIZE})'
            System::Call 'kernel32::Process32FirstW(p r0, p r1) i .r2'
            ${DoWhile} $2 <> 0
                System::Call '*$1(i, i, i .r3)'
                System::Call 'kernel32::OpenProcess(i ${PROCESS_QUERY_LIMITED_INFORMATION}, i 0, i r3) p .r4'
                ${If} $4 P<> 0
                    System::Call 'kernel32::QueryFullProcessImageNameW(p r4, i 0, w .r3, *i ${NSIS_MAX_STRLEN}) i .r2'
                    System::Call 'kernel32::CloseHandle(p r4)'
                    StrCpy $7 $3 $6
                    ${If} $2 <> 0
                    ${AndIf} $7 == $5
                        StrCpy $3 $3 "" $6
                        StrCpy $Running "$Running$3|"
                    ${EndIf}
                ${EndIf}
                System::Call 'kernel32::Process32NextW(p r0, p r1) i .r2'
            ${Loop}
            System::Free $1
            System::Call 'kernel32::CloseHandle(p r0)'
        ${EndIf}
        Pop $7
        Pop $6
        Pop $5
        Pop $4
        Pop $3
        Pop $2
        Pop $1
        Pop $0
    FunctionEnd

    ; $0 = 1 if $HeldName is in $Running, else 0.
    Function ${UN}IsRunning
        Push $1
        Push $2
        Push $3
        Push $4
        Push $5
        StrCpy $0 0
        StrCpy $1 "|$HeldName|"
        StrLen $2 $1
        StrLen $3 $Running
        IntOp $3 $3 - $2
        ${ForEach} $4 0 $3 + 1
            StrCpy $5 $Running $2 $4
            ${If} $5 == $1
                StrCpy $0 1
                ${ExitFor}
            ${EndIf}
        ${Next}
        Pop $5
        Pop $4
        Pop $3
        Pop $2
        Pop $1
    FunctionEnd

    ; Adds a line to $InUse for $HeldPath if it is a file and held.
    Function ${UN}CheckHeld
        Push $0
        Push $1
        Push $5
        ${If} ${FileExists} $HeldPath
        ${AndIfNot} ${FileExists} "$HeldPath\*.*"
            StrCpy $0 $HeldPath
            System::Call 'kernel32::CreateFileW(w r0, i ${HELD_ACCESS}, i ${HELD_SHARING}, p 0, i 3, i 0, p 0) p .r0 ?e'
            Pop $1
            ${If} $0 P<> -1
                System::Call 'kernel32::CloseHandle(p r0)'
            ${Else}
                Call ${UN}IsRunning
                ${If} $0 = 1
                    !insertmacro AddInUse "$HeldName (running)"
                ${ElseIf} $1 = ${ERROR_SHARING_VIOLATION}
                    !insertmacro AddInUse "$HeldName (in use)"
                ${Else}
                    !insertmacro AddInUse "$HeldName (cannot be changed, error $1)"
                ${EndIf}
            ${EndIf}
        ${EndIf}
        Pop $5
        Pop $1
        Pop $0
    FunctionEnd

    ; $InUse for everything of ours in $INSTDIR.
    Function ${UN}FindInUse
        Push $0
        Push $5
        StrCpy $InUse ""
        StrCpy $InUseCut 0
        Call ${UN}FindRunningPrograms
        StrCpy $HeldName "Zelvane.exe"
        Call ${UN}IsRunning
        ${If} $0 = 1
            !insertmacro AddInUse "Zelvane.exe (running)"
        ${EndIf}
        !insertmacro VelmaroFiles CheckHeldFile
        !insertmacro SimulatorFiles CheckHeldFile
        !insertmacro CheckHeldFile "" "${UNINSTALLER}" "" replace
        Pop $5
        Pop $0
    FunctionEnd

    ; Until nothing is in use: a box that names what is and offers Retry and
    ; Cancel. Unattended, the box answers Cancel at once. $InUse is empty
    ; when the run may go on.
    Function ${UN}WaitUntilNothingInUse
        retry:
        Call ${UN}FindInUse
        ${If} $InUse != ""
            ${IfNot} ${Silent}
                !insertmacro Log "Asked to close what uses these files in $INSTDIR:$InUse"
            ${EndIf}
            MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${IN_USE_QUESTION}" /SD IDCANCEL IDRETRY retry
        ${EndIf}
    FunctionEnd
!macroend

; Adds a line to $InUse, up to a length that a box can still show.
!macro AddInUse LINE
    StrLen $5 $InUse
    ${If} $5 < ${IN_USE_MAX_TEXT}
        StrCpy $InUse "$InUse$\r$\n    ${LINE}"
    ${ElseIf} $InUseCut != 1
        StrCpy $InUse "$InUse$\r$\n    and more"
        StrCpy $InUseCut 1
    ${EndIf}
!macroend
