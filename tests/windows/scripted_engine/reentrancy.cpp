#include "reentrancy.h"
#include "engine_objects.h"

#include <set>
#include <string>

namespace scripted_engine {

namespace {

char const* g_handler = nullptr;
bool g_reported = false;
std::set<std::string> g_modal_logged;

void report_nested_loop()
{
    if (!g_handler || g_reported)
        return;
    g_reported = true;
    log({ { "event", "nested_message_loop" }, { "handler", g_handler } });
}

// Any message a loop takes from the queue while a callback runs.
LRESULT CALLBACK on_get_message(int code, WPARAM wparam, LPARAM lparam)
{
    if (code >= 0)
        report_nested_loop();
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

// The loops of menus and dialogs pass each message through here first.
LRESULT CALLBACK on_message_filter(int code, WPARAM wparam, LPARAM lparam)
{
    if (code == MSGF_MENU || code == MSGF_DIALOGBOX) {
        report_nested_loop();
        std::string kind = code == MSGF_MENU ? "menu" : "dialog";
        bool inside = g_handler != nullptr;
        if (g_modal_logged.insert(kind + (inside ? "/inside" : "/outside")).second)
            log({ { "event", "modal_loop" }, { "kind", kind }, { "inside_handler", inside } });
        if (code == MSGF_MENU)
            EndMenu();
        else if (inside) {
            auto* message = reinterpret_cast<MSG*>(lparam);
            if (HWND dialog = message && message->hwnd ? GetAncestor(message->hwnd, GA_ROOT) : nullptr)
                PostMessageW(dialog, WM_CLOSE, 0, 0);
        }
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

} // namespace

HandlerScope::HandlerScope(char const* handler)
    : m_outer(g_handler)
    , m_outer_reported(g_reported)
{
    g_handler = handler;
    g_reported = false;
}

HandlerScope::~HandlerScope()
{
    g_handler = m_outer;
    g_reported = m_outer_reported;
}

void watch_message_loops()
{
    DWORD thread = GetCurrentThreadId();
    SetWindowsHookExW(WH_GETMESSAGE, on_get_message, nullptr, thread);
    SetWindowsHookExW(WH_MSGFILTER, on_message_filter, nullptr, thread);
}

} // namespace scripted_engine
