#pragma once

// The program's table of parked channel payloads: results too large to be
// written into a delivery script wait here until the page fetches them with
// one further call. A payload is handed out only to the page that it was
// parked for: the same web view at the same origin.

#include "base/url.h"
#include "bridge/dispatch/invocation.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>

namespace casement {

// Who may fetch a parked payload.
struct PayloadOwner {
    std::string webview_label;
    // Serialised origin of the requesting address; the local origin
    // ("casement://localhost") keeps its own name instead of "null".
    std::string origin;

    static PayloadOwner of(std::string webview_label, Url const& requesting_address);

    // Same web view and same origin. An opaque origin ("null") matches
    // nothing, not even itself: two sandboxed frames must not share payloads.
    bool may_fetch_for(PayloadOwner const& requester) const;
};

// A parked payload: JSON text (kept as text, so the fetch need not write it
// again) or raw bytes.
struct ParkedJsonText {
    std::string text;
};
using ParkedPayload = std::variant<ParkedJsonText, RawBytes>;

// Success with the payload's JSON text or bytes.
InvocationResult to_invocation_result(ParkedPayload payload);

class ChannelDataQueue {
public:
    // Stores the payload under a fresh data id and returns the id.
    uint32_t park(PayloadOwner owner, ParkedPayload payload);

    // Removes and returns the payload parked under `data_id` if `requester`
    // may fetch it. An entry that belongs to another page stays in place.
    std::optional<ParkedPayload> take(uint32_t data_id, PayloadOwner const& requester);

    size_t size() const;

private:
    struct Entry {
        PayloadOwner owner;
        ParkedPayload payload;
    };

    std::atomic<uint32_t> m_next_data_id { 0 };
    mutable std::mutex m_lock;
    std::unordered_map<uint32_t, Entry> m_entries;
};

} // namespace casement
