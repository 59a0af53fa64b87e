#pragma once

// Bytes as the page passes them inside a JSON payload: an array of integers
// from 0 to 255. Anything else is refused rather than wrapped or truncated.

#include "base/error.h"
#include "bridge/dispatch/invocation.h"
#include "bridge/dispatch/json_conversion.h"

#include <nlohmann/json.hpp>

namespace casement {

struct ByteArray {
    RawBytes bytes;
};

ErrorOr<RawBytes> read_byte_array(nlohmann::json const& value);

template<> struct JsonConversion<ByteArray> {
    static ErrorOr<ByteArray> read(nlohmann::json const& value)
    {
        auto bytes = TRY(read_byte_array(value));
        return ByteArray { std::move(bytes) };
    }
};

} // namespace casement
