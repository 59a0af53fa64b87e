#include "bridge/modules/channel/channel_module.h"
#include "bridge/channel/channel_names.h"
#include "bridge/channel/fetch_command.h"

namespace casement {

ChannelModule::ChannelModule(std::shared_ptr<ChannelDataQueue> queue)
{
    m_commands.add(std::string(kFetchChannelDataCommand), [queue = std::move(queue)](CommandCall const& call) -> ErrorOr<InvocationResult> {
        auto requester = PayloadOwner::of(call.caller().web_view_label, call.requesting_address());
        return fetch_channel_data(*queue, call.headers(), requester);
    });
}

std::string_view ChannelModule::name() const
{
    return kChannelModuleName;
}

} // namespace casement
