/*
 * Writes a report for the current thread to standard error and ends the process at once.
 */
#include "base/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace casement {

namespace {

std::string& thread_name_slot()
{
    // Each thread has its own copy, so no lock is needed.
    static thread_local std::string name = "main";
    return name;
}

} // namespace

void set_current_thread_name(std::string name)
{
    thread_name_slot() = std::move(name);
}

std::string const& current_thread_name()
{
    return thread_name_slot();
}

void write_abort_report(std::string_view message, std::source_location location)
{
    // The precision bounds the read, as a string_view need not end in a null byte.
    std::fprintf(stderr, "thread '%s' panicked at %s:%u:%u:\n%.*s\n", current_thread_name().c_str(), location.file_name(),
        static_cast<unsigned>(location.line()), static_cast<unsigned>(location.column()), static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
}

void abort_start(std::string_view message, std::source_location location)
{
    write_abort_report(message, location);
    exit_fatal();
}

void exit_fatal()
{
    // _Exit may drop buffered output, so both streams are flushed first.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(kFatalExitCode);
}

} // namespace casement
