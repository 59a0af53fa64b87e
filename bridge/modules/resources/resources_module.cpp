#include "bridge/modules/resources/resources_module.h"

namespace casement {

ResourcesModule::ResourcesModule(std::shared_ptr<ResourceTable> resources)
{
    m_commands.add("close", [resources = std::move(resources)](CommandCall const& call) -> ErrorOr<InvocationResult> {
        auto rid = TRY(call.argument<ResourceId>("rid"));
        TRY(resources->close(call.caller().web_view_label, rid));
        return InvocationResult::ok_null();
    });
}

} // namespace casement
