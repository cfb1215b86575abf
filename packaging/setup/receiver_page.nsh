; The receiver's COM port, set at installation: the wizard's "Receiver" page
; and the /PORT= switch of a run without questions. Everything goes through
; the installed fmctl.exe, so that one probe and one settings writer serve
; the setup and the command line alike: `ports` lists the ports, `ports
; --probe` looks for the receiver (printing each port before it is tried),
; `configure --port N` writes the port into Plugins\plugins.ini (and into
; the user's VirtualStore copy, if there is one), `ports --probe --use`
; writes it where exactly one receiver answered. The setup itself never
; opens a port and never writes plugins.ini.
;
; The probe runs in its own process, its output going to a file that a
; timer reads every 200 ms, so that the page repaints and Skip or Cancel
; end it at once.
;
; Needs the log (log.nsh), LogicLib, FileFunc (GetOptions) and MUI2.

!include nsDialogs.nsh
!include WordFunc.nsh
!include WinMessages.nsh

!define RECEIVER_TIMER_MS 200
; A write without the receiver is quick; a silent probe takes at most
; fmctl's bound for each port, and there are at most 255.
!define CONFIGURE_BOUND_MS 60000
!define SILENT_PROBE_BOUND_MS 2700000
!define STOP_BOUND_MS 1000

; STARTUPINFOW: its size and the offsets of dwFlags and hStdOutput (hStdError
; follows it), which its pointer-sized fields move.
!if ${NSIS_PTR_SIZE} > 4
    !define STARTUPINFOW_SIZE 104
    !define STARTUPINFOW_FLAGS 60
    !define STARTUPINFOW_STDOUTPUT 88
!else
    !define STARTUPINFOW_SIZE 68
    !define STARTUPINFOW_FLAGS 44
    !define STARTUPINFOW_STDOUTPUT 60
!endif
!define STARTF_USESHOWWINDOW_STDHANDLES 0x101
!define CREATE_NO_WINDOW 0x08000000
!define HANDLE_FLAG_INHERIT 1
!define NSIS_NEXT_PAGE 0x408

!define NO_LIBRARY_TEXT "Zelvane's folder holds no gpstmc.dll, the receiver maker's library, so nothing can look for the receiver. Copy it into $INSTDIR, beside Zelvane.exe (not into Plugins), then click Look again."
!define PROBE_WARNING "Look for the receiver opens each free port through gpstmc.dll, which sends the receiver's opening commands there: unplug a modem or GPS that should not get them first. A port in use is never opened."

Var PortSwitch      ; /PORT=: "" none, AUTO, or the port number
Var FmctlOutput     ; the file fmctl's standard output goes to
Var FmctlOffset     ; how much of it has been read
Var FmctlProcess    ; the running fmctl's process handle, 0 when none
Var RxIntro
Var RxList
Var RxStatus
Var RxLook
Var RxUse
Var RxConfigured    ; the port plugins.ini names, "" when none
Var RxAnswered      ; " 5 7": the ports where a receiver answered
Var RxError         ; what fmctl said went wrong
Var RxWritten       ; 1 once the page has set the port

; Reads /PORT= before anything is done: a value that is neither a port
; number 1..255 nor AUTO stops the run, having changed nothing.
Function ReadPortSwitch
    Push $0
    Push $1
    Push $2
    Push $3
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/PORT=" $PortSwitch
    ${If} ${Errors}
        StrCpy $PortSwitch ""
    ${ElseIf} $PortSwitch == "AUTO"
        StrCpy $PortSwitch "AUTO"
    ${Else}
        ; Digits only, without a leading zero, at most three.
        StrLen $1 $PortSwitch
        StrCpy $3 0
        ${If} $1 < 1
        ${OrIf} $1 > 3
        ${OrIf} $PortSwitch S== "0"
            StrCpy $3 -1
        ${EndIf}
        StrCpy $2 0
        ${Do}
            ${If} $3 < 0
            ${OrIf} $2 >= $1
                ${ExitDo}
            ${EndIf}
            StrCpy $0 $PortSwitch 1 $2
            ${If} $0 S< "0"
            ${OrIf} $0 S> "9"
            ${OrIf} "$2$0" S== "00"
                StrCpy $3 -1
            ${Else}
                IntOp $3 $3 * 10
                IntOp $3 $3 + $0
            ${EndIf}
            IntOp $2 $2 + 1
        ${Loop}
        ${If} $3 < 1
        ${OrIf} $3 > 255
            !insertmacro Log "The switch /PORT=$PortSwitch names neither a COM port number 1..255 nor AUTO. Nothing was changed. Exit code 2."
            MessageBox MB_OK|MB_ICONSTOP "The switch /PORT=$PortSwitch names neither a COM port number 1..255 nor AUTO.$\r$\n$\r$\nNothing was changed." /SD IDOK
            SetErrorLevel 2
            Quit
        ${EndIf}
        StrCpy $PortSwitch $3
    ${EndIf}
    Pop $3
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

; Starts "fmctl --host INSTDIR --json $0" without a window, its output
; going to $FmctlOutput; $0 becomes its process handle, 0 if it did not start.
Function StartFmctl
    Push $1
    Push $2
    Push $3
    Push $4
    Push $5
    InitPluginsDir
    StrCpy $FmctlOutput "$PLUGINSDIR\fmctl-output.txt"
    StrCpy $FmctlOffset 0
    Delete $FmctlOutput
    ; GENERIC_WRITE, shared for everything, CREATE_ALWAYS.
    System::Call 'kernel32::CreateFileW(w "$FmctlOutput", i 0x40000000, i 7, p 0, i 2, i 0x80, p 0) p .r1'
    ${If} $1 = -1
        StrCpy $0 0
    ${Else}
        System::Call 'kernel32::SetHandleInformation(p r1, i ${HANDLE_FLAG_INHERIT}, i ${HANDLE_FLAG_INHERIT})'
        System::Alloc ${STARTUPINFOW_SIZE}
        Pop $2
        System::Call '*$2(i ${STARTUPINFOW_SIZE})'
        IntPtrOp $3 $2 + ${STARTUPINFOW_FLAGS}
        System::Call '*$3(i ${STARTF_USESHOWWINDOW_STDHANDLES})'
        IntPtrOp $3 $2 + ${STARTUPINFOW_STDOUTPUT}
        System::Call '*$3(p r1, p r1)'
        System::Alloc 32
        Pop $3
        StrCpy $5 '"$INSTDIR\fmctl.exe" --host "$INSTDIR" --json $0'
        System::Call 'kernel32::CreateProcessW(p 0, w r5, p 0, p 0, i 1, i ${CREATE_NO_WINDOW}, p 0, w "$INSTDIR", p r2, p r3) i .r4'
        StrCpy $0 0
        ${If} $4 <> 0
            System::Call '*$3(p .r0, p .r4)'
            System::Call 'kernel32::CloseHandle(p r4)'
        ${EndIf}
        System::Free $3
        System::Free $2
        System::Call 'kernel32::CloseHandle(p r1)'
    ${EndIf}
    Pop $5
    Pop $4
    Pop $3
    Pop $2
    Pop $1
FunctionEnd

; Waits for the fmctl in $0 for at most $1 ms, ending it past that; $0
; becomes its exit code, -1 when it was ended.
Function WaitForFmctl
    Push $2
    System::Call 'kernel32::WaitForSingleObject(p r0, i r1) i .r2'
    ${If} $2 = 0
        System::Call 'kernel32::GetExitCodeProcess(p r0, *i .r2)'
    ${Else}
        System::Call 'kernel32::TerminateProcess(p r0, i 1)'
        System::Call 'kernel32::WaitForSingleObject(p r0, i ${STOP_BOUND_MS})'
        StrCpy $2 -1
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r0)'
    StrCpy $0 $2
    Pop $2
