#include "recording_handler.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace casement::e2e {

namespace {

void write_file(std::string const& path, std::string const& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

} // namespace

RecordingHandler::RecordingHandler()
    : m_folder(make_scratch_folder())
{
    std::string const script = m_folder + "/handler.sh";
    write_file(script, "#!/bin/sh\nfor argument in \"$@\"; do printf '%s\\n' \"$argument\" >> '" + m_folder + "/calls.txt'; done\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    write_file(m_folder + "/data/applications/casement-test-handler.desktop",
        "[Desktop Entry]\nType=Application\nName=Casement test handler\nNoDisplay=true\nExec=" + script
            + " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;inode/directory;\n");
    write_file(m_folder + "/config/mimeapps.list",
        "[Default Applications]\n"
        "x-scheme-handler/http=casement-test-handler.desktop\n"
        "x-scheme-handler/https=casement-test-handler.desktop\n"
        "x-scheme-handler/mailto=casement-test-handler.desktop\n"
        "inode/directory=casement-test-handler.desktop\n");
}

std::map<std::string, std::string> RecordingHandler::environment() const
{
    return {
        { "XDG_DATA_HOME", m_folder + "/data" },
        { "XDG_CONFIG_HOME", m_folder + "/config" },
        // No file manager to ask: revealing falls back to the folder's handler.
        { "DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_folder + "/no-bus" },
    };
}

std::vector<std::string> RecordingHandler::wait_calls(size_t count, std::chrono::milliseconds timeout) const
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<std::string> calls;
    while (true) {
        calls.clear();
        std::ifstream file(m_folder + "/calls.txt");
        for (std::string line; std::getline(file, line);)
            calls.push_back(line);
        if (calls.size() >= count || std::chrono::steady_clock::now() >= deadline)
            return calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace casement::e2e
