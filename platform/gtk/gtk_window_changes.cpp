// How a GTK window and its WebKitGTK web view carry out the changes a page
// asks for: one small function per kind of change. Values arrive in physical
// pixels; GTK works in logical units.

#include "platform/core/size_limits.h"
#include "platform/core/unsupported_window_changes.h"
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
template<typename Begin> void begin_pointer_drag(GtkWidget* window, Begin begin)
{
    int x = 0, y = 0;
    if (GdkDevice* pointer = pointer_of(window))
        gdk_device_get_position(pointer, nullptr, &x, &y);
    begin(x, y);
}

} // namespace

void GtkWebWindow::later(void (*work)(GtkWebWindow&))
{
    m_backend.later(*this, work);
}

// Applies one change to a window that still has its widgets. Each function
// answers whether GTK offers the change.
class GtkWindowChanger : public UnsupportedWindowChanges {
public:
    using UnsupportedWindowChanges::operator();

    explicit GtkWindowChanger(GtkWebWindow& self)
        : m_self(self)
        , m_window(GTK_WINDOW(self.m_window))
        , m_scale(self.scale_factor())
    {
    }

    bool operator()(change::Center const&)
    {
        auto monitor = m_self.current_monitor();
        if (!monitor)
            return true;
        Size outer = m_self.outer_size();
        double x = monitor->work_area_position.x + (monitor->work_area_size.width - outer.width) / 2;
        double y = monitor->work_area_position.y + (monitor->work_area_size.height - outer.height) / 2;
        gtk_window_move(m_window, units(std::max(x, monitor->work_area_position.x)), units(std::max(y, monitor->work_area_position.y)));
        return true;
    }
    bool operator()(change::Close const&)
    {
        // As the close button does: the page may still take the close over.
        m_self.later([](GtkWebWindow& self) {
            if (self.m_window)
                gtk_window_close(GTK_WINDOW(self.m_window));
        });
        return true;
    }
    bool operator()(change::Destroy const&)
    {
        m_self.later([](GtkWebWindow& self) {
            if (self.m_window)
                gtk_widget_destroy(self.m_window);
        });
        return true;
    }
    bool operator()(change::Hide const&) { return done(gtk_widget_hide, m_self.m_window); }
    bool operator()(change::Show const&) { return done(gtk_widget_show, m_self.m_window); }
    bool operator()(change::Maximize const&) { return done(gtk_window_maximize, m_window); }
    bool operator()(change::Unmaximize const&) { return done(gtk_window_unmaximize, m_window); }
    bool operator()(change::Minimize const&) { return done(gtk_window_iconify, m_window); }
    bool operator()(change::Unminimize const&) { return done(gtk_window_deiconify, m_window); }
    bool operator()(change::Focus const&) { return done(gtk_window_present, m_window); }
    bool operator()(change::StartDragging const&)
    {
        begin_pointer_drag(
            m_self.m_window, [window = m_window](int x, int y) { gtk_window_begin_move_drag(window, 1, x, y, GDK_CURRENT_TIME); });
        return true;
    }
    bool operator()(change::StartResizeDragging const& change)
    {
        begin_pointer_drag(m_self.m_window, [window = m_window, edge = gdk_edge(change.edge)](int x, int y) {
            gtk_window_begin_resize_drag(window, edge, 1, x, y, GDK_CURRENT_TIME);
        });
        return true;
    }
    bool operator()(change::RequestAttention const& change)
    {
        gtk_window_set_urgency_hint(m_window, change.kind != AttentionKind::None);
        return true;
    }

    bool operator()(change::Size const& change)
    {
        gtk_window_resize(m_window, std::max(1, units(change.size.width)), std::max(1, units(change.size.height)));
        return true;
    }
    bool operator()(change::MinSize const& change) { return size_limits(with_minimum_size(m_self.m_size_limits, change.size, m_scale)); }
    bool operator()(change::MaxSize const& change) { return size_limits(with_maximum_size(m_self.m_size_limits, change.size, m_scale)); }
    bool operator()(change::Constraints const& change) { return size_limits(logical_size_limits(change.bounds, m_scale)); }
    bool operator()(change::Position const& change)
    {
        gtk_window_move(m_window, units(change.position.x), units(change.position.y));
        return true;
    }
    bool operator()(change::CursorPosition const& change)
    {
        GdkWindow* native = gtk_widget_get_window(m_self.m_window);
        GdkDevice* pointer = pointer_of(m_self.m_window);
        if (!native || !pointer)
            return true;
        int x = 0, y = 0;
        gdk_window_get_origin(native, &x, &y);
        gdk_device_warp(pointer, gtk_widget_get_screen(m_self.m_window), x + units(change.position.x), y + units(change.position.y));
        return true;
    }

