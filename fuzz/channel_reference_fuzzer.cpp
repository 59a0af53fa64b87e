// A page channel passed as an argument: the reference text itself, and the
// same input read as the JSON value of an argument.

#include "bridge/dispatch/json_reading.h"
#include "bridge/channel/channel_reference.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view text(reinterpret_cast<char const*>(data), size);
    auto id = casement::parse_channel_reference(text);
    // A reference that reads is written back as the same id.
    if (!id.is_error()) {
        auto written = casement::parse_channel_reference(std::string(casement::kChannelReferencePrefix) + std::to_string(id.value()));
        if (written.is_error() || written.value() != id.value())
            __builtin_trap();
    }
    if (auto value = casement::read_json(text); !value.is_error())
        (void)casement::read_channel_argument(value.value());
    return 0;
}
