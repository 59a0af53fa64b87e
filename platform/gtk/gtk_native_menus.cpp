#include "platform/gtk/gtk_native_menus.h"
#include "platform/core/window_menu_items.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_pixbuf.h"
#include "platform/gtk/gtk_web_window.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace casement::platform {

// What a shown item needs to be updated and to act: kept on the widget.
struct GtkNativeMenus::ShownItem {
    MenuItemKey key { 0 };
    MenuEntryKind kind { MenuEntryKind::Normal };
    PredefinedMenuItem predefined { PredefinedMenuItem::Separator };
    std::optional<AboutMetadata> about;
    std::string window_label;
    GtkWidget* item { nullptr };
    GtkWidget* box { nullptr };
    GtkWidget* image { nullptr };
    GtkWidget* label { nullptr };
    // The bar's shortcut group (popups have none) and the shortcut installed in it.
    GtkAccelGroup* accelerators { nullptr };
    guint installed_key { 0 };
    GdkModifierType installed_modifiers {};
};

namespace {

constexpr char kShownItemKey[] = "shell-menu-entry";
constexpr int kMenuIconSize = 16;

// Windows-style "&File" mnemonics become GTK's "_File"; "&&" is a literal
// "&", and a literal "_" must be doubled.
std::string mnemonic_text(std::string_view text)
{
    std::string converted;
    converted.reserve(text.size());
    for (size_t index = 0; index < text.size(); ++index) {
        char character = text[index];
        if (character == '&') {
            if (index + 1 < text.size() && text[index + 1] == '&') {
                converted += '&';
                ++index;
            } else {
                converted += '_';
            }
        } else if (character == '_') {
            converted += "__";
        } else {
            converted += character;
        }
    }
    return converted;
}

guint keyval_of(NamedKey key)
{
    switch (key) {
    case NamedKey::Space:
        return GDK_KEY_space;
    case NamedKey::Tab:
        return GDK_KEY_Tab;
    case NamedKey::Enter:
        return GDK_KEY_Return;
    case NamedKey::Escape:
        return GDK_KEY_Escape;
    case NamedKey::Backspace:
        return GDK_KEY_BackSpace;
    case NamedKey::Delete:
        return GDK_KEY_Delete;
    case NamedKey::Insert:
        return GDK_KEY_Insert;
    case NamedKey::Home:
        return GDK_KEY_Home;
    case NamedKey::End:
        return GDK_KEY_End;
    case NamedKey::PageUp:
        return GDK_KEY_Page_Up;
    case NamedKey::PageDown:
        return GDK_KEY_Page_Down;
    case NamedKey::ArrowUp:
        return GDK_KEY_Up;
    case NamedKey::ArrowDown:
        return GDK_KEY_Down;
    case NamedKey::ArrowLeft:
        return GDK_KEY_Left;
    case NamedKey::ArrowRight:
        return GDK_KEY_Right;
    case NamedKey::Plus:
        return GDK_KEY_plus;
    case NamedKey::Minus:
        return GDK_KEY_minus;
    case NamedKey::Equal:
        return GDK_KEY_equal;
    case NamedKey::Comma:
        return GDK_KEY_comma;
    case NamedKey::Period:
        return GDK_KEY_period;
    case NamedKey::Slash:
        return GDK_KEY_slash;
    case NamedKey::Backslash:
        return GDK_KEY_backslash;
    case NamedKey::Semicolon:
        return GDK_KEY_semicolon;
    case NamedKey::Quote:
        return GDK_KEY_apostrophe;
    case NamedKey::Backquote:
        return GDK_KEY_grave;
    case NamedKey::BracketLeft:
        return GDK_KEY_bracketleft;
    case NamedKey::BracketRight:
        return GDK_KEY_bracketright;
    case NamedKey::PrintScreen:
        return GDK_KEY_Print;
    case NamedKey::Pause:
        return GDK_KEY_Pause;
    case NamedKey::ContextMenu:
        return GDK_KEY_Menu;
    }
    return 0;
}

guint keyval_of(MenuKey const& key)
{
    switch (key.kind) {
    case MenuKey::Kind::Letter:
        return GDK_KEY_a + static_cast<guint>(key.value - 'A');
    case MenuKey::Kind::Digit:
        return GDK_KEY_0 + static_cast<guint>(key.value - '0');
    case MenuKey::Kind::Function:
        return GDK_KEY_F1 + static_cast<guint>(key.value - 1);
    case MenuKey::Kind::Named:
        return keyval_of(key.named_key());
    }
    return 0;
}

GdkModifierType modifiers_of(uint8_t modifiers)
{
    int mask = 0;
    if (modifiers & MenuAccelerator::Ctrl)
        mask |= GDK_CONTROL_MASK;
    if (modifiers & MenuAccelerator::Shift)
        mask |= GDK_SHIFT_MASK;
    if (modifiers & MenuAccelerator::Alt)
        mask |= GDK_MOD1_MASK;
    if (modifiers & MenuAccelerator::Super)
        mask |= GDK_SUPER_MASK;
    return static_cast<GdkModifierType>(mask);
}

// The shell's native icon names in the freedesktop icon theme.
char const* theme_icon_name(std::string_view name)
{
    static constexpr std::array<std::pair<std::string_view, char const*>, 56> icons { {
        { "Add", "list-add" },
        { "Advanced", "preferences-other" },
        { "Bluetooth", "bluetooth" },
        { "Bookmarks", "user-bookmarks" },
        { "Caution", "dialog-warning" },
        { "ColorPanel", "preferences-color" },
        { "ColumnView", "view-column" },
        { "Computer", "computer" },
        { "EnterFullScreen", "view-fullscreen" },
        { "Everyone", "system-users" },
        { "ExitFullScreen", "view-restore" },
        { "FlowView", "view-paged" },
        { "Folder", "folder" },
        { "FolderBurnable", "media-optical" },
        { "FolderSmart", "folder-saved-search" },
        { "FollowLinkFreestanding", "go-jump" },
        { "FontPanel", "preferences-desktop-font" },
        { "GoLeft", "go-previous" },
        { "GoRight", "go-next" },
        { "Home", "go-home" },
        { "IChatTheater", "video-display" },
        { "IconView", "view-grid" },
        { "Info", "dialog-information" },
        { "InvalidDataFreestanding", "dialog-error" },
        { "LeftFacingTriangle", "pan-start" },
        { "ListView", "view-list" },
        { "LockLocked", "changes-prevent" },
        { "LockUnlocked", "changes-allow" },
        { "MenuMixedState", "list-remove" },
        { "MenuOnState", "object-select" },
        { "MobileMe", "network-server" },
        { "MultipleDocuments", "edit-copy" },
        { "Network", "network-workgroup" },
        { "Path", "folder-open" },
        { "PreferencesGeneral", "preferences-system" },
        { "QuickLook", "edit-find" },
        { "RefreshFreestanding", "view-refresh" },
        { "Refresh", "view-refresh" },
        { "Remove", "list-remove" },
        { "RevealFreestanding", "edit-find" },
        { "RightFacingTriangle", "pan-end" },
        { "Share", "emblem-shared" },
        { "Slideshow", "media-playback-start" },
        { "SmartBadge", "emblem-important" },
        { "StatusAvailable", "user-available" },
        { "StatusNone", "user-offline" },
        { "StatusPartiallyAvailable", "user-away" },
        { "StatusUnavailable", "user-busy" },
        { "StopProgressFreestanding", "process-stop" },
        { "StopProgress", "process-stop" },
        { "TrashEmpty", "user-trash" },
        { "TrashFull", "user-trash-full" },
        { "User", "avatar-default" },
        { "UserAccounts", "system-users" },
        { "UserGroup", "system-users" },
        { "UserGuest", "avatar-default" },
    } };
    for (auto const& [shell_name, theme_name] : icons) {
        if (shell_name == name)
            return theme_name;
    }
    return nullptr;
}

// The icon's pixels at menu size; null when it has none that GTK can take.
GdkPixbuf* icon_pixbuf(MenuIcon const& icon, int size)
{
    if (!icon.rgba)
        return nullptr;
    GdkPixbuf* full = pixbuf_from_rgba(RgbaImage { icon.width, icon.height, *icon.rgba });
    if (!full)
        return nullptr;
    if (size <= 0 || (icon.width <= static_cast<uint32_t>(size) && icon.height <= static_cast<uint32_t>(size)))
        return full;
    // Keep the aspect ratio inside a size x size square.
    double scale = static_cast<double>(size) / static_cast<double>(std::max(icon.width, icon.height));
    int width = std::max(1, static_cast<int>(icon.width * scale));
    int height = std::max(1, static_cast<int>(icon.height * scale));
    GdkPixbuf* scaled = gdk_pixbuf_scale_simple(full, width, height, GDK_INTERP_BILINEAR);
    g_object_unref(full);
    return scaled;
}

GtkWidget* icon_image(MenuIcon const& icon)
{
    if (GdkPixbuf* pixbuf = icon_pixbuf(icon, kMenuIconSize)) {
        GtkWidget* image = gtk_image_new_from_pixbuf(pixbuf);
        g_object_unref(pixbuf);
        return image;
    }
    if (char const* name = theme_icon_name(icon.native_name))
        return gtk_image_new_from_icon_name(name, GTK_ICON_SIZE_MENU);
    return nullptr;
}

GtkNativeMenus::ShownItem* shown_item_of(gpointer widget)
{
    return static_cast<GtkNativeMenus::ShownItem*>(g_object_get_data(G_OBJECT(widget), kShownItemKey));
}

void show_about_dialog(AboutMetadata const& about, GtkWindow* parent)
{
    GtkWidget* dialog = gtk_about_dialog_new();
    auto* about_dialog = GTK_ABOUT_DIALOG(dialog);
    if (about.name)
        gtk_about_dialog_set_program_name(about_dialog, about.name->c_str());
    if (about.version || about.short_version) {
        std::string version = about.version.value_or("");
        if (about.short_version && !about.short_version->empty())
            version = version.empty() ? *about.short_version : version + " (" + *about.short_version + ")";
        gtk_about_dialog_set_version(about_dialog, version.c_str());
    }
    if (about.comments)
        gtk_about_dialog_set_comments(about_dialog, about.comments->c_str());
    if (about.copyright)
        gtk_about_dialog_set_copyright(about_dialog, about.copyright->c_str());
    if (about.license)
        gtk_about_dialog_set_license(about_dialog, about.license->c_str());
    if (about.website)
        gtk_about_dialog_set_website(about_dialog, about.website->c_str());
    if (about.website_label)
        gtk_about_dialog_set_website_label(about_dialog, about.website_label->c_str());
    if (!about.authors.empty()) {
        std::vector<char const*> authors;
        for (auto const& author : about.authors)
            authors.push_back(author.c_str());
        authors.push_back(nullptr);
        gtk_about_dialog_set_authors(about_dialog, authors.data());
    }
    if (about.credits && !about.credits->empty()) {
        char const* credits[] = { about.credits->c_str(), nullptr };
        gtk_about_dialog_add_credit_section(about_dialog, "Credits", credits);
    }
    if (about.icon) {
        if (GdkPixbuf* logo = icon_pixbuf(*about.icon, 128)) {
            gtk_about_dialog_set_logo(about_dialog, logo);
            g_object_unref(logo);
        }
    }
    if (parent)
        gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_window_present(GTK_WINDOW(dialog));
}

// Destroys a popup once GTK has finished with it: its item's "activate"
// comes after the menu's "deactivate".
void destroy_popup_later(GtkMenuShell* shell, gpointer)
{
    g_object_ref(shell);
    g_idle_add(
        +[](gpointer data) -> gboolean {
            gtk_widget_destroy(GTK_WIDGET(data));
            g_object_unref(data);
            return G_SOURCE_REMOVE;
        },
        shell);
}

} // namespace

