#include "bridge/modules/opener/application_rule.h"

namespace casement {

ErrorOr<ApplicationRule> ApplicationRule::from_json(nlohmann::json const& value)
{
    if (value.is_null())
        return ApplicationRule();
    if (value.is_boolean())
        return every_call_or_none(value.get<bool>());
    if (value.is_string())
        return program(value.get<std::string>());
    return Error::invalid_input("an application rule must be a boolean or a program name, but is " + std::string(value.type_name()));
}

bool ApplicationRule::admits(std::optional<std::string_view> called_program) const
{
    if (std::holds_alternative<std::monostate>(m_rule))
        return !called_program.has_value();
    if (auto const* every = std::get_if<bool>(&m_rule))
        return *every;
    return called_program.has_value() && *called_program == std::get<std::string>(m_rule);
}

} // namespace casement
