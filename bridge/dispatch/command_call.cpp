#include "bridge/dispatch/command_call.h"

#include "bridge/transport/command_address.h"

namespace casement {

CommandCall::CommandCall(Parts parts)
    : m_parts(std::move(parts))
{
}

std::string_view CommandCall::module_name() const
{
    return parse_command_key(m_parts.command_key).module;
}

std::string_view CommandCall::command_name() const
{
    return parse_command_key(m_parts.command_key).command;
}

Error CommandCall::invalid_argument(std::string_view name, std::string_view inner) const
{
    std::string message = "invalid args `";
    message += name;
    message += "` for command `";
    message += command_name();
    message += "`: ";
    message += inner;
    return Error::invalid_input(std::move(message));
}

ErrorOr<nlohmann::json const*> CommandCall::argument_value(std::string_view name, Presence presence) const
{
    auto const* payload = std::get_if<nlohmann::json>(&m_parts.body);
    if (!payload) {
        return invalid_argument(name,
            "command " + std::string(command_name()) + " expected a value for key " + std::string(name)
                + " but the IPC call used a bytes payload");
    }
    // A payload that is not an object has no members: every argument is absent.
    if (payload->is_object()) {
        if (auto member = payload->find(name); member != payload->end())
            return &*member;
    }
    if (presence == Presence::Optional)
        return static_cast<nlohmann::json const*>(nullptr);
    return invalid_argument(name, "command " + std::string(command_name()) + " missing required key " + std::string(name));
}

} // namespace casement