    bool operator()(change::AlwaysOnBottom const& change) { return done(gtk_window_set_keep_below, m_window, change.on); }
    bool operator()(change::AlwaysOnTop const& change)
    {
        gtk_window_set_keep_above(m_window, change.on);
        m_self.m_always_on_top = change.on;
        return true;
    }
    bool operator()(change::Closable const& change) { return done(gtk_window_set_deletable, m_window, change.on); }
    bool operator()(change::Decorations const& change) { return done(gtk_window_set_decorated, m_window, change.on); }
    bool operator()(change::Enabled const& change) { return done(gtk_widget_set_sensitive, m_self.m_window, change.on); }
    bool operator()(change::Focusable const& change) { return done(gtk_window_set_accept_focus, m_window, change.on); }
    bool operator()(change::Fullscreen const& change) { return fullscreen(change.on); }
    bool operator()(change::SimpleFullscreen const& change) { return fullscreen(change.on); }
    bool operator()(change::IgnoreCursorEvents const& change)
    {
        // An empty input shape lets pointer events through to what is below.
        cairo_region_t* empty = change.on ? cairo_region_create() : nullptr;
        gtk_widget_input_shape_combine_region(m_self.m_window, empty);
        if (empty)
            cairo_region_destroy(empty);
        return true;
    }
    bool operator()(change::Maximizable const& change)
    {
        // GTK has no such window property; the shell's own maximise toggle
        // and the is_maximizable answer follow it.
        m_self.m_maximizable = change.on;
        return true;
    }
    bool operator()(change::Resizable const& change) { return done(gtk_window_set_resizable, m_window, change.on); }
    bool operator()(change::SkipTaskbar const& change)
    {
        gtk_window_set_skip_taskbar_hint(m_window, change.on);
        gtk_window_set_skip_pager_hint(m_window, change.on);
        return true;
    }
    bool operator()(change::VisibleOnAllWorkspaces const& change)
    {
        if (change.on)
            gtk_window_stick(m_window);
        else
            gtk_window_unstick(m_window);
        return true;
    }

    bool operator()(change::Title const& change) { return done(gtk_window_set_title, m_window, change.title.c_str()); }
    // The web view covers the client area, so its colour is what shows.
    bool operator()(change::BackgroundColor const& change) { return background(change.color); }
    bool operator()(change::Icon const& change)
    {
        GdkPixbuf* pixbuf = pixbuf_from_rgba(RgbaImage { change.image.width, change.image.height, change.image.pixels });
        if (!pixbuf)
            return true;
        gtk_window_set_icon(m_window, pixbuf);
        g_object_unref(pixbuf);
        return true;
    }

    bool operator()(change::WebViewShow const&) { return done(gtk_widget_show, GTK_WIDGET(m_self.m_web_view)); }
    bool operator()(change::WebViewHide const&) { return done(gtk_widget_hide, GTK_WIDGET(m_self.m_web_view)); }
    bool operator()(change::WebViewFocus const&) { return done(gtk_widget_grab_focus, GTK_WIDGET(m_self.m_web_view)); }
    bool operator()(change::WebViewZoom const& change) { return done(webkit_web_view_set_zoom_level, m_self.m_web_view, change.factor); }
    bool operator()(change::WebViewBackgroundColor const& change) { return background(change.color); }
    bool operator()(change::ClearBrowsingData const&)
    {
        WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(webkit_web_view_get_context(m_self.m_web_view));
        webkit_website_data_manager_clear(data, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, nullptr, nullptr);
        return true;
    }
    bool operator()(change::Print const&)
    {
        // The print dialog is modal: open it after the page has its answer.
        m_self.later([](GtkWebWindow& self) {
            if (!self.m_web_view)
                return;
            WebKitPrintOperation* operation = webkit_print_operation_new(self.m_web_view);
            webkit_print_operation_run_dialog(operation, GTK_WINDOW(self.m_window));
            g_object_unref(operation);
        });
        return true;
    }

    // No simple GTK counterpart besides those of UnsupportedWindowChanges:
    // per-window themes, capture protection, cursor visibility and grab over
    // a web view that sets its own cursor, and a minimise switch (the window
    // manager owns the minimise button).
    bool operator()(change::ContentProtected const&) { return false; }
    bool operator()(change::CursorGrab const&) { return false; }
    bool operator()(change::CursorVisible const&) { return false; }
    bool operator()(change::Minimizable const&) { return false; }
    bool operator()(change::ThemeOverride const&) { return false; }

private:
    // Calls a GTK setter that cannot fail.
    template<typename Function, typename... Arguments> static bool done(Function function, Arguments... arguments)
    {
        function(arguments...);
        return true;
    }

    int units(double pixels) const { return static_cast<int>(pixels / m_scale + 0.5); }

    bool size_limits(SizeConstraints const& limits)
    {
        m_self.m_size_limits = limits;
        m_self.apply_size_limits();
        return true;
    }

    bool fullscreen(bool on)
    {
        if (on)
            gtk_window_fullscreen(m_window);
        else
            gtk_window_unfullscreen(m_window);
        return true;
    }

    bool background(std::optional<Rgba> const& color)
    {
        GdkRGBA gdk = gdk_color(color);
        webkit_web_view_set_background_color(m_self.m_web_view, &gdk);
        return true;
    }

    GtkWebWindow& m_self;
    GtkWindow* m_window;
    double m_scale;
};

bool GtkWebWindow::apply(WindowChange const& change)
{
    if (!m_window || !m_web_view)
        return true; // being destroyed: nothing left to change
    return std::visit(GtkWindowChanger(*this), change);
}

} // namespace casement::platform
