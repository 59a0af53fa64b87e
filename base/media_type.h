#pragma once

// A media type as HTTP writes it: type "/" subtype, then ";"-separated
// parameters (name "=" token or quoted string). Names are tokens; letter case
// is kept as written.

#include "base/error.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace casement {

struct MediaType {
    std::string type;
    std::string subtype;
    // Values of quoted strings are stored unquoted and unescaped.
    std::vector<std::pair<std::string, std::string>> parameters;

    // Spaces and tabs around the whole text and around ";" are allowed.
    static ErrorOr<MediaType> parse(std::string_view text);
};

} // namespace casement