GtkNativeMenus::~GtkNativeMenus()
{
    // Widgets that outlive this object must not call back into it.
    for (auto& [key, widgets] : m_shown) {
        for (GtkWidget* widget : widgets)
            g_signal_handlers_disconnect_by_data(widget, this);
    }
    for (auto& [label, group] : m_accelerators)
        g_object_unref(group);
}

void GtkNativeMenus::set_activation_handler(ActivationHandler handler)
{
    m_handler = std::move(handler);
}

ErrorOr<void> GtkNativeMenus::set_window_menu(std::string_view window_label, std::optional<MenuSnapshot> menu)
{
    if (!m_backend.on_main_thread()) {
        m_backend.post_to_main(
            [this, label = std::string(window_label), menu = std::move(menu)]() mutable { (void)set_window_menu(label, std::move(menu)); });
        return {};
    }
    auto* window = static_cast<GtkWebWindow*>(m_backend.find_window(window_label));
    if (!window)
        return Error::not_found("window not found");
    if (menu)
        m_window_menus.insert_or_assign(std::string(window_label), std::move(*menu));
    else if (auto it = m_window_menus.find(window_label); it != m_window_menus.end())
        m_window_menus.erase(it);
    show_menu_bar(*window);
    return {};
}

void GtkNativeMenus::set_app_menu(std::optional<MenuSnapshot> menu)
{
    if (!m_backend.on_main_thread()) {
        m_backend.post_to_main([this, menu = std::move(menu)]() mutable { set_app_menu(std::move(menu)); });
        return;
    }
    m_app_menu = std::move(menu);
    for (auto* window : m_backend.windows()) {
        if (!m_window_menus.contains(window->label()))
            show_menu_bar(*static_cast<GtkWebWindow*>(window));
    }
}

