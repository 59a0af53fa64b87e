#include "platform/win32/win32_native_menus.h"
#include "platform/core/window_menu_items.h"
#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_text.h"

#include <array>

namespace casement::platform {

namespace {

std::wstring default_text(PredefinedMenuItem item)
{
    switch (item) {
    case PredefinedMenuItem::Copy:
        return L"&Copy";
    case PredefinedMenuItem::Cut:
        return L"Cu&t";
    case PredefinedMenuItem::Paste:
        return L"&Paste";
    case PredefinedMenuItem::SelectAll:
        return L"Select &All";
    case PredefinedMenuItem::Undo:
        return L"&Undo";
    case PredefinedMenuItem::Redo:
        return L"&Redo";
    case PredefinedMenuItem::Minimize:
        return L"&Minimize";
    case PredefinedMenuItem::Maximize:
        return L"Ma&ximize";
    case PredefinedMenuItem::Fullscreen:
        return L"Toggle Full Screen";
    case PredefinedMenuItem::Hide:
        return L"&Hide";
    case PredefinedMenuItem::CloseWindow:
        return L"C&lose Window";
    case PredefinedMenuItem::Quit:
        return L"&Quit";
    case PredefinedMenuItem::About:
        return L"&About";
    default:
        return {};
    }
}

BYTE accelerator_flags(uint8_t modifiers)
{
    BYTE flags = FVIRTKEY;
    if (modifiers & MenuAccelerator::Ctrl)
        flags |= FCONTROL;
    if (modifiers & MenuAccelerator::Shift)
        flags |= FSHIFT;
    if (modifiers & MenuAccelerator::Alt)
        flags |= FALT;
    return flags;
}

struct Builder {
    std::vector<Win32NativeMenus::Command>& commands;
    std::vector<ACCEL>& accelerators;

    UINT add_command(Win32NativeMenus::Command command)
    {
        commands.push_back(std::move(command));
        return static_cast<UINT>(commands.size());
    }

    void fill(HMENU menu, std::vector<MenuEntry> const& entries)
    {
        for (auto const& entry : entries)
            append(menu, entry);
    }

