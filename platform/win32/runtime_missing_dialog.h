#pragma once

namespace casement::platform {

// Tells the user that no WebView2 runtime was found, with a link to its
// download page, and returns once the dialog is dismissed (OK, Escape or the
// close button). A click on the link opens it in the default browser and
// leaves the dialog open.
void show_runtime_missing_dialog();

} // namespace casement::platform
