#include "bridge/dispatch/answer_scripts.h"

#include "bridge/channel/channel_names.h"
#include "context/scripts/json_embedding.h"
#include "context/scripts/split_template.h"
#include "page/embedded_page_scripts.h"

namespace casement {

std::string run_callback_script(CallbackId id, std::string_view data_expression)
{
    static SplitTemplate const run_callback = SplitTemplate::of_embedded(page_scripts::run_callback(), { "id", "data" });
    return run_callback.fill({ std::to_string(id), data_expression });
}

std::string direct_answer_script(CallbackId id, std::string_view json_text)
{
    return run_callback_script(id, json_data_expression(json_text));
}

namespace {

// Dispatch ignores pieces after a second "|", so "…|fetch|x" is the fetch
// command too.
bool addresses_fetch_command(std::string_view command_key)
{
    std::string prefix = "plugin:" + std::string(kChannelModuleName) + "|";
    if (!command_key.starts_with(prefix))
        return false;
    auto command = command_key.substr(prefix.size());
    return command.substr(0, command.find('|')) == kFetchChannelDataCommand;
}

} // namespace

bool message_answer_may_use_channel(std::string_view command_key, bool custom_protocol_ipc_blocked)
{
    return !custom_protocol_ipc_blocked && !addresses_fetch_command(command_key);
}

namespace {

bool evaluate(ChannelTarget const& target, std::string script)
{
    auto page = target.page.lock();
    return page && page->evaluate_script(std::move(script));
}

bool evaluate_failure(ChannelTarget const& target, std::string script)
{
    auto page = target.page.lock();
    return page && page->evaluate_failure_script(std::move(script));
}

bool answer_failure(nlohmann::json const& value, CallbackId error_id, ChannelTarget const& target)
{
    auto text = to_json_text(value);
    if (text.is_error()) {
        // The writer's message is plain ASCII, so this always builds.
        auto message = to_json_text(nlohmann::json(text.error().message()));
        return evaluate_failure(target, direct_answer_script(error_id, message.is_error() ? "null" : message.value()));
    }
    return evaluate_failure(target, direct_answer_script(error_id, text.value()));
}

// An answer the page's script queue has no room for fails its call rather
// than leaving it waiting.
constexpr std::string_view kNoRoomForAnswer = "the result could not be delivered: too many scripts are waiting for this web view";

bool answer_directly(ChannelTarget const& target, std::string script, CallbackId error_id)
{
    return evaluate(target, std::move(script)) || answer_failure(nlohmann::json(std::string(kNoRoomForAnswer)), error_id, target);
}

// A result that could not be parked (the web view has too much waiting) is
// answered as a failure rather than not at all.
constexpr std::string_view kResultNotDelivered = "the result could not be delivered: too many results are waiting to be fetched";

bool is_object_or_array_text(std::string const& text)
{
    return !text.empty() && (text.front() == '{' || text.front() == '[');
}

} // namespace

bool answer_on_message_transport(
    InvocationResult result, CallbackId success_id, CallbackId error_id, bool channel_use_allowed, ChannelTarget const& target)
{
    switch (result.kind()) {
    case InvocationResult::Kind::Failure:
        return answer_failure(result.failure_value(), error_id, target);
    case InvocationResult::Kind::Json:
        if (channel_use_allowed && is_object_or_array_text(result.json_text()))
            return PageChannel::for_call_result(target, success_id).send_json_text(result.release_json_text())
                || answer_failure(nlohmann::json(std::string(kResultNotDelivered)), error_id, target);
        return answer_directly(target, direct_answer_script(success_id, result.json_text()), error_id);
    case InvocationResult::Kind::Bytes:
        if (channel_use_allowed)
            return PageChannel::for_call_result(target, success_id).send_bytes(result.release_bytes())
                || answer_failure(nlohmann::json(std::string(kResultNotDelivered)), error_id, target);
        return answer_directly(target, direct_answer_script(success_id, byte_array_json(result.bytes())), error_id);
    }
    return false;
}

} // namespace casement
