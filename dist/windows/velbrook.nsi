; velbrook's setup program for 64-bit Windows, in Japanese. scripts/windows/make-installer builds it with makensis:
;   makensis -DVERSION=0.1.0 -DVERSION4=0.1.0.0 -DFILES=files.nsh -DUNFILES=unfiles.nsh -DOUTFILE=setup.exe velbrook.nsi
; FILES installs the programs' folder (File lines), UNFILES deletes exactly those files and their folders again.
;
; For all users into Program Files (with the administrator's consent), or for the user alone into
; %LOCALAPPDATA%\Programs without administrator rights. Silently: setup.exe /S [/AllUsers | /CurrentUser]
; [/AddToPath] [/D=FOLDER]; uninstall.exe /S.
;
; The uninstaller removes the files it lists, never a folder with what it holds: the user's velbrook.ini (kept
; beside the program where that folder can be written, else in %APPDATA%\velbrook) stays.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!ifndef VERSION | VERSION4 | FILES | UNFILES | OUTFILE
    !error "VERSION, VERSION4, FILES, UNFILES and OUTFILE are given by scripts/windows/make-installer"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\velbrook"
!define APP_PATHS_KEY "Software\Microsoft\Windows\CurrentVersion\App Paths\velbrook.exe"
!define PROGID "velbrook.str"
!define OPEN_WITH_TEXT "velbrook で開く"
!define DESCRIPTION "STR 文字列テーブルを版ごとに結合し、追加・更新された項目を一覧で示します"
; The folder that the PATH entry names holds velbrook-cli.exe alone: no DLL of ours (Qt, the GCC runtime) comes
; before another program's in the search order of every program started from that console.
!define CLI_FOLDER "bin"

Name "velbrook"
OutFile "${OUTFILE}"
BrandingText "velbrook ${VERSION}"
VIProductVersion "${VERSION4}"
VIAddVersionKey /LANG=1041 ProductName "velbrook"
VIAddVersionKey /LANG=1041 ProductVersion "${VERSION}"
VIAddVersionKey /LANG=1041 FileVersion "${VERSION}"
VIAddVersionKey /LANG=1041 FileDescription "velbrook セットアップ"
VIAddVersionKey /LANG=1041 CompanyName "The velbrook developers"
VIAddVersionKey /LANG=1041 LegalCopyright "MIT License"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "velbrook"
; An earlier installation gives the folder and, where only the user's exists, the mode.
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_FUNCTION ModeChosen
!define MULTIUSER_INSTALLMODE_UNFUNCTION un.ModeChosen
!define MULTIUSER_INIT_TEXT_ADMINREQUIRED "velbrook のセットアップには管理者の権限が必要です。"
!define MULTIUSER_INIT_TEXT_POWERREQUIRED "velbrook のセットアップには Power Users 以上の権限が必要です。"
!define MULTIUSER_INIT_TEXT_ALLUSERSNOTPOSSIBLE "このアカウントには、すべてのユーザー用の velbrook を変更する権限がありません。"
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh
!include WinMessages.nsh

!define MUI_ICON "${__FILEDIR__}\velbrook.ico"
!define MUI_UNICON "${__FILEDIR__}\velbrook.ico"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC

!insertmacro MUI_PAGE_WELCOME
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "velbrook を起動する"
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Japanese"

Var AddToPathAsked ; 1 when the command line holds /AddToPath
Var FolderAsked ; the folder given by /D=, which the install mode's default must not replace

; ---- PATH: read whole or not at all, changed by one entry, its type (REG_EXPAND_SZ) kept -------------------------