void GtkNativeMenus::window_created(GtkWebWindow& window)
{
    if (m_app_menu)
        show_menu_bar(window);
}

void GtkNativeMenus::window_destroyed(std::string const& label)
{
    if (auto it = m_window_menus.find(label); it != m_window_menus.end())
        m_window_menus.erase(it);
    if (auto it = m_accelerators.find(label); it != m_accelerators.end()) {
        g_object_unref(it->second);
        m_accelerators.erase(it);
    }
}

void GtkNativeMenus::show_menu_bar(GtkWebWindow& window)
{
    GtkWidget* toplevel = window.native_window();
    if (!toplevel)
        return;
    auto const& label = window.label();
    GtkAccelGroup* old_accelerators = nullptr;
    if (auto it = m_accelerators.find(label); it != m_accelerators.end()) {
        old_accelerators = it->second;
        m_accelerators.erase(it);
    }

    MenuSnapshot const* menu = nullptr;
    if (auto it = m_window_menus.find(label); it != m_window_menus.end())
        menu = &it->second;
    else if (m_app_menu)
        menu = &*m_app_menu;
    GtkWidget* bar = nullptr;
    if (menu) {
        GtkAccelGroup* accelerators = gtk_accel_group_new();
        gtk_window_add_accel_group(GTK_WINDOW(toplevel), accelerators);
        m_accelerators.emplace(label, accelerators);
        bar = gtk_menu_bar_new();
        fill_menu_shell(bar, menu->items, label, accelerators);
    }
    // The old bar goes first, taking its shortcuts out of the old group.
    window.set_menu_bar(bar);
    if (old_accelerators) {
        gtk_window_remove_accel_group(GTK_WINDOW(toplevel), old_accelerators);
        g_object_unref(old_accelerators);
    }
}

