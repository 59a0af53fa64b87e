#pragma once

// Starts a build of the real program as a child process with a private data
// home, and watches it end.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include <sys/types.h>

namespace casement::e2e {

class Program {
public:
    // `environment` entries override the inherited environment.
    Program(std::string const& path, std::map<std::string, std::string> const& environment = {},
        std::vector<std::string> const& arguments = {});
    ~Program(); // kills the process if it still runs

    pid_t pid() const { return m_pid; }
    // The program's resident set size in KiB (the web view's own processes
    // are not counted); 0 once it has gone.
    size_t resident_kib() const;
    std::chrono::steady_clock::time_point started() const { return m_started; }
    std::string const& data_home() const { return m_data_home; }

    // The exit code once the process has ended, or nothing after `timeout`.
    // A death by signal reports 128 + the signal number.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout);
    std::string standard_error() const;

private:
    pid_t m_pid { -1 };
    std::optional<int> m_exit_code;
    std::string m_scratch;
    std::string m_data_home;
    std::string m_stderr_path;
    std::chrono::steady_clock::time_point m_started;
};

// A folder made for one test and removed with it.
std::string make_scratch_folder();
void remove_folder(std::string const& path);

} // namespace casement::e2e
