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
};

struct ScriptedRun {
    DWORD exit_code { 0 };
    std::vector<nlohmann::json> log;
    std::vector<ShownDialog> dialogs;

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
inline ScriptedRun run_scripted_program(std::wstring const& program, nlohmann::json const& scenario)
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
    STARTUPINFOW startup {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process {};
    std::wstring command = L"\"" + program + L"\"";
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        ADD_FAILURE() << "the program did not start (" << GetLastError() << ")";
        return run;
    }
    std::set<HWND> dismissed;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the program did not end";
            TerminateProcess(process.hProcess, 99);
            WaitForSingleObject(process.hProcess, 5000);
            break;
        }
        for (auto const& window : visible_windows_of(process.dwProcessId)) {
            if (window.title != L"Error" || dismissed.contains(window.handle))
                continue;
            // Let the dialog fill itself in.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            bool main_window = false;
            for (auto const& other : visible_windows_of(process.dwProcessId))
                main_window = main_window || other.title == L"Quillet Dev";
            run.dialogs.push_back({ narrow(texts_inside(window.handle)), main_window });
            dismissed.insert(window.handle);
            press_enter_in(window.handle);
        }
    }
    GetExitCodeProcess(process.hProcess, &run.exit_code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    std::ifstream lines { std::filesystem::path(log) };
    for (std::string line; std::getline(lines, line);)
        run.log.push_back(nlohmann::json::parse(line));
    DeleteFileW(scenario_file.c_str());
    DeleteFileW(log.c_str());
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
