#include "xdnd_source.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <thread>

namespace casement::e2e {

namespace {

struct Atoms {
    explicit Atoms(Display* display)
        : aware(XInternAtom(display, "XdndAware", False))
        , enter(XInternAtom(display, "XdndEnter", False))
        , position(XInternAtom(display, "XdndPosition", False))
        , status(XInternAtom(display, "XdndStatus", False))
        , drop(XInternAtom(display, "XdndDrop", False))
        , finished(XInternAtom(display, "XdndFinished", False))
        , selection(XInternAtom(display, "XdndSelection", False))
        , action_copy(XInternAtom(display, "XdndActionCopy", False))
        , uri_list(XInternAtom(display, "text/uri-list", False))
        , targets(XInternAtom(display, "TARGETS", False))
    {
    }
    Atom aware, enter, position, status, drop, finished, selection, action_copy, uri_list, targets;
};

std::optional<long> xdnd_version(Display* display, Window window, Atom aware)
{
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    std::optional<long> version;
    if (XGetWindowProperty(display, window, aware, 0, 1, False, XA_ATOM, &type, &format, &count, &remaining, &data) == Success && data
        && count == 1)
        version = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return version;
}

void send_message(Display* display, Window target, Atom type, std::array<long, 5> values)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    std::copy(values.begin(), values.end(), event.xclient.data.l);
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

// A timestamp from the server, from a property change on our own window.
Time server_time(Display* display, Window window)
{
    Atom stamp = XInternAtom(display, "CASEMENT_TEST_TIME", False);
    XChangeProperty(display, window, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    XWindowEvent(display, window, PropertyChangeMask, &event);
    return event.xproperty.time;
}

class Session {
public:
    Session(Display* display, Window target, std::string uri_list)
        : m_display(display)
        , m_atoms(display)
        , m_target(target)
        , m_uri_list(std::move(uri_list))
    {
        XSetWindowAttributes attributes {};
        attributes.event_mask = PropertyChangeMask;
        m_source = XCreateWindow(
            display, DefaultRootWindow(display), -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, CWEventMask, &attributes);
        m_time = server_time(display, m_source);
        XSetSelectionOwner(display, m_atoms.selection, m_source, m_time);
    }
    ~Session() { XDestroyWindow(m_display, m_source); }

    Atoms const& atoms() const { return m_atoms; }

    void send(Atom type, long second, long third, long fourth, long fifth)
    {
        send_message(m_display, m_target, type, { static_cast<long>(m_source), second, third, fourth, fifth });
    }
    long time() const { return static_cast<long>(m_time); }

    // Handles events until a client message of `type` from the target
    // arrives; answers requests for the dragged data meanwhile.
    std::optional<XClientMessageEvent> wait_for(Atom type, std::chrono::steady_clock::time_point deadline)
    {
        while (std::chrono::steady_clock::now() < deadline) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == SelectionRequest)
                    answer(event.xselectionrequest);
                else if (event.type == ClientMessage && event.xclient.message_type == type)
                    return event.xclient;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

private:
    void answer(XSelectionRequestEvent const& request)
    {
        XEvent reply {};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = None;
        Atom property = request.property == None ? request.target : request.property;
        if (request.target == m_atoms.uri_list) {
            XChangeProperty(m_display, request.requestor, property, m_atoms.uri_list, 8, PropModeReplace,
                reinterpret_cast<unsigned char const*>(m_uri_list.data()), static_cast<int>(m_uri_list.size()));
            reply.xselection.property = property;
        } else if (request.target == m_atoms.targets) {
            Atom offered[] = { m_atoms.targets, m_atoms.uri_list };
            XChangeProperty(
                m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(offered), 2);
            reply.xselection.property = property;
        }
        XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
        XFlush(m_display);
    }

    Display* m_display;
    Atoms m_atoms;
    Window m_target;
    Window m_source { 0 };
    Time m_time { CurrentTime };
    std::string m_uri_list;
};

// "file://" and the path, percent-encoded as file managers write it.
std::string file_uri(std::string const& path)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~')
            uri += static_cast<char>(c);
        else
            uri += { '%', hex[c >> 4], hex[c & 15] };
    }
    return uri;
}

} // namespace

DropOutcome drag_files_onto(
    X11Display& x11, unsigned long target, ScreenPoint at, std::vector<std::string> const& paths, std::chrono::milliseconds timeout)
{
    Display* display = x11.native();
    DropOutcome outcome;
    std::string uri_list;
    for (auto const& path : paths)
        uri_list += file_uri(path) + "\r\n";
    Session session(display, target, uri_list);
    auto const& atoms = session.atoms();
    auto version = xdnd_version(display, target, atoms.aware);
    if (!version)
        return outcome;
    auto deadline = std::chrono::steady_clock::now() + timeout;

    session.send(atoms.enter, std::min(*version, 5L) << 24, static_cast<long>(atoms.uri_list), 0, 0);
    auto move_to = [&](ScreenPoint point) {
        session.send(atoms.position, 0, (static_cast<long>(point.x) << 16) | point.y, session.time(), static_cast<long>(atoms.action_copy));
        return session.wait_for(atoms.status, deadline);
    };
    auto status = move_to(at);
    if (!status)
        return outcome;
    status = move_to(ScreenPoint { at.x + 5, at.y + 5 });
    if (!status)
        return outcome;
    outcome.accepted = status->data.l[1] & 1;
    if (!outcome.accepted) {
        session.send(XInternAtom(display, "XdndLeave", False), 0, 0, 0, 0);
        return outcome;
    }
    session.send(atoms.drop, 0, session.time(), 0, 0);
    outcome.finished = session.wait_for(atoms.finished, deadline).has_value();
    return outcome;
}

} // namespace casement::e2e
