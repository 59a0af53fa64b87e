// The argument readers of the commands: the input is a call's JSON payload
// (or, when it does not read as JSON, its raw bytes), from which every kind
// of argument is read under each of a few names, so that a member of any
// shape meets every reader.

#include "bridge/dispatch/geometry_argument.h"
#include "bridge/dispatch/json_reading.h"
#include "bridge/channel/channel_reference.h"
#include "bridge/modules/event/event_name.h"
#include "bridge/modules/event/event_target.h"
#include "bridge/modules/image/byte_array.h"
#include "bridge/modules/image/image_argument.h"
#include "bridge/modules/menu/accelerator.h"
#include "bridge/modules/menu/menu_item_kind.h"
#include "bridge/resources/resource_table.h"
#include "bridge/modules/window/window_options_reader.h"
#include "command_call.h"

#include <array>
#include <string>
#include <vector>

namespace {

using namespace casement;

template<typename T> void read_as(CommandCall const& call, std::string_view name)
{
    (void)call.argument<T>(name);
    (void)call.optional_argument<T>(name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view text(reinterpret_cast<char const*>(data), size);
    auto json = read_json(text);
    InvocationBody body = json.is_error() ? InvocationBody(RawBytes(data, data + size)) : InvocationBody(json.release_value());
    auto call = fuzz::command_call("plugin:probe|read", std::move(body));

    static ResourceTable const resources;
    static Url const base = Url::parse("https://dev.quillet.norvane-apps.com/").release_value();
    static constexpr std::array names { "value", "event", "target", "options", "rid", "bytes", "size", "position" };
    for (std::string_view name : names) {
        read_as<std::string>(call, name);
        read_as<bool>(call, name);
        read_as<uint32_t>(call, name);
        read_as<int32_t>(call, name);
        read_as<uint64_t>(call, name);
        read_as<double>(call, name);
        read_as<std::vector<std::string>>(call, name);
        read_as<nlohmann::json>(call, name);
        read_as<EventName>(call, name);
        read_as<EventTarget>(call, name);
        read_as<ByteArray>(call, name);
        read_as<MenuItemKind>(call, name);

        auto value = call.optional_argument<nlohmann::json>(name);
        if (value.is_error() || !value.value())
            continue;
        auto const& member = *value.value();
        (void)read_channel_argument(member);
        (void)read_position_argument(call, name, member);
        (void)read_size_argument(call, name, member);
        (void)resolve_image_argument(call, name, member, resources);
        (void)read_window_options(member, base);
        if (member.is_string()) {
            (void)parse_accelerator(member.get_ref<std::string const&>());
            (void)is_valid_window_label(member.get_ref<std::string const&>());
        }
    }
    return 0;
}
