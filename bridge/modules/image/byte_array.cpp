#include "bridge/modules/image/byte_array.h"

#include <string>

namespace casement {

ErrorOr<RawBytes> read_byte_array(nlohmann::json const& value)
{
    if (!value.is_array())
        return Error::invalid_input("expected an array of bytes, but got " + std::string(value.type_name()));
    RawBytes bytes;
    bytes.reserve(value.size());
    for (size_t index = 0; index < value.size(); ++index) {
        auto byte = JsonConversion<uint8_t>::read(value[index]);
        if (byte.is_error())
            return Error::invalid_input("element " + std::to_string(index) + " of the byte array is not an integer from 0 to 255");
        bytes.push_back(byte.value());
    }
    return bytes;
}

} // namespace casement
