; The run's log: every line the setup or the uninstaller says of its own goes
; into the details list and into a file in the temporary folder, so that an
; unattended run leaves its reasons where an administrator can read them.
; The file is begun anew by each run (UTF-16, as Notepad reads it).

Var LogFile

; Calls the installer's or the uninstaller's copy of a shared function,
; whichever is being compiled.
!macro CallShared NAME
    !ifdef __UNINSTALL__
        Call un.${NAME}
    !else
        Call ${NAME}
    !endif
!macroend

!macro Log TEXT
    Push "${TEXT}"
    !insertmacro CallShared AppendToLog
!macroend

!macro LogFunctions UN
    ; BeginLog NAME TITLE: makes $TEMP\NAME the log and writes its first line.
    Function ${UN}BeginLog
        Exch $0
        Exch
        Exch $1
        Push $2
        StrCpy $LogFile "$TEMP\$1"
        FileOpen $2 $LogFile w
        ${If} $2 != ""
            FileWriteUTF16LE /BOM $2 "$0$\r$\nCommand line: $CMDLINE$\r$\n"
            FileClose $2
        ${EndIf}
        Pop $2
        Pop $1
        Pop $0
    FunctionEnd

    Function ${UN}AppendToLog
        Exch $0
        Push $1
        DetailPrint $0
        ${If} $LogFile != ""
            FileOpen $1 $LogFile a
            ${If} $1 != ""
                FileSeek $1 0 END
                FileWriteUTF16LE $1 "$0$\r$\n"
                FileClose $1
            ${EndIf}
        ${EndIf}
        Pop $1
        Pop $0
    FunctionEnd
!macroend
!insertmacro LogFunctions ""
!insertmacro LogFunctions "un."

!macro BeginLog NAME TITLE
    Push "${NAME}"
    Push "${TITLE}"
    !insertmacro CallShared BeginLog
!macroend