FunctionEnd

; Runs "fmctl ... $0" and waits for it for at most $1 ms: $0 its exit code.
Function RunFmctl
    Call StartFmctl
    ${If} $0 = 0
        StrCpy $RxError "$INSTDIR\fmctl.exe could not be started."
        StrCpy $0 -1
    ${Else}
        Call WaitForFmctl
    ${EndIf}
FunctionEnd

; The next whole line fmctl has written, without its line end, in $0; the
; error flag when there is none yet. fmctl writes UTF-8: FileRead takes the
; bytes as the ANSI code page, and they are turned back and read as UTF-8.
Function NextFmctlLine
    Push $1
    Push $2
    Push $3
    StrCpy $0 ""
    StrCpy $3 0
    ; Shared for writing and deleting: fmctl has it open for writing while it
    ; runs, and for a moment after it has ended. FileOpen would not share it.
    System::Call 'kernel32::CreateFileW(w "$FmctlOutput", i 0x80000000, i 7, p 0, i 3, i 0x80, p 0) p .r1'
    ${If} $1 <> -1
        FileSeek $1 $FmctlOffset SET
        FileRead $1 $0
        StrCpy $2 $0 1 -1
        ${If} $2 == "$\n"
            FileSeek $1 0 CUR $FmctlOffset
            StrCpy $3 1
        ${EndIf}
        FileClose $1
    ${EndIf}
    ${If} $3 = 1
        ${Do}
            StrCpy $2 $0 1 -1
            ${If} $2 != "$\n"
            ${AndIf} $2 != "$\r"
                ${ExitDo}
            ${EndIf}
            StrCpy $0 $0 -1
        ${Loop}
        System::Call 'kernel32::MultiByteToWideChar(i 65001, i 0, m r0, i -1, w .r0, i ${NSIS_MAX_STRLEN})'
        ClearErrors
    ${Else}
        SetErrors
    ${EndIf}
    Pop $3
    Pop $2
    Pop $1
