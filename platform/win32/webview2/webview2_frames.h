#pragma once

#include "platform/win32/webview2/webview2_sdk.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace casement::platform {

// The frames of a web view's top-level document, as the engine hands them
// over (ICoreWebView2_4's FrameCreated). A frame's own message channel names
// the frame's document (its Source is set by the engine), so its calls need
// no invocation key; its answers go back through the frame's ExecuteScript.
// Every document a frame commits gets a token of its own: a script for a
// token runs in that document only, never in the frame's next document, nor
// once the frame is gone. Main thread only.
class WebView2Frames {
public:
    // What a frame document posted: its text, the document's address as the
    // engine knows it, and the document's token.
    using MessageSink = std::function<void(std::string text, std::string document_address, uint64_t frame)>;

    WebView2Frames() = default;
    WebView2Frames(WebView2Frames const&) = delete;
    WebView2Frames& operator=(WebView2Frames const&) = delete;

    // Starts hearing the frames of `web_view`; a runtime without frame
    // events leaves frames to scheme requests alone.
    HRESULT attach(ICoreWebView2* web_view, MessageSink);
    // Runs `script` in the frame document that `frame` names, if it is
    // still the frame's document.
    void evaluate(uint64_t frame, std::wstring const& script);
    // Lets go of every frame (the web view is closing).
    void clear();

private:
    // The token of one frame's current document; 0 while it has none (its
    // navigation started and no new document has committed yet).
    struct Current {
        uint64_t token { 0 };
    };
    HRESULT frame_created(ICoreWebView2Frame*);
    void retire(Current&);
    void commit(Current&, ICoreWebView2Frame2*);

    MessageSink m_sink;
    // Engine callbacks hold a weak reference to this.
    std::shared_ptr<WebView2Frames*> m_self { std::make_shared<WebView2Frames*>(this) };
    std::map<uint64_t, ComPtr<ICoreWebView2Frame2>> m_documents;
    uint64_t m_last_token { 0 };
};

} // namespace casement::platform
