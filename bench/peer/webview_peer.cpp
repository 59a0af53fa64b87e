// The peer library webview/webview as a third contestant of the bench report
// (bench/report/bench_report.cpp): a window that loads URL and offers the
// answers the report's pages ask the shell for, through the peer's own
// binding (a bound function whose promise the peer settles by evaluating a
// script in the page) and nothing else:
// - window.appVersion() answers the JSON text "1.0.0", as the shell's
//   app version call does;
// - window.peerEvents.listen(event, handler) keeps the handler in the page
//   and registers the listener natively through the bound window.listen;
//   window.emit(event, payload) makes the native side evaluate one delivery
//   script that calls the event's listeners with { event, id, payload },
//   and then answers null, the shape of the shell's event path.
// This is a measurement only: nothing of it is part of the program.
// Usage: webview_peer URL
#include <webview/webview.h>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

// The page's half of the event path, run at the start of every document:
// handlers stay in the page, keyed by the listener id the native side gave.
constexpr char page_events[] = R"js((function () {
  const handlers = new Map();
  window.peerEvents = {
    async listen(event, handler) {
      const id = await window.listen(event);
      handlers.set(id, handler);
      return id;
    },
    deliver(ids, record) {
      for (const id of ids) {
        const handler = handlers.get(id);
        if (handler) handler({ event: record.event, id, payload: record.payload });
      }
    },
  };
})();)js";

class Events {
public:
    // listen([event]): a new listener id for the event.
    std::string listen(std::string const& arguments)
    {
        auto parsed = nlohmann::json::parse(arguments, nullptr, false);
        if (!parsed.is_array() || parsed.empty() || !parsed[0].is_string())
            return "null";
        int id = ++m_last_id;
        m_listeners[parsed[0].get<std::string>()].push_back(id);
        return std::to_string(id);
    }

    // emit([event, payload]): the delivery script for the event's
    // listeners, or nothing when none listens.
    std::string delivery(std::string const& arguments) const
    {
        auto parsed = nlohmann::json::parse(arguments, nullptr, false);
        if (!parsed.is_array() || parsed.empty() || !parsed[0].is_string())
            return {};
        auto found = m_listeners.find(parsed[0].get<std::string>());
        if (found == m_listeners.end())
            return {};
        nlohmann::json record { { "event", parsed[0] }, { "payload", parsed.size() > 1 ? parsed[1] : nlohmann::json() } };
        return "window.peerEvents.deliver(" + nlohmann::json(found->second).dump() + ", " + record.dump() + ")";
    }

private:
    int m_last_id { 0 };
    std::map<std::string, std::vector<int>> m_listeners;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    try {
        webview::webview view(false, nullptr);
        view.set_size(1280, 820, WEBVIEW_HINT_NONE);
        Events events;
        view.init(page_events);
        // Any handler of a call must at least read the call's payload; the
        // peer hands it over as a string already.
        view.bind("appVersion", [](std::string const&) -> std::string { return "\"1.0.0\""; });
        view.bind("listen", [&](std::string const& arguments) { return events.listen(arguments); });
        view.bind("emit", [&](std::string const& arguments) -> std::string {
            if (auto script = events.delivery(arguments); !script.empty())
                view.eval(script);
            return "null";
        });
        view.navigate(argv[1]);
        view.run();
    } catch (webview::exception const& error) {
        std::fprintf(stderr, "webview_peer: %s\n", error.what());
        return 1;
    }
    return 0;
}