FunctionEnd

; $1 begins with a JSON string: $2 becomes its text, $1 what follows it.
Function TakeJsonString
    Push $3
    Push $4
    StrCpy $2 ""
    StrCpy $1 $1 "" 1
    ${Do}
        StrCpy $3 $1 1
        ${If} $3 == ""
        ${OrIf} $3 == '"'
            StrCpy $1 $1 "" 1
            ${ExitDo}
        ${EndIf}
        ${If} $3 == "\"
            StrCpy $3 $1 1 1
            StrCpy $1 $1 "" 1
            ${If} $3 S== "n"
                StrCpy $3 "$\n"
            ${ElseIf} $3 S== "r"
                StrCpy $3 "$\r"
            ${ElseIf} $3 S== "t"
                StrCpy $3 "$\t"
            ${ElseIf} $3 S== "u"
                StrCpy $4 $1 4 1
                IntFmt $3 "%c" 0x$4
                StrCpy $1 $1 "" 4
            ${EndIf}
        ${EndIf}
        StrCpy $2 "$2$3"
        StrCpy $1 $1 "" 1
    ${Loop}
    Pop $4
    Pop $3
FunctionEnd

; $1 without the blanks it begins with.
Function SkipJsonBlanks
    Push $3
    ${Do}
        StrCpy $3 $1 1
        ${If} $3 != " "
            ${ExitDo}
        ${EndIf}
        StrCpy $1 $1 "" 1
    ${Loop}
    Pop $3
FunctionEnd

