#pragma once

// A native-side sender bound to one page callback. Small payloads are written
// into the delivery script; larger ones are parked in the ChannelDataQueue and
// the script fetches them with one further call.
//
// PageChannel is a handle: copies share one channel, and any thread may send
// through any copy. A channel the page created numbers its messages (the page
// delivers them in index order) and, when the last copy is destroyed, sends
// the end marker {end: true, index: n}, n being the number of messages sent.
// The channel that carries one call's result on the message transport sends
// its payload unwrapped and has no end marker.

#include "bridge/channel/channel_data_queue.h"
#include "bridge/dispatch/invocation.h"
#include "bridge/dispatch/page_script_sink.h"

#include <memory>
#include <string>

namespace casement {

// JSON texts shorter than this are written into the delivery script.
inline constexpr size_t kInlineJsonMessageLimit = 8192;
// Raw payloads shorter than this are written into the delivery script.
inline constexpr size_t kInlineBytesMessageLimit = 1024;

// Where a channel delivers: the page, the table for its large payloads, and
// the owner those payloads are parked for.
struct ChannelTarget {
    std::weak_ptr<PageScriptSink> page;
    std::shared_ptr<ChannelDataQueue> parked_payloads;
    PayloadOwner owner;

    // The page of a call: its web view, and the origin of its requesting
    // address, which the fetch of a parked payload must come from again.
    static ChannelTarget of_call(
        std::shared_ptr<PageScriptSink> const& page, Url const& requesting_address, std::shared_ptr<ChannelDataQueue> parked_payloads);
};

class PageChannel {
public:
    // A channel the page created and passed as a command argument.
    static PageChannel page_created(ChannelTarget target, CallbackId id);
    // The channel that carries one result to a call's success callback.
    static PageChannel for_call_result(ChannelTarget target, CallbackId success_id);

    CallbackId id() const;

    // Each returns whether the delivery script was queued: false when the
    // page is gone, the JSON value cannot be written (a string that is not
    // UTF-8), or the channel was moved from.
    bool send(InvocationBody const& body) const;
    bool send_json_text(std::string json_text) const;
    bool send_bytes(RawBytes bytes) const;

private:
    class State;
    explicit PageChannel(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {
    }

    std::shared_ptr<State> m_state;
};

} // namespace casement
