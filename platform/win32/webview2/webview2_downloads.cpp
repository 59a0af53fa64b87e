#include "platform/win32/webview2/webview2_downloads.h"

#include "base/download_name.h"
#include "platform/known_folders.h"
#include "platform/win32/win32_text.h"

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace casement::platform {

namespace {

std::wstring folded(std::wstring path)
{
    CharLowerBuffW(path.data(), static_cast<DWORD>(path.size()));
    return path;
}

// The paths given to downloads of this run. The engine writes a download
// under its own temporary name and renames it at the end, so two downloads
// of one name started together would otherwise both get the same path.
std::set<std::wstring>& given_paths()
{
    static std::set<std::wstring> paths;
    return paths;
}

bool is_taken(std::wstring const& path)
{
    if (given_paths().contains(folded(path)))
        return true;
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        return true;
    // Only a name known to be missing is free; one that cannot be looked at
    // (too long, no access) is not.
    DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

// A path in the Downloads folder that nothing has yet, for the engine's
// suggested path (of which only the last component counts).
std::optional<std::wstring> free_destination(std::wstring const& suggested)
{
    auto folder = known_folder(KnownFolder::Downloads);
    if (!folder || folder->empty())
        return std::nullopt;
    auto wide_folder = utf8_to_wide(*folder);
    if (!wide_folder)
        return std::nullopt;
    std::optional<std::wstring> destination;
    auto name = first_free_download_name(windows_download_name(wide_to_utf8(suggested)), [&](std::string const& candidate) {
        auto wide_name = utf8_to_wide(candidate);
        return !wide_name || is_taken(*wide_folder + L"\\" + *wide_name);
    });
    if (!name)
        return std::nullopt;
    return *wide_folder + L"\\" + utf8_to_wide(*name).value_or(L"");
}

} // namespace

HRESULT take_download(ICoreWebView2DownloadStartingEventArgs* arguments)
{
    if (!arguments)
        return S_OK;
    // The engine's suggestion is a path in its default folder, named after
    // the response or the link.
    LPWSTR suggested = nullptr;
    std::wstring suggested_path;
    if (SUCCEEDED(arguments->get_ResultFilePath(&suggested)) && suggested)
        suggested_path = suggested;
    CoTaskMemFree(suggested);
    auto destination = free_destination(suggested_path);
    if (!destination || FAILED(arguments->put_ResultFilePath(destination->c_str()))) {
        arguments->put_Cancel(TRUE);
        return S_OK;
    }
    given_paths().insert(folded(*destination));
    // Saved without asking, as browsers do by default; the engine's download
    // list still shows it.
    arguments->put_Handled(FALSE);
    return S_OK;
}

} // namespace casement::platform
