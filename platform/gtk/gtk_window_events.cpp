// What a GTK window and its web view report to the shell: geometry, focus,
// scale and theme changes, close requests, page loads, and files dragged
// onto the window.

#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_web_window.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace casement::platform {

namespace {

GtkWebWindow* self_of(gpointer data)
{
    return static_cast<GtkWebWindow*>(data);
}

std::vector<std::string> paths_of(GtkSelectionData* data)
{
    std::vector<std::string> paths;
    gchar** uris = data ? gtk_selection_data_get_uris(data) : nullptr;
    for (gchar** uri = uris; uri && *uri; ++uri) {
        if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
            paths.emplace_back(path);
            g_free(path);
        }
    }
    g_strfreev(uris);
    return paths;
}

} // namespace

void GtkWebWindow::report(WindowEvent const& event)
{
    if (m_client)
        m_client->window_event(*this, event);
}

void GtkWebWindow::connect_window_events()
{
    g_signal_connect(m_window, "configure-event", G_CALLBACK((+[](GtkWidget*, GdkEventConfigure*, gpointer data) -> gboolean {
        auto* self = self_of(data);
        for (auto const& event : self->m_geometry_reports.changes(self->inner_size(), self->inner_position()))
            self->report(event);
        return FALSE;
    })),
        this);
    g_signal_connect(m_window, "delete-event", G_CALLBACK((+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
        auto* self = self_of(data);
        return self->m_client && self->m_client->close_requested(*self);
    })),
        this);
    g_signal_connect(m_window, "focus-in-event", G_CALLBACK((+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
        self_of(data)->report(WindowEvent { .kind = WindowEvent::Kind::Focused });
        return FALSE;
    })),
        this);
    g_signal_connect(m_window, "focus-out-event", G_CALLBACK((+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
        self_of(data)->report(WindowEvent { .kind = WindowEvent::Kind::Blurred });
        return FALSE;
    })),
        this);
    g_signal_connect(m_window, "notify::scale-factor", G_CALLBACK((+[](GObject*, GParamSpec*, gpointer data) {
        auto* self = self_of(data);
        double scale = self->scale_factor();
        if (scale == self->m_reported_scale)
            return;
        self->m_reported_scale = scale;
        self->report(WindowEvent { .kind = WindowEvent::Kind::ScaleChanged, .size = self->inner_size(), .scale_factor = scale });
    })),
        this);
    m_reported_scale = scale_factor();
    if (GtkSettings* settings = gtk_widget_get_settings(m_window)) {
        auto theme_changed = +[](GObject*, GParamSpec*, gpointer data) {
            auto* self = self_of(data);
            self->report(WindowEvent { .kind = WindowEvent::Kind::ThemeChanged, .theme = self->theme() });
        };
        g_signal_connect_object(
            settings, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(theme_changed), m_window, G_CONNECT_SWAPPED);
        g_signal_connect_object(settings, "notify::gtk-theme-name", G_CALLBACK(theme_changed), m_window, G_CONNECT_SWAPPED);
    }
    // A document is the web view's from the moment its navigation commits:
    // until then the previous one still shows and may still call. WebKit has
    // one top-level load at a time (a new one cancels the one on its way),
    // so one id stands for it in the navigation window.
    g_signal_connect(m_web_view, "load-changed", G_CALLBACK((+[](WebKitWebView* web_view, WebKitLoadEvent event, gpointer data) {
        auto* self = self_of(data);
        if (event == WEBKIT_LOAD_STARTED)
            self->m_navigation.started(kTopLevelLoad);
        // A load that fails (a download, a cancel, a network error) is
        // finished right after "load-failed"; before its commit it leaves
        // the document shown.
        if (event == WEBKIT_LOAD_FINISHED)
            self->end_top_level_load();
        if (event != WEBKIT_LOAD_COMMITTED)
            return;
        self->m_navigation.committed(kTopLevelLoad);
        char const* address = webkit_web_view_get_uri(web_view);
        self->m_document_address = address ? std::optional<std::string>(address) : std::nullopt;
        self->page_committed(address);
        if (self->m_client)
            self->m_client->page_load_started(*self);
    })),
        this);
}

