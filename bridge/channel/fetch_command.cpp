#include "bridge/channel/fetch_command.h"

#include "bridge/channel/channel_names.h"
#include "base/decimal_u32.h"

namespace casement {

ErrorOr<uint32_t> read_channel_data_id(HeaderMap const& headers)
{
    auto header = headers.find(kChannelDataIdHeader);
    if (header == headers.end())
        return Error::invalid_input("missing channel id header");
    // Only digits (and a leading "+") pass, so a value with bytes outside
    // visible ASCII is refused here as well.
    auto data_id = parse_u32_decimal(header->second);
    if (!data_id)
        return Error::invalid_input("missing channel id header");
    return *data_id;
}

InvocationResult fetch_channel_data(ChannelDataQueue& queue, HeaderMap const& headers, PayloadOwner const& requester)
{
    auto data_id = read_channel_data_id(headers);
    if (data_id.is_error())
        return InvocationResult::error(data_id.error().message());
    auto payload = queue.take(data_id.value(), requester);
    if (!payload)
        return InvocationResult::error("data not found");
    return to_invocation_result(std::move(*payload));
}

} // namespace casement
