#pragma once

// The name of an event: letters and digits of any script, and the signs
// `-`, `/`, `:` and `_`, at most kMaxEventNameBytes bytes of UTF-8. The
// empty name is valid. Since a valid name holds
// no quote and no backslash, it goes into page scripts without escaping.

#include "base/error.h"
#include "bridge/dispatch/json_conversion.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace casement {

inline constexpr size_t kMaxEventNameBytes = 256;
inline constexpr std::string_view kEventNameTooLongMessage = "Event name must be at most 256 bytes long.";
inline constexpr std::string_view kInvalidEventNameMessage = "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";

// Text that is not valid UTF-8 is not a valid name.
bool is_valid_event_name(std::string_view);

class EventName {
public:
    // Fails with kEventNameTooLongMessage or kInvalidEventNameMessage.
    static ErrorOr<EventName> parse(std::string_view);

    std::string const& text() const { return m_text; }

private:
    explicit EventName(std::string text)
        : m_text(std::move(text))
    {
    }

    std::string m_text;
};

// An argument that must be a JSON string holding a valid name.
template<> struct JsonConversion<EventName> {
    static ErrorOr<EventName> read(nlohmann::json const& value)
    {
        if (!value.is_string())
            return Error::invalid_input("type must be string, but is " + std::string(value.type_name()));
        return EventName::parse(value.get_ref<std::string const&>());
    }
};

} // namespace casement
