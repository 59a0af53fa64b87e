#pragma once

// The scripted engine's frames: the top-level document's iframes as the
// engine hands them to the host (ICoreWebView2_4's FrameCreated, with an
// ICoreWebView2Frame2 each). A frame's web messages carry its own document's
// address as their Source, set by the engine; scripts and messages the host
// sends to a frame are logged with the frame's id, so that a test sees which
// document they reached. Only frames whose parent is the top-level document
// are announced, as in this runtime: nested frames never are.

#include "com_object.h"

#include <nlohmann/json.hpp>

#include <WebView2.h>

namespace scripted_engine {

class WebView;

HRESULT add_frame_created_handler(ICoreWebView2FrameCreatedEventHandler*, EventRegistrationToken*);

// Whether `step` is a frame step, which it then plays:
//   {"frame": {"id", "source", "name"}}   an iframe appears in the top-level
//       document and loads `source` (FrameCreated, then its navigation)
//   {"frame_navigate": {"id", "source"}}   the frame loads another document
//   {"frame_message": {"id", "text", "then_destroyed"}}   the frame's
//       document posts `text` (window.chrome.webview.postMessage); its
//       Source is the frame's document address. With "then_destroyed" the
//       iframe is removed right after, before the host has answered.
//   {"frame_destroy": id}   the iframe is removed
// Strings may hold "{key}", filled by `fill`.
bool play_frame_step(WebView&, nlohmann::json const& step, std::string (*fill)(std::string));

// The top-level document was replaced: every frame of the old one is
// destroyed.
void destroy_frames();

} // namespace scripted_engine
