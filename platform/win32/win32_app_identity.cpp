#include "platform/app_identity.h"
#include "platform/win32/win32_text.h"

#include <windows.h>

#include <shobjidl.h>

namespace casement::platform {

void set_application_identity(std::string_view app_id)
{
    // The taskbar groups windows, and pins them, under the process's
    // application user model id; the installer's Start-menu shortcut carries
    // the same one, so a pinned shortcut and the running program are one
    // button. Failing here only costs the grouping, so the result is not
    // checked.
    if (auto wide = utf8_to_wide(app_id))
        (void)SetCurrentProcessExplicitAppUserModelID(wide->c_str());
}

} // namespace casement::platform
