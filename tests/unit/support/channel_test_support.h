#pragma once

// Shared set-up of the page channel tests: one page, one table of parked
// payloads, and helpers that read what the delivery scripts carry.

#include "bridge/channel/channel_data_queue.h"
#include "bridge/channel/page_channel.h"
#include "fake_page_script_sink.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace casement::testing {

inline Url parse_url(std::string_view text)
{
    auto url = Url::parse(text);
    return url.release_value();
}

// The page's document address; its fetches present the bare origin.
inline constexpr std::string_view kDocumentAddress = "https://dev.quillet.norvane-apps.com/?desktop=1";
inline constexpr std::string_view kDocumentOrigin = "https://dev.quillet.norvane-apps.com";

struct ChannelFixture {
    std::shared_ptr<FakePageScriptSink> page = std::make_shared<FakePageScriptSink>("main");
    std::shared_ptr<ChannelDataQueue> queue = std::make_shared<ChannelDataQueue>();

    ChannelTarget target() const { return ChannelTarget::of_call(page, parse_url(kDocumentAddress), queue); }
    PayloadOwner page_owner() const { return PayloadOwner::of("main", parse_url(kDocumentOrigin)); }
};

inline std::optional<uint64_t> digits_after(std::string const& script, std::string_view marker, bool last = false)
{
    size_t at = last ? script.rfind(marker) : script.find(marker);
    if (at == std::string::npos)
        return std::nullopt;
    size_t begin = at + marker.size();
    size_t end = script.find_first_not_of("0123456789", begin);
    if (end == begin || end == std::string::npos)
        return std::nullopt;
    return std::stoull(script.substr(begin, end - begin));
}

inline constexpr std::string_view kFetchScriptStart
    = R"(window.__CASEMENT_INTERNALS__.invoke("plugin:__CASEMENT_CHANNEL__|fetch", null, {headers: {"Casement-Channel-Id": ")";

// The data id a fetch script asks for, if the script is one.
inline std::optional<uint32_t> fetched_data_id(std::string const& script)
{
    if (!script.starts_with(kFetchScriptStart))
        return std::nullopt;
    auto id = digits_after(script, kFetchScriptStart);
    if (!id)
        return std::nullopt;
    return static_cast<uint32_t>(*id);
}

// The index of a message of a page-created channel, if the script carries one.
inline std::optional<uint64_t> message_index(std::string const& script)
{
    if (script.find("{end: true") != std::string::npos)
        return std::nullopt;
    return digits_after(script, ", index: ", true);
}

// The index of an end marker, if the script is one.
inline std::optional<uint64_t> end_marker_index(std::string const& script)
{
    return digits_after(script, "{end: true, index: ");
}

} // namespace casement::testing
