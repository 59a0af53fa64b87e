/*
 * Answers where the user's folders and the running program's folder are, as UTF-8 paths. Shell
 * folders, the temporary folder and the executable's folder each come from their own system call,
 * then pass through the same conversion and trimming. A failed lookup gives an empty optional
 * instead of a guessed path.
 */
#include "platform/known_folders.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <cwchar>
#include <string_view>
#include <vector>

namespace casement::platform {

namespace {

std::optional<std::string> to_utf8(wchar_t const* text, int length)
{
    // WideCharToMultiByte treats a zero length as an error, so empty text is answered here.
    if (length == 0)
        return std::string();
    // The first call only measures. With an explicit length no terminator is counted, so the
    // string gets exactly the converted bytes.
    int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

// Without a trailing "\" unless it is a drive's root ("C:\").
std::optional<std::string> without_trailing_separator(std::optional<std::string> folder)
{
    if (!folder)
        return {};
    // Stopping at three characters keeps "C:\" whole, while "C:\Temp\" becomes "C:\Temp".
    while (folder->size() > 3 && (folder->back() == '\\' || folder->back() == '/'))
        folder->pop_back();
    if (folder->empty())
        return {};
    return folder;
}

std::optional<std::string> shell_folder(KNOWNFOLDERID const& id)
{
    PWSTR path = nullptr;
    std::optional<std::string> folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)) && path)
        folder = to_utf8(path, static_cast<int>(wcslen(path)));
    // The buffer is the caller's to free even when the call fails.
    CoTaskMemFree(path);
    return without_trailing_separator(std::move(folder));
}

std::optional<std::string> temp_folder()
{
    wchar_t buffer[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    // On success the length excludes the terminator; when the buffer is too small it is the size
    // needed, which is larger than the buffer.
    if (length == 0 || length > MAX_PATH + 1)
        return {};
    return without_trailing_separator(to_utf8(buffer, static_cast<int>(length)));
}

} // namespace

std::optional<std::string> known_folder(KnownFolder folder)
{
    switch (folder) {
    case KnownFolder::Home:
        return shell_folder(FOLDERID_Profile);
    case KnownFolder::Config:
    case KnownFolder::Data:
        return shell_folder(FOLDERID_RoamingAppData);
    case KnownFolder::LocalData:
    case KnownFolder::Cache:
        return shell_folder(FOLDERID_LocalAppData);
    case KnownFolder::Temp:
        return temp_folder();
    case KnownFolder::Desktop:
        return shell_folder(FOLDERID_Desktop);
    case KnownFolder::Documents:
        return shell_folder(FOLDERID_Documents);
    case KnownFolder::Downloads:
        return shell_folder(FOLDERID_Downloads);
    case KnownFolder::Music:
        return shell_folder(FOLDERID_Music);
    case KnownFolder::Pictures:
        return shell_folder(FOLDERID_Pictures);
    case KnownFolder::Public:
        return shell_folder(FOLDERID_Public);
    case KnownFolder::Templates:
        return shell_folder(FOLDERID_Templates);
    case KnownFolder::Videos:
        return shell_folder(FOLDERID_Videos);
    }
    // Reached only by a value that matches none of the cases.
    return {};
}

std::optional<std::string> executable_folder()
{
    // The module path's length is unknown in advance: grow until it fits.
    std::vector<wchar_t> buffer(MAX_PATH);
    while (buffer.size() <= 32768) {
        DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        // A path that does not fit is cut and the buffer's size returned, so with 260 characters a
        // result of 260 means try again with 520.
        if (length < buffer.size()) {
            std::wstring_view path(buffer.data(), length);
            auto separator = path.find_last_of(L"\\/");
            if (separator == std::wstring_view::npos)
                return {};
            // For "C:\app.exe" the separator is at 2, and three characters are kept because "C:"
            // alone would mean the drive's current folder. For "C:\Apps\app.exe" it is at 7,
            // giving "C:\Apps".
            return without_trailing_separator(to_utf8(path.data(), static_cast<int>(separator == 2 ? 3 : separator)));
        }
        buffer.resize(buffer.size() * 2);
    }
    return {};
}

} // namespace casement::platform
