#include "platform/app_identity.h"

#include <glib.h>
#include <gtk/gtk.h>

#include <string>

namespace casement::platform {

void set_application_identity(std::string_view app_id)
{
    // GDK names X11 windows after these two (WM_CLASS instance and class)
    // and gives the program name to Wayland as the toplevel's app id. Docks
    // match either against the desktop entry's name or its StartupWMClass.
    // GTK's first stage of start-up (no display yet) sets the program class
    // to the program name with its first letter in upper case, so the class
    // is set after it and before the display is opened, whose leader window
    // takes it too.
    std::string const id(app_id);
    g_set_prgname(id.c_str());
    gtk_parse_args(nullptr, nullptr);
    gdk_set_program_class(id.c_str());
}

} // namespace casement::platform
