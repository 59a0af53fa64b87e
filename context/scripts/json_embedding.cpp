#include "context/scripts/json_embedding.h"

#include "context/scripts/split_template.h"
#include "page/embedded_page_scripts.h"

namespace casement {

namespace {

// page/json_parse.js, split around its one place: what goes before the
// escaped text and what goes after it.
SplitTemplate const& json_parse_template()
{
    static SplitTemplate const parse = SplitTemplate::of_embedded(page_scripts::json_parse(), { "text" });
    return parse;
}

bool needs_backslash(char c)
{
    return c == '\\' || c == '\'';
}

} // namespace

size_t json_parse_expression_length(std::string_view json_text)
{
    size_t length = json_parse_template().literal_bytes() + json_text.size();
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
    auto const& parse = json_parse_template();
    expression += parse.literal(0);
    for (char c : json_text) {
        if (needs_backslash(c))
            expression += '\\';
        expression += c;
    }
    expression += parse.literal(1);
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
