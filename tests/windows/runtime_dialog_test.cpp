// "Quillet Dev.exe" started where no WebView2 runtime exists (Wine has
// none): it shows the runtime-missing task dialog once, Enter dismisses it,
// and the program ends with exit code 101 and no window left.
//
//     runtime_dialog_test.exe PROGRAM

#include "process_windows.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

std::wstring g_program;

} // namespace

TEST(RuntimeMissingDialog, ShownOnceDismissedWithEnterThenExit101)
{
    ASSERT_FALSE(g_program.empty());
    STARTUPINFOW startup {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process {};
    std::wstring command_line = L"\"" + g_program + L"\"";
    ASSERT_TRUE(CreateProcessW(g_program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        << GetLastError();

    // Wait for the dialog.
    HWND dialog = nullptr;
    std::set<HWND> dialogs_seen;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!dialog && std::chrono::steady_clock::now() < deadline) {
        for (auto const& window : visible_windows_of(process.dwProcessId)) {
            EXPECT_NE(window.title, L"Quillet Dev") << "the main window must not appear";
            if (window.title == L"Error") {
                dialog = window.handle;
                dialogs_seen.insert(window.handle);
            }
        }
        if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0)
            break;
    }
    ASSERT_TRUE(dialog) << "no dialog titled \"Error\" appeared";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(visible_windows_of(process.dwProcessId).size(), 1u) << "exactly one window: the dialog";

    auto texts = texts_inside(dialog);
    EXPECT_NE(texts.find(L"Could not find the WebView2 Runtime."), std::wstring::npos);
    EXPECT_NE(texts.find(L"Make sure it is installed or download it from"), std::wstring::npos);
    EXPECT_NE(texts.find(L"https://developer.microsoft.com/en-us/microsoft-edge/webview2/"), std::wstring::npos);
    EXPECT_NE(texts.find(L"You may have it installed on another user account, but it is not available for this one."), std::wstring::npos);

    // Enter on the dialog's focused control: the dialog's own loop turns it
    // into its default button, OK.
    press_enter_in(dialog);

    // No second dialog, then the exit.
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT && std::chrono::steady_clock::now() < deadline) {
        for (auto const& window : visible_windows_of(process.dwProcessId)) {
            if (window.title == L"Error")
                dialogs_seen.insert(window.handle);
            EXPECT_NE(window.title, L"Quillet Dev");
        }
    }
    DWORD exit_code = 0;
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 0), WAIT_OBJECT_0) << "the program did not end after the dialog";
    GetExitCodeProcess(process.hProcess, &exit_code);
    EXPECT_EQ(exit_code, 101u);
    EXPECT_EQ(dialogs_seen.size(), 1u);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1)
        g_program = windows_path_argument(argv[1]);
    return RUN_ALL_TESTS();
}