; The value of field $1 in the JSON line $0, in $2: a string's text, or a
; number, true, false or null as written; the error flag without the field.
Function JsonField
    Push $1
    Push $3
    ; The error flag afterwards is WordFind's answer alone.
    ClearErrors
    ${WordFind} $0 '"$1":' "E+1}" $1
    ${If} ${Errors}
        StrCpy $2 ""
        SetErrors
    ${Else}
        Call SkipJsonBlanks
        StrCpy $3 $1 1
        ${If} $3 == '"'
            Call TakeJsonString
        ${Else}
            StrCpy $2 ""
            ${Do}
                StrCpy $3 $1 1
                ${If} $3 == ""
                ${OrIf} $3 == ","
                ${OrIf} $3 == "}"
                    ${ExitDo}
                ${EndIf}
                StrCpy $2 "$2$3"
                StrCpy $1 $1 "" 1
            ${Loop}
        ${EndIf}
        ClearErrors
    ${EndIf}
    Pop $3
    Pop $1
FunctionEnd

; The strings of the array field $1 in the line $0, in $2, each on a line
; of its own after four spaces; empty without any.
Function JsonStrings
    Push $1
    Push $3
    Push $4
    StrCpy $4 ""
    ; The error flag afterwards is WordFind's answer alone.
    ClearErrors
    ${WordFind} $0 '"$1":' "E+1}" $1
    ${IfNot} ${Errors}
        Call SkipJsonBlanks
        StrCpy $3 $1 1
        ${If} $3 == "["
            StrCpy $1 $1 "" 1
        ${Else}
            StrCpy $1 ""
        ${EndIf}
        ${Do}
            StrCpy $3 $1 1
            ${If} $3 == '"'
                Call TakeJsonString
                StrCpy $4 "$4$\r$\n    $2"
            ${ElseIf} $3 == ","
            ${OrIf} $3 == " "
                StrCpy $1 $1 "" 1
            ${Else}
                ${ExitDo}
            ${EndIf}
        ${Loop}
    ${EndIf}
    StrCpy $2 $4
    ClearErrors
    Pop $4
    Pop $3
    Pop $1
FunctionEnd

; A line {"error":"..."} of fmctl's in $0 becomes $RxError.
Function TakeFmctlError
    Push $1
    Push $2
    StrCpy $1 $0 9
    ${If} $1 S== '{"error":'
        StrCpy $1 "error"
        Call JsonField
        StrCpy $RxError $2
    ${EndIf}
    Pop $2
    Pop $1
FunctionEnd

; Writes port $0 through "fmctl configure --port"; $0 becomes 0 when it was
; written, and the log names every file written or why none was.
Function WritePort
    Push $1
    Push $2
    Push $3
    StrCpy $3 $0
    StrCpy $RxError ""
    StrCpy $0 "configure --port $3"
    StrCpy $1 ${CONFIGURE_BOUND_MS}
    Call RunFmctl
    StrCpy $1 $0
    StrCpy $3 ", COM$3,"
    ${Do}
        Call NextFmctlLine
        ${If} ${Errors}
            ${ExitDo}
        ${EndIf}
        Push $1
        Call TakeFmctlError
        StrCpy $1 "written"
        Call JsonStrings
        ${If} $2 != ""
            StrCpy $3 "$3 was written to:$2"
        ${EndIf}
        Pop $1
    ${Loop}
    ${If} $1 = 0
        !insertmacro Log "The receiver's COM port$3"
    ${Else}
        ${If} $RxError == ""
            StrCpy $RxError "fmctl configure exited with $1."
        ${EndIf}
        !insertmacro Log "The receiver's COM port was not written: $RxError"
    ${EndIf}
    StrCpy $0 $1
    Pop $3
    Pop $2
    Pop $1
FunctionEnd

