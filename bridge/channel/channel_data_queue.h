#pragma once

// The program's table of parked channel payloads: results too large to be
// written into a delivery script wait here until the page fetches them with
// one further call. A payload is handed out only to the page that it was
// parked for: the same web view at the same origin.
//
// Each web view may have at most kMaxParkedPayloadsPerWebView payloads of at
// most kMaxParkedBytesPerWebView bytes in all waiting; its payloads are
// dropped when it loads another document or goes away.

#include "base/url.h"
#include "bridge/dispatch/invocation.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace casement {

// Who may fetch a parked payload.
struct PayloadOwner {
    std::string web_view_label;
    // Serialised origin of the requesting address; the local origin
    // ("casement://localhost") keeps its own name instead of "null".
    std::string origin;

    static PayloadOwner of(std::string web_view_label, Url const& requesting_address);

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

inline constexpr size_t kMaxParkedPayloadsPerWebView = 1024;
// Room for four binary results of the largest size a call carries.
inline constexpr size_t kMaxParkedBytesPerWebView = size_t { 64 } << 20;

class ChannelDataQueue {
public:
    // Stores the payload under a fresh data id and returns the id; nothing
    // when the owner's web view already has as much waiting as it may.
    std::optional<uint32_t> park(PayloadOwner owner, ParkedPayload payload);

    // Drops every payload parked for the web view.
    void forget_web_view(std::string_view web_view_label);

    // Removes and returns the payload parked under `data_id` if `requester`
    // may fetch it. An entry that belongs to another page stays in place.
    std::optional<ParkedPayload> take(uint32_t data_id, PayloadOwner const& requester);

    size_t size() const;

private:
    struct Entry {
        PayloadOwner owner;
        ParkedPayload payload;
    };
    struct Usage {
        size_t payloads { 0 };
        size_t bytes { 0 };
    };

    // With the lock held: the entry is gone, so is its share of the usage.
    void release_usage(Entry const&);

    std::atomic<uint32_t> m_next_data_id { 0 };
    mutable std::mutex m_lock;
    std::unordered_map<uint32_t, Entry> m_entries;
    std::map<std::string, Usage, std::less<>> m_usage_by_web_view;
};

} // namespace casement
