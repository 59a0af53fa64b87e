#include "bridge/modules/opener/opener_scope_entry.h"

#include <string>

namespace casement {

namespace {

ErrorOr<std::string> pattern_text(nlohmann::json const& value, char const* member)
{
    if (!value.is_string())
        return Error::invalid_input(
            std::string("the member \"") + member + "\" of a scope entry must be a string, but is " + value.type_name());
    return value.get<std::string>();
}

} // namespace

ErrorOr<OpenerScopeEntry> OpenerScopeEntry::from_json(nlohmann::json const& value)
{
    if (!value.is_object())
        return Error::invalid_input(
            "a scope entry must be an object with a \"url\" or a \"path\" member, but is " + std::string(value.type_name()));

    ApplicationRule application;
    if (auto rule = value.find(application_member); rule != value.end())
        application = TRY(ApplicationRule::from_json(*rule));

    if (auto url = value.find("url"); url != value.end()) {
        auto glob = TRY(ShellGlob::compile(TRY(pattern_text(*url, "url"))));
        return OpenerScopeEntry { UrlPattern { std::move(glob) }, std::move(application) };
    }
    if (auto path = value.find("path"); path != value.end()) {
        auto glob = TRY(PathGlob::compile(TRY(pattern_text(*path, "path"))));
        return OpenerScopeEntry { PathPattern { std::move(glob) }, std::move(application) };
    }
    return Error::invalid_input("a scope entry must have a \"url\" or a \"path\" member");
}

} // namespace casement
