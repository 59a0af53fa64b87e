#include "program.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace casement::e2e {

std::string make_scratch_folder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "casement-e2e-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

void remove_folder(std::string const& path)
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

Program::Program(std::string const& path, std::map<std::string, std::string> const& overrides, std::vector<std::string> const& arguments)
{
    m_scratch = make_scratch_folder();
    m_data_home = m_scratch + "/data";
    m_stderr_path = m_scratch + "/stderr.txt";
    std::filesystem::create_directories(m_data_home);

    std::map<std::string, std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        size_t equals = text.find('=');
        if (equals != std::string::npos)
            environment[text.substr(0, equals)] = text.substr(equals + 1);
    }
    environment["XDG_DATA_HOME"] = m_data_home;
    environment["XDG_CACHE_HOME"] = m_scratch + "/cache";
    environment["XDG_CONFIG_HOME"] = m_scratch + "/config";
    environment["NO_AT_BRIDGE"] = "1";
    for (auto const& [name, value] : overrides)
        environment[name] = value;

    std::vector<std::string> texts;
    for (auto const& [name, value] : environment)
        texts.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& text : texts)
        envp.push_back(text.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> words { path };
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    m_started = std::chrono::steady_clock::now();
    if (posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

Program::~Program()
{
    if (m_pid > 0 && !m_exit_code) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    remove_folder(m_scratch);
}

std::optional<int> Program::wait_exit(std::chrono::milliseconds timeout)
{
    if (m_exit_code || m_pid <= 0)
        return m_exit_code;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        int status = 0;
        pid_t result = waitpid(m_pid, &status, WNOHANG);
        if (result == m_pid) {
            m_exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return m_exit_code;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string Program::standard_error() const
{
    std::ifstream file(m_stderr_path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

size_t Program::resident_kib() const
{
    std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:"))
            return std::stoul(line.substr(6));
    }
    return 0;
}

} // namespace casement::e2e
