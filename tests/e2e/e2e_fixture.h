#pragma once

// Shared set-up of end-to-end tests: the loopback stand-in for the hosted
// front end, the X display, and helpers to start the program and read what
// its page reports.

#include "program.h"
#include "test_server.h"
#include "x11_window.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace casement::e2e {

inline constexpr auto startup_timeout = std::chrono::seconds(30);
inline constexpr auto exit_timeout = std::chrono::seconds(15);

// The whole content of a file, or nothing when it cannot be read.
inline std::string read_file(std::filesystem::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline std::string development_origin()
{
    return "http://127.0.0.1:" + std::to_string(CASEMENT_E2E_PORT);
}

// A page that posts what it sees to the test server once it has loaded.
inline std::string const reporting_page = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>Quillet test page</title></head>
<body><p>test page</p><script>
window.addEventListener('load', () => {
  fetch('/report?load', { method: 'POST', body: JSON.stringify({
    href: location.href, innerWidth: window.innerWidth, innerHeight: window.innerHeight,
    devicePixelRatio: window.devicePixelRatio, title: document.title }) });
});
</script></body></html>)html";

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_display.is_open())
            GTEST_SKIP() << "no X display (the test command starts Xvfb)";
    }

    // Waits for the next report and reads its body as JSON.
    nlohmann::json wait_report_json(std::chrono::milliseconds timeout = startup_timeout)
    {
        auto report = m_server.wait_report(timeout);
        if (!report) {
            ADD_FAILURE() << "no report from the page";
            return nullptr;
        }
        m_last_report_time = report->received;
        return nlohmann::json::parse(report->body, nullptr, false);
    }

    TestServer m_server { CASEMENT_E2E_PORT };
    X11Display m_display;
    std::chrono::steady_clock::time_point m_last_report_time;
};

} // namespace casement::e2e

namespace casement::e2e {

// A page of the development origin that runs `body` (the inside of an async
// function) with two helpers: report(value) posts a value to the test server,
// call(cmd, args, options) invokes a command and resolves to {ok: result} or
// {error: failure}, never rejecting.
inline std::string probe_page(std::string const& body, std::string const& head = {})
{
    return R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>probe</title>)html"
        + head + R"html(</head><body><p>probe</p><script>
const report = (value) => fetch('/report', { method: 'POST', body: JSON.stringify(value) });
const bridge = window.__CASEMENT_INTERNALS__;
const call = (cmd, args, options) => bridge.invoke(cmd, args, options).then(
  (ok) => ({ ok: ok instanceof ArrayBuffer ? { bytes: Array.from(new Uint8Array(ok)) } : ok }),
  (error) => ({ error }));
const within = (promise, ms) => Promise.race([promise, new Promise((resolve) => setTimeout(() => resolve('pending'), ms))]);
(async () => {
)html" + body
        + R"html(
})().catch((exception) => report({ exception: String(exception && exception.stack || exception) }));
</script></body></html>)html";
}

} // namespace casement::e2e

namespace casement::e2e {

// Runs the program on a probe page; the window is closed at the end of the
// test unless the test already ended the program, and must exit with 0.
class ProbeEndToEnd : public EndToEnd {
protected:
    void start(std::string const& body, std::string const& head = {}, std::map<std::string, std::string> const& environment = {})
    {
        m_server.page("/", probe_page(body, head));
        m_program.emplace(CASEMENT_E2E_PROGRAM, environment);
    }
    nlohmann::json run_probe(std::string const& body, std::string const& head = {})
    {
        start(body, head);
        auto seen = wait_report_json();
        EXPECT_FALSE(seen.is_object() && seen.contains("exception")) << seen.dump();
        return seen;
    }
    void TearDown() override
    {
        if (!m_program || m_program->wait_exit(std::chrono::milliseconds(0)))
            return;
        if (auto window = m_display.wait_window(m_program->pid(), std::chrono::seconds(5)))
            m_display.request_close(window->id);
        EXPECT_EQ(m_program->wait_exit(exit_timeout), 0) << m_program->standard_error();
    }
    std::optional<Program> m_program;
};

} // namespace casement::e2e
