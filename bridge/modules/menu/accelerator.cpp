#include "bridge/modules/menu/accelerator.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace casement {

namespace {

using platform::MenuAccelerator;

std::string ascii_lower(std::string_view text)
{
    std::string lower(text);
    for (auto& character : lower) {
        if (character >= 'A' && character <= 'Z')
            character = static_cast<char>(character - 'A' + 'a');
    }
    return lower;
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::optional<uint8_t> modifier_of(std::string_view lower)
{
    static constexpr std::array<std::pair<std::string_view, uint8_t>, 14> modifiers { {
        { "ctrl", MenuAccelerator::Ctrl },
        { "control", MenuAccelerator::Ctrl },
        { "cmdorctrl", MenuAccelerator::Ctrl },
        { "cmdorcontrol", MenuAccelerator::Ctrl },
        { "commandorctrl", MenuAccelerator::Ctrl },
        { "commandorcontrol", MenuAccelerator::Ctrl },
        { "shift", MenuAccelerator::Shift },
        { "alt", MenuAccelerator::Alt },
        { "option", MenuAccelerator::Alt },
        { "super", MenuAccelerator::Super },
        { "cmd", MenuAccelerator::Super },
        { "command", MenuAccelerator::Super },
        { "meta", MenuAccelerator::Super },
        { "win", MenuAccelerator::Super },
    } };
    for (auto const& [name, modifier] : modifiers) {
        if (name == lower)
            return modifier;
    }
    return std::nullopt;
}

// Named keys: the canonical name, then the other spellings (lower case).
struct NamedKey {
    std::string_view canonical;
    std::array<std::string_view, 3> aliases;
};

constexpr std::array<NamedKey, 30> kNamedKeys { {
    { "Space", { "space", "", "" } },
    { "Tab", { "tab", "", "" } },
    { "Enter", { "enter", "return", "" } },
    { "Escape", { "escape", "esc", "" } },
    { "Backspace", { "backspace", "", "" } },
    { "Delete", { "delete", "del", "" } },
    { "Insert", { "insert", "ins", "" } },
    { "Home", { "home", "", "" } },
    { "End", { "end", "", "" } },
    { "PageUp", { "pageup", "pgup", "" } },
    { "PageDown", { "pagedown", "pgdn", "" } },
    { "ArrowUp", { "arrowup", "up", "" } },
    { "ArrowDown", { "arrowdown", "down", "" } },
    { "ArrowLeft", { "arrowleft", "left", "" } },
    { "ArrowRight", { "arrowright", "right", "" } },
    { "Plus", { "plus", "+", "" } },
    { "Minus", { "minus", "-", "" } },
    { "Equal", { "equal", "=", "" } },
    { "Comma", { "comma", ",", "" } },
    { "Period", { "period", ".", "" } },
    { "Slash", { "slash", "/", "" } },
    { "Backslash", { "backslash", "\\", "" } },
    { "Semicolon", { "semicolon", ";", "" } },
    { "Quote", { "quote", "'", "" } },
    { "Backquote", { "backquote", "`", "" } },
    { "BracketLeft", { "bracketleft", "[", "" } },
    { "BracketRight", { "bracketright", "]", "" } },
    { "PrintScreen", { "printscreen", "", "" } },
    { "Pause", { "pause", "", "" } },
    { "ContextMenu", { "contextmenu", "", "" } },
} };

std::optional<std::string> key_of(std::string_view lower)
{
    // "a" or "keya" → "A"; "1" or "digit1" → "1".
    if (lower.size() == 1 || (lower.size() == 4 && lower.starts_with("key"))) {
        char character = lower.back();
        if (character >= 'a' && character <= 'z')
            return std::string(1, static_cast<char>(character - 'a' + 'A'));
    }
    if (lower.size() == 1 || (lower.size() == 6 && lower.starts_with("digit"))) {
        char character = lower.back();
        if (character >= '0' && character <= '9')
            return std::string(1, character);
    }
    // "f1" to "f24".
    if (lower.size() >= 2 && lower.size() <= 3 && lower[0] == 'f') {
        int number = 0;
        for (char digit : lower.substr(1)) {
            if (digit < '0' || digit > '9')
                return std::nullopt;
            number = number * 10 + (digit - '0');
        }
        if (lower[1] != '0' && number >= 1 && number <= 24)
            return "F" + std::to_string(number);
        return std::nullopt;
    }
    for (auto const& named : kNamedKeys) {
        for (auto alias : named.aliases) {
            if (!alias.empty() && alias == lower)
                return std::string(named.canonical);
        }
    }
    return std::nullopt;
}

Error invalid_accelerator(std::string_view text, std::string_view reason)
{
    return Error("invalid accelerator `" + std::string(text) + "`: " + std::string(reason));
}

} // namespace

ErrorOr<platform::MenuAccelerator> parse_accelerator(std::string_view text)
{
    std::vector<std::string_view> tokens;
    size_t start = 0;
    while (true) {
        size_t plus = text.find('+', start);
        tokens.push_back(text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start));
        if (plus == std::string_view::npos)
            break;
        start = plus + 1;
    }
    // A trailing "++" (or the whole text "+") names the plus key itself.
    if (tokens.size() >= 2 && trim(tokens[tokens.size() - 1]).empty() && trim(tokens[tokens.size() - 2]).empty()) {
        tokens.pop_back();
        tokens.back() = "+";
    }

    MenuAccelerator accelerator;
    for (size_t index = 0; index < tokens.size(); ++index) {
        auto token = trim(tokens[index]);
        if (token.empty())
            return invalid_accelerator(text, tokens.size() == 1 ? "it is empty" : "it has an empty part");
        auto lower = ascii_lower(token);
        bool last = index + 1 == tokens.size();
        if (auto modifier = modifier_of(lower)) {
            if (last)
                return invalid_accelerator(text, "it has no key after its modifiers");
            accelerator.modifiers |= *modifier;
            continue;
        }
        auto key = key_of(lower);
        if (!key)
            return invalid_accelerator(text, "unknown key `" + std::string(token) + "`");
        if (!last)
            return invalid_accelerator(text, "the key `" + std::string(token) + "` must come last");
        accelerator.key = std::move(*key);
    }
    return accelerator;
}

} // namespace casement
