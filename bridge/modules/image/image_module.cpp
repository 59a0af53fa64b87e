#include "bridge/modules/image/image_module.h"

#include "bridge/modules/image/byte_array.h"
#include "bridge/modules/image/image.h"
#include "bridge/modules/image/image_argument.h"

#include <nlohmann/json.hpp>

namespace casement {

namespace {

ErrorOr<InvocationResult> new_image(ResourceTable& resources, CommandCall const& call)
{
    auto rgba = TRY(call.argument<ByteArray>("rgba"));
    auto width = TRY(call.argument<uint32_t>("width"));
    auto height = TRY(call.argument<uint32_t>("height"));
    auto const& owner = call.caller().web_view_label;
    auto charge = TRY(resources.charge(owner, rgba.bytes.size()));
    auto image = Image::create(std::move(rgba.bytes), width, height, std::move(charge));
    if (image.is_error())
        return call.invalid_argument("rgba", image.error().message());
    auto rid = TRY(resources.add(owner, image.release_value()));
    return InvocationResult::ok_value(rid);
}

ErrorOr<std::shared_ptr<Image>> image_of_call(ResourceTable const& resources, CommandCall const& call)
{
    auto rid = TRY(call.argument<ResourceId>("rid"));
    return resources.get<Image>(call.caller().web_view_label, rid);
}

} // namespace

ImageModule::ImageModule(std::shared_ptr<ResourceTable> resources)
{
    m_commands.add("new", [resources](CommandCall const& call) { return new_image(*resources, call); })
        .add("rgba",
            [resources](CommandCall const& call) -> ErrorOr<InvocationResult> {
                auto image = TRY(image_of_call(*resources, call));
                return InvocationResult::ok_bytes(image->rgba());
            })
        .add("size",
            [resources](CommandCall const& call) -> ErrorOr<InvocationResult> {
                auto image = TRY(image_of_call(*resources, call));
                return InvocationResult::ok_value({ { "width", image->width() }, { "height", image->height() } });
            })
        .add("from_bytes",
            [](CommandCall const& call) -> ErrorOr<InvocationResult> {
                TRY(call.argument<ByteArray>("bytes"));
                return Error::unsupported(std::string(kDecodingBytesUnsupported));
            })
        .add("from_path", [](CommandCall const& call) -> ErrorOr<InvocationResult> {
            TRY(call.argument<std::string>("path"));
            return Error::unsupported(std::string(kDecodingPathUnsupported));
        });
}

} // namespace casement