; A run without questions: /PORT=N writes N, /PORT=AUTO the port where
; exactly one receiver answered; without /PORT, nothing. Either way the run
; has installed and ends as it would have.
Section "-Port"
    ${If} ${Silent}
    ${AndIf} $PortSwitch != ""
        ${If} $PortSwitch == "AUTO"
            !insertmacro Log "/PORT=AUTO: looking for the receiver on the free serial ports."
            StrCpy $RxError ""
            StrCpy $0 "ports --probe --use"
            StrCpy $1 ${SILENT_PROBE_BOUND_MS}
            Call RunFmctl
            StrCpy $3 $0
            StrCpy $4 ""
            ${Do}
                Call NextFmctlLine
                ${If} ${Errors}
                    ${ExitDo}
                ${EndIf}
                Call TakeFmctlError
                StrCpy $1 "used"
                Call JsonField
                ${IfNot} ${Errors}
                    StrCpy $4 $2
                    StrCpy $1 "written"
                    Call JsonStrings
                    StrCpy $5 $2
                    StrCpy $1 "not_used"
                    Call JsonField
                    StrCpy $6 $2
                ${EndIf}
            ${Loop}
            ${If} $4 == ""
                ${If} $RxError == ""
                    StrCpy $RxError "fmctl ports --probe --use exited with $3."
                ${EndIf}
                !insertmacro Log "/PORT=AUTO: no COM port was written: $RxError"
            ${ElseIf} $5 != ""
                !insertmacro Log "/PORT=AUTO: the receiver answered on COM$4, written to:$5"
            ${Else}
                !insertmacro Log "/PORT=AUTO: no COM port was written: $6"
            ${EndIf}
        ${Else}
            StrCpy $0 $PortSwitch
            Call WritePort
        ${EndIf}
    ${EndIf}
SectionEnd

; --- The wizard's page ---

Function SetReceiverStatus
    Exch $0
    SendMessage $RxStatus ${WM_SETTEXT} 0 "STR:$0"
    Pop $0
FunctionEnd
!macro ReceiverStatus TEXT
    Push "${TEXT}"
    Call SetReceiverStatus
!macroend

; The list's entry of port $0: its index in $1, -1 when it has none.
Function FindPortEntry
    Push $2
    Push $3
    SendMessage $RxList ${LB_GETCOUNT} 0 0 $2
    StrCpy $1 0
    ${DoWhile} $1 < $2
        SendMessage $RxList ${LB_GETITEMDATA} $1 0 $3
        ${If} $3 = $0
            ${ExitDo}
        ${EndIf}
        IntOp $1 $1 + 1
    ${Loop}
    ${If} $1 >= $2
        StrCpy $1 -1
    ${EndIf}
    Pop $3
    Pop $2
FunctionEnd

; Adds the note $1 to the list's entry of port $0.
Function NotePort
    Push $1
    Push $2
    Push $3
    Push $4
    StrCpy $3 $1
    Call FindPortEntry
    ${If} $1 >= 0
        System::Call 'user32::SendMessageW(p $RxList, i ${LB_GETTEXT}, p r1, w .r2)'
        ; Set off from a note the entry has already.
        StrCpy $4 $2 1 -1
        ${If} $4 != "$\t"
            StrCpy $3 "; $3"
        ${EndIf}
        SendMessage $RxList ${LB_DELETESTRING} $1 0
        SendMessage $RxList ${LB_INSERTSTRING} $1 "STR:$2$3"
        SendMessage $RxList ${LB_SETITEMDATA} $1 $0
    ${EndIf}
    Pop $4
    Pop $3
    Pop $2
    Pop $1
FunctionEnd

