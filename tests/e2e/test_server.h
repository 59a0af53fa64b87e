#pragma once

// A small HTTP/1.1 server on 127.0.0.1 that stands in for the hosted front
// end in end-to-end tests. Pages post what they see to "/report"; tests wait
// for those reports.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace casement::e2e {

struct HttpRequest {
    std::string method;
    std::string target; // path and query
    std::map<std::string, std::string> headers; // names lower-cased
    std::string body;
};

struct HttpResponse {
    int status { 200 };
    std::string content_type { "text/html; charset=utf-8" };
    std::string body;
    // Further header lines, written as they are.
    std::vector<std::pair<std::string, std::string>> headers {};
};

struct Report {
    std::string path; // "/report" plus any query
    std::string body;
    std::chrono::steady_clock::time_point received;
};

class TestServer {
public:
    using Handler = std::function<HttpResponse(HttpRequest const&)>;

    // Listens on 127.0.0.1:port and 127.0.0.2:port (an origin that no grant
    // names); aborts the test run when the port is taken.
    explicit TestServer(uint16_t port);
    ~TestServer();

    // Serves `path` (without query) with `handler`; unknown paths get 404.
    void route(std::string path, Handler handler);
    void page(std::string path, std::string html);

    // The next report a page posted, waiting at most `timeout`.
    std::optional<Report> wait_report(std::chrono::milliseconds timeout);
    // Every request seen so far, in order of arrival.
    std::vector<HttpRequest> requests() const;

private:
    void accept_loop(int listener);
    void serve(int fd);

    std::vector<int> m_listeners;
    std::atomic<bool> m_stopping { false };
    std::vector<std::thread> m_acceptors;
    mutable std::mutex m_mutex;
    std::condition_variable m_reported;
    std::map<std::string, Handler> m_routes;
    std::deque<Report> m_reports;
    std::vector<HttpRequest> m_requests;
    std::vector<std::thread> m_connections;
};

} // namespace casement::e2e