    void append(HMENU menu, MenuEntry const& entry)
    {
        auto text = utf8_to_wide(entry.state.text).value_or(std::wstring());
        UINT flags = entry.state.enabled ? MF_ENABLED : MF_GRAYED;
        switch (entry.kind) {
        case MenuEntryKind::Submenu: {
            HMENU submenu = CreatePopupMenu();
            fill(submenu, entry.children);
            AppendMenuW(menu, flags | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(submenu), text.c_str());
            return;
        }
        case MenuEntryKind::Predefined: {
            if (!shown_on_this_platform(entry.predefined))
                return;
            if (entry.predefined == PredefinedMenuItem::Separator) {
                AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
                return;
            }
            if (text.empty())
                text = default_text(entry.predefined);
            UINT id = add_command({ .key = entry.key, .predefined = true, .item = entry.predefined, .about = entry.about });
            AppendMenuW(menu, flags | MF_STRING, id, text.c_str());
            return;
        }
        case MenuEntryKind::Check:
            flags |= entry.state.checked ? MF_CHECKED : MF_UNCHECKED;
            [[fallthrough]];
        case MenuEntryKind::Normal:
        case MenuEntryKind::Icon: {
            UINT id = add_command({ .key = entry.key, .predefined = false, .item = PredefinedMenuItem::Separator, .about = std::nullopt });
            if (entry.state.accelerator) {
                if (WORD key = virtual_key_of(entry.state.accelerator->key)) {
                    text += L"\t" + accelerator_text(*entry.state.accelerator);
                    if (entry.state.enabled)
                        accelerators.push_back(ACCEL { accelerator_flags(entry.state.accelerator->modifiers), key, static_cast<WORD>(id) });
                }
            }
            AppendMenuW(menu, flags | MF_STRING, id, text.c_str());
            return;
        }
        }
    }
};

bool update_entries(std::vector<MenuEntry>& entries, MenuItemKey key, MenuEntryState const& state)
{
    bool found = false;
    for (auto& entry : entries) {
        if (entry.key == key) {
            entry.state = state;
            found = true;
        }
        found = update_entries(entry.children, key, state) || found;
    }
    return found;
}

void show_about(HWND owner, AboutMetadata const& about)
{
    std::string text = about.name.value_or("");
    if (about.version)
        text += "\nVersion " + *about.version;
    if (!about.authors.empty()) {
        text += "\n";
        for (size_t i = 0; i < about.authors.size(); ++i)
            text += (i ? ", " : "") + about.authors[i];
    }
    if (about.comments)
        text += "\n" + *about.comments;
    if (about.copyright)
        text += "\n" + *about.copyright;
    if (about.website)
        text += "\n" + *about.website;
    auto wide = utf8_to_wide(text).value_or(std::wstring());
    auto title = utf8_to_wide("About " + about.name.value_or("")).value_or(std::wstring());
    MessageBoxW(owner, wide.c_str(), title.c_str(), MB_OK | MB_ICONINFORMATION);
}

} // namespace

namespace {

WORD virtual_key_of(NamedKey key)
{
    switch (key) {
    case NamedKey::Space:
        return VK_SPACE;
    case NamedKey::Tab:
        return VK_TAB;
    case NamedKey::Enter:
        return VK_RETURN;
    case NamedKey::Escape:
        return VK_ESCAPE;
    case NamedKey::Backspace:
        return VK_BACK;
    case NamedKey::Delete:
        return VK_DELETE;
    case NamedKey::Insert:
        return VK_INSERT;
    case NamedKey::Home:
        return VK_HOME;
    case NamedKey::End:
        return VK_END;
    case NamedKey::PageUp:
        return VK_PRIOR;
    case NamedKey::PageDown:
        return VK_NEXT;
    case NamedKey::ArrowUp:
        return VK_UP;
    case NamedKey::ArrowDown:
        return VK_DOWN;
    case NamedKey::ArrowLeft:
        return VK_LEFT;
    case NamedKey::ArrowRight:
        return VK_RIGHT;
    case NamedKey::Plus:
    case NamedKey::Equal:
        return VK_OEM_PLUS;
    case NamedKey::Minus:
        return VK_OEM_MINUS;
    case NamedKey::Comma:
        return VK_OEM_COMMA;
    case NamedKey::Period:
        return VK_OEM_PERIOD;
    case NamedKey::Slash:
        return VK_OEM_2;
    case NamedKey::Backslash:
        return VK_OEM_5;
    case NamedKey::Semicolon:
        return VK_OEM_1;
    case NamedKey::Quote:
        return VK_OEM_7;
    case NamedKey::Backquote:
        return VK_OEM_3;
    case NamedKey::BracketLeft:
        return VK_OEM_4;
    case NamedKey::BracketRight:
        return VK_OEM_6;
    case NamedKey::PrintScreen:
        return VK_SNAPSHOT;
    case NamedKey::Pause:
        return VK_PAUSE;
    case NamedKey::ContextMenu:
        return VK_APPS;
    }
    return 0;
}

} // namespace

WORD virtual_key_of(MenuKey const& key)
{
    switch (key.kind) {
    case MenuKey::Kind::Letter:
    case MenuKey::Kind::Digit:
        return key.value; // letters and digits are their own virtual keys
    case MenuKey::Kind::Function:
        return static_cast<WORD>(VK_F1 + key.value - 1);
    case MenuKey::Kind::Named:
        return virtual_key_of(key.named_key());
    }
    return 0;
}

std::wstring accelerator_text(MenuAccelerator const& accelerator)
{
    std::string text;
    if (accelerator.modifiers & MenuAccelerator::Ctrl)
        text += "Ctrl+";
    if (accelerator.modifiers & MenuAccelerator::Alt)
        text += "Alt+";
    if (accelerator.modifiers & MenuAccelerator::Shift)
        text += "Shift+";
    if (accelerator.modifiers & MenuAccelerator::Super)
        text += "Win+";
    text += accelerator.key.name();
    return utf8_to_wide(text).value_or(std::wstring());
}

Win32NativeMenus::~Win32NativeMenus()
{
    for (auto& [label, built] : m_bars)
        release(built);
}

Win32NativeMenus::BuiltMenu Win32NativeMenus::build(std::vector<MenuEntry> const& entries, bool popup)
{
    BuiltMenu built;
    built.menu = popup ? CreatePopupMenu() : CreateMenu();
    std::vector<ACCEL> accelerators;
    Builder { built.commands, accelerators }.fill(built.menu, entries);
    if (!accelerators.empty())
        built.accelerators = CreateAcceleratorTableW(accelerators.data(), static_cast<int>(accelerators.size()));
    return built;
}

void Win32NativeMenus::release(BuiltMenu& built)
{
    if (built.menu)
        DestroyMenu(built.menu);
    if (built.accelerators)
        DestroyAcceleratorTable(built.accelerators);
    built = {};
}

void Win32NativeMenus::set_activation_handler(ActivationHandler handler)
{
    m_handler = std::move(handler);
}

ErrorOr<void> Win32NativeMenus::set_window_menu(std::string_view window_label, std::optional<MenuSnapshot> menu)
{
    auto* window = dynamic_cast<Win32Window*>(m_backend.find_window(window_label));
    if (!window)
        return Error::not_found("window not found");
    if (menu)
        m_window_menus.insert_or_assign(std::string(window_label), std::move(*menu));
    else
        m_window_menus.erase(std::string(window_label));
    show_menu_bar(*window);
    return {};
}

void Win32NativeMenus::set_app_menu(std::optional<MenuSnapshot> menu)
{
    m_app_menu = std::move(menu);
    for (auto* window : m_backend.windows()) {
        if (!m_window_menus.contains(window->label()))
            show_menu_bar(static_cast<Win32Window&>(*window));
    }
}

void Win32NativeMenus::show_menu_bar(Win32Window& window)
{
    HWND handle = window.handle();
    if (!handle)
        return;
    MenuSnapshot const* snapshot = nullptr;
    if (auto own = m_window_menus.find(window.label()); own != m_window_menus.end())
        snapshot = &own->second;
    else if (m_app_menu)
        snapshot = &*m_app_menu;
    BuiltMenu built;
    if (snapshot)
        built = build(snapshot->items, false);
    SetMenu(handle, built.menu);
    if (auto old = m_bars.find(window.label()); old != m_bars.end())
        release(old->second);
    m_bars.insert_or_assign(window.label(), std::move(built));
    DrawMenuBar(handle);
}

ErrorOr<void> Win32NativeMenus::popup(std::string_view window_label, MenuSnapshot const& menu, std::optional<MenuPosition> at)
{
    auto* window = dynamic_cast<Win32Window*>(m_backend.find_window(window_label));
    if (!window || !window->handle())
        return Error::not_found("window not found");
    POINT point {};
    if (at) {
        double scale = at->logical ? window->scale_factor() : 1.0;
        point = { static_cast<LONG>(at->x * scale), static_cast<LONG>(at->y * scale) };
        ClientToScreen(window->handle(), &point);
    } else {
        GetCursorPos(&point);
    }
    BuiltMenu built = build(menu.items, true);
    // The window must be in front for the popup to close when clicked away.
    SetForegroundWindow(window->handle());
    UINT id = static_cast<UINT>(TrackPopupMenuEx(
        built.menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN, point.x, point.y, window->handle(), nullptr));
    std::optional<Command> chosen;
    if (id >= 1 && id <= built.commands.size())
        chosen = built.commands[id - 1];
    release(built);
    if (chosen)
        perform(*window, *chosen);
    return {};
}

void Win32NativeMenus::update_item(MenuItemKey key, MenuEntryState const& state)
{
    bool app_menu_changed = m_app_menu && update_entries(m_app_menu->items, key, state);
    for (auto* window : m_backend.windows()) {
        auto own = m_window_menus.find(window->label());
        bool changed = own != m_window_menus.end() ? update_entries(own->second.items, key, state) : app_menu_changed;
        if (changed)
            show_menu_bar(static_cast<Win32Window&>(*window));
    }
}

void Win32NativeMenus::window_created(Win32Window& window)
{
    if (m_app_menu)
        show_menu_bar(window);
}

void Win32NativeMenus::window_destroyed(std::string const& label)
{
    m_window_menus.erase(label);
    if (auto built = m_bars.find(label); built != m_bars.end()) {
        // The destroyed window has already destroyed its menu bar.
        built->second.menu = nullptr;
        release(built->second);
        m_bars.erase(built);
    }
}

bool Win32NativeMenus::handle_command(Win32Window& window, UINT id)
{
    auto built = m_bars.find(window.label());
    if (built == m_bars.end() || id < 1 || id > built->second.commands.size())
        return false;
    // Copied: the action may rebuild the menu.
    Command command = built->second.commands[id - 1];
    if (m_commands_later) {
        m_backend.post_to_main([this, label = window.label(), command] {
            if (auto* target = dynamic_cast<Win32Window*>(m_backend.find_window(label)))
                perform(*target, command);
        });
        return true;
    }
    perform(window, command);
    return true;
}

bool Win32NativeMenus::translate_accelerator_later(MSG& message)
{
    m_commands_later = true;
    bool translated = translate_accelerator(message);
    m_commands_later = false;
    return translated;
}

bool Win32NativeMenus::translate_accelerator(MSG& message)
{
    if (!message.hwnd || (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN))
        return false;
    HWND root = GetAncestor(message.hwnd, GA_ROOT);
    for (auto* window : m_backend.windows()) {
        auto& win32_window = static_cast<Win32Window&>(*window);
        if (win32_window.handle() != root)
            continue;
        auto built = m_bars.find(window->label());
        if (built == m_bars.end() || !built->second.accelerators)
            return false;
        return TranslateAcceleratorW(root, built->second.accelerators, &message) != 0;
    }
    return false;
}

void Win32NativeMenus::perform(Win32Window& window, Command const& command)
{
    if (!command.predefined) {
        if (m_handler)
            m_handler(command.key);
        return;
    }
    if (perform_window_item(m_backend, window.label(), command.item))
        return;
    // The edit items act on the page: the focused window is one of the
    // engine's, which takes no edit-control messages.
    auto edit = [&window](char const* name) {
        if (auto* web_view = window.web_view())
            web_view->edit(name);
    };
    switch (command.item) {
    case PredefinedMenuItem::Copy:
        edit("Copy");
        break;
    case PredefinedMenuItem::Cut:
        edit("Cut");
        break;
    case PredefinedMenuItem::Paste:
        edit("Paste");
        break;
    case PredefinedMenuItem::Undo:
        edit("Undo");
        break;
    case PredefinedMenuItem::Redo:
        edit("Redo");
        break;
    case PredefinedMenuItem::SelectAll:
        edit("SelectAll");
        break;
    case PredefinedMenuItem::About:
        show_about(window.handle(), command.about.value_or(AboutMetadata {}));
        break;
    default:
        break;
    }
}

} // namespace casement::platform