; Fills the list from "fmctl ports": each port with its state and device,
; and which one plugins.ini names.
Function ListPorts
    Push $0
    Push $1
    Push $2
    Push $3
    Push $4
    SendMessage $RxList ${LB_RESETCONTENT} 0 0
    StrCpy $RxConfigured ""
    StrCpy $RxError ""
    StrCpy $0 "ports"
    StrCpy $1 ${CONFIGURE_BOUND_MS}
    Call RunFmctl
    ${Do}
        Call NextFmctlLine
        ${If} ${Errors}
            ${ExitDo}
        ${EndIf}
        Call TakeFmctlError
        StrCpy $1 "ports"
        Call JsonField
        ${IfNot} ${Errors}
            StrCpy $1 "configured"
            Call JsonField
            ${If} $2 != "null"
                StrCpy $RxConfigured $2
            ${EndIf}
            ${Continue}
        ${EndIf}
        StrCpy $1 "name"
        Call JsonField
        ${If} ${Errors}
            ${Continue}
        ${EndIf}
        StrCpy $3 $2
        StrCpy $1 "state"
        Call JsonField
        ${WordReplace} $2 "_" " " "+" $2
        StrCpy $3 "$3$\t$2"
        StrCpy $1 "device"
        Call JsonField
        ${If} $2 == "null"
            StrCpy $2 ""
        ${EndIf}
        StrCpy $3 "$3$\t$2$\t"
        StrCpy $1 "configured"
        Call JsonField
        ${If} $2 == "true"
            StrCpy $3 "$3named in plugins.ini"
        ${EndIf}
        StrCpy $1 "port"
        Call JsonField
        SendMessage $RxList ${LB_ADDSTRING} 0 "STR:$3" $4
        SendMessage $RxList ${LB_SETITEMDATA} $4 $2
    ${Loop}
    ${If} $RxConfigured == ""
        StrCpy $0 "none yet"
    ${Else}
        StrCpy $0 "COM$RxConfigured"
    ${EndIf}
    SendMessage $RxIntro ${WM_SETTEXT} 0 "STR:Velmaro FM opens the receiver on the COM port that Zelvane's Plugins\plugins.ini names: $0. The serial ports of this computer:"
    ${If} $RxError != ""
        !insertmacro ReceiverStatus "The ports could not be listed: $RxError"
    ${ElseIfNot} ${FileExists} "$INSTDIR\gpstmc.dll"
        !insertmacro ReceiverStatus "${NO_LIBRARY_TEXT}"
        SendMessage $RxLook ${WM_SETTEXT} 0 "STR:&Look again"
    ${Else}
        !insertmacro ReceiverStatus "${PROBE_WARNING}"
    ${EndIf}
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

; The "Use" button names the chosen port; there is nothing to use while the
; probe runs, or in the port plugins.ini already names.
Function UpdateUseButton
    Push $0
    Push $1
    SendMessage $RxList ${LB_GETCURSEL} 0 0 $0
    ${If} $0 >= 0
        SendMessage $RxList ${LB_GETITEMDATA} $0 0 $1
        SendMessage $RxUse ${WM_SETTEXT} 0 "STR:&Use COM$1"
    ${Else}
        SendMessage $RxUse ${WM_SETTEXT} 0 "STR:&Use"
    ${EndIf}
    ${If} $0 < 0
    ${OrIf} $FmctlProcess <> 0
    ${OrIf} $1 == $RxConfigured
        EnableWindow $RxUse 0
    ${Else}
        EnableWindow $RxUse 1
    ${EndIf}
    Pop $1
    Pop $0
FunctionEnd

Function OnPortChosen
    Pop $0
    Call UpdateUseButton
FunctionEnd

; Ends a probe that is still running: Skip, Cancel and closing the wizard
; take effect at once.
Function StopProbe
    ${If} $FmctlProcess <> 0
        ${NSD_KillTimer} OnProbeTimer
        System::Call 'kernel32::TerminateProcess(p $FmctlProcess, i 1)'
        System::Call 'kernel32::WaitForSingleObject(p $FmctlProcess, i ${STOP_BOUND_MS})'
        System::Call 'kernel32::CloseHandle(p $FmctlProcess)'
        StrCpy $FmctlProcess 0
    ${EndIf}
FunctionEnd

