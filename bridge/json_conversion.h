#pragma once

// Converting one JSON value to a command's own type, as arguments and scope
// entries are read. The default asks the JSON library; integers are checked
// for range, since the library would silently wrap -1 into an unsigned type.
// A type with its own rules specialises JsonConversion<T>.

#include "base/error.h"
#include "bridge/json_reading.h"

#include <concepts>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>

namespace casement {

template<typename T>
struct JsonConversion {
    static ErrorOr<T> read(nlohmann::json const& value)
    {
        try {
            return value.template get<T>();
        } catch (nlohmann::json::exception const& exception) {
            return Error(json_error_text(exception));
        }
    }
};

template<typename T>
    requires(std::integral<T> && !std::same_as<T, bool>)
struct JsonConversion<T> {
    static ErrorOr<T> read(nlohmann::json const& value)
    {
        if (value.is_number_unsigned()) {
            auto number = value.get<uint64_t>();
            if (number <= static_cast<uint64_t>(std::numeric_limits<T>::max()))
                return static_cast<T>(number);
        } else if (value.is_number_integer()) {
            auto number = value.get<int64_t>();
            if constexpr (std::is_signed_v<T>) {
                if (number >= std::numeric_limits<T>::min() && number <= std::numeric_limits<T>::max())
                    return static_cast<T>(number);
            }
        } else {
            return Error("type must be an integer, but is " + std::string(value.type_name()));
        }
        return Error("integer " + value.dump() + " is out of range");
    }
};

} // namespace casement
