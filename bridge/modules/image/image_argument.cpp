#include "bridge/modules/image/image_argument.h"

#include "bridge/modules/image/byte_array.h"

#include <string>

namespace casement {

ErrorOr<std::shared_ptr<Image>> resolve_image_argument(
    CommandCall const& call, std::string_view name, nlohmann::json const& value, ResourceTable const& resources)
{
    if (value.is_number()) {
        auto rid = JsonConversion<ResourceId>::read(value);
        if (rid.is_error())
            return call.invalid_argument(name, "an image resource id must be an unsigned 32-bit integer: " + rid.error().message());
        return resources.get<Image>(call.caller().web_view_label, rid.value());
    }
    if (value.is_string())
        return Error::unsupported(std::string(kDecodingPathUnsupported));
    if (value.is_array()) {
        auto bytes = read_byte_array(value);
        if (bytes.is_error())
            return call.invalid_argument(name, bytes.error().message());
        return Error::unsupported(std::string(kDecodingBytesUnsupported));
    }
    return call.invalid_argument(
        name, "expected an image resource id, a file path or image bytes, but got " + std::string(value.type_name()));
}

} // namespace casement