Function OnLook
    Pop $0
    Call ListPorts
    ${IfNot} ${FileExists} "$INSTDIR\gpstmc.dll"
        Return
    ${EndIf}
    StrCpy $RxAnswered ""
    StrCpy $RxError ""
    StrCpy $0 "ports --probe"
    Call StartFmctl
    ${If} $0 = 0
        !insertmacro ReceiverStatus "$INSTDIR\fmctl.exe could not be started."
        Return
    ${EndIf}
    StrCpy $FmctlProcess $0
    EnableWindow $RxLook 0
    Call UpdateUseButton
    SendMessage $HWNDPARENT ${WM_NEXTDLGCTL} $RxList 1
    !insertmacro ReceiverStatus "Looking for the receiver on the free ports..."
    ${NSD_CreateTimer} OnProbeTimer ${RECEIVER_TIMER_MS}
FunctionEnd

; Reads what the probe has said since the last time: the port it tries
; now, each port's answer; once it has ended, what it found.
Function OnProbeTimer
    Push $0
    Push $1
    Push $2
    Push $3
    System::Call 'kernel32::WaitForSingleObject(p $FmctlProcess, i 0) i .r3'
    ${Do}
        Call NextFmctlLine
        ${If} ${Errors}
            ${ExitDo}
        ${EndIf}
        Call TakeFmctlError
        StrCpy $1 "probing"
        Call JsonField
        ${IfNot} ${Errors}
            StrCpy $1 "remaining"
            Call JsonField
            ${If} $2 = 0
                StrCpy $2 "the last port to try"
            ${ElseIf} $2 = 1
                StrCpy $2 "1 more port to try after it"
            ${Else}
                StrCpy $2 "$2 more ports to try after it"
            ${EndIf}
            StrCpy $1 "name"
            Push $2
            Call JsonField
            Pop $1
            !insertmacro ReceiverStatus "Looking for the receiver on $2: $1..."
            ${Continue}
        ${EndIf}
        StrCpy $1 "probe"
        Call JsonField
        ${If} ${Errors}
        ${OrIf} $2 == "null"
            ${Continue}
        ${EndIf}
        StrCpy $3 $2
        StrCpy $1 "port"
        Call JsonField
        Push $0
        StrCpy $0 $2
        ${If} $3 == "answered"
            StrCpy $RxAnswered "$RxAnswered $0"
            StrCpy $1 "a receiver answered"
        ${ElseIf} $3 == "timed_out"
            StrCpy $1 "no answer in time"
        ${ElseIf} $3 == "stopped"
            StrCpy $1 "not tried"
        ${Else}
            StrCpy $1 "no receiver"
        ${EndIf}
        Call NotePort
        Pop $0
        System::Call 'kernel32::WaitForSingleObject(p $FmctlProcess, i 0) i .r3'
    ${Loop}
    ${If} $3 = 0
        ${NSD_KillTimer} OnProbeTimer
        System::Call 'kernel32::CloseHandle(p $FmctlProcess)'
        StrCpy $FmctlProcess 0
        Call ProbeEnded
    ${EndIf}
    Pop $3
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

