#pragma once

// What happens to a response that the web view does not show but downloads
// (a "Content-Disposition: attachment" answer, a link with a download
// attribute), from any frame.

typedef struct _WebKitWebContext WebKitWebContext;

namespace casement::platform {

// Saves every download of the context's web views into the user's download
// folder under a safe name of its own, without asking and without replacing
// any file; cancels it when the user has no download folder.
void take_downloads(WebKitWebContext*);

} // namespace casement::platform
