// How a GTK window and its WebKitGTK web view carry out the changes a page
// asks for. Values arrive in physical pixels; GTK works in logical units.

#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_pixbuf.h"
#include "platform/gtk/gtk_web_window.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>

namespace casement::platform {

namespace {

GdkDevice* pointer_of(GtkWidget* widget)
{
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget));
    return seat ? gdk_seat_get_pointer(seat) : nullptr;
}

GdkWindowEdge gdk_edge(ResizeEdge edge)
{
    switch (edge) {
    case ResizeEdge::East:
        return GDK_WINDOW_EDGE_EAST;
    case ResizeEdge::North:
        return GDK_WINDOW_EDGE_NORTH;
    case ResizeEdge::NorthEast:
        return GDK_WINDOW_EDGE_NORTH_EAST;
    case ResizeEdge::NorthWest:
        return GDK_WINDOW_EDGE_NORTH_WEST;
    case ResizeEdge::South:
        return GDK_WINDOW_EDGE_SOUTH;
    case ResizeEdge::SouthEast:
        return GDK_WINDOW_EDGE_SOUTH_EAST;
    case ResizeEdge::SouthWest:
        return GDK_WINDOW_EDGE_SOUTH_WEST;
    case ResizeEdge::West:
        return GDK_WINDOW_EDGE_WEST;
    }
    return GDK_WINDOW_EDGE_SOUTH_EAST;
}

GdkRGBA gdk_color(std::optional<Rgba> const& color)
{
    if (!color)
        return GdkRGBA { 1, 1, 1, 1 };
    return GdkRGBA { color->red / 255.0, color->green / 255.0, color->blue / 255.0, color->alpha / 255.0 };
}

// A move or resize drag that follows the pointer from where it is now.
template<typename Begin>
void begin_pointer_drag(GtkWidget* window, Begin begin)
{
    int x = 0, y = 0;
    if (GdkDevice* pointer = pointer_of(window))
        gdk_device_get_position(pointer, nullptr, &x, &y);
    begin(x, y);
}

} // namespace

void GtkWebWindow::later(void (*work)(GtkWebWindow&))
{
    m_backend.post_to_main([&backend = m_backend, label = m_label, work] {
        if (auto* window = backend.find_window(label))
            work(static_cast<GtkWebWindow&>(*window));
    });
}

