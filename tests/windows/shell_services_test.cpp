// The Windows shell services of the backend under Wine: known folders, the
// random source, and hand-overs to the system's handlers.
//
//     shell_services_test.exe RECORDING_BROWSER RECORD_FILE
//
// RECORDING_BROWSER is a Unix program that Wine's browser bridge
// (winebrowser) starts in place of the user's browser; it appends what it is
// asked to open to RECORD_FILE (given as a Unix path).

#include "bridge/modules/path/path_module.h"
#include "platform/known_folders.h"
#include "platform/launcher.h"
#include "platform/platform.h"

#include "../unit/support/module_call_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace casement;
using namespace casement::platform;

namespace {

std::string g_recording_browser;
std::string g_record_file;

std::string windows_form(std::string path)
{
    if (!path.empty() && path[0] == '/')
        path = "Z:" + path;
    for (auto& c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}

bool is_directory(std::string const& path)
{
    std::error_code error;
    return std::filesystem::is_directory(std::filesystem::u8path(path), error);
}

std::string resolve_directory(PageBridge& bridge, int number)
{
    casement::testing::Caller caller;
    auto answer = casement::testing::invoke(bridge, caller, "path", "resolve_directory", { { "directory", number } });
    return answer.ok ? answer.json().get<std::string>() : "error: " + answer.error();
}

} // namespace

TEST(KnownFolders, EveryKindIsAnExistingFolderWithoutATrailingSeparator)
{
    for (auto kind : { KnownFolder::Home, KnownFolder::Config, KnownFolder::Data, KnownFolder::LocalData, KnownFolder::Cache,
             KnownFolder::Temp, KnownFolder::Desktop, KnownFolder::Documents, KnownFolder::Downloads, KnownFolder::Music,
             KnownFolder::Pictures, KnownFolder::Public, KnownFolder::Templates, KnownFolder::Videos }) {
        auto folder = known_folder(kind);
        ASSERT_TRUE(folder) << static_cast<int>(kind);
        EXPECT_TRUE(folder->size() >= 3 && (*folder)[1] == ':' && (*folder)[2] == '\\') << *folder;
        EXPECT_NE(folder->back(), '\\') << *folder;
        EXPECT_TRUE(is_directory(*folder)) << *folder;
    }
    EXPECT_EQ(known_folder(KnownFolder::Config), known_folder(KnownFolder::Data));
    EXPECT_EQ(known_folder(KnownFolder::LocalData), known_folder(KnownFolder::Cache));
    EXPECT_NE(known_folder(KnownFolder::Config), known_folder(KnownFolder::LocalData));
}

TEST(KnownFolders, TheDirectoriesOfThePathModuleOnThisSystem)
{
    auto bridge = casement::testing::make_bridge(casement::testing::compiled_in_grants());
    bridge->register_module(std::make_shared<PathModule>(PathModuleEnvironment {
        .flavor = host_path_flavor(),
        .app_id = "com.norvane.quillet.desktop.dev",
        .known_folder = known_folder,
        .resource_folder = executable_folder(),
    }));
    PWSTR local = nullptr;
    ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local)));
    std::filesystem::path local_app_data(local);
    CoTaskMemFree(local);

    for (int number = 1; number <= 23; ++number) {
        auto answer = resolve_directory(*bridge, number);
        if (number == 19 || number == 20 || number == 22) {
            EXPECT_EQ(answer, "error: unknown path") << number;
            continue;
        }
        ASSERT_EQ(answer.rfind("error", 0), std::string::npos) << number << ": " << answer;
        // The application's own folders need not exist yet.
        if (number < 13 || number > 17) {
            EXPECT_TRUE(is_directory(answer)) << number << ": " << answer;
        }
    }
    EXPECT_EQ(std::filesystem::u8path(resolve_directory(*bridge, 15)), local_app_data / "com.norvane.quillet.desktop.dev");
    EXPECT_EQ(std::filesystem::u8path(resolve_directory(*bridge, 17)), local_app_data / "com.norvane.quillet.desktop.dev" / "logs");
    EXPECT_EQ(std::filesystem::u8path(resolve_directory(*bridge, 5)), local_app_data);
}

TEST(RandomSource, FillsFromTheSystemEvenWithoutProcessPrng)
{
    // Wine 8 has no ProcessPrng; the fallback must serve instead of failing.
    std::array<uint8_t, 64> first {};
    std::array<uint8_t, 64> second {};
    ASSERT_FALSE(fill_random(first).is_error());
    ASSERT_FALSE(fill_random(second).is_error());
    EXPECT_NE(first, second);
    EXPECT_NE(first, (std::array<uint8_t, 64> {}));
}