ErrorOr<void> GtkNativeMenus::popup(std::string_view window_label, MenuSnapshot const& menu, std::optional<MenuPosition> at)
{
    if (!m_backend.on_main_thread()) {
        m_backend.post_to_main([this, label = std::string(window_label), menu, at] { (void)popup(label, menu, at); });
        return {};
    }
    auto* window = static_cast<GtkWebWindow*>(m_backend.find_window(window_label));
    if (!window || !window->native_window())
        return Error::not_found("window not found");
    GtkWidget* toplevel = window->native_window();
    GtkWidget* popup_menu = gtk_menu_new();
    fill_menu_shell(popup_menu, menu.items, std::string(window_label), nullptr);
    gtk_menu_attach_to_widget(GTK_MENU(popup_menu), toplevel, nullptr);
    g_signal_connect(popup_menu, "deactivate", G_CALLBACK(destroy_popup_later), nullptr);
    gtk_widget_show_all(popup_menu);

    gtk_widget_realize(toplevel);
    GdkWindow* surface = gtk_widget_get_window(toplevel);
    if (!surface) {
        gtk_widget_destroy(popup_menu);
        return {};
    }
    // GTK places a popup by a point on a window. Without a position the
    // point is the pointer's place over the window.
    GdkDisplay* display = gdk_window_get_display(surface);
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    GdkRectangle point { 0, 0, 1, 1 };
    if (at) {
        double scale = at->logical ? 1.0 : static_cast<double>(std::max(1, gtk_widget_get_scale_factor(toplevel)));
        // Any number may arrive; keep it a sane int.
        point.x = static_cast<int>(std::clamp(at->x / scale, -1e6, 1e6));
        point.y = static_cast<int>(std::clamp(at->y / scale, -1e6, 1e6));
    } else if (pointer) {
        gdk_window_get_device_position(surface, pointer, &point.x, &point.y, nullptr);
    }
    // The popup grabs the pointer of the event that opened it. A page call
    // is no input event, so one is made up for the pointer.
    GdkEvent* trigger = gtk_get_current_event();
    if (!trigger) {
        trigger = gdk_event_new(GDK_BUTTON_PRESS);
        trigger->button.window = GDK_WINDOW(g_object_ref(surface));
        trigger->button.time = GDK_CURRENT_TIME;
        trigger->button.button = 1;
        if (pointer)
            gdk_event_set_device(trigger, pointer);
    }
    gtk_menu_popup_at_rect(GTK_MENU(popup_menu), surface, &point, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
    gdk_event_free(trigger);
    return {};
}

void GtkNativeMenus::fill_menu_shell(
    GtkWidget* shell, std::vector<MenuEntry> const& entries, std::string const& window_label, GtkAccelGroup* accelerators)
{
    for (auto const& entry : entries) {
        if (GtkWidget* item = make_item(entry, window_label, accelerators))
            gtk_menu_shell_append(GTK_MENU_SHELL(shell), item);
    }
}

GtkWidget* GtkNativeMenus::make_item(MenuEntry const& entry, std::string const& window_label, GtkAccelGroup* accelerators)
{
    if (entry.kind == MenuEntryKind::Predefined) {
        if (entry.predefined == PredefinedMenuItem::Separator)
            return gtk_separator_menu_item_new();
        if (!shown_on_this_platform(entry.predefined))
            return nullptr;
    }
    GtkWidget* item = entry.kind == MenuEntryKind::Check ? gtk_check_menu_item_new() : gtk_menu_item_new();
    auto* shown = new ShownItem;
    shown->key = entry.key;
    shown->kind = entry.kind;
    shown->predefined = entry.predefined;
    shown->about = entry.about;
    shown->window_label = window_label;
    shown->item = item;
    shown->accelerators = accelerators;
    g_object_set_data_full(G_OBJECT(item), kShownItemKey, shown, [](gpointer data) { delete static_cast<ShownItem*>(data); });

    shown->box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    shown->label = gtk_accel_label_new("");
    gtk_label_set_xalign(GTK_LABEL(shown->label), 0);
    gtk_label_set_mnemonic_widget(GTK_LABEL(shown->label), item);
    gtk_box_pack_end(GTK_BOX(shown->box), shown->label, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(item), shown->box);
    apply_state(*shown, entry.state);

    if (entry.kind == MenuEntryKind::Submenu) {
        GtkWidget* submenu = gtk_menu_new();
        fill_menu_shell(submenu, entry.children, window_label, accelerators);
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
    } else {
        g_signal_connect(item, "activate", G_CALLBACK(&GtkNativeMenus::on_activate), this);
    }
    g_signal_connect(item, "destroy", G_CALLBACK(&GtkNativeMenus::on_destroy), this);
    m_shown[entry.key].push_back(item);
    return item;
}

void GtkNativeMenus::apply_state(ShownItem& shown, MenuEntryState const& state)
{
    gtk_label_set_text_with_mnemonic(GTK_LABEL(shown.label), mnemonic_text(state.text).c_str());
    gtk_widget_set_sensitive(shown.item, state.enabled);

    if (shown.kind == MenuEntryKind::Check) {
        auto* check = GTK_CHECK_MENU_ITEM(shown.item);
        if (gtk_check_menu_item_get_active(check) != static_cast<gboolean>(state.checked)) {
            // GTK reports the change as an activation; it is not the user's.
            m_updating = true;
            gtk_check_menu_item_set_active(check, state.checked);
            m_updating = false;
        }
    }

    guint keyval = state.accelerator ? keyval_of(state.accelerator->key) : 0;
    auto modifiers = state.accelerator ? modifiers_of(state.accelerator->modifiers) : GdkModifierType {};
    if (keyval && !gtk_accelerator_valid(keyval, modifiers))
        keyval = 0;
    if (shown.accelerators && shown.installed_key)
        gtk_widget_remove_accelerator(shown.item, shown.accelerators, shown.installed_key, shown.installed_modifiers);
    shown.installed_key = 0;
    if (shown.accelerators && keyval && shown.kind != MenuEntryKind::Submenu) {
        gtk_widget_add_accelerator(shown.item, "activate", shown.accelerators, keyval, modifiers, GtkAccelFlags {});
        shown.installed_key = keyval;
        shown.installed_modifiers = modifiers;
    }
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(shown.label), keyval, keyval ? modifiers : GdkModifierType {});

    if (shown.kind == MenuEntryKind::Icon || shown.kind == MenuEntryKind::Submenu) {
        if (shown.image) {
            gtk_widget_destroy(shown.image);
            shown.image = nullptr;
        }
        if (state.icon) {
            shown.image = icon_image(*state.icon);
            if (shown.image) {
                gtk_box_pack_start(GTK_BOX(shown.box), shown.image, FALSE, FALSE, 0);
                gtk_widget_show(shown.image);
            }
        }
    }
}

