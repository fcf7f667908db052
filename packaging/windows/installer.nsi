; Per-user installer of Roulette Remote. make_installer.cmake builds it from an installed folder
; (`cmake --install`), with these defines:
;   VERSION    the program's version, three numbers (1.0.0)
;   STAGING    the installed folder: roulette-remote.exe, the Qt files and _internal\roulette
;   OUTFILE    the installer to write
;   FILE_LIST  an include that deletes the installed program's files (not the dictionaries) and
;              then its folders, for the uninstaller
;   INSTALLED_FILES  the same files and folders as lines of text (a folder's ends in "\"),
;              installed as installed-files.txt: the next version removes them before it installs
;   PUBLISHER  the publisher the Apps entry names
;   ABOUT_URL  (optional) the Apps entry's web address
;   SIGN_COMMAND  (optional) a command that signs the file named after it, as it is: the
;              installer and the uninstaller are then signed as they are made
;
; It installs without administrator rights into the user's own programs folder, which only that
; user may write. An upgrade replaces the program and the pages but keeps the table's files:
; velmoran.json and journal\ are never shipped, and a dictionary is installed only where none
; exists. Uninstalling keeps the table's files unless the user asks to remove them.
;
; Command line: /S silent; /STARTATLOGON=1 or =0 starts the program at logon or stops doing so
; (without it the last install's choice stays; a first install does not start at logon).
; Uninstaller: /S silent; /REMOVEDATA also removes the table's files.
;
; Exit codes (docs/windows.md lists them for deployment tools): 0 done; 1 cancelled by the user;
; 2 stopped (a switch with a wrong value, a file that cannot be written); 3 the program is running,
; nothing changed (try again once it is closed); 4 a folder outside the user's profile, nothing
; installed.

!if /FileExists "${NSISDIR}\Stubs\lzma_solid-amd64-unicode"
    Target amd64-unicode
!else
    ; NSIS's own Windows release ships 32-bit stubs only; that installer works alike.
    Unicode true
!endif
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma
; A file that cannot be replaced (the program still running) stops the install: never skipped.
AllowSkipFiles off

!define NAME "Roulette Remote"
!define PROGRAM "roulette-remote.exe"
!define SITE "_internal\roulette"
!define UNINSTALLER "uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${NAME}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define LOCK_FILE "${SITE}\roulette-remote.lock"
!define INSTALLED_FILES_NAME "installed-files.txt"
!define EXIT_STOPPED 2
!define EXIT_RUNNING 3
!define EXIT_OUTSIDE_PROFILE 4

!ifdef SIGN_COMMAND
    ; %1 is the file just made; a signing that fails fails the build.
    !finalize `${SIGN_COMMAND} "%1"` = 0
    !uninstfinalize `${SIGN_COMMAND} "%1"` = 0
!endif

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${NAME}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${NAME} ${VERSION}"

; The same version information as the program's (src/shell/roulette-remote.rc), which names no
; copyright holder either.
!pragma warning disable 9100
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "CompanyName" "${NAME}"
VIAddVersionKey /LANG=0 "ProductName" "${NAME}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${NAME} setup"

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh
!include StrFunc.nsh
!include TextFunc.nsh
${StrStr}

!define MUI_ICON "${STAGING}\${SITE}\chip.ico"
!define MUI_UNICON "${STAGING}\${SITE}\chip.ico"
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PROGRAM}"

!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

; The installer speaks the Windows display language when it is Persian, English otherwise.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Farsi"

LangString StartAtLogon ${LANG_ENGLISH} "Start at logon"
LangString StartAtLogon ${LANG_FARSI} "اجرا هنگام ورود به ویندوز"
LangString TheProgram ${LANG_ENGLISH} "The program"
LangString TheProgram ${LANG_FARSI} "برنامه"
LangString TableFiles ${LANG_ENGLISH} "The table's files too: velmoran.json, the round journal, the dictionaries"
LangString TableFiles ${LANG_FARSI} "فایل‌های میز هم: velmoran.json، دفتر دورها، واژه‌نامه‌ها"
LangString BadStartAtLogon ${LANG_ENGLISH} "/STARTATLOGON takes 1 or 0."
LangString BadStartAtLogon ${LANG_FARSI} "‏/STARTATLOGON فقط 1 یا 0 می‌پذیرد."
LangString ProgramRunning ${LANG_ENGLISH} "${NAME} is running. Close it, then try again."
LangString ProgramRunning ${LANG_FARSI} "${NAME} در حال اجراست. آن را ببندید و دوباره امتحان کنید."
LangString OutsideProfile ${LANG_ENGLISH} "${NAME} installs for this Windows user only: choose a folder inside $PROFILE."
LangString OutsideProfile ${LANG_FARSI} "${NAME} فقط برای همین کاربر ویندوز نصب می‌شود: پوشه‌ای درون $PROFILE انتخاب کنید."

; Stops the installer or uninstaller, before it changes anything, while a program holds the
; lock file LOCK: the running program holds it open for writing, shared for reading only, so it
; cannot be opened for writing then. A lock file left by a program that ended opens.
!macro StopIfLockHeld LOCK
    ${If} ${FileExists} "${LOCK}"
        ClearErrors
        FileOpen $9 "${LOCK}" a
        ${If} ${Errors}
            MessageBox MB_OK|MB_ICONSTOP "$(ProgramRunning)" /SD IDOK
            SetErrorLevel ${EXIT_RUNNING}
            Quit
        ${EndIf}
        FileClose $9
    ${EndIf}
!macroend

; The program keeps its lock beside the table's files: in the site directory, or in the folder
; ROULETTE_REMOTE_TABLE_DIR names (src/storage/table_dir.h).
!macro StopIfRunning
    !insertmacro StopIfLockHeld "$INSTDIR\${LOCK_FILE}"
    ReadEnvStr $8 ROULETTE_REMOTE_TABLE_DIR
    ${If} $8 != ""
        !insertmacro StopIfLockHeld "$8\roulette-remote.lock"
    ${EndIf}
!macroend

; $R0 = ($INSTDIR lies inside the user's profile). Only that user may write there, so no other
; account can put a DLL beside the program; a new folder at the top of C:\ would let every account
; do so. A path with ".." is refused whole: it could climb out (and the folder need not exist yet,
; so it cannot be resolved first).
Function InstallFolderInProfile
    StrCpy $R0 0
    ${StrStr} $R1 "$INSTDIR" ".."
    StrLen $R2 "$PROFILE\"
    StrCpy $R3 "$INSTDIR" $R2
    ${If} $R1 == ""
    ${AndIf} $R3 == "$PROFILE\"
        StrCpy $R0 1
    ${EndIf}
FunctionEnd

; $R0 = (the line $R1 of an installed-files.txt names a program file or folder inside $INSTDIR):
; never one of the table's files, nor a path that leaves the folder.
Function IsProgramFile
    StrCpy $R0 0
    ${StrStr} $R2 "$R1" ".."
    ${StrStr} $R3 "$R1" ":"
    StrCpy $R4 "$R1" 1
    ${If} $R1 == ""
    ${OrIf} $R2 != ""
    ${OrIf} $R3 != ""
    ${OrIf} $R4 == "\"
    ${OrIf} $R1 == "${SITE}\velmoran.json"
        Return
    ${EndIf}
    ${For} $R5 1 2
        ${If} $R5 == 1
            StrCpy $R6 "${SITE}\journal\"
        ${Else}
            StrCpy $R6 "${SITE}\languages\"
        ${EndIf}
        StrLen $R7 $R6
        StrCpy $R8 "$R1" $R7
        ${If} $R8 == $R6
            Return
        ${EndIf}
    ${Next}
    StrCpy $R0 1
FunctionEnd

; Removes the program files the installed version listed, so that none it had and this version
; no longer ships (an old Qt plug-in) stays behind. Files first, then each folder once empty.
Function RemovePreviousProgramFiles
    ClearErrors
    FileOpen $R9 "$INSTDIR\${INSTALLED_FILES_NAME}" r
    ${If} ${Errors}
        Return
    ${EndIf}
    ${Do}
        ClearErrors
        FileRead $R9 $R1
        ${If} ${Errors}
            ${Break}
        ${EndIf}
        ${TrimNewLines} "$R1" $R1
        Call IsProgramFile
        ${If} $R0 == 1
            StrCpy $R2 "$R1" "" -1
            ${If} $R2 == "\"
                RMDir "$INSTDIR\$R1"
            ${Else}
                Delete "$INSTDIR\$R1"
            ${EndIf}
        ${EndIf}
    ${Loop}
    FileClose $R9
FunctionEnd

Section "!${NAME}" SecProgram
    SectionIn RO
    ; The folder may have changed on the folder page since .onInit looked.
    !insertmacro StopIfRunning
    Call RemovePreviousProgramFiles
    SetOutPath "$INSTDIR"
    ; The program, its Qt files and the pages replace what is there. The table's own files are not
    ; in the installed folder; the exclusions keep them out should one ever be.
    File /r /x languages /x velmoran.json /x journal "${STAGING}\*"
    ; Dictionaries: only where none exists, so the translators' edits survive an upgrade.
    SetOutPath "$INSTDIR\${SITE}\languages"
    SetOverwrite off
    File "${STAGING}\${SITE}\languages\*.json"
    SetOverwrite on
    SetOutPath "$INSTDIR"
    File "/oname=${INSTALLED_FILES_NAME}" "${INSTALLED_FILES}"

    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
    CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\${SITE}\chip.ico" 0

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    !ifdef ABOUT_URL
        WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${ABOUT_URL}"
    !endif
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "$(StartAtLogon)" SecStartAtLogon
    WriteRegStr HKCU "${RUN_KEY}" "${NAME}" '"$INSTDIR\${PROGRAM}"'
SectionEnd

Section "-StopStartingAtLogon"
    ${IfNot} ${SectionIsSelected} ${SecStartAtLogon}
        DeleteRegValue HKCU "${RUN_KEY}" "${NAME}"
    ${EndIf}
SectionEnd

Function .onInit
    Call InstallFolderInProfile
    ${If} $R0 != 1
        MessageBox MB_OK|MB_ICONSTOP "$(OutsideProfile)" /SD IDOK
        SetErrorLevel ${EXIT_OUTSIDE_PROFILE}
        Quit
    ${EndIf}
    !insertmacro StopIfRunning
    ReadRegStr $0 HKCU "${RUN_KEY}" "${NAME}"
    ${If} $0 != ""
        !insertmacro SelectSection ${SecStartAtLogon}
    ${EndIf}
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/STARTATLOGON=" $1
    ${IfNot} ${Errors}
        ${If} $1 == "1"
            !insertmacro SelectSection ${SecStartAtLogon}
        ${ElseIf} $1 == "0"
            !insertmacro UnselectSection ${SecStartAtLogon}
        ${Else}
            MessageBox MB_OK|MB_ICONSTOP "$(BadStartAtLogon)" /SD IDOK
            SetErrorLevel ${EXIT_STOPPED}
            Quit
        ${EndIf}
    ${EndIf}
FunctionEnd

; The folder page offers no folder outside the user's profile.
Function .onVerifyInstDir
    Call InstallFolderInProfile
    ${If} $R0 != 1
        Abort
    ${EndIf}
FunctionEnd

Section "un.$(TheProgram)" UnSecProgram
    SectionIn RO
    Delete "$SMPROGRAMS\${NAME}.lnk"
    DeleteRegValue HKCU "${RUN_KEY}" "${NAME}"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    !include "${FILE_LIST}"
    ; Written by the program itself at every start.
    Delete "$INSTDIR\${SITE}\launcher.html"
    Delete "$INSTDIR\${LOCK_FILE}"
    Delete "$INSTDIR\${INSTALLED_FILES_NAME}"
    Delete "$INSTDIR\${UNINSTALLER}"
SectionEnd

Section /o "un.$(TableFiles)" UnSecTableFiles
    RMDir /r "$INSTDIR\${SITE}"
SectionEnd

Section "-un.Folders"
    RMDir "$INSTDIR\${SITE}"
    RMDir "$INSTDIR\_internal"
    RMDir "$INSTDIR"
SectionEnd

Function un.onInit
    !insertmacro StopIfRunning
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/REMOVEDATA" $1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${UnSecTableFiles}
    ${EndIf}
FunctionEnd