Function ProbeEnded
    EnableWindow $RxLook 1
    SendMessage $RxLook ${WM_SETTEXT} 0 "STR:&Look again"
    ${WordFind} $RxAnswered " " "#" $2
    ${If} $RxAnswered == ""
        StrCpy $2 0
    ${EndIf}
    ${If} $RxError != ""
        ${IfNot} ${FileExists} "$INSTDIR\gpstmc.dll"
            !insertmacro ReceiverStatus "${NO_LIBRARY_TEXT}"
        ${Else}
            !insertmacro ReceiverStatus "The receiver could not be looked for: $RxError"
        ${EndIf}
    ${ElseIf} $2 = 0
        !insertmacro ReceiverStatus "No receiver answered on a free port. Check that it is plugged in and switched on, then click Look again; or find its port in the Device Manager under $\"Ports (COM & LPT)$\", choose it here and click Use."
    ${ElseIf} $2 = 1
        StrCpy $0 $RxAnswered "" 1
        Call FindPortEntry
        SendMessage $RxList ${LB_SETCURSEL} $1 0
        ${If} $0 == $RxConfigured
            !insertmacro ReceiverStatus "plugins.ini already names COM$0, where the receiver answered: nothing needs changing."
            GetDlgItem $1 $HWNDPARENT 1
            SendMessage $1 ${WM_SETTEXT} 0 "STR:$(^NextBtn)"
        ${Else}
            !insertmacro ReceiverStatus "A receiver answered on COM$0. Click $\"Use COM$0$\" to set it in plugins.ini."
        ${EndIf}
    ${Else}
        ${WordReplace} $RxAnswered " " ", COM" "+" $0
        StrCpy $0 $0 "" 2
        !insertmacro ReceiverStatus "Receivers answered on $0. Choose the one Velmaro FM is to use, then click Use."
    ${EndIf}
    Call UpdateUseButton
    ${If} $2 = 1
    ${AndIf} $0 != $RxConfigured
        ; As Tab moves it: the focused button becomes the one Enter presses.
        SendMessage $HWNDPARENT ${WM_NEXTDLGCTL} $RxUse 1
    ${EndIf}
FunctionEnd

Function OnUse
    Pop $0
    SendMessage $RxList ${LB_GETCURSEL} 0 0 $0
    ${If} $0 < 0
        Return
    ${EndIf}
    SendMessage $RxList ${LB_GETITEMDATA} $0 0 $0
    Push $0
    Call WritePort
    Pop $1
    ${If} $0 = 0
        StrCpy $RxWritten 1
        SendMessage $HWNDPARENT ${NSIS_NEXT_PAGE} 1 0
    ${Else}
        !insertmacro ReceiverStatus "COM$1 was not set: $RxError"
    ${EndIf}
FunctionEnd

Function ReceiverPageShow
    !insertmacro MUI_HEADER_TEXT "Receiver" "The COM port where Velmaro FM finds the receiver."
    nsDialogs::Create 1018
    Pop $0
    ${If} $0 == error
        Abort
    ${EndIf}
    StrCpy $FmctlProcess 0
    StrCpy $RxWritten 0
    ${NSD_CreateLabel} 0 0 100% 18u ""
    Pop $RxIntro
    nsDialogs::CreateControl LISTBOX ${__NSD_ListBox_STYLE}|${LBS_USETABSTOPS} ${__NSD_ListBox_EXSTYLE} 0 20u 100% 56u ""
    Pop $RxList
    ; Tab stops in dialog units: after the name, the state and the device.
    System::Call '*(i 32, i 72, i 180) p .r1'
    SendMessage $RxList ${LB_SETTABSTOPS} 3 $1
    System::Free $1
    ${NSD_OnChange} $RxList OnPortChosen
    ${NSD_CreateLabel} 0 80u 100% 36u ""
    Pop $RxStatus
    ${NSD_CreateButton} 0 120u 110u 15u "&Look for the receiver"
    Pop $RxLook
    ${NSD_OnClick} $RxLook OnLook
    ${NSD_CreateButton} 116u 120u 80u 15u "&Use"
    Pop $RxUse
    ${NSD_OnClick} $RxUse OnUse
    Call ListPorts
    Call UpdateUseButton
    GetDlgItem $0 $HWNDPARENT 1
    SendMessage $0 ${WM_SETTEXT} 0 "STR:&Skip"
    ; The files are installed: there is no going back to the pages before.
    GetDlgItem $0 $HWNDPARENT 3
    ShowWindow $0 ${SW_HIDE}
    nsDialogs::Show
FunctionEnd

Function ReceiverPageLeave
    Call StopProbe
    ${If} $RxWritten != 1
        !insertmacro Log "The receiver's COM port was not set: plugins.ini was left as it was."
    ${EndIf}
FunctionEnd

Function .onGUIEnd
    Call StopProbe
FunctionEnd
