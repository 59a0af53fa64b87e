#pragma once

namespace casement {

// Brings the shell up and runs it until the last window is gone. Never
// returns: the process exits with 0, or with 101 on a start-up failure.
[[noreturn]] void run();

// Prepares the language runtime and calls `entry`: an uncaught exception is
// reported and ends the process with 101, like any start-up failure.
int start_runtime(int argc, char** argv, void (*entry)());

} // namespace casement
