#include "bridge/dispatch/json_embedding.h"

namespace casement {

namespace {

constexpr std::string_view kJsonParseOpen = "JSON.parse('";
constexpr std::string_view kJsonParseClose = "')";

bool needs_backslash(char c)
{
    return c == '\\' || c == '\'';
}

} // namespace

size_t json_parse_expression_length(std::string_view json_text)
{
    size_t length = kJsonParseOpen.size() + json_text.size() + kJsonParseClose.size();
    for (char c : json_text) {
        if (needs_backslash(c))
            ++length;
    }
    return length;
}

std::string json_parse_expression(std::string_view json_text)
{
    std::string expression;
    expression.reserve(json_parse_expression_length(json_text));
    expression += kJsonParseOpen;
    for (char c : json_text) {
        if (needs_backslash(c))
            expression += '\\';
        expression += c;
    }
    expression += kJsonParseClose;
    return expression;
}

bool may_name_the_prototype(std::string_view json_text)
{
    // A member named "__proto__" in an object literal sets the object's
    // prototype instead of making a member; the name may also be spelt with
    // escapes, which JSON writers use only for control characters.
    return json_text.find("__proto__") != std::string_view::npos || json_text.find("\\u") != std::string_view::npos;
}

std::string json_data_expression(std::string_view json_text)
{
    bool object_or_array = !json_text.empty() && (json_text.front() == '{' || json_text.front() == '[');
    if (object_or_array && (json_text.size() > kLongestLiteralJsonText || may_name_the_prototype(json_text))
        && json_parse_expression_length(json_text) < kJsonParseExpressionLimit)
        return json_parse_expression(json_text);
    return std::string(json_text);
}

ErrorOr<std::string> to_json_text(nlohmann::json const& value)
{
    try {
        return value.dump();
    } catch (nlohmann::json::exception const& exception) {
        return Error::invalid_input(exception.what());
    }
}

std::string byte_array_json(std::span<uint8_t const> bytes)
{
    std::string text;
    text.reserve(2 + bytes.size() * 4);
    text += '[';
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0)
            text += ',';
        text += std::to_string(bytes[i]);
    }
    text += ']';
    return text;
}

} // namespace casement
