#pragma once

// Page-visible names of the channel machinery. The page's bridge script uses
// the same spellings.

#include <string_view>

namespace casement {

// The reserved module that serves parked channel payloads.
inline constexpr std::string_view kChannelModuleName = "__CASEMENT_CHANNEL__";
inline constexpr std::string_view kFetchChannelDataCommand = "fetch";
inline constexpr std::string_view kFetchChannelDataCommandKey = "plugin:__CASEMENT_CHANNEL__|fetch";

// Request header of the fetch call: the data id of the parked payload.
inline constexpr std::string_view kChannelDataIdHeader = "Casement-Channel-Id";

} // namespace casement
