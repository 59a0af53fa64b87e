; The per-user installer of the Windows edition. makensis is given
; VERSION, VERSION_QUAD, SOURCE_FOLDER (the folder holding "Quillet Dev.exe",
; WebView2Loader.dll and WebView2-LICENSE.txt), ICON and OUTPUT.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define PRODUCT "Quillet Dev"
!define MAKER "norvane"
!define IDENTIFIER "com.norvane.quillet.desktop.dev"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${IDENTIFIER}"
; The WebView2 runtime's client id, under which its installers record the version.
!define WEBVIEW2_CLIENT "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
; Where Microsoft's bootstrapper is downloaded from. The installer's check
; offers an unsigned stand-in instead (-DWEBVIEW2_BOOTSTRAPPER=...).
!ifndef WEBVIEW2_BOOTSTRAPPER
    !define WEBVIEW2_BOOTSTRAPPER "https://go.microsoft.com/fwlink/p/?LinkId=2124703"
!endif

Name "${PRODUCT}"
OutFile "${OUTPUT}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "Software\${MAKER}\${PRODUCT}" "InstallDir"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${MAKER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} installer"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "© 2026 ${MAKER}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Gives the shortcut at $0 the program's application user model id, the one
; the running program takes for itself, so the taskbar groups its window with
; the shortcut and a pinned shortcut stays one button with it. The shell link
; is opened through COM (IShellLinkW, IPersistFile, IPropertyStore, by their
; vtable slots) and the id written as a VT_LPWSTR value of
; PKEY_AppUserModel_ID ({9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3}, 5).
Function SetShortcutAppId
    System::Call 'ole32::CoCreateInstance(g "{00021401-0000-0000-C000-000000000046}", p 0, i 1, g "{000214F9-0000-0000-C000-000000000046}", *p .r1) i .r2'
    IntCmp $2 0 0 appid_done appid_done
    System::Call '$1->0(g "{0000010b-0000-0000-C000-000000000046}", *p .r3) i .r2'
    IntCmp $2 0 0 appid_link appid_link
    System::Call '$3->5(w r0, i 2) i .r2'
    IntCmp $2 0 0 appid_file appid_file
    System::Call '$1->0(g "{886D8EEB-8CF2-4446-8D02-CDBA1DBDCF99}", *p .r4) i .r2'
    IntCmp $2 0 0 appid_file appid_file
    System::Call '*(&g16 "{9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3}", i 5) p .r5'
    System::Call '*(&w${NSIS_MAX_STRLEN} "${IDENTIFIER}") p .r6'
    System::Call '*(&i2 31, &i2 0, &i2 0, &i2 0, p r6, p 0) p .r7'
    System::Call '$4->6(p r5, p r7) i .r2'
    IntCmp $2 0 0 appid_store appid_store
    System::Call '$4->7() i .r2'
    IntCmp $2 0 0 appid_store appid_store
    System::Call '$3->6(p 0, i 1) i .r2'
appid_store:
    IntCmp $2 0 +2 0 0
    DetailPrint "The shortcut's application id could not be set ($2)"
    System::Free $5
    System::Free $6
    System::Free $7
    System::Call '$4->2()'
appid_file:
    System::Call '$3->2()'
appid_link:
    System::Call '$1->2()'
appid_done:
FunctionEnd

; Whether a WebView2 runtime is installed for the machine or this user.
Function WebView2Installed
    ReadRegStr $0 HKLM "SOFTWARE\WOW6432Node\Microsoft\EdgeUpdate\Clients\${WEBVIEW2_CLIENT}" "pv"
    StrCmp $0 "" 0 +2
    ReadRegStr $0 HKCU "Software\Microsoft\EdgeUpdate\Clients\${WEBVIEW2_CLIENT}" "pv"
    StrCmp $0 "0.0.0.0" 0 +2
    StrCpy $0 ""
FunctionEnd

