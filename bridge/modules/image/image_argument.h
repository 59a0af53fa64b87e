#pragma once

// The image argument of commands that show an image: the resource id of an
// image the page created, a file path, or the encoded bytes of an image file.
// This build carries no image decoders, so only resource ids resolve; paths
// and bytes fail with a message that says why.

#include "base/error.h"
#include "bridge/dispatch/command_call.h"
#include "bridge/modules/image/image.h"
#include "bridge/resources/resource_table.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>

namespace casement {

inline constexpr std::string_view kDecodingBytesUnsupported
    = "creating an image from encoded bytes is only supported when image decoding support is enabled in the build";
inline constexpr std::string_view kDecodingPathUnsupported
    = "creating an image from a file path is only supported when image decoding support is enabled in the build";

// Resolves `value`, the argument `name` of `call` or a value nested inside
// it, to an image. A value of the wrong shape fails as an invalid argument
// named `name`; an unknown id fails with the invalid-id message.
ErrorOr<std::shared_ptr<Image>> resolve_image_argument(
    CommandCall const& call, std::string_view name, nlohmann::json const& value, ResourceTable const& resources);

} // namespace casement
