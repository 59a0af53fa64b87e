#pragma once

// The command that hands a parked channel payload to the page
// ("plugin:__CASEMENT_CHANNEL__|fetch"). It needs no grant: a payload is only
// ever given to the page it was parked for, and only once.

#include "base/error.h"
#include "bridge/channel/channel_data_queue.h"
#include "bridge/dispatch/invocation.h"

#include <cstdint>

namespace casement {

// The data id from the channel-data-id header, or "missing channel id header"
// when the header is absent or not an unsigned 32-bit decimal number.
ErrorOr<uint32_t> read_channel_data_id(HeaderMap const& headers);

// Removes the payload named by the request's header and answers with it (JSON
// text or raw bytes as it was parked). Fails with "missing channel id header",
// or with "data not found" when nothing is parked under that id for this web
// view and origin (never parked, already fetched, or parked for another page).
InvocationResult fetch_channel_data(ChannelDataQueue& queue, HeaderMap const& headers, PayloadOwner const& requester);

} // namespace casement
