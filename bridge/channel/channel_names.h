#pragma once

// Page-visible names of the channel machinery, as page/wire_format.json
// defines them for both sides.

#include "page/wire_format.h"

#include <string_view>

namespace casement {

// The reserved module that serves parked channel payloads.
inline constexpr std::string_view kChannelModuleName = wire::channel_module;
inline constexpr std::string_view kFetchChannelDataCommand = wire::fetch_channel_data_command;
inline constexpr std::string_view kFetchChannelDataCommandKey = wire::fetch_channel_data_command_key;
static_assert(kFetchChannelDataCommandKey.starts_with(wire::module_key_prefix)
        && kFetchChannelDataCommandKey.substr(wire::module_key_prefix.size()).starts_with(kChannelModuleName)
        && kFetchChannelDataCommandKey.ends_with(kFetchChannelDataCommand)
        && kFetchChannelDataCommandKey.size()
            == wire::module_key_prefix.size() + kChannelModuleName.size() + 1 + kFetchChannelDataCommand.size(),
    "page/wire_format.json: the fetch command's key is the module key prefix, the channel module, '|' and the command");

// Request header of the fetch call: the data id of the parked payload.
inline constexpr std::string_view kChannelDataIdHeader = wire::channel_data_id_header;

} // namespace casement
