#pragma once

// What a test sees of another process's windows: its visible top-level
// windows, the texts inside one, and a key pressed in one, as a user would.

#include <windows.h>

#include <string>
#include <vector>

struct ProcessWindow {
    HWND handle;
    std::wstring title;
    std::wstring class_name;
};

inline std::vector<ProcessWindow> visible_windows_of(DWORD process)
{
    struct Search {
        DWORD process;
        std::vector<ProcessWindow> found;
    } wanted { process, {} };
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* search = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != search->process || !IsWindowVisible(window))
                return TRUE;
            wchar_t title[256] {};
            wchar_t class_name[256] {};
            GetWindowTextW(window, title, 256);
            GetClassNameW(window, class_name, 256);
            search->found.push_back({ window, title, class_name });
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&wanted));
    return wanted.found;
}

// Every text of the window's controls, each followed by a newline.
inline std::wstring texts_inside(HWND window)
{
    std::wstring all;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM data) -> BOOL {
            wchar_t text[1024] {};
            GetWindowTextW(child, text, 1024);
            *reinterpret_cast<std::wstring*>(data) += std::wstring(text) + L"\n";
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    return all;
}

// A program path given on the command line: a Unix path reaches Wine's
// programs on its Z: drive.
inline std::wstring windows_path_argument(std::string path)
{
    if (!path.empty() && path[0] == '/')
        path = "Z:" + path;
    for (auto& c : path) {
        if (c == '/')
            c = '\\';
    }
    int length = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), length);
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}

// Enter on the window's focused control: a dialog's own loop turns it into
// its default button.
inline void press_enter_in(HWND window)
{
    GUITHREADINFO gui {};
    gui.cbSize = sizeof(gui);
    HWND focus = GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &gui) && gui.hwndFocus ? gui.hwndFocus : window;
    PostMessageW(focus, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageW(focus, WM_KEYUP, VK_RETURN, 0xC0000001);
}
