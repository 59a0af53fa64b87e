#pragma once

// The failure a page reads when a request body or a posted message is over
// the limit, written once for the bridge and both backends' readers.

#include "base/error.h"

#include <cstddef>
#include <string>

namespace casement::platform {

inline std::string body_limit_message(size_t limit)
{
    return "the request body is larger than the limit of " + std::to_string(limit) + " bytes";
}

inline Error body_over_limit(size_t limit)
{
    return Error::invalid_input(body_limit_message(limit));
}

} // namespace casement::platform