void GtkNativeMenus::update_item(MenuItemKey key, MenuEntryState const& state)
{
    if (!m_backend.on_main_thread()) {
        m_backend.post_to_main([this, key, state] { update_item(key, state); });
        return;
    }
    auto it = m_shown.find(key);
    if (it == m_shown.end())
        return;
    // apply_state does not add or remove shown items, so the list stays put.
    for (GtkWidget* widget : it->second) {
        if (auto* shown = shown_item_of(widget))
            apply_state(*shown, state);
    }
}

void GtkNativeMenus::on_activate(GtkMenuItem* item, void* data)
{
    auto* self = static_cast<GtkNativeMenus*>(data);
    auto* shown = shown_item_of(item);
    if (!shown || self->m_updating)
        return;
    if (shown->kind == MenuEntryKind::Predefined) {
        self->perform(*shown);
        return;
    }
    if (self->m_handler)
        self->m_handler(shown->key);
}

void GtkNativeMenus::on_destroy(GtkWidget* widget, void* data)
{
    auto* self = static_cast<GtkNativeMenus*>(data);
    auto* shown = shown_item_of(widget);
    if (!shown)
        return;
    auto it = self->m_shown.find(shown->key);
    if (it == self->m_shown.end())
        return;
    std::erase(it->second, widget);
    if (it->second.empty())
        self->m_shown.erase(it);
}

