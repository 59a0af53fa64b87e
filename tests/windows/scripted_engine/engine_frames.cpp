/*
 * Plays the life of child frames from JSON steps and raises the matching WebView2 events to the
 * host's handlers. play_frame_step creates a Frame, keeps it in g_frames under its id, announces
 * it to the handlers in g_created_handlers and then navigates it; later steps find it by id to
 * navigate it, send a message from its document or destroy it. What the host does to a frame, such
 * as running a script or posting a message, is logged together with the frame's state at that
 * moment. destroy_frames ends whatever frames are left.
 */
#include "engine_frames.h"
#include "engine_objects.h"
#include "reentrancy.h"

#include <map>

namespace scripted_engine {

namespace {

class FrameMessageArgs final : public ComObject<ICoreWebView2WebMessageReceivedEventArgs> {
public:
    FrameMessageArgs(std::wstring source, std::wstring text)
        : ComObject({ &IID_ICoreWebView2WebMessageReceivedEventArgs })
        , m_source(std::move(source))
        , m_text(std::move(text))
    {
    }
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override { return copy_out(m_source, source); }
    HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) override { return copy_out(m_text, text); }

private:
    std::wstring m_source;
    std::wstring m_text;
};

// A frame is in one of three states: loading (no current document), showing m_source, or
// destroyed, which is final. The two flags decide what scripts, posts and page messages do, so
// navigate() and destroy() must set them before calling the handlers that depend on them.
class Frame final : public ComObject<ICoreWebView2Frame2> {
public:
    Frame(int id, std::wstring name)
        : ComObject({ &IID_ICoreWebView2Frame, &IID_ICoreWebView2Frame2 })
        , m_id(id)
        , m_name(std::move(name))
    {
    }

    HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* name) override { return copy_out(m_name, name); }
    HRESULT STDMETHODCALLTYPE add_NameChanged(ICoreWebView2FrameNameChangedEventHandler*, EventRegistrationToken*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_NameChanged(EventRegistrationToken) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddHostObjectToScriptWithOrigins(LPCWSTR, VARIANT*, UINT32, LPCWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_Destroyed(ICoreWebView2FrameDestroyedEventHandler* handler, EventRegistrationToken* token) override
    {
        return add(m_destroyed_handlers, handler, token, "add_Destroyed");
    }
    HRESULT STDMETHODCALLTYPE remove_Destroyed(EventRegistrationToken) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE IsDestroyed(BOOL* destroyed) override
    {
        *destroyed = m_destroyed;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE add_NavigationStarting(
        ICoreWebView2FrameNavigationStartingEventHandler* handler, EventRegistrationToken* token) override
    {
        return add(m_navigation_handlers, handler, token, "add_NavigationStarting");
    }
    HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE add_ContentLoading(
        ICoreWebView2FrameContentLoadingEventHandler* handler, EventRegistrationToken* token) override
    {
        return add(m_content_handlers, handler, token, "add_ContentLoading");
    }
    HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2FrameNavigationCompletedEventHandler*, EventRegistrationToken*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_DOMContentLoaded(ICoreWebView2FrameDOMContentLoadedEventHandler*, EventRegistrationToken*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_DOMContentLoaded(EventRegistrationToken) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_WebMessageReceived(
        ICoreWebView2FrameWebMessageReceivedEventHandler* handler, EventRegistrationToken* token) override
    {
        return add(m_message_handlers, handler, token, "add_WebMessageReceived");
    }
    HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken) override { return S_OK; }

    // A script runs in the frame's current document; none before its
    // content starts loading (between a navigation's start and its commit),
    // and a destroyed frame takes none at all.
    HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override
    {
        if (!on_engine_thread("Frame.ExecuteScript"))
            return RPC_E_WRONG_THREAD;
        nlohmann::json entry { { "event", "frame_execute" }, { "frame", m_id }, { "text", narrow(script) } };
        // The attempt is logged even though it fails; such an entry has "destroyed" and no
        // "document".
        if (m_destroyed) {
            entry["destroyed"] = true;
            log(entry);
            return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
        }
        // A null document in the log means the script arrived between a navigation's start and its
        // commit, or before the first navigation.
        entry["document"] = m_loading ? nlohmann::json() : nlohmann::json(m_source_text);
        log(entry);
        // The lambda copies this holder, so the handler stays alive until the completion has run,
        // even if the caller releases its own reference at once. A null handler is allowed and
        // simply gets no completion.
        Held<ICoreWebView2ExecuteScriptCompletedHandler> held(handler);
        later([held] {
            if (!held)
                return;
            HandlerScope scope("Frame.ExecuteScriptCompleted");
            held->Invoke(S_OK, L"null");
        });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR text) override { return post("json", text); }
    HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) override { return post("string", text); }

    int id() const { return m_id; }

    // Raises NavigationStarting, commits the new source, then raises ContentLoading. Both events
    // carry the same navigation number, which is 1 for a frame's first navigation.
    void navigate(std::wstring source)
    {
        if (m_destroyed)
            return;
        // Set before the starting handlers run, so a script they execute is logged with a null
        // document instead of the page being left.
        m_loading = true;
        auto* starting = new NavigationArgs(source, ++m_navigations);
        for (auto const& handler : m_navigation_handlers) {
            HandlerScope scope("Frame.NavigationStarting");
            handler->Invoke(this, starting);
        }
        // Gives up the reference from new; a handler that wants the arguments for longer must have
        // added its own.
        starting->Release();
        m_source = std::move(source);
        m_source_text = narrow(m_source.c_str());
        // Cleared before the ContentLoading handlers run, so a script they execute is logged
        // against the new document.
        m_loading = false;
        log({ { "event", "frame_content_loading" }, { "frame", m_id }, { "document", m_source_text } });
        auto* loading = new ContentLoadingArgs(m_navigations);
        for (auto const& handler : m_content_handlers) {
            HandlerScope scope("Frame.ContentLoading");
            handler->Invoke(this, loading);
        }
        loading->Release();
    }

    // Delivers a message as if the page had sent it. It is dropped while no document is current,
    // which includes a new frame before its first navigate().
    void post_from_document(std::wstring const& text)
    {
        if (m_destroyed || m_loading)
            return;
        auto* arguments = new FrameMessageArgs(m_source, text);
        for (auto const& handler : m_message_handlers) {
            HandlerScope scope("Frame.WebMessageReceived");
            handler->Invoke(this, arguments);
        }
        arguments->Release();
    }

    // Ends the frame once; a second call does nothing, so a message step with then_destroyed may
    // be followed by a frame_destroy step for the same id without a second event.
    void destroy()
    {
        if (m_destroyed)
            return;
        // Set before the handlers run, so one that calls IsDestroyed sees TRUE and one that
        // executes a script gets an error.
        m_destroyed = true;
        log({ { "event", "frame_destroyed" }, { "frame", m_id } });
        for (auto const& handler : m_destroyed_handlers) {
            HandlerScope scope("Frame.Destroyed");
            handler->Invoke(this, nullptr);
        }
        // The engine lets go of the host's handlers with the frame.
        m_destroyed_handlers.clear();
        m_navigation_handlers.clear();
        m_content_handlers.clear();
        m_message_handlers.clear();
    }

private:
    // Shared by the add_ calls. The token is the list's size after the append, so within each list
    // the first handler gets 1 and the second 2.
    template<typename Handler>
    HRESULT add(std::vector<Held<Handler>>& list, Handler* handler, EventRegistrationToken* token, char const* call)
    {
        if (!on_engine_thread(call))
            return RPC_E_WRONG_THREAD;
        if (!handler || !token)
            return E_POINTER;
        list.emplace_back(handler);
        token->value = static_cast<int64_t>(list.size());
        return S_OK;
    }
    HRESULT post(char const* kind, LPCWSTR text)
    {
        if (!on_engine_thread("Frame.PostWebMessage"))
            return RPC_E_WRONG_THREAD;
        // Logged before the state decides the result, so a post to a destroyed frame still shows
        // up, marked as such.
        log({ { "event", "frame_post" }, { "frame", m_id }, { "kind", kind }, { "text", narrow(text) }, { "destroyed", m_destroyed } });
        return m_destroyed ? HRESULT_FROM_WIN32(ERROR_INVALID_STATE) : S_OK;
    }

    int m_id;
    std::wstring m_name;
    std::wstring m_source;
    std::string m_source_text;
    // True from the start, because a frame has no document until its first navigate() commits one.
    bool m_loading { true };
    bool m_destroyed { false };
    UINT64 m_navigations { 0 };
    std::vector<Held<ICoreWebView2FrameDestroyedEventHandler>> m_destroyed_handlers;
    std::vector<Held<ICoreWebView2FrameNavigationStartingEventHandler>> m_navigation_handlers;
    std::vector<Held<ICoreWebView2FrameContentLoadingEventHandler>> m_content_handlers;
    std::vector<Held<ICoreWebView2FrameWebMessageReceivedEventHandler>> m_message_handlers;
};

class FrameCreatedArgs final : public ComObject<ICoreWebView2FrameCreatedEventArgs> {
public:
    explicit FrameCreatedArgs(Frame* frame)
        : ComObject({ &IID_ICoreWebView2FrameCreatedEventArgs })
        , m_frame(frame)
    {
    }
    HRESULT STDMETHODCALLTYPE get_Frame(ICoreWebView2Frame** frame) override
    {
        // The caller receives a reference of its own and must release it.
        m_frame->AddRef();
        *frame = m_frame.get();
        return S_OK;
    }

private:
    Held<ICoreWebView2Frame2> m_frame;
};

std::vector<Held<ICoreWebView2FrameCreatedEventHandler>> g_created_handlers;
// Holds the creator's reference to each frame, so a frame outlives its handlers' calls even if the
// host keeps none.
std::map<int, Held<ICoreWebView2Frame2>> g_frames;

// Returns a borrowed pointer, or null for an unknown id. The downcast holds because
// play_frame_step puts nothing but Frame objects into the map.
Frame* frame_of(nlohmann::json const& id)
{
    auto found = g_frames.find(id.get<int>());
    return found == g_frames.end() ? nullptr : static_cast<Frame*>(found->second.get());
}

} // namespace

HRESULT add_frame_created_handler(ICoreWebView2FrameCreatedEventHandler* handler, EventRegistrationToken* token)
{
    if (!on_engine_thread("add_FrameCreated"))
        return RPC_E_WRONG_THREAD;
    if (!handler || !token)
        return E_POINTER;
    log({ { "event", "frame_created_handler" } });
    g_created_handlers.emplace_back(handler);
    token->value = static_cast<int64_t>(g_created_handlers.size());
    return S_OK;
}

// Returns true when the step is a frame step, even if its id is unknown and nothing happens, and
// false when it has none of the four keys. Only the first key found is played. fill is applied to
// message texts alone, not to names or sources.
bool play_frame_step(WebView& web_view, nlohmann::json const& step, std::string (*fill)(std::string))
{
    if (step.contains("frame")) {
        auto const& made = step["frame"];
        auto* frame = new Frame(made.at("id").get<int>(), widen(made.value("name", "")));
        // Takes over the reference from new, hence false. A repeated id replaces the earlier entry
        // and releases that frame without a destroyed event.
        g_frames[frame->id()] = Held<ICoreWebView2Frame2>(frame, false);
        log({ { "event", "frame_created" }, { "frame", frame->id() } });
        auto* arguments = new FrameCreatedArgs(frame);
        for (auto const& handler : g_created_handlers) {
            HandlerScope scope("FrameCreated");
            handler->Invoke(&web_view, arguments);
        }
        arguments->Release();
        // Must follow the created handlers: they register for the frame's events there, and would
        // otherwise miss its first NavigationStarting and ContentLoading.
        frame->navigate(widen(made.at("source").get<std::string>()));
        return true;
    }
    if (step.contains("frame_navigate")) {
        auto const& navigation = step["frame_navigate"];
        if (auto* frame = frame_of(navigation.at("id")))
            frame->navigate(widen(navigation.at("source").get<std::string>()));
        return true;
    }
    if (step.contains("frame_message")) {
        auto const& message = step["frame_message"];
        if (auto* frame = frame_of(message.at("id"))) {
            frame->post_from_document(widen(fill(message.at("text").get<std::string>())));
            // Destroys the frame as soon as the message handlers have returned, so an answer the
            // host sends afterwards meets a destroyed frame.
            if (message.value("then_destroyed", false))
                frame->destroy();
        }
        return true;
    }
    if (step.contains("frame_destroy")) {
        // Here the step's value is the id itself, not an object holding one.
        if (auto* frame = frame_of(step["frame_destroy"]))
            frame->destroy();
        return true;
    }
    return false;
}

void destroy_frames()
{
    // The frames are moved out first, so the loop doesn't depend on g_frames while destroyed
    // handlers run. The local map then drops its references at the end.
    auto frames = std::move(g_frames);
    g_frames.clear();
    for (auto& [id, frame] : frames)
        static_cast<Frame*>(frame.get())->destroy();
}

} // namespace scripted_engine
