#include "bridge/modules/app/app_module.h"

#include "bridge/dispatch/json_reading.h"
#include "bridge/modules/app/shell_version.h"
#include "context/package_kind.h"

#include <nlohmann/json.hpp>

namespace casement {

namespace {

// The answers never change during a run, so their JSON text is written once.
ModuleCommand::Function constant_answer(nlohmann::json const& value)
{
    return [text = write_json(value)](CommandCall const&) -> ErrorOr<InvocationResult> { return InvocationResult::ok_json(text); };
}

nlohmann::json bundle_type()
{
    if (auto kind = package_kind())
        return std::string(package_kind_name(*kind));
    return nullptr;
}

} // namespace

AppModule::AppModule(AppContext const& context)
{
    auto const& config = context.config;
    m_commands.add("version", constant_answer(config.version_text.value_or(context.package.version.to_string())))
        .add("name", constant_answer(config.display_name.value_or(context.package.name)))
        .add("casement_version", constant_answer(std::string(kCasementShellVersion)))
        .add("identifier", constant_answer(config.app_id))
        .add("bundle_type", constant_answer(bundle_type()))
        .add("supports_multiple_windows", constant_answer(true));
}

} // namespace casement
