#pragma once

// The engine runs its callbacks serially and does not support a nested
// message loop or modal UI inside one of them: such a loop would let the
// engine's next callback run inside the one still on the stack. Every
// callback the scripted engine makes into the host runs inside a
// HandlerScope; a message loop run while one is open is logged as
// {"event": "nested_message_loop", "handler": name} and the menu or dialog
// that runs it is dismissed, so that the run still ends. Menus the host
// shows outside any callback are logged as {"event": "modal_loop", "kind":
// "menu"} and dismissed too (nobody is there to choose an item).

namespace scripted_engine {

class HandlerScope {
public:
    explicit HandlerScope(char const* handler);
    ~HandlerScope();
    HandlerScope(HandlerScope const&) = delete;
    HandlerScope& operator=(HandlerScope const&) = delete;

private:
    char const* m_outer;
    bool m_outer_reported;
};

// Installs the thread's message hooks; once, on the host's main thread.
void watch_message_loops();

} // namespace scripted_engine
