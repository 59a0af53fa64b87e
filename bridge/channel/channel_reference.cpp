#include "bridge/channel/channel_reference.h"

#include "base/decimal_u32.h"

namespace casement {

namespace {

Error invalid_channel_value(std::string_view value)
{
    std::string message = "invalid channel value `";
    message += value;
    message += "`, expected a string in the `__CHANNEL__:ID` format";
    return Error::invalid_input(std::move(message));
}

} // namespace

ErrorOr<CallbackId> parse_channel_reference(std::string_view text)
{
    if (!text.starts_with(kChannelReferencePrefix))
        return invalid_channel_value(text);
    auto id = parse_u32_decimal(text.substr(kChannelReferencePrefix.size()));
    if (!id)
        return invalid_channel_value(text);
    return CallbackId { *id };
}

ErrorOr<CallbackId> read_channel_argument(nlohmann::json const& value)
{
    if (auto const* text = value.get_ptr<nlohmann::json::string_t const*>())
        return parse_channel_reference(*text);
    // Replacement characters keep the message writable whatever the value holds.
    return invalid_channel_value(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

} // namespace casement