// The scripts held for the document still shown run in it now.
void GtkWebWindow::end_top_level_load()
{
    for (auto const& script : m_navigation.completed(kTopLevelLoad))
        evaluate_script(script);
}

// Files dragged onto the window belong to the shell: without this the web
// view would navigate to the first dropped file. These handlers run before
// the web view's own and keep the drag from it; the shell reports it as
// drag events instead. GTK announces a leave just before a drop, so a leave
// is reported only when no drop follows it in the same dispatch.
void GtkWebWindow::take_file_drops()
{
    auto* widget = GTK_WIDGET(m_web_view);
    static GdkAtom const uri_list = gdk_atom_intern_static_string("text/uri-list");
    g_signal_connect(widget, "drag-motion",
        G_CALLBACK((+[](GtkWidget* target, GdkDragContext* context, int x, int y, guint time, gpointer data) -> gboolean {
            auto* self = self_of(data);
            gdk_drag_status(context, GDK_ACTION_COPY, time);
            Position position { x * self->scale_factor(), y * self->scale_factor() };
            if (!self->m_drag_inside) {
                // The paths arrive with the data; drag-enter is reported then.
                self->m_drag_inside = true;
                self->m_drag_dropping = false;
                self->m_drag_leave_pending = false;
                g_object_set_data(G_OBJECT(target), "casement-drag-x", GINT_TO_POINTER(x));
                g_object_set_data(G_OBJECT(target), "casement-drag-y", GINT_TO_POINTER(y));
                gtk_drag_get_data(target, context, uri_list, time);
                return TRUE;
            }
            self->report(WindowEvent { .kind = WindowEvent::Kind::DragOver, .position = position });
            return TRUE;
        })),
        this);
    g_signal_connect(widget, "drag-leave", G_CALLBACK((+[](GtkWidget* target, GdkDragContext*, guint, gpointer data) {
        g_signal_stop_emission_by_name(target, "drag-leave");
        auto* self = self_of(data);
        self->m_drag_inside = false;
        self->m_drag_leave_pending = true;
        // A drop, if one comes, is announced in this same dispatch.
        self->later([](GtkWebWindow& window) {
            if (window.m_drag_leave_pending && !window.m_drag_inside)
                window.report(WindowEvent { .kind = WindowEvent::Kind::DragLeft });
            window.m_drag_leave_pending = false;
        });
    })),
        this);
    g_signal_connect(widget, "drag-drop",
        G_CALLBACK((+[](GtkWidget* target, GdkDragContext* context, int x, int y, guint time, gpointer data) -> gboolean {
            auto* self = self_of(data);
            self->m_drag_dropping = true;
            self->m_drag_leave_pending = false;
            g_object_set_data(G_OBJECT(target), "casement-drag-x", GINT_TO_POINTER(x));
            g_object_set_data(G_OBJECT(target), "casement-drag-y", GINT_TO_POINTER(y));
            gtk_drag_get_data(target, context, uri_list, time);
            return TRUE;
        })),
        this);
    g_signal_connect(widget, "drag-data-received",
        G_CALLBACK((+[](GtkWidget* target, GdkDragContext* context, int, int, GtkSelectionData* selection, guint, guint time,
                         gpointer data) {
            g_signal_stop_emission_by_name(target, "drag-data-received");
            auto* self = self_of(data);
            double scale = self->scale_factor();
            Position position { GPOINTER_TO_INT(g_object_get_data(G_OBJECT(target), "casement-drag-x")) * scale,
                GPOINTER_TO_INT(g_object_get_data(G_OBJECT(target), "casement-drag-y")) * scale };
            if (self->m_drag_dropping) {
                self->m_drag_dropping = false;
                self->m_drag_inside = false;
                gtk_drag_finish(context, TRUE, FALSE, time);
                self->report(WindowEvent { .kind = WindowEvent::Kind::DragDropped, .position = position, .paths = paths_of(selection) });
                return;
            }
            self->m_drag_paths = paths_of(selection);
            self->report(WindowEvent { .kind = WindowEvent::Kind::DragEntered, .position = position, .paths = self->m_drag_paths });
        })),
        this);
}

} // namespace casement::platform
