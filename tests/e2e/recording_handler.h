#pragma once

// A stand-in for the user's default programs: a temporary XDG environment in
// which one desktop entry is the default handler of web and mail addresses
// and of folders, and records every argument it is started with. The
// program under test gets this environment and no session bus, so nothing
// on the machine is opened.

#include "program.h"

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace casement::e2e {

class RecordingHandler {
public:
    RecordingHandler();
    ~RecordingHandler() { remove_folder(m_folder); }
    RecordingHandler(RecordingHandler const&) = delete;
    RecordingHandler& operator=(RecordingHandler const&) = delete;

    // Environment entries for the program under test.
    std::map<std::string, std::string> environment() const;
    // A folder for the test's own files.
    std::string const& folder() const { return m_folder; }

    // The arguments of every start so far, once there are at least `count`
    // of them or `timeout` has passed.
    std::vector<std::string> wait_calls(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    std::string m_folder;
};

} // namespace casement::e2e
