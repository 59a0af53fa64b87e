// The Windows launcher, through the Windows shell: ShellExecuteExW for the
// default handler and for named programs, SHOpenFolderAndSelectItems for
// folders and revealed items. No child process is started here directly, and
// no target text passes through a command interpreter: a program receives
// the target as its parameter text, unchanged.
//
// The shell calls run on the bridge's worker threads; each call joins a
// single-threaded COM apartment for its own time and leaves it (a thread
// already in an apartment keeps its own). Revealing asks
// Explorer, which may not answer for long: it runs on a thread of its own,
// and the worker waits for it a few seconds at most.

#include "platform/launcher.h"
#include "platform/win32/com_apartment.h"
#include "platform/win32/win32_text.h"

#include "base/deadline_call.h"
#include "base/verbatim_prefix.h"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace casement::platform {

namespace {

constexpr char const* kNulRefusal = "strings passed to WinAPI cannot contain NULs";

// How long a worker waits for the file manager to show revealed items; a
// reveal still waiting then goes on alone, and the page is answered.
constexpr std::chrono::milliseconds kRevealWait { 3000 };
// Reveals still waiting for the file manager at most; more are refused.
constexpr size_t kMostWaitingReveals = 4;

// Text for the wide Windows calls, which would cut it at a NUL.
std::optional<std::wstring> to_wide(std::string_view text)
{
    if (text.find('\0') != std::string_view::npos)
        return {};
    return utf8_to_wide(text);
}

// The system's text for an error code, without its line break.
std::string system_message(DWORD code)
{
    LPWSTR buffer = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::string message = length > 0 && buffer ? wide_to_utf8(std::wstring_view(buffer, length)) : std::string();
    LocalFree(buffer);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    if (message.empty())
        message = "Unknown error";
    return message;
}

// "<message> (os error <code>)".
Error os_error(DWORD code)
{
    return Error::platform_failure(system_message(code) + " (os error " + std::to_string(code) + ")");
}

// "<message> (0x<HRESULT>)", eight upper-case hexadecimal digits.
Error hresult_error(DWORD code)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(HRESULT_FROM_WIN32(code)));
    return Error::platform_failure(system_message(code) + " (" + hex + ")");
}

struct ShellExecution {
    wchar_t const* verb { nullptr };
    wchar_t const* file { nullptr };
    wchar_t const* parameters { nullptr };
    wchar_t const* class_name { nullptr };
};

// The last error code on failure, 0 on success.
DWORD shell_execute(ShellExecution const& execution)
{
    SHELLEXECUTEINFOW info {};
    info.cbSize = sizeof(info);
    info.fMask = 0;
    info.hwnd = nullptr;
    info.lpVerb = execution.verb;
    info.lpFile = execution.file;
    info.lpParameters = execution.parameters;
    info.lpClass = execution.class_name;
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info))
        return 0;
    DWORD code = GetLastError();
    return code == 0 ? ERROR_GEN_FAILURE : code;
}

