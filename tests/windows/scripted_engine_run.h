#pragma once

// Runs "Quillet Dev.exe" over the scripted engine (a stand-in
// WebView2Loader.dll beside a copy of the executable, see scripted_engine/)
// with a scenario, and reads back what the engine logged.

#include "process_windows.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

inline std::wstring widen(std::string const& text)
{
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(length, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length);
    return out;
}

inline std::string narrow(std::wstring const& text)
{
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(length, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr, nullptr);
    return out;
}

struct ShownDialog {
    // Every text of its controls, joined by newlines.
    std::string texts;
    // Whether the program's main window was on screen with it.
    bool main_window_visible;
    std::string title;
    // Whether the main window still took the user's input (its close
    // button) with the dialog up.
    bool main_window_enabled { false };
    // When it was seen first, and when it was gone (GetTickCount; 0 while
    // it was still there when the program ended).
    DWORD shown_at { 0 };
    DWORD gone_at { 0 };
};

// What the test does with the dialogs the program shows, by their title:
// the text of the button to click, "" for Enter (the default button), or
// nothing to leave the dialog to the program. Dialogs titled "Error" get
// Enter unless said otherwise.
struct DialogAnswers {
    std::map<std::string, std::optional<std::string>> by_title;
};

struct ScriptedRun {
    DWORD exit_code { 0 };
    std::vector<nlohmann::json> log;
    std::vector<ShownDialog> dialogs;
    // What the program wrote to its standard error.
    std::string standard_error;
    // When the program ended (GetTickCount).
    DWORD ended_at { 0 };

    std::vector<nlohmann::json> all(std::string const& event) const
    {
        std::vector<nlohmann::json> found;
        for (auto const& entry : log) {
            if (entry.value("event", "") == event)
                found.push_back(entry);
        }
        return found;
    }
    // Where in the log the first entry of `event` is; the log's size when none.
    size_t first(std::string const& event) const
    {
        for (size_t at = 0; at < log.size(); ++at) {
            if (log[at].value("event", "") == event)
                return at;
        }
        return log.size();
    }
    // The scripts the host ran that contain `marker`.
    std::vector<nlohmann::json> executed(std::string const& marker) const
    {
        std::vector<nlohmann::json> found;
        for (auto const& entry : all("execute")) {
            if (entry["text"].get<std::string>().find(marker) != std::string::npos)
                found.push_back(entry);
        }
        return found;
    }
};

// Starts `program` with `scenario` (a list of steps, or an object with an
// engine header) and waits for it to end. Every dialog titled "Error" is
// read, then dismissed with Enter, as a user would. Any engine call the
// program made off the engine's thread fails the test.
// Clicks the button of `dialog` whose text is `text`, as a user would.
inline bool click_button_in(HWND dialog, std::wstring const& text)
{
    struct Search {
        std::wstring text;
        HWND found;
    } search { text, nullptr };
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM data) -> BOOL {
            auto* wanted = reinterpret_cast<Search*>(data);
            wchar_t label[256] {};
            GetWindowTextW(child, label, 256);
            if (wanted->text == label)
                wanted->found = child;
            return wanted->found == nullptr;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found)
        PostMessageW(search.found, BM_CLICK, 0, 0);
    return search.found != nullptr;
}

inline ScriptedRun run_scripted_program(std::wstring const& program, nlohmann::json const& scenario, DialogAnswers answers = {})
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring base
        = std::wstring(temp) + L"scripted-engine-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount());
    std::wstring scenario_file = base + L".json";
    std::wstring log = base + L".log";
    // Wine hands out the same few process ids run after run: nothing an
    // earlier run left may join this run's log.
    DeleteFileW(log.c_str());
    std::ofstream(std::filesystem::path(scenario_file)) << scenario.dump();
    SetEnvironmentVariableW(L"CASEMENT_SCRIPTED_ENGINE_SCENARIO", scenario_file.c_str());
    SetEnvironmentVariableW(L"CASEMENT_SCRIPTED_ENGINE_LOG", log.c_str());

    ScriptedRun run;
    if (!answers.by_title.contains("Error"))
        answers.by_title["Error"] = "";
    // The program's standard error goes to a file of the run.
    std::wstring error_file = base + L".stderr";
    SECURITY_ATTRIBUTES inherit { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
    HANDLE error_output
        = CreateFileW(error_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOW startup {};
    startup.cb = sizeof(startup);
    if (error_output != INVALID_HANDLE_VALUE) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = error_output;
    }
    PROCESS_INFORMATION process {};
    std::wstring command = L"\"" + program + L"\"";
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        ADD_FAILURE() << "the program did not start (" << GetLastError() << ")";
        if (error_output != INVALID_HANDLE_VALUE)
            CloseHandle(error_output);
        return run;
    }
    if (error_output != INVALID_HANDLE_VALUE)
        CloseHandle(error_output);
    std::set<HWND> dismissed;
    std::map<HWND, size_t> open_dialogs;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the program did not end";
            TerminateProcess(process.hProcess, 99);
            WaitForSingleObject(process.hProcess, 5000);
            break;
        }
        for (auto at = open_dialogs.begin(); at != open_dialogs.end();) {
            if (IsWindow(at->first) && IsWindowVisible(at->first)) {
                ++at;
                continue;
            }
            run.dialogs[at->second].gone_at = GetTickCount();
            at = open_dialogs.erase(at);
        }
        for (auto const& window : visible_windows_of(process.dwProcessId)) {
            auto answer = answers.by_title.find(narrow(window.title));
            if (answer == answers.by_title.end() || dismissed.contains(window.handle))
                continue;
            DWORD shown_at = GetTickCount();
            // Let the dialog fill itself in.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            bool main_window = false;
            bool main_window_enabled = false;
            for (auto const& other : visible_windows_of(process.dwProcessId)) {
                if (other.title != L"Quillet Dev")
                    continue;
                main_window = true;
                main_window_enabled = IsWindowEnabled(other.handle) != FALSE;
            }
            ShownDialog shown { narrow(texts_inside(window.handle)), main_window, narrow(window.title), main_window_enabled, shown_at, 0 };
            run.dialogs.push_back(shown);
            open_dialogs[window.handle] = run.dialogs.size() - 1;
            dismissed.insert(window.handle);
            if (!answer->second)
                continue;
            if (answer->second->empty())
                press_enter_in(window.handle);
            else if (!click_button_in(window.handle, widen(*answer->second)))
                ADD_FAILURE() << "no button " << *answer->second << " in the dialog " << shown.title << ": " << shown.texts;
        }
    }
    run.ended_at = GetTickCount();
    GetExitCodeProcess(process.hProcess, &run.exit_code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    std::ifstream lines { std::filesystem::path(log) };
    for (std::string line; std::getline(lines, line);)
        run.log.push_back(nlohmann::json::parse(line));
    std::ifstream error_text { std::filesystem::path(error_file), std::ios::binary };
    run.standard_error.assign(std::istreambuf_iterator<char>(error_text), std::istreambuf_iterator<char>());
    error_text.close();
    DeleteFileW(scenario_file.c_str());
    DeleteFileW(log.c_str());
    DeleteFileW(error_file.c_str());
    // For a look at what the engine saw: every entry, shortened.
    if (std::getenv("SCRIPTED_ENGINE_PRINT_LOG")) {
        for (auto const& entry : run.log)
            std::fprintf(stderr, "log: %s\n", entry.dump().substr(0, 300).c_str());
    }
    // Engine objects are the UI thread's alone.
    for (auto const& entry : run.all("wrong_thread"))
        ADD_FAILURE() << "an engine call off the engine's thread: " << entry.dump();
    return run;
}