class ShellHandOver : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(g_recording_browser.empty());
        std::filesystem::remove(windows_form(g_record_file));
        // Wine's browser bridge starts the first program of this list.
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\WineBrowser", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        std::wstring browser(g_recording_browser.begin(), g_recording_browser.end());
        RegSetValueExW(key, L"Browsers", 0, REG_SZ, reinterpret_cast<BYTE const*>(browser.c_str()),
            static_cast<DWORD>((browser.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }

    std::string recorded_after_a_while(std::chrono::seconds patience = std::chrono::seconds(20))
    {
        auto deadline = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream file(windows_form(g_record_file));
            std::string line;
            if (std::getline(file, line))
                return line;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return {};
    }
};

namespace {

// The calling thread's COM apartment, as "type/qualifier"; "none" outside COM.
std::string apartment()
{
    APTTYPE type {};
    APTTYPEQUALIFIER qualifier {};
    HRESULT result = CoGetApartmentType(&type, &qualifier);
    if (result == CO_E_NOTINITIALIZED)
        return "none";
    if (FAILED(result))
        return "failed";
    return std::to_string(type) + "/" + std::to_string(qualifier);
}

struct ThreadCall {
    std::string before;
    std::string after;
    ErrorOr<void> result;
};

// Runs `call` on a thread of its own outside COM, as a worker of the
// bridge's; the thread must be outside COM again afterwards: each shell
// call joins an apartment for its own time and leaves it.
template<typename Call> ThreadCall on_a_fresh_thread(Call call)
{
    ThreadCall outcome;
    std::thread([&] {
        outcome.before = apartment();
        outcome.result = call();
        outcome.after = apartment();
    }).join();
    return outcome;
}

} // namespace

TEST_F(ShellHandOver, AnHttpsAddressReachesTheDefaultBrowser)
{
    auto launcher = make_launcher();
    std::string const address = "https://example.com/quillet?list=1&done=0";
    auto call = on_a_fresh_thread([&] { return launcher->open_with_default(LaunchTarget { LaunchTarget::Kind::Url, address }); });
    ASSERT_FALSE(call.result.is_error()) << call.result.error().message();
    EXPECT_EQ(call.before, "none");
    EXPECT_EQ(call.after, "none") << "the call left the thread in a COM apartment";
    EXPECT_EQ(recorded_after_a_while(), address);
}

namespace {

struct ShownWindow {
    HWND handle { nullptr };
    DWORD process { 0 };
};

// A visible top-level window of another process whose title names `text`.
ShownWindow window_of_another_process_titled(std::wstring const& text)
{
    struct Search {
        std::wstring text;
        ShownWindow found;
    } wanted { text, {} };
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* search = reinterpret_cast<Search*>(data);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            wchar_t title[512] {};
            GetWindowTextW(window, title, 512);
            if (process == GetCurrentProcessId() || !IsWindowVisible(window)
                || std::wstring(title).find(search->text) == std::wstring::npos)
                return TRUE;
            search->found = { window, process };
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&wanted));
    return wanted.found;
}

} // namespace

TEST_F(ShellHandOver, AFolderOpensInTheFileManager)
{
    auto launcher = make_launcher();
    auto folder = known_folder(KnownFolder::Documents);
    ASSERT_TRUE(folder);
    auto name = folder->substr(folder->find_last_of('\\') + 1);
    auto call = on_a_fresh_thread([&] { return launcher->open_with_default(LaunchTarget { LaunchTarget::Kind::Path, *folder }); });
    ASSERT_FALSE(call.result.is_error()) << call.result.error().message();
    EXPECT_EQ(call.before, "none");
    EXPECT_EQ(call.after, "none") << "the call left the thread in a COM apartment";

    // Wine's file manager is its explorer.exe; it shows the folder in a window.
    ShownWindow shown;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!shown.handle && std::chrono::steady_clock::now() < deadline) {
        shown = window_of_another_process_titled(std::wstring(name.begin(), name.end()));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(shown.handle) << "no file manager window shows " << *folder;
    EXPECT_EQ(recorded_after_a_while(std::chrono::seconds(1)), "") << "a folder is not a web address";

    // Close it, so that nothing of the test outlives it.
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, shown.process);
    PostMessageW(shown.handle, WM_CLOSE, 0, 0);
    if (process) {
        if (WaitForSingleObject(process, 5000) != WAIT_OBJECT_0)
            TerminateProcess(process, 0);
        CloseHandle(process);
    }
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 2) {
        g_recording_browser = argv[1];
        g_record_file = argv[2];
    }
    return RUN_ALL_TESTS();
}