bool GtkWebWindow::apply(WindowChange const& change)
{
    if (!m_window || !m_web_view)
        return true; // being destroyed: nothing left to change
    using Kind = WindowChange::Kind;
    auto* window = GTK_WINDOW(m_window);
    double scale = scale_factor();
    auto units = [scale](double pixels) { return static_cast<int>(pixels / scale + 0.5); };

    switch (change.kind) {
    case Kind::Center: {
        auto monitor = current_monitor();
        if (!monitor)
            return true;
        Size outer = outer_size();
        double x = monitor->work_area_position.x + (monitor->work_area_size.width - outer.width) / 2;
        double y = monitor->work_area_position.y + (monitor->work_area_size.height - outer.height) / 2;
        gtk_window_move(window, units(std::max(x, monitor->work_area_position.x)), units(std::max(y, monitor->work_area_position.y)));
        return true;
    }
    case Kind::Close:
        // As the close button does: the page may still take the close over.
        later([](GtkWebWindow& self) {
            if (self.m_window)
                gtk_window_close(GTK_WINDOW(self.m_window));
        });
        return true;
    case Kind::Destroy:
        later([](GtkWebWindow& self) {
            if (self.m_window)
                gtk_widget_destroy(self.m_window);
        });
        return true;
    case Kind::Hide:
        gtk_widget_hide(m_window);
        return true;
    case Kind::Show:
        gtk_widget_show(m_window);
        return true;
    case Kind::Maximize:
        gtk_window_maximize(window);
        return true;
    case Kind::Unmaximize:
        gtk_window_unmaximize(window);
        return true;
    case Kind::Minimize:
        gtk_window_iconify(window);
        return true;
    case Kind::Unminimize:
        gtk_window_deiconify(window);
        return true;
    case Kind::Focus:
        gtk_window_present(window);
        return true;
    case Kind::StartDragging:
        begin_pointer_drag(m_window, [window](int x, int y) { gtk_window_begin_move_drag(window, 1, x, y, GDK_CURRENT_TIME); });
        return true;
    case Kind::StartResizeDragging:
        begin_pointer_drag(m_window,
            [window, edge = gdk_edge(change.edge)](int x, int y) { gtk_window_begin_resize_drag(window, edge, 1, x, y, GDK_CURRENT_TIME); });
        return true;
    case Kind::RequestAttention:
        gtk_window_set_urgency_hint(window, change.attention != AttentionKind::None);
        return true;
    case Kind::Size:
        gtk_window_resize(window, std::max(1, units(change.size.width)), std::max(1, units(change.size.height)));
        return true;
    case Kind::MinSize:
    case Kind::MaxSize: {
        std::optional<double> width, height;
        if (change.optional_size) {
            width = change.optional_size->width / scale;
            height = change.optional_size->height / scale;
        }
        if (change.kind == Kind::MinSize) {
            m_size_limits.min_width = width;
            m_size_limits.min_height = height;
        } else {
            m_size_limits.max_width = width;
            m_size_limits.max_height = height;
        }
        apply_size_limits();
        return true;
    }
    case Kind::SizeConstraints: {
        auto to_units = [scale](std::optional<double> pixels) { return pixels ? std::optional<double>(*pixels / scale) : std::nullopt; };
        auto const& bounds = change.constraints;
        m_size_limits = { to_units(bounds.min_width), to_units(bounds.min_height), to_units(bounds.max_width), to_units(bounds.max_height) };
        apply_size_limits();
        return true;
    }
    case Kind::Position:
        gtk_window_move(window, units(change.position.x), units(change.position.y));
        return true;
    case Kind::CursorPosition: {
        // Relative to the window's client area.
        GdkWindow* native = gtk_widget_get_window(m_window);
        GdkDevice* pointer = pointer_of(m_window);
        if (!native || !pointer)
            return true;
        int x = 0, y = 0;
        gdk_window_get_origin(native, &x, &y);
        gdk_device_warp(pointer, gtk_widget_get_screen(m_window), x + units(change.position.x), y + units(change.position.y));
        return true;
    }
    case Kind::AlwaysOnBottom:
        gtk_window_set_keep_below(window, change.on);
        return true;
    case Kind::AlwaysOnTop:
        gtk_window_set_keep_above(window, change.on);
        m_always_on_top = change.on;
        return true;
    case Kind::Closable:
        gtk_window_set_deletable(window, change.on);
        return true;
    case Kind::Decorations:
        gtk_window_set_decorated(window, change.on);
        return true;
    case Kind::Enabled:
        gtk_widget_set_sensitive(m_window, change.on);
        return true;
    case Kind::Focusable:
        gtk_window_set_accept_focus(window, change.on);
        return true;
    case Kind::Fullscreen:
    case Kind::SimpleFullscreen:
        if (change.on)
            gtk_window_fullscreen(window);
        else
            gtk_window_unfullscreen(window);
        return true;
    case Kind::IgnoreCursorEvents: {
        // An empty input shape lets pointer events through to what is below.
        cairo_region_t* empty = change.on ? cairo_region_create() : nullptr;
        gtk_widget_input_shape_combine_region(m_window, empty);
        if (empty)
            cairo_region_destroy(empty);
        return true;
    }
    case Kind::Maximizable:
        // GTK has no such window property; the shell's own maximise toggle
        // and the is_maximizable answer follow it.
        m_maximizable = change.on;
        return true;
    case Kind::Resizable:
        gtk_window_set_resizable(window, change.on);
        return true;
    case Kind::SkipTaskbar:
        gtk_window_set_skip_taskbar_hint(window, change.on);
        gtk_window_set_skip_pager_hint(window, change.on);
        return true;
    case Kind::VisibleOnAllWorkspaces:
        if (change.on)
            gtk_window_stick(window);
        else
            gtk_window_unstick(window);
        return true;
    case Kind::Title:
        gtk_window_set_title(window, change.text.c_str());
        return true;
    case Kind::BackgroundColor:
    case Kind::WebviewBackgroundColor: {
        // The web view covers the client area, so its colour is what shows.
        GdkRGBA color = gdk_color(change.color);
        webkit_web_view_set_background_color(m_web_view, &color);
        return true;
    }
    case Kind::Icon: {
        GdkPixbuf* pixbuf = pixbuf_from_rgba(RgbaImage { change.icon_width, change.icon_height, change.icon_pixels });
        if (!pixbuf)
            return true;
        gtk_window_set_icon(window, pixbuf);
        g_object_unref(pixbuf);
        return true;
    }
    case Kind::WebviewShow:
        gtk_widget_show(GTK_WIDGET(m_web_view));
        return true;
    case Kind::WebviewHide:
        gtk_widget_hide(GTK_WIDGET(m_web_view));
        return true;
    case Kind::WebviewFocus:
        gtk_widget_grab_focus(GTK_WIDGET(m_web_view));
        return true;
    case Kind::WebviewZoom:
        webkit_web_view_set_zoom_level(m_web_view, change.number.value_or(1));
        return true;
    case Kind::ClearBrowsingData: {
        WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(webkit_web_view_get_context(m_web_view));
        webkit_website_data_manager_clear(data, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, nullptr, nullptr);
        return true;
    }
    case Kind::Print:
        // The print dialog is modal: open it after the page has its answer.
        later([](GtkWebWindow& self) {
            if (!self.m_web_view)
                return;
            WebKitPrintOperation* operation = webkit_print_operation_new(self.m_web_view);
            webkit_print_operation_run_dialog(operation, GTK_WINDOW(self.m_window));
            g_object_unref(operation);
        });
        return true;
    // No simple GTK counterpart: per-window themes, title bar styles, window
    // effects and shadows, capture protection, taskbar badges, progress and
    // overlay icons, cursor icon, visibility and grab over a web view that
    // sets its own cursor, and a minimise switch (the window manager owns
    // the minimise button).
    case Kind::ContentProtected:
    case Kind::CursorGrab:
    case Kind::CursorVisible:
    case Kind::CursorIcon:
    case Kind::Minimizable:
    case Kind::Shadow:
    case Kind::Theme:
    case Kind::TitleBarStyle:
    case Kind::BadgeCount:
    case Kind::ProgressBar:
    case Kind::OverlayIcon:
    case Kind::Effects:
        return false;
    }
    return false;
}

} // namespace casement::platform
