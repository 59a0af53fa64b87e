#pragma once

// Filling page script templates. A template names each value it takes by a
// placeholder that occurs at most once:
//
//   __TEMPLATE_<name>__  becomes an expression that parses the value's JSON
//                        text: JSON.parse('<text>'), with a backslash put
//                        before every backslash and single quote;
//   __RAW_<name>__       becomes the given text, unchanged.
//
// A placeholder the template does not contain is left alone, so a template
// may ignore a field it has no use for.

#include "base/error.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace casement {

class ScriptTemplate {
public:
    explicit ScriptTemplate(std::string_view text)
        : m_text(text)
    {
    }

    // Fails when the value cannot be written as JSON (a string that is not
    // valid UTF-8) or when the placeholder occurs more than once.
    ErrorOr<void> fill_value(std::string_view name, nlohmann::json const& value);
    // Fails when the placeholder occurs more than once.
    ErrorOr<void> fill_raw(std::string_view name, std::string_view text);

    std::string const& text() const& { return m_text; }
    std::string take_text() && { return std::move(m_text); }

private:
    ErrorOr<void> replace_placeholder(std::string const& placeholder, std::string_view replacement);

    std::string m_text;
};

} // namespace casement