void GtkNativeMenus::perform(ShownItem const& shown)
{
    if (perform_window_item(m_backend, shown.window_label, shown.predefined))
        return;
    auto* window = static_cast<GtkWebWindow*>(m_backend.find_window(shown.window_label));
    GtkWidget* toplevel = window ? window->native_window() : nullptr;
    if (shown.predefined == PredefinedMenuItem::About) {
        show_about_dialog(shown.about.value_or(AboutMetadata {}), toplevel ? GTK_WINDOW(toplevel) : nullptr);
        return;
    }
    WebKitWebView* web_view = window ? window->web_view() : nullptr;
    auto edit = [web_view](char const* command) {
        if (web_view)
            webkit_web_view_execute_editing_command(web_view, command);
    };
    switch (shown.predefined) {
    case PredefinedMenuItem::Copy:
        return edit(WEBKIT_EDITING_COMMAND_COPY);
    case PredefinedMenuItem::Cut:
        return edit(WEBKIT_EDITING_COMMAND_CUT);
    case PredefinedMenuItem::Paste:
        return edit(WEBKIT_EDITING_COMMAND_PASTE);
    case PredefinedMenuItem::SelectAll:
        return edit(WEBKIT_EDITING_COMMAND_SELECT_ALL);
    case PredefinedMenuItem::Undo:
        return edit(WEBKIT_EDITING_COMMAND_UNDO);
    case PredefinedMenuItem::Redo:
        return edit(WEBKIT_EDITING_COMMAND_REDO);
    default:
        return;
    }
}

} // namespace casement::platform
