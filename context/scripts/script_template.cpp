#include "context/scripts/script_template.h"

#include "context/scripts/json_embedding.h"

namespace casement {

ErrorOr<void> ScriptTemplate::fill_value(std::string_view name, nlohmann::json const& value)
{
    auto json_text = TRY(to_json_text(value));
    return replace_placeholder("__TEMPLATE_" + std::string(name) + "__", json_parse_expression(json_text));
}

ErrorOr<void> ScriptTemplate::fill_raw(std::string_view name, std::string_view text)
{
    return replace_placeholder("__RAW_" + std::string(name) + "__", text);
}

ErrorOr<void> ScriptTemplate::replace_placeholder(std::string const& placeholder, std::string_view replacement)
{
    auto position = m_text.find(placeholder);
    if (position == std::string::npos)
        return {};
    if (m_text.find(placeholder, position + placeholder.size()) != std::string::npos)
        return Error::invalid_input("placeholder " + placeholder + " occurs more than once in a page script template");
    m_text.replace(position, placeholder.size(), replacement);
    return {};
}

} // namespace casement
