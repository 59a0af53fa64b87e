// The "Content-Type" header of a page call.

#include "base/media_type.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view text(reinterpret_cast<char const*>(data), size);
    auto type = casement::MediaType::parse(text);
    if (!type.is_error() && (type.value().type.empty() || type.value().subtype.empty()))
        __builtin_trap();
    return 0;
}
