#include "context/grants/capability.h"

#include "context/grants/json_fields.h"

namespace casement {

namespace {

using nlohmann::json;

constexpr std::string_view kWhat = "capability";

ErrorOr<std::string> substitute_origins(std::string_view text, std::string_view dev_origin, std::string_view prod_origin)
{
    std::string result;
    while (!text.empty()) {
        auto open = text.find("${");
        if (open == std::string_view::npos) {
            result.append(text);
            break;
        }
        auto close = text.find('}', open);
        if (close == std::string_view::npos)
            return Error::invalid_input("capability: unterminated placeholder in remote origin");
        std::string_view name = text.substr(open + 2, close - open - 2);
        result.append(text.substr(0, open));
        if (name == "dev_origin")
            result.append(dev_origin);
        else if (name == "prod_origin")
            result.append(prod_origin);
        else
            return Error::invalid_input("capability: unknown placeholder \"${" + std::string(name) + "}\" in remote origin");
        text.remove_prefix(close + 1);
    }
    return result;
}

ErrorOr<std::vector<std::string>> optional_string_list(json const& object, char const* member)
{
    auto it = object.find(member);
    if (it == object.end())
        return std::vector<std::string> {};
    return json_fields::string_list(*it, std::string(kWhat) + " " + member);
}

} // namespace

ErrorOr<Capability> Capability::parse(std::string_view json_text, std::string_view dev_origin, std::string_view prod_origin)
{
    auto document = TRY(json_fields::parse_object(json_text, kWhat));
    TRY(json_fields::reject_unknown_members(document, { "windows", "webviews", "local", "remote", "permissions" }, kWhat));

    Capability capability;
    capability.window_patterns = TRY(optional_string_list(document, "windows"));
    capability.web_view_patterns = TRY(optional_string_list(document, "webviews"));
    capability.permissions = TRY(optional_string_list(document, "permissions"));

    if (auto local = document.find("local"); local != document.end()) {
        if (!local->is_boolean())
            return Error::invalid_input("capability local: must be true or false");
        capability.local = local->get<bool>();
    }

    auto remote = TRY(optional_string_list(document, "remote"));
    for (auto const& origin : remote) {
        auto substituted = TRY(substitute_origins(origin, dev_origin, prod_origin));
        capability.remote_origins.push_back(std::move(substituted));
    }

    if (capability.window_patterns.empty() && capability.web_view_patterns.empty())
        return Error::invalid_input("capability: names no window or web view");
    if (!capability.local && capability.remote_origins.empty())
        return Error::invalid_input("capability: admits neither local pages nor any remote origin");
    return capability;
}

} // namespace casement
