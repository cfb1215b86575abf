; Every run changes the host's folder as one transaction: a run that fails
; anywhere leaves each file of ours as it was, and the registry entry,
; written last, names what is on disk.
;
; Each new file is first written under a staged name beside its place
; (PATH.velmaro-new), before anything there is touched. Then each is swapped
; into its place, the earlier file kept aside as PATH.velmaro-old; a file to
; remove is moved aside the same way. Only once the whole run has succeeded
; are the earlier files deleted; one that Windows will not delete now goes at
; the next restart. Undoing puts every earlier file back and deletes every new
; one and every folder the run made, if empty.
;
; What was done is journalled on the stack above a mark, newest on top, so
; that undoing walks it back in reverse. So that nothing comes between its
; entries, the code here keeps its values in variables of its own, never on
; the stack. An entry is a letter and a path:
;   S  staged: PATH.velmaro-new was written
;   N  new: PATH had no earlier file
;   R  replaced: the earlier file is PATH.velmaro-old
;   D  removed: the file is PATH.velmaro-old
;   F  folder: the run made the folder PATH

!define STAGED ".velmaro-new"
!define RETIRED ".velmaro-old"
!define JOURNAL_MARK "velmaro-journal"

; The exit codes of our own (NSIS's are 0, 1 cancelled and 2 aborted).
!define EXIT_IN_USE 3
!define EXIT_NOT_WRITTEN 4
!define EXIT_RESTART 3010

; How long a file held by another program is waited for before a rename of
; it fails the run: tries a tenth of a second apart.
!define RENAME_TRIES 50
!define RENAME_PAUSE_MS 100

!define NOTHING_CHANGED "Nothing was changed: every file of Velmaro FM is as it was before."
!define NOT_PUT_BACK "These could not be put back as they were; run the setup again:"

Var JournalOpen       ; 1 from BeginTransaction until it is committed or undone
Var TxEntry
Var TxKind
Var TxPath
Var TxFolder
Var TxParent
Var TxFrom            ; RenameWhenFree's file and new name
Var TxTo
Var TxTries
Var NotPutBack        ; a line for each file that undoing could not put back
Var RemovedAtRestart  ; a line for each file left for the next restart
Var FailText

!macro BeginTransaction
    Push "${JOURNAL_MARK}"
    StrCpy $JournalOpen 1
    StrCpy $RemovedAtRestart ""
!macroend

; The leftovers of a run that was cut off (a power cut), or the earlier
; copies that one left for a restart, are no longer anyone's.
!macro ClearLeftovers TARGET
    Delete "${TARGET}${STAGED}"
    Delete "${TARGET}${RETIRED}"
!macroend

; Ends the run: undoes what was done, says why and how it ends (in a box
; when someone is watching, in the log always), sets the exit code and aborts.
!macro FailRun CODE TEXT
    !insertmacro CallShared UndoTransaction
    ${If} $NotPutBack == ""
        StrCpy $FailText "${TEXT}$\r$\n$\r$\n${NOTHING_CHANGED}"
    ${Else}
        StrCpy $FailText "${TEXT}$\r$\n$\r$\n${NOT_PUT_BACK}$NotPutBack"
    ${EndIf}
    !insertmacro Log "$FailText"
    SetErrorLevel ${CODE}
    MessageBox MB_OK|MB_ICONSTOP "$FailText" /SD IDOK
    Abort "${TEXT}"
!macroend

; Makes the folder TARGET and the missing ones above it, each journalled.
!macro MakeFolder TARGET
    StrCpy $TxPath "${TARGET}"
    !insertmacro CallShared MakeFolder
    ${If} ${Errors}
        !insertmacro FailRun ${EXIT_NOT_WRITTEN} "Could not make the folder ${TARGET}."
    ${EndIf}
!macroend

; Writes the file SOURCE of the setup program under TARGET's staged name.
; "try": a file that cannot be written sets the error flag, without NSIS's
; own Abort, Retry and Ignore box.
!macro StageFile TARGET SOURCE
    !insertmacro ClearLeftovers "${TARGET}"
    Push "S${TARGET}"
    ClearErrors
    SetOverwrite try
    File "/oname=${TARGET}${STAGED}" "${SOURCE}"
    ${If} ${Errors}
        !insertmacro FailRun ${EXIT_NOT_WRITTEN} "Could not write ${TARGET}."
    ${EndIf}
!macroend

; Swaps a staged file into its place, the earlier one kept aside; nothing if
; the file was not staged.
!macro PlaceStaged TARGET
    ${If} ${FileExists} "${TARGET}${STAGED}"
        ClearErrors
        ${If} ${FileExists} "${TARGET}"
            !insertmacro RenameWhenFree "${TARGET}" "${TARGET}${RETIRED}"
            ${IfNot} ${Errors}
                Push "R${TARGET}"
            ${EndIf}
        ${Else}
            Push "N${TARGET}"
        ${EndIf}
        ${IfNot} ${Errors}
            !insertmacro RenameWhenFree "${TARGET}${STAGED}" "${TARGET}"
        ${EndIf}
        ${If} ${Errors}
            !insertmacro FailRun ${EXIT_NOT_WRITTEN} "Could not replace ${TARGET}."
        ${EndIf}
    ${EndIf}
!macroend

; Moves a file to remove aside, until the run succeeds; nothing if it is not
; there. The leftovers go too: a copy left for a restart that has not come
; yet is deleted now that nothing holds it.
!macro Retire TARGET
    !insertmacro ClearLeftovers "${TARGET}"
    ${If} ${FileExists} "${TARGET}"
        ClearErrors
        !insertmacro RenameWhenFree "${TARGET}" "${TARGET}${RETIRED}"
        ${If} ${Errors}
            !insertmacro FailRun ${EXIT_NOT_WRITTEN} "Could not remove ${TARGET}."
        ${EndIf}
        Push "D${TARGET}"
    ${EndIf}
!macroend

; Renames FROM to TO; the error flag when it could not be done.
!macro RenameWhenFree FROM TO
    StrCpy $TxFrom "${FROM}"
    StrCpy $TxTo "${TO}"
    !insertmacro CallShared RenameWhenFree
!macroend

!macro TransactionFunctions UN
    ; $TxFrom renamed to $TxTo, tried again for a while when that fails: a
    ; file that has just appeared is opened for a moment by whatever watches
    ; the folder (on Windows the shell reads a new shortcut for the Start
    ; menu; Wine starts its menu builder for every shortcut saved, and does
    ; not wait for it). The error flag when it still fails.
    Function ${UN}RenameWhenFree
        StrCpy $TxTries 1
        ${Do}
            ClearErrors
            Rename $TxFrom $TxTo
            ${IfNot} ${Errors}
                Return
            ${EndIf}
            ${If} $TxTries >= ${RENAME_TRIES}
                SetErrors
                Return
            ${EndIf}
            ${If} $TxTries = 1
                !insertmacro Log "Waiting for $TxFrom, which another program holds."
            ${EndIf}
            IntOp $TxTries $TxTries + 1
            Sleep ${RENAME_PAUSE_MS}
        ${Loop}
    FunctionEnd

    ; $TxPath made with its missing parents, the topmost first, each
    ; journalled; the error flag if one could not be made.
    Function ${UN}MakeFolder
        ClearErrors
        ${DoUntil} ${FileExists} "$TxPath\*.*"
            StrCpy $TxFolder $TxPath
            ${Do}
                ${GetParent} $TxFolder $TxParent
                ${If} $TxParent == ""
                ${OrIf} ${FileExists} "$TxParent\*.*"
                    ${ExitDo}
                ${EndIf}
                StrCpy $TxFolder $TxParent
            ${Loop}
            CreateDirectory $TxFolder
            ${IfNot} ${FileExists} "$TxFolder\*.*"
                SetErrors
                Return
            ${EndIf}
            Push "F$TxFolder"
        ${Loop}
        ClearErrors
    FunctionEnd

    ; Walks the journal back; $NotPutBack names what could not be.
    Function ${UN}UndoTransaction
        StrCpy $NotPutBack ""
        ${If} $JournalOpen == 1
            ${Do}
                ClearErrors
                Pop $TxEntry
                ${If} ${Errors}
                ${OrIf} $TxEntry == "${JOURNAL_MARK}"
                    ${ExitDo}
                ${EndIf}
                StrCpy $TxKind $TxEntry 1
                StrCpy $TxPath $TxEntry "" 1
                ${If} $TxKind == S
                    Delete "$TxPath${STAGED}"
                ${ElseIf} $TxKind == N
                    Delete $TxPath
                    ${If} ${FileExists} $TxPath
                        StrCpy $NotPutBack "$NotPutBack$\r$\n    $TxPath"
                    ${EndIf}
                ${ElseIf} $TxKind == R
                ${OrIf} $TxKind == D
                    ClearErrors
                    Delete $TxPath
                    Rename "$TxPath${RETIRED}" $TxPath
                    ${If} ${Errors}
                        StrCpy $NotPutBack "$NotPutBack$\r$\n    $TxPath"
                    ${EndIf}
                ${ElseIf} $TxKind == F
                    RMDir $TxPath
                ${EndIf}
            ${Loop}
            StrCpy $JournalOpen 0
        ${EndIf}
    FunctionEnd

    ; Deletes the earlier and removed files; one that Windows will not
    ; delete now is left for the next restart (the reboot flag), named in
    ; $RemovedAtRestart.
    Function ${UN}CommitTransaction
        ${Do}
            ClearErrors
            Pop $TxEntry
            ${If} ${Errors}
            ${OrIf} $TxEntry == "${JOURNAL_MARK}"
                ${ExitDo}
            ${EndIf}
            StrCpy $TxKind $TxEntry 1
            StrCpy $TxPath $TxEntry "" 1
            ${If} $TxKind == R
            ${OrIf} $TxKind == D
                Delete /REBOOTOK "$TxPath${RETIRED}"
                ${If} ${FileExists} "$TxPath${RETIRED}"
                    StrCpy $RemovedAtRestart "$RemovedAtRestart$\r$\n    $TxPath${RETIRED}"
                    !insertmacro Log "Removed when Windows restarts: $TxPath${RETIRED}"
                ${EndIf}
            ${EndIf}
        ${Loop}
        StrCpy $JournalOpen 0
    FunctionEnd
!macroend
