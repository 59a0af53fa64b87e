// Stands in for Microsoft's WebView2 bootstrapper in the installer's check
// (packaging/nsis/check-installer.sh): an unsigned program that, when run,
// appends its command line to the file CASEMENT_FAKE_BOOTSTRAPPER_LOG
// names. The installer must never run it.

#include <windows.h>

int main()
{
    wchar_t log[MAX_PATH];
    DWORD length = GetEnvironmentVariableW(L"CASEMENT_FAKE_BOOTSTRAPPER_LOG", log, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return 1;
    HANDLE file = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    wchar_t const* line = GetCommandLineW();
    DWORD written = 0;
    WriteFile(file, line, static_cast<DWORD>(lstrlenW(line) * sizeof(wchar_t)), &written, nullptr);
    WriteFile(file, L"\r\n", 2 * sizeof(wchar_t), &written, nullptr);
    CloseHandle(file);
    return 0;
}
