#include "context/grants/json_fields.h"

#include <algorithm>

namespace casement::json_fields {

namespace {

Error error_in(std::string_view what, std::string_view message)
{
    std::string text(what);
    text.append(": ").append(message);
    return Error::invalid_input(std::move(text));
}

} // namespace

ErrorOr<nlohmann::json> parse_object(std::string_view text, std::string_view what)
{
    auto document = nlohmann::json::parse(text.begin(), text.end(), nullptr, /* allow_exceptions */ false);
    if (document.is_discarded())
        return error_in(what, "not valid JSON");
    if (!document.is_object())
        return error_in(what, "not a JSON object");
    return document;
}

ErrorOr<std::vector<std::string>> string_list(nlohmann::json const& value, std::string_view what)
{
    if (!value.is_array())
        return error_in(what, "must be a list of texts");
    std::vector<std::string> list;
    list.reserve(value.size());
    for (auto const& entry : value) {
        if (!entry.is_string())
            return error_in(what, "must be a list of texts");
        list.push_back(entry.get_ref<std::string const&>());
    }
    return list;
}

ErrorOr<std::vector<nlohmann::json>> value_list(nlohmann::json const& value, std::string_view what)
{
    if (!value.is_array())
        return error_in(what, "must be a list");
    return std::vector<nlohmann::json>(value.begin(), value.end());
}

ErrorOr<void> reject_unknown_members(nlohmann::json const& object, std::initializer_list<std::string_view> known, std::string_view what)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (std::find(known.begin(), known.end(), it.key()) == known.end())
            return error_in(what, "unknown member \"" + it.key() + "\"");
    }
    return {};
}

} // namespace casement::json_fields
