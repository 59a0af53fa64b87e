#include "bridge/modules/menu/accelerator.h"

#include "base/ascii.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace casement {

namespace {

using platform::MenuAccelerator;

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

// Spellings of named keys besides their canonical names.
constexpr std::array<std::pair<std::string_view, platform::NamedKey>, 22> kKeyAliases { {
    { "return", platform::NamedKey::Enter },
    { "esc", platform::NamedKey::Escape },
    { "del", platform::NamedKey::Delete },
    { "ins", platform::NamedKey::Insert },
    { "pgup", platform::NamedKey::PageUp },
    { "pgdn", platform::NamedKey::PageDown },
    { "up", platform::NamedKey::ArrowUp },
    { "down", platform::NamedKey::ArrowDown },
    { "left", platform::NamedKey::ArrowLeft },
    { "right", platform::NamedKey::ArrowRight },
    { "+", platform::NamedKey::Plus },
    { "-", platform::NamedKey::Minus },
    { "=", platform::NamedKey::Equal },
    { ",", platform::NamedKey::Comma },
    { ".", platform::NamedKey::Period },
    { "/", platform::NamedKey::Slash },
    { "\\", platform::NamedKey::Backslash },
    { ";", platform::NamedKey::Semicolon },
    { "'", platform::NamedKey::Quote },
    { "`", platform::NamedKey::Backquote },
    { "[", platform::NamedKey::BracketLeft },
    { "]", platform::NamedKey::BracketRight },
} };

std::optional<platform::MenuKey> key_of(std::string_view lower)
{
    using platform::MenuKey;
    // "a" or "keya" → A; "1" or "digit1" → 1.
    if (lower.size() == 1 || (lower.size() == 4 && lower.starts_with("key"))) {
        char character = lower.back();
        if (is_ascii_lower_alpha(character))
            return MenuKey::letter(to_ascii_upper(character));
    }
    if (lower.size() == 1 || (lower.size() == 6 && lower.starts_with("digit"))) {
        char character = lower.back();
        if (is_ascii_digit(character))
            return MenuKey::digit(character);
    }
    // "f1" to "f24".
    if (lower.size() >= 2 && lower.size() <= 3 && lower[0] == 'f') {
        int number = 0;
        for (char digit : lower.substr(1)) {
            if (!is_ascii_digit(digit))
                return std::nullopt;
            number = number * 10 + (digit - '0');
        }
        if (lower[1] != '0' && number >= 1 && number <= 24)
            return MenuKey::function(static_cast<uint8_t>(number));
        return std::nullopt;
    }
    for (size_t index = 0; index < platform::kNamedKeyNames.size(); ++index) {
        if (equals_ignoring_ascii_case(platform::kNamedKeyNames[index], lower))
            return MenuKey::named(static_cast<platform::NamedKey>(index));
    }
    for (auto const& [alias, key] : kKeyAliases) {
        if (alias == lower)
            return MenuKey::named(key);
    }
    return std::nullopt;
}

Error invalid_accelerator(std::string_view text, std::string_view reason)
{
    return Error::invalid_input("invalid accelerator `" + std::string(text) + "`: " + std::string(reason));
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
        auto lower = to_ascii_lowercase(token);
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
        accelerator.key = *key;
    }
    return accelerator;
}

} // namespace casement