; Whether the file whose path is on the stack carries a valid Authenticode
; signature made for Microsoft Corporation by Microsoft's own code-signing
; CA, as Microsoft's bootstrapper does; leaves "yes" or "no". Windows'
; PowerShell is named by its full path, so that no program beside the
; installer can stand in for it; the file's path reaches it through the
; environment, never as script text.
Function SignedByMicrosoft
    Exch $R0
    Push $R1
    Push $R2
    System::Call 'kernel32::SetEnvironmentVariableW(w "QUILLET_DEV_CHECKED_FILE", w R0) i'
    nsExec::ExecToStack '"$SYSDIR\WindowsPowerShell\v1.0\powershell.exe" -NoLogo -NoProfile -NonInteractive -ExecutionPolicy Bypass -Command "$$s = Get-AuthenticodeSignature -LiteralPath $$env:QUILLET_DEV_CHECKED_FILE; $$c = $$s.SignerCertificate; if ($$s.Status -eq $\'Valid$\' -and $$c.Subject -ceq $\'CN=Microsoft Corporation, O=Microsoft Corporation, L=Redmond, S=Washington, C=US$\' -and $$c.Issuer -clike $\'CN=Microsoft Code Signing PCA*, O=Microsoft Corporation, L=Redmond, S=Washington, C=US$\') { $\'signed-by-microsoft$\' } else { $\'not-signed-by-microsoft$\' }"'
    Pop $R1
    Pop $R2
    System::Call 'kernel32::SetEnvironmentVariableW(w "QUILLET_DEV_CHECKED_FILE", p 0) i'
    StrCpy $R0 "no"
    StrCmp $R1 "0" 0 signed_done
    StrCpy $R2 $R2 19
    StrCmp $R2 "signed-by-microsoft" 0 signed_done
    StrCpy $R0 "yes"
signed_done:
    Pop $R2
    Pop $R1
    Exch $R0
FunctionEnd

Section "Install"
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File "/oname=${PRODUCT}.exe" "${SOURCE_FOLDER}\${PRODUCT}.exe"
    File "${SOURCE_FOLDER}\WebView2Loader.dll"
    File "${SOURCE_FOLDER}\WebView2-LICENSE.txt"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PRODUCT}.exe"
    StrCpy $0 "$SMPROGRAMS\${PRODUCT}.lnk"
    Call SetShortcutAppId

    WriteRegStr HKCU "Software\${MAKER}\${PRODUCT}" "InstallDir" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${MAKER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PRODUCT}.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1

    ; The program's web-view install mode: Microsoft's bootstrapper,
    ; downloaded and run silently when no runtime is there yet. Without a
    ; network the program still installs; it then explains at start that
    ; the runtime is missing. The download goes into a folder made for it
    ; under a random name (a new GUID), which nobody can have prepared, and
    ; runs only when Microsoft signed it; otherwise it is refused and
    ; deleted.
    Call WebView2Installed
    StrCmp $0 "" 0 webview2_done
    System::Call 'ole32::CoCreateGuid(g .r2) i .r1'
    StrCmp $1 "0" 0 webview2_no_folder
    StrCpy $3 "$TEMP\QuilletDevWebView2-$2"
    ; Fails when the folder is there already.
    System::Call 'kernel32::CreateDirectoryW(w r3, p 0) i .r1'
    StrCmp $1 "0" webview2_no_folder
    DetailPrint "Downloading the WebView2 runtime installer"
    System::Call 'urlmon::URLDownloadToFileW(p 0, w "${WEBVIEW2_BOOTSTRAPPER}", w "$3\MicrosoftEdgeWebview2Setup.exe", i 0, p 0) i .r1'
    StrCmp $1 "0" 0 webview2_failed
    Push "$3\MicrosoftEdgeWebview2Setup.exe"
    Call SignedByMicrosoft
    Pop $1
    StrCmp $1 "yes" 0 webview2_refused
    DetailPrint "Installing the WebView2 runtime"
    ExecWait '"$3\MicrosoftEdgeWebview2Setup.exe" /silent /install' $1
    Goto webview2_clean
webview2_refused:
    DetailPrint "The downloaded WebView2 runtime installer is not signed by Microsoft: it was not run"
    Goto webview2_clean
webview2_failed:
    DetailPrint "The WebView2 runtime installer could not be downloaded"
webview2_clean:
    Delete "$3\MicrosoftEdgeWebview2Setup.exe"
    RMDir "$3"
    Goto webview2_done
webview2_no_folder:
    DetailPrint "No folder could be made for the WebView2 runtime installer"
webview2_done:
SectionEnd

Section "Uninstall"
    SetShellVarContext current
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "$INSTDIR\${PRODUCT}.exe"
    Delete "$INSTDIR\WebView2Loader.dll"
    Delete "$INSTDIR\WebView2-LICENSE.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    DeleteRegKey HKCU "Software\${MAKER}\${PRODUCT}"
    DeleteRegKey /ifempty HKCU "Software\${MAKER}"
SectionEnd
