#include "bridge/dispatch/json_reading.h"

namespace casement {

namespace {

// Finds the first place where arrays and objects nest deeper than the limit,
// skipping string contents. The text need not be valid JSON: the reader
// judges that afterwards.
bool nesting_within_limit(std::string_view text)
{
    size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        switch (c) {
        case '"':
            in_string = true;
            break;
        case '[':
        case '{':
            if (++depth > kMaxJsonNesting)
                return false;
            break;
        case ']':
        case '}':
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

} // namespace

ErrorOr<nlohmann::json> read_json(std::string_view text)
{
    if (!nesting_within_limit(text))
        return Error::invalid_input("recursion limit exceeded");
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (nlohmann::json::exception const& exception) {
        return Error::invalid_input(json_error_text(exception));
    }
}

std::string json_error_text(nlohmann::json::exception const& exception)
{
    std::string_view text = exception.what();
    if (text.starts_with("[json.exception.")) {
        if (auto end = text.find("] "); end != std::string_view::npos)
            text.remove_prefix(end + 2);
    }
    return std::string(text);
}

std::string write_json(nlohmann::json const& value)
{
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace casement
