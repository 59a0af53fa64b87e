#include "bridge/modules/path/path_module.h"

#include "bridge/dispatch/json_reading.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

namespace casement {

namespace {

// The page names a folder by number.
enum class BaseDirectory : int64_t {
    Audio = 1,
    Cache,
    Config,
    Data,
    LocalData,
    Document,
    Download,
    Picture,
    Public,
    Video,
    Resource,
    Temp,
    AppConfig,
    AppData,
    AppLocalData,
    AppCache,
    AppLog,
    Desktop,
    Executable,
    Font,
    Home,
    Runtime,
    Template,
};
constexpr int64_t kFirstDirectory = static_cast<int64_t>(BaseDirectory::Audio);
constexpr int64_t kLastDirectory = static_cast<int64_t>(BaseDirectory::Template);

constexpr std::string_view kUnknownPath = "unknown path";

struct PathState {
    PathRules rules;
    PathModuleEnvironment environment;
};

using platform::KnownFolder;

ErrorOr<std::string> known(PathState const& state, KnownFolder kind)
{
    auto folder = state.environment.known_folder ? state.environment.known_folder(kind) : std::nullopt;
    if (!folder || folder->empty())
        return Error::not_found(std::string(kUnknownPath));
    return *folder;
}

ErrorOr<std::string> app_folder(PathState const& state, KnownFolder kind)
{
    return state.rules.append(TRY(known(state, kind)), state.environment.app_id);
}

ErrorOr<std::string> base_directory(PathState const& state, BaseDirectory directory)
{
    switch (directory) {
    case BaseDirectory::Audio:
        return known(state, KnownFolder::Music);
    case BaseDirectory::Cache:
        return known(state, KnownFolder::Cache);
    case BaseDirectory::Config:
        return known(state, KnownFolder::Config);
    case BaseDirectory::Data:
        return known(state, KnownFolder::Data);
    case BaseDirectory::LocalData:
        return known(state, KnownFolder::LocalData);
    case BaseDirectory::Document:
        return known(state, KnownFolder::Documents);
    case BaseDirectory::Download:
        return known(state, KnownFolder::Downloads);
    case BaseDirectory::Picture:
        return known(state, KnownFolder::Pictures);
    case BaseDirectory::Public:
        return known(state, KnownFolder::Public);
    case BaseDirectory::Video:
        return known(state, KnownFolder::Videos);
    case BaseDirectory::Resource:
        if (!state.environment.resource_folder || state.environment.resource_folder->empty())
            return Error::not_found(std::string(kUnknownPath));
        return *state.environment.resource_folder;
    case BaseDirectory::Temp:
        return known(state, KnownFolder::Temp);
    case BaseDirectory::AppConfig:
        return app_folder(state, KnownFolder::Config);
    case BaseDirectory::AppData:
        return app_folder(state, KnownFolder::Data);
    case BaseDirectory::AppLocalData:
        return app_folder(state, KnownFolder::LocalData);
    case BaseDirectory::AppCache:
        return app_folder(state, KnownFolder::Cache);
    case BaseDirectory::AppLog:
        return state.rules.append(TRY(app_folder(state, KnownFolder::LocalData)), "logs");
    case BaseDirectory::Desktop:
        return known(state, KnownFolder::Desktop);
    case BaseDirectory::Home:
        return known(state, KnownFolder::Home);
    case BaseDirectory::Template:
        return known(state, KnownFolder::Templates);
    case BaseDirectory::Executable:
    case BaseDirectory::Font:
    case BaseDirectory::Runtime:
        break;
    }
    return Error::not_found(std::string(kUnknownPath));
}

// Appends a page-given path below the resource folder without leaving it:
// a root becomes "_root_", ".." becomes "_up_", "." and any prefix go.
std::string append_below_resources(PathRules const& rules, std::string folder, std::string_view path)
{
    auto parts = rules.parse(path);
    if (parts.has_root)
        folder = rules.append(folder, "_root_");
    for (auto component : parts.components) {
        // Windows drops trailing spaces from a name, so ".. " would climb too.
        auto meaning = component;
        if (rules.flavor() == PathFlavor::Windows) {
            while (!meaning.empty() && meaning.back() == ' ')
                meaning.remove_suffix(1);
        }
        if (meaning == ".")
            continue;
        folder = rules.append(folder, meaning == ".." ? std::string_view("_up_") : component);
    }
    return folder;
}

InvocationResult text_answer(std::string const& text)
{
    // Folder names from the system need not be valid UTF-8.
    return InvocationResult::ok_json(write_json(nlohmann::json(text)));
}

using Command = ModuleCommand::Function;

Command resolve_directory(std::shared_ptr<PathState const> state)
{
    return [state](CommandCall const& call) -> ErrorOr<InvocationResult> {
        auto number = TRY(call.argument<int64_t>("directory"));
        if (number < kFirstDirectory || number > kLastDirectory) {
            return call.invalid_argument("directory",
                "unknown directory " + std::to_string(number) + ", expected a number from " + std::to_string(kFirstDirectory) + " to "
                    + std::to_string(kLastDirectory));
        }
        auto path = TRY(call.optional_argument<std::string>("path"));
        auto directory = static_cast<BaseDirectory>(number);
        auto folder = TRY(base_directory(*state, directory));
        if (path) {
            folder = directory == BaseDirectory::Resource ? append_below_resources(state->rules, std::move(folder), *path)
                                                          : state->rules.append(folder, *path);
        }
        return text_answer(folder);
    };
}

Command resolve(std::shared_ptr<PathState const> state)
{
    return [state](CommandCall const& call) -> ErrorOr<InvocationResult> {
        auto paths = TRY(call.argument<std::vector<std::string>>("paths"));
        return text_answer(TRY(state->rules.resolve(paths, state->environment.current_directory)));
    };
}

Command join(std::shared_ptr<PathState const> state)
{
    return [state](CommandCall const& call) -> ErrorOr<InvocationResult> {
        auto paths = TRY(call.argument<std::vector<std::string>>("paths"));
        return text_answer(state->rules.join(paths));
    };
}

// A command of one "path" argument answering a text (or failing).
template<typename Operation> Command on_path(std::shared_ptr<PathState const> state, Operation operation)
{
    return [state, operation](CommandCall const& call) -> ErrorOr<InvocationResult> {
        auto path = TRY(call.argument<std::string>("path"));
        return text_answer(TRY(operation(state->rules, path)));
    };
}

Command basename(std::shared_ptr<PathState const> state)
{
    return [state](CommandCall const& call) -> ErrorOr<InvocationResult> {
        auto path = TRY(call.argument<std::string>("path"));
        auto suffix = TRY(call.optional_argument<std::string>("ext"));
        std::optional<std::string_view> suffix_view;
        if (suffix)
            suffix_view = *suffix;
        return text_answer(TRY(state->rules.basename(path, suffix_view)));
    };
}

Command is_absolute(std::shared_ptr<PathState const> state)
{
    return [state](CommandCall const& call) -> ErrorOr<InvocationResult> {
        auto path = TRY(call.argument<std::string>("path"));
        return InvocationResult::ok_json(state->rules.is_absolute(path) ? "true" : "false");
    };
}

} // namespace

PathModule::PathModule(PathModuleEnvironment environment)
{
    auto state = std::make_shared<PathState const>(PathState { PathRules(environment.flavor), std::move(environment) });
    m_commands.add("resolve_directory", resolve_directory(state))
        .add("resolve", resolve(state))
        .add("normalize",
            on_path(state, [](PathRules const& rules, std::string const& path) -> ErrorOr<std::string> { return rules.normalize(path); }))
        .add("join", join(state))
        .add("dirname", on_path(state, [](PathRules const& rules, std::string const& path) { return rules.dirname(path); }))
        .add("extname", on_path(state, [](PathRules const& rules, std::string const& path) { return rules.extname(path); }))
        .add("basename", basename(state))
        .add("is_absolute", is_absolute(state));
}

} // namespace casement
