// The content type of a local asset response, chosen from a requested path
// (first line, which the page chooses) and the asset's leading bytes (the
// rest).

#include "context/assets/content_type.h"
#include "text_input.h"

#include <span>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    casement::fuzz::TextInput input(data, size);
    auto path = input.line();
    auto bytes = input.rest();
    std::span<uint8_t const> leading(reinterpret_cast<uint8_t const*>(bytes.data()), bytes.size());
    if (casement::content_type_for(leading, path).empty())
        __builtin_trap();
    (void)casement::content_type_from_signature(leading);
    return 0;
}
