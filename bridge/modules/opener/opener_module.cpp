#include "bridge/modules/opener/opener_module.h"

#include "bridge/modules/opener/opener_scope.h"
#include "bridge/modules/opener/reveal_plan.h"
#include "bridge/modules/opener/unsupported_launcher.h"
#include "page/embedded_page_scripts.h"

#include <string>
#include <vector>

namespace casement {

namespace {

// Names the in-app browser of mobile systems; here it means no program.
constexpr std::string_view kInAppBrowser = "inAppBrowser";

std::optional<std::string_view> program_of(std::optional<std::string> const& with)
{
    return with ? std::optional<std::string_view>(*with) : std::nullopt;
}

// The scope of the call: its grants' entries, then the module's.
struct CallScope {
    ScopeValues<OpenerScopeEntry> command;
    std::shared_ptr<ScopeValues<OpenerScopeEntry> const> module;
    OpenerScope scope;
};

ErrorOr<std::unique_ptr<CallScope>> read_scope(CommandCall const& call)
{
    auto read = std::make_unique<CallScope>();
    read->command = TRY(call.command_scope<OpenerScopeEntry>());
    read->module = TRY(call.module_scope<OpenerScopeEntry>());
    read->scope.add(read->command).add(*read->module);
    return read;
}

ErrorOr<void> open_target(platform::Launcher& launcher, platform::LaunchTarget const& target, std::optional<std::string> const& with)
{
    // A NUL would cut the text short on its way to the system, and what is
    // opened would not be what the scope allowed.
    bool has_nul = target.text.find('\0') != std::string::npos || (with && with->find('\0') != std::string::npos);
    if (has_nul)
        return Error::invalid_input("strings passed to WinAPI cannot contain NULs");
    if (with && *with != kInAppBrowser)
        return launcher.open_with(*with, target);
    return launcher.open_with_default(target);
}

} // namespace

OpenerModule::OpenerModule(bool link_click_script)
    : OpenerModule(link_click_script, std::make_shared<UnsupportedLauncher>())
{
}

OpenerModule::OpenerModule(bool link_click_script, std::shared_ptr<platform::Launcher> launcher, PathEnvironment environment)
    : m_link_click_script(link_click_script)
{
    if (!launcher)
        launcher = std::make_shared<UnsupportedLauncher>();
    auto shared_environment = std::make_shared<PathEnvironment const>(std::move(environment));

    m_commands.add(
        "open_url",
        [launcher](CommandCall const& call) -> ErrorOr<InvocationResult> {
            auto url = TRY(call.argument<std::string>("url"));
            auto with = TRY(call.optional_argument<std::string>("with"));
            auto scope = TRY(read_scope(call));
            if (!scope->scope.allows_url(url, program_of(with)))
                return url_refusal(url, program_of(with));
            TRY(open_target(*launcher, { platform::LaunchTarget::Kind::Url, std::move(url) }, with));
            return InvocationResult::ok_null();
        },
        CommandExecution::WorkerPool);

    m_commands.add(
        "open_path",
        [launcher, shared_environment](CommandCall const& call) -> ErrorOr<InvocationResult> {
            auto path = TRY(call.argument<std::string>("path"));
            auto with = TRY(call.optional_argument<std::string>("with"));
            auto scope = TRY(read_scope(call));
            if (!scope->scope.allows_path(path, program_of(with), *shared_environment))
                return path_refusal(path, program_of(with));
            TRY(open_target(*launcher, { platform::LaunchTarget::Kind::Path, std::move(path) }, with));
            return InvocationResult::ok_null();
        },
        CommandExecution::WorkerPool);

    // Governed by its command permission alone: no scope applies.
    m_commands.add(
        "reveal_item_in_dir",
        [launcher, shared_environment](CommandCall const& call) -> ErrorOr<InvocationResult> {
            auto paths = TRY(call.argument<std::vector<std::string>>("paths"));
            auto groups = TRY(plan_reveal(paths, *shared_environment));
            if (!groups.empty())
                TRY(launcher->reveal(groups));
            return InvocationResult::ok_null();
        },
        CommandExecution::WorkerPool);
}

std::optional<std::string_view> OpenerModule::page_script() const
{
    if (!m_link_click_script)
        return {};
    return page_scripts::opener_link_click();
}

} // namespace casement