bool is_directory(std::wstring const& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<std::wstring> full_path(std::wstring const& path)
{
    DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::wstring absolute(size, L'\0');
    DWORD length = GetFullPathNameW(path.c_str(), size, absolute.data(), nullptr);
    if (length == 0 || length >= size)
        return {};
    absolute.resize(length);
    return absolute;
}

struct ItemListFree {
    void operator()(ITEMIDLIST* list) const { ILFree(list); }
};
using ItemList = std::unique_ptr<ITEMIDLIST, ItemListFree>;

ItemList item_list(std::wstring const& path)
{
    return ItemList(ILCreateFromPathW(path.c_str()));
}

HRESULT open_folder_and_select(ITEMIDLIST const* folder, std::vector<ItemList> const& items)
{
    std::vector<LPCITEMIDLIST> children;
    children.reserve(items.size());
    for (auto const& item : items)
        children.push_back(item.get());
    return SHOpenFolderAndSelectItems(folder, static_cast<UINT>(children.size()), children.data(), 0);
}

// An existing directory opens in the file manager; the explorer verb is the
// way back when the shell cannot show it.
ErrorOr<void> open_directory(std::wstring const& target)
{
    auto absolute = full_path(target).value_or(target);
    auto stripped = to_wide(without_verbatim_drive_prefix(wide_to_utf8(absolute))).value_or(absolute);
    bool shown = false;
    if (auto folder = item_list(stripped)) {
        // The folder is shown with itself as its one item.
        LPCITEMIDLIST self[] = { folder.get() };
        shown = SUCCEEDED(SHOpenFolderAndSelectItems(folder.get(), 1, self, 0));
    }
    if (shown)
        return {};
    if (DWORD code = shell_execute({ .verb = L"explore", .file = target.c_str(), .class_name = L"folder" }))
        return os_error(code);
    return {};
}

class ShellLauncher final : public Launcher {
public:
    ErrorOr<void> open_with_default(LaunchTarget const& target) override
    {
        auto wide = to_wide(target.text);
        if (!wide)
            return Error::invalid_input(kNulRefusal);
        ComApartment apartment;
        if (is_directory(*wide))
            return open_directory(*wide);
        if (DWORD code = shell_execute({ .file = wide->c_str() }))
            return os_error(code);
        return {};
    }

    ErrorOr<void> open_with(std::string const& program, LaunchTarget const& target) override
    {
        auto wide_program = to_wide(program);
        auto wide_target = to_wide(target.text);
        if (!wide_program || !wide_target)
            return Error::invalid_input(kNulRefusal);
        ComApartment apartment;
        if (DWORD code = shell_execute({ .file = wide_program->c_str(), .parameters = wide_target->c_str() }))
            return os_error(code);
        return {};
    }

    ErrorOr<void> reveal(std::span<RevealGroup const> groups) override
    {
        auto work = [groups = std::vector<RevealGroup>(groups.begin(), groups.end())]() -> ErrorOr<void> {
            ComApartment apartment;
            ErrorOr<void> result;
            for (auto const& group : groups) {
                result = reveal_group(group);
                if (result.is_error())
                    break;
            }
            return result;
        };
        return m_reveals.run(kRevealWait, std::move(work)).value_or(ErrorOr<void>());
    }

private:
    DeadlineCalls m_reveals { kMostWaitingReveals };

    static Error conversion_failure(std::string const& path)
    {
        return Error::platform_failure("Failed to convert path '" + path + "' to ITEMIDLIST");
    }

    static ErrorOr<void> reveal_group(RevealGroup const& group)
    {
        auto parent = to_wide(group.parent);
        if (!parent)
            return conversion_failure(group.parent);
        auto folder = item_list(*parent);
        if (!folder)
            return conversion_failure(group.parent);
        std::vector<ItemList> items;
        items.reserve(group.items.size());
        for (auto const& path : group.items) {
            auto wide = to_wide(path);
            auto item = wide ? item_list(*wide) : nullptr;
            if (!item)
                return conversion_failure(path);
            items.push_back(std::move(item));
        }

        HRESULT result = open_folder_and_select(folder.get(), items);
        if (result != HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND))
            return {}; // shown, or a failure the next group need not wait for

        // No such folder as far as the shell knows: open the parent instead.
        bool first_is_directory = !group.items.empty() && is_directory(to_wide(group.items.front()).value_or(std::wstring()));
        ShellExecution execution { .file = parent->c_str() };
        if (first_is_directory) {
            execution.verb = L"explore";
            execution.class_name = L"folder";
        }
        if (DWORD code = shell_execute(execution))
            return hresult_error(code);
        return {};
    }
};

} // namespace

std::shared_ptr<Launcher> make_launcher()
{
    return std::make_shared<ShellLauncher>();
}

} // namespace casement::platform
