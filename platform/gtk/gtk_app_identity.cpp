#include "platform/app_identity.h"

#include <gdk/gdk.h>
#include <glib.h>

#include <string>

namespace casement::platform {

void set_application_identity(std::string_view app_id)
{
    // GDK names X11 windows after these two (WM_CLASS instance and class)
    // and gives the program name to Wayland as the toplevel's app id. Docks
    // match either against the desktop entry's name or its StartupWMClass.
    std::string const id(app_id);
    g_set_prgname(id.c_str());
    gdk_set_program_class(id.c_str());
}

} // namespace casement::platform
