#pragma once

// Which calls a scope entry of the opener applies to, by the program the call
// names ("with"). An entry without a rule applies only to calls that name no
// program; `true` or `false` apply it to every call or to none; a program
// name applies it only to calls that name exactly that program (compared
// byte for byte).

#include "base/error.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace casement {

class ApplicationRule {
public:
    // No rule: calls without a program only.
    ApplicationRule() = default;
    static ApplicationRule every_call_or_none(bool every) { return ApplicationRule(Rule(every)); }
    static ApplicationRule program(std::string name) { return ApplicationRule(Rule(std::move(name))); }

    // A boolean or a text; null counts as no rule.
    static ErrorOr<ApplicationRule> from_json(nlohmann::json const&);

    bool admits(std::optional<std::string_view> program) const;

private:
    using Rule = std::variant<std::monostate, bool, std::string>;
    explicit ApplicationRule(Rule rule)
        : m_rule(std::move(rule))
    {
    }

    Rule m_rule;
};

} // namespace casement
