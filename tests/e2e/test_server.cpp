#include "test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace casement::e2e {

namespace {

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string status_text(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

// Reads one request; gives up on a silent or malformed connection.
std::optional<HttpRequest> read_request(int fd)
{
    std::string data;
    char buffer[4096];
    size_t header_end = std::string::npos;
    while (header_end == std::string::npos) {
        pollfd poller { fd, POLLIN, 0 };
        if (poll(&poller, 1, 5000) <= 0)
            return std::nullopt;
        ssize_t count = recv(fd, buffer, sizeof buffer, 0);
        if (count <= 0)
            return std::nullopt;
        data.append(buffer, static_cast<size_t>(count));
        header_end = data.find("\r\n\r\n");
    }
    HttpRequest request;
    size_t line_end = data.find("\r\n");
    std::string request_line = data.substr(0, line_end);
    size_t first_space = request_line.find(' ');
    size_t second_space = request_line.find(' ', first_space + 1);
    if (first_space == std::string::npos || second_space == std::string::npos)
        return std::nullopt;
    request.method = request_line.substr(0, first_space);
    request.target = request_line.substr(first_space + 1, second_space - first_space - 1);
    size_t position = line_end + 2;
    while (position < header_end) {
        size_t end = data.find("\r\n", position);
        std::string line = data.substr(position, end - position);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            request.headers[lower(line.substr(0, colon))] = value;
        }
        position = end + 2;
    }
    size_t length = 0;
    if (auto it = request.headers.find("content-length"); it != request.headers.end())
        length = std::strtoul(it->second.c_str(), nullptr, 10);
    request.body = data.substr(header_end + 4);
    while (request.body.size() < length) {
        pollfd poller { fd, POLLIN, 0 };
        if (poll(&poller, 1, 5000) <= 0)
            return std::nullopt;
        ssize_t count = recv(fd, buffer, sizeof buffer, 0);
        if (count <= 0)
            return std::nullopt;
        request.body.append(buffer, static_cast<size_t>(count));
    }
    return request;
}

void write_all(int fd, std::string const& data)
{
    size_t sent = 0;
    while (sent < data.size()) {
        ssize_t count = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (count <= 0)
            return;
        sent += static_cast<size_t>(count);
    }
}

} // namespace

TestServer::TestServer(uint16_t port)
{
    for (uint32_t host : { 0x7f000001u, 0x7f000002u }) {
        int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int yes = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(host);
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 64) != 0) {
            std::fprintf(stderr, "test server: cannot listen on port %u: %s\n", port, std::strerror(errno));
            std::abort();
        }
        m_listeners.push_back(listener);
    }
    route("/report", [this](HttpRequest const& request) {
        std::lock_guard lock(m_mutex);
        m_reports.push_back({ request.target, request.body, std::chrono::steady_clock::now() });
        m_reported.notify_all();
        return HttpResponse { .status = 204, .content_type = "text/plain", .body = {} };
    });
    for (int listener : m_listeners)
        m_acceptors.emplace_back([this, listener] { accept_loop(listener); });
}

TestServer::~TestServer()
{
    m_stopping = true;
    for (int listener : m_listeners) {
        shutdown(listener, SHUT_RDWR);
        close(listener);
    }
    for (auto& acceptor : m_acceptors)
        acceptor.join();
    for (auto& connection : m_connections)
        connection.join();
}

void TestServer::route(std::string path, Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_routes[std::move(path)] = std::move(handler);
}

void TestServer::page(std::string path, std::string html)
{
    route(std::move(path), [html = std::move(html)](HttpRequest const&) { return HttpResponse { .body = html }; });
}

std::optional<Report> TestServer::wait_report(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    if (!m_reported.wait_for(lock, timeout, [this] { return !m_reports.empty(); }))
        return std::nullopt;
    Report report = std::move(m_reports.front());
    m_reports.pop_front();
    return report;
}

std::vector<HttpRequest> TestServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void TestServer::accept_loop(int listener)
{
    while (!m_stopping) {
        int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard lock(m_mutex);
        m_connections.emplace_back([this, fd] { serve(fd); });
    }
}

void TestServer::serve(int fd)
{
    while (!m_stopping) {
        auto request = read_request(fd);
        if (!request)
            break;
        Handler handler;
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(*request);
            std::string path = request->target.substr(0, request->target.find('?'));
            if (auto it = m_routes.find(path); it != m_routes.end())
                handler = it->second;
        }
        HttpResponse response
            = handler ? handler(*request) : HttpResponse { .status = 404, .content_type = "text/plain", .body = "not found" };
        std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + status_text(response.status) + "\r\n";
        head += "Content-Type: " + response.content_type + "\r\n";
        head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
        for (auto const& [name, value] : response.headers)
            head += name + ": " + value + "\r\n";
        head += "Cache-Control: no-store\r\n\r\n";
        write_all(fd, head + response.body);
    }
    close(fd);
}

} // namespace casement::e2e