; NSIS holds a string of at most NSIS_MAX_STRLEN characters, and a longer registry value does not read at all: such
; a PATH is left as it is (a truncated one written back would lose the user's entries), and the log says so.
!macro PATH_FUNCTIONS UN
Function ${UN}EnvironmentKey ; -> $R8 root ("HKLM" / "HKCU"), $R9 key
    ${If} $MultiUser.InstallMode == "AllUsers"
        StrCpy $R8 "HKLM"
        StrCpy $R9 "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
    ${Else}
        StrCpy $R8 "HKCU"
        StrCpy $R9 "Environment"
    ${EndIf}
FunctionEnd

; -> $R0 the value ("" where there is none), $R1 "ok", "absent" or "unreadable"
Function ${UN}ReadPath
    Call ${UN}EnvironmentKey
    ClearErrors
    ${If} $R8 == "HKLM"
        ReadRegStr $R0 HKLM $R9 "Path"
    ${Else}
        ReadRegStr $R0 HKCU $R9 "Path"
    ${EndIf}
    ${IfNot} ${Errors}
        StrCpy $R1 "ok"
        ; Room for the entry and the two separators the search wraps it in.
        StrLen $R2 $R0
        IntOp $R2 $R2 + 3
        ${If} $R2 >= ${NSIS_MAX_STRLEN}
            StrCpy $R1 "unreadable"
        ${EndIf}
        Return
    ${EndIf}
    ; Missing, or there but too long (or of another type) to read.
    StrCpy $R1 "absent"
    StrCpy $R0 ""
    StrCpy $R2 0
    ${Do}
        ClearErrors
        ${If} $R8 == "HKLM"
            EnumRegValue $R3 HKLM $R9 $R2
        ${Else}
            EnumRegValue $R3 HKCU $R9 $R2
        ${EndIf}
        ${If} ${Errors}
        ${OrIf} $R3 == ""
            ${Break}
        ${EndIf}
        ${If} $R3 == "Path" ; StrCmp ignores case, as the registry does
            StrCpy $R1 "unreadable"
            ${Break}
        ${EndIf}
        IntOp $R2 $R2 + 1
    ${Loop}
FunctionEnd

Function ${UN}WritePath ; $R0
    ${If} $R8 == "HKLM"
        WriteRegExpandStr HKLM $R9 "Path" $R0
    ${ElseIf} $R0 == ""
        DeleteRegValue HKCU $R9 "Path"
    ${Else}
        WriteRegExpandStr HKCU $R9 "Path" $R0
    ${EndIf}
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
FunctionEnd

; The position of ";ENTRY;" in ";PATH;", ignoring case as Windows does: $R4 = entry, $R0 = PATH -> $R5 (-1: none)
Function ${UN}FindPathEntry
    StrCpy $R6 ";$R0;"
    StrCpy $R7 ";$R4;"
    StrLen $R2 $R7
    StrLen $R3 $R6
    IntOp $R3 $R3 - $R2
    StrCpy $R5 0
    ${DoWhile} $R5 <= $R3
        StrCpy $R1 $R6 $R2 $R5
        ${If} $R1 == $R7
            Return
        ${EndIf}
        IntOp $R5 $R5 + 1
    ${Loop}
    StrCpy $R5 -1
FunctionEnd
!macroend
!insertmacro PATH_FUNCTIONS ""
!insertmacro PATH_FUNCTIONS "un."

; Adds $INSTDIR\bin to the PATH of the install mode, unless it is there already; remembers the entry for the
; uninstaller only when it was added here.
Function AddToPath
    StrCpy $R4 "$INSTDIR\${CLI_FOLDER}"
    Call ReadPath
    ; Room for the longer PATH too.
    StrLen $R2 $R0
    StrLen $R3 $R4
    IntOp $R2 $R2 + $R3
    IntOp $R2 $R2 + 1
    ${If} $R2 >= ${NSIS_MAX_STRLEN}
        StrCpy $R1 "unreadable"
    ${EndIf}
    ${If} $R1 == "unreadable"
        DetailPrint "PATH が長すぎるため、velbrook-cli を PATH に追加しませんでした: $R4"
        ${IfNot} ${Silent}
            MessageBox MB_OK|MB_ICONEXCLAMATION "PATH が長すぎるため追加しませんでした。$\r$\n$R4 を手動で追加してください。"
        ${EndIf}
        Return
    ${EndIf}
    Call FindPathEntry
    ${If} $R5 >= 0
        DetailPrint "PATH にはすでに $R4 があります"
        Return
    ${EndIf}
    ${If} $R0 == ""
        StrCpy $R0 $R4
    ${Else}
        StrCpy $R1 $R0 "" -1
        ${If} $R1 == ";"
            StrCpy $R0 "$R0$R4"
        ${Else}
            StrCpy $R0 "$R0;$R4"
        ${EndIf}
    ${EndIf}
    Call WritePath
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "PathEntry" $R4
    DetailPrint "PATH に追加しました: $R4"
FunctionEnd

; Takes out the one entry that the installer added, and nothing else: every other byte of PATH stays.
Function un.RemoveFromPath
    ReadRegStr $R4 SHCTX "${UNINSTALL_KEY}" "PathEntry"
    ${If} $R4 == ""
        Return
    ${EndIf}
    Call un.ReadPath
    ${If} $R1 != "ok"
        DetailPrint "PATH を読めないため、$R4 を取り除けませんでした"
        Return
    ${EndIf}
    Call un.FindPathEntry
    ${If} $R5 < 0
        Return
    ${EndIf}
    ; ";PATH;" without ";ENTRY", then without the two wrapping separators.
    StrCpy $R1 $R6 $R5
    IntOp $R5 $R5 + $R2
    IntOp $R5 $R5 - 1
    StrCpy $R3 $R6 "" $R5
    StrCpy $R0 "$R1$R3"
    StrCpy $R0 $R0 "" 1
    StrCpy $R0 $R0 -1
    Call un.WritePath
    DetailPrint "PATH から取り除きました: $R4"
FunctionEnd

; ---- the registry ------------------------------------------------------------------------------------------------

; Deletes a key of the install mode's root that holds nothing any more (no subkey, no value, no default value):
; one shared with other programs, such as .str, goes only when they have left it empty too.
!macro DELETE_KEY_IF_EMPTY KEY
    ClearErrors
    EnumRegKey $R1 SHCTX "${KEY}" 0
    EnumRegValue $R2 SHCTX "${KEY}" 0
    ClearErrors
    ReadRegStr $R3 SHCTX "${KEY}" ""
    ${If} $R1 == ""
    ${AndIf} $R2 == ""
    ${AndIf} ${Errors}
        DeleteRegKey SHCTX "${KEY}"
    ${EndIf}
!macroend

; An earlier installation of the same mode (an older version, or this one) is removed by its own uninstaller, run
; in place: it deletes exactly the files that it installed, so none of an older version stays behind.
Function RemovePrevious
    ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == ""
    ${OrIfNot} ${FileExists} "$0\uninstall.exe"
        Return
    ${EndIf}
    DetailPrint "以前の velbrook を削除しています: $0"
    ExecWait '"$0\uninstall.exe" /S /$MultiUser.InstallMode _?=$0' $1
    ${If} $1 != 0
        DetailPrint "以前の velbrook のアンインストールが終了コード $1 で終わりました"
    ${EndIf}
    Delete "$0\uninstall.exe"
    RMDir "$0"
FunctionEnd

Function StartProgram
    ; Through Explorer, so that the program runs as the user and not with the setup's administrator rights.
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\velbrook.exe"'
FunctionEnd

; ---- install -----------------------------------------------------------------------------------------------------

Section "velbrook" SecProgram
    SectionIn RO
    Call RemovePrevious
    SetOutPath "$INSTDIR"
    !include "${FILES}"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortCut "$SMPROGRAMS\velbrook.lnk" "$INSTDIR\velbrook.exe" "" "$INSTDIR\velbrook.exe" 0 SW_SHOWNORMAL \
        "" "${DESCRIPTION}"
    ; The user's guide, opened by the browser that owns .html.
    CreateShortCut "$SMPROGRAMS\velbrook の使い方.lnk" "$INSTDIR\guide.ja.html" "" "" 0 SW_SHOWNORMAL "" \
        "velbrook の使い方（ブラウザーで開きます）"
    WriteRegStr SHCTX "${APP_PATHS_KEY}" "" "$INSTDIR\velbrook.exe"

    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "velbrook"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\velbrook.exe,0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "The velbrook developers"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Comments" "${DESCRIPTION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S /$MultiUser.InstallMode'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "「${OPEN_WITH_TEXT}」を .str ファイルに追加" SecOpenWith
    StrCpy $0 '"$INSTDIR\velbrook.exe" -- "%1"'
    WriteRegStr SHCTX "Software\Classes\${PROGID}" "" "STR 文字列テーブル"
    WriteRegStr SHCTX "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\velbrook.exe,0"
    WriteRegStr SHCTX "Software\Classes\${PROGID}\shell\open" "" "${OPEN_WITH_TEXT}"
    WriteRegStr SHCTX "Software\Classes\${PROGID}\shell\open\command" "" $0
    WriteRegStr SHCTX "Software\Classes\Applications\velbrook.exe" "FriendlyAppName" "velbrook"
    WriteRegStr SHCTX "Software\Classes\Applications\velbrook.exe\SupportedTypes" ".str" ""
    WriteRegStr SHCTX "Software\Classes\Applications\velbrook.exe\shell\open\command" "" $0
    ; In 「プログラムから開く」 and as a command of its own in every .str file's menu, whoever owns the type.
    WriteRegStr SHCTX "Software\Classes\.str\OpenWithProgids" "${PROGID}" ""
    WriteRegStr SHCTX "Software\Classes\SystemFileAssociations\.str\shell\velbrook" "" "${OPEN_WITH_TEXT}"
    WriteRegStr SHCTX "Software\Classes\SystemFileAssociations\.str\shell\velbrook" "Icon" "$INSTDIR\velbrook.exe,0"
    WriteRegStr SHCTX "Software\Classes\SystemFileAssociations\.str\shell\velbrook\command" "" $0
    ; The default program only where no other program owns .str.
    ReadRegStr $1 HKCR ".str" ""
    ${If} $1 == ""
        WriteRegStr SHCTX "Software\Classes\.str" "" "${PROGID}"
    ${EndIf}
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section /o "velbrook-cli を PATH に追加" SecPath
    Call AddToPath
SectionEnd

Section "-size"
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "velbrook (ウィンドウ)、velbrook-cli、サンプルとライセンス、スタートメニューの「velbrook」"
    !insertmacro MUI_DESCRIPTION_TEXT ${SecOpenWith} "エクスプローラーの .str ファイルに「velbrook で開く」を加えます。ほかのプログラムの関連付けはそのままです。"
    !insertmacro MUI_DESCRIPTION_TEXT ${SecPath} "コマンド プロンプトから velbrook-cli を使えるようにします。アンインストールで元に戻ります。"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; Called as the install mode is set (at the start, and on leaving the page that chooses it): the folder of /D=
; kept, the PATH option as the earlier installation of that mode had it, or as the command line asks.
Function ModeChosen
    ${If} $FolderAsked != ""
        StrCpy $INSTDIR $FolderAsked
    ${EndIf}
    ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "PathEntry"
    ${If} $0 != ""
    ${OrIf} $AddToPathAsked == 1
        !insertmacro SelectSection ${SecPath}
    ${Else}
        !insertmacro UnselectSection ${SecPath}
    ${EndIf}
FunctionEnd

Function .onInit
    StrCpy $FolderAsked $INSTDIR
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/AddToPath" $1
    ${IfNot} ${Errors}
        StrCpy $AddToPathAsked 1
    ${EndIf}
    !insertmacro MULTIUSER_INIT
FunctionEnd

; ---- uninstall ---------------------------------------------------------------------------------------------------

Function un.ModeChosen
FunctionEnd

Function un.onInit
    !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Uninstall"
    Call un.RemoveFromPath

    DeleteRegValue SHCTX "Software\Classes\.str\OpenWithProgids" "${PROGID}"
    !insertmacro DELETE_KEY_IF_EMPTY "Software\Classes\.str\OpenWithProgids"
    ReadRegStr $0 SHCTX "Software\Classes\.str" ""
    ${If} $0 == "${PROGID}"
        DeleteRegValue SHCTX "Software\Classes\.str" ""
    ${EndIf}
    !insertmacro DELETE_KEY_IF_EMPTY "Software\Classes\.str"
    DeleteRegKey SHCTX "Software\Classes\SystemFileAssociations\.str\shell\velbrook"
    !insertmacro DELETE_KEY_IF_EMPTY "Software\Classes\SystemFileAssociations\.str\shell"
    !insertmacro DELETE_KEY_IF_EMPTY "Software\Classes\SystemFileAssociations\.str"
    DeleteRegKey SHCTX "Software\Classes\${PROGID}"
    DeleteRegKey SHCTX "Software\Classes\Applications\velbrook.exe"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

    Delete "$SMPROGRAMS\velbrook.lnk"
    Delete "$SMPROGRAMS\velbrook の使い方.lnk"
    DeleteRegKey SHCTX "${APP_PATHS_KEY}"

    !include "${UNFILES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    ; Last: while it is there, the installation is not yet removed.
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
