// Menu options as the menu commands take them: the input is the JSON value
// of an "options" argument, built as each kind of menu object and read as an
// "items" list, as references and as icons.

#include "bridge/dispatch/json_reading.h"
#include "bridge/channel/channel_data_queue.h"
#include "bridge/channel/page_channel.h"
#include "bridge/modules/menu/menu_node.h"
#include "bridge/modules/menu/menu_options_reader.h"
#include "bridge/resources/resource_table.h"
#include "command_call.h"

#include <array>
#include <memory>

namespace {

using namespace casement;

struct MenuWorld {
    ResourceTable resources;
    platform::AboutMetadata about { .name = "Quillet Dev", .version = "1.0.0" };
    std::shared_ptr<ChannelDataQueue> parked = std::make_shared<ChannelDataQueue>();

    MenuWorld()
    {
        // A few nodes of the calling web view that the options may refer to
        // by their resource ids.
        platform::MenuItemKey key = 1;
        for (auto kind : { MenuItemKind::MenuItem, MenuItemKind::Submenu, MenuItemKind::Check })
            (void)resources.add("main", std::make_shared<MenuNode>(kind, "seed", key++));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    auto options = read_json(std::string_view(reinterpret_cast<char const*>(data), size));
    if (options.is_error())
        return 0;
    static MenuWorld world;
    auto call = fuzz::command_call("plugin:menu|new", nlohmann::json { { "options", options.value() } });
    auto page = Url::parse("https://dev.quillet.norvane-apps.com/").release_value();
    MenuOptionsReader reader(call, "options",
        MenuOptionsReader::Sources {
            .resources = world.resources,
            .channel =
                [&](CallbackId id) {
                    return std::make_shared<PageChannel>(
                        PageChannel::page_created(ChannelTarget::of_call(nullptr, page, world.parked), id));
                },
            .make_node =
                [](MenuItemKind kind, std::optional<std::string> id) {
                    static platform::MenuItemKey next_key = 1000;
                    auto key = next_key++;
                    return std::make_shared<MenuNode>(kind, id ? std::move(*id) : std::to_string(key), key);
                },
            .app_about = world.about,
        });

    auto const& value = options.value();
    for (auto kind : { MenuItemKind::Menu, MenuItemKind::MenuItem, MenuItemKind::Predefined, MenuItemKind::Submenu, MenuItemKind::Check,
             MenuItemKind::Icon })
        (void)reader.build(kind, value);
    (void)reader.items(value);
    (void)reader.reference(value);
    (void)reader.icon(value);
    (void)reader.accelerator(value);
    (void)reader.handler(value);
    return 0;
}
