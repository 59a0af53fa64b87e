#pragma once

// Fatal start-up failures. A report names the thread, the source location and
// the message, goes to standard error, and the process ends with code 101.

#include <source_location>
#include <string>
#include <string_view>

namespace casement {

inline constexpr int kFatalExitCode = 101;

// The name the current thread uses in reports; "main" unless set.
void set_current_thread_name(std::string name);
std::string const& current_thread_name();

void write_abort_report(std::string_view message, std::source_location location = std::source_location::current());

[[noreturn]] void abort_start(std::string_view message, std::source_location location = std::source_location::current());

// Ends the process with the fatal exit code without unwinding.
[[noreturn]] void exit_fatal();

} // namespace casement
