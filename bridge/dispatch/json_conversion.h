#pragma once

// Converting one JSON value to a command's own type, as arguments and scope
// entries are read. The default asks the JSON library; integers are checked
// for range, since the library would silently wrap -1 into an unsigned type.
// A type with its own rules specialises JsonConversion<T>.

#include "base/error.h"
#include "bridge/dispatch/json_reading.h"

#include <concepts>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace casement {

template<typename T> struct JsonConversion {
    static ErrorOr<T> read(nlohmann::json const& value)
    {
        try {
            return value.template get<T>();
        } catch (nlohmann::json::exception const& exception) {
            return Error::invalid_input(json_error_text(exception));
        }
    }
};

template<typename T>
requires(std::integral<T> && !std::same_as<T, bool>) struct JsonConversion<T> {
    static ErrorOr<T> read(nlohmann::json const& value)
    {
        if (!value.is_number_integer())
            return Error::invalid_input("type must be an integer, but is " + std::string(value.type_name()));
        // The reader stores non-negative numbers as unsigned, values built in
        // code may hold them as signed: compare each in its own type.
        if (value.is_number_unsigned()) {
            auto number = value.get<uint64_t>();
            if (number <= static_cast<uint64_t>(std::numeric_limits<T>::max()))
                return static_cast<T>(number);
        } else if (auto number = value.get<int64_t>(); std::in_range<T>(number)) {
            return static_cast<T>(number);
        }
        return Error::invalid_input("integer " + value.dump() + " is out of range");
    }
};

} // namespace casement
