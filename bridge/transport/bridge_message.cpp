#include "bridge/transport/bridge_message.h"

#include "base/ascii.h"

#include "bridge/dispatch/json_reading.h"
#include "bridge/transport/wire_names.h"
#include "context/scripts/split_template.h"
#include "page/embedded_page_scripts.h"

#include <algorithm>
#include <limits>

namespace casement {

namespace {

bool is_header_name_char(char c)
{
    if (is_ascii_alphanumeric(c))
        return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_valid_header_name(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), is_header_name_char);
}

// Tab, and every byte from space upwards except DEL (UTF-8 text included).
bool is_valid_header_value(std::string_view value)
{
    return std::all_of(value.begin(), value.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte == '\t' || (byte >= 0x20 && byte != 0x7F);
    });
}

Error missing_field(std::string_view name)
{
    return Error::invalid_input("missing field `" + std::string(name) + "`");
}

Error wrong_type(std::string_view name, std::string_view expected, nlohmann::json const& found)
{
    return Error::invalid_input(
        "invalid type for field `" + std::string(name) + "`: expected " + std::string(expected) + ", found " + found.type_name());
}

ErrorOr<nlohmann::json const*> required_member(nlohmann::json const& object, std::string_view name)
{
    auto it = object.find(name);
    if (it == object.end())
        return missing_field(name);
    return &*it;
}

ErrorOr<std::string> string_member(nlohmann::json const& object, std::string_view name)
{
    auto const* value = TRY(required_member(object, name));
    if (!value->is_string())
        return wrong_type(name, "a string", *value);
    return value->get<std::string>();
}

ErrorOr<CallbackId> callback_member(nlohmann::json const& object, std::string_view name)
{
    auto const* value = TRY(required_member(object, name));
    if (value->is_number_unsigned()) {
        auto number = value->get<uint64_t>();
        if (number <= std::numeric_limits<CallbackId>::max())
            return static_cast<CallbackId>(number);
    }
    if (!value->is_number())
        return wrong_type(name, "an unsigned 32-bit integer", *value);
    return Error::invalid_input(
        "invalid value for field `" + std::string(name) + "`: " + write_json(*value) + " is not an unsigned 32-bit integer");
}

ErrorOr<HeaderMap> read_headers(nlohmann::json const& headers)
{
    HeaderMap map;
    if (headers.is_null())
        return map;
    if (!headers.is_object())
        return wrong_type(wire::options_headers_member, "an object", headers);
    for (auto const& [name, value] : headers.items()) {
        bool valid = value.is_string() && is_valid_header_name(name) && is_valid_header_value(value.get_ref<std::string const&>());
        if (!valid) {
            std::string shown = value.is_string() ? value.get<std::string>() : write_json(value);
            return Error::invalid_input("invalid header `" + name + "` `" + shown + "`");
        }
        map.insert_or_assign(name, value.get<std::string>());
    }
    return map;
}

ErrorOr<void> read_options(nlohmann::json const& message, BridgeMessage& into)
{
    auto it = message.find(wire::message_options_member);
    if (it == message.end() || it->is_null())
        return {};
    if (!it->is_object())
        return wrong_type(wire::message_options_member, "an object or null", *it);

    if (auto headers = it->find(wire::options_headers_member); headers != it->end())
        into.headers = TRY(read_headers(*headers));
    if (auto blocked = it->find(wire::options_protocol_blocked_member); blocked != it->end() && !blocked->is_null()) {
        if (!blocked->is_boolean())
            return wrong_type(wire::options_protocol_blocked_member, "a boolean", *blocked);
        into.custom_protocol_ipc_blocked = blocked->get<bool>();
    }
    return {};
}

} // namespace

ErrorOr<BridgeMessage> BridgeMessage::parse(std::string_view text, bool key_expected)
{
    auto document = TRY(read_json(text));
    if (!document.is_object())
        return Error::invalid_input("invalid type: expected a message object, found " + std::string(document.type_name()));

    BridgeMessage message;
    message.command_key = TRY(string_member(document, wire::message_command_member));
    message.callback = TRY(callback_member(document, wire::message_callback_member));
    message.error = TRY(callback_member(document, wire::message_error_member));
    auto payload = document.find(wire::message_payload_member);
    if (payload == document.end())
        return missing_field(wire::message_payload_member);
    message.payload = std::move(*payload);
    TRY(read_options(document, message));
    if (key_expected)
        message.presented_key = TRY(string_member(document, kInvokeKeyMessageField));
    return message;
}

std::string console_error_script(std::string_view message)
{
    static SplitTemplate const console_error = SplitTemplate::of_embedded(page_scripts::console_error(), { "message" });
    return console_error.fill({ write_json(nlohmann::json(message)) });
}

} // namespace casement
