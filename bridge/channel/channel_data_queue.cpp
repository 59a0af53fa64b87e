#include "bridge/channel/channel_data_queue.h"

#include "bridge/transport/origin_classifier.h"

namespace casement {

namespace {

// The URL standard gives every custom scheme an opaque origin ("null"), the
// program's own local scheme included, although the web view keeps
// "casement://localhost" as a real origin of its own. Payloads parked for a
// local page belong to that origin; every other opaque origin stays "null"
// and can fetch nothing.
std::string owner_origin(Url const& requesting_address)
{
    auto origin = requesting_address.origin();
    if (origin != "null")
        return origin;
    static auto const local = Url::parse(kLocalOriginCustomScheme);
    auto const& expected = local.value();
    if (requesting_address.scheme() == expected.scheme() && requesting_address.has_host()
        && requesting_address.hostname() == expected.hostname() && !requesting_address.port_number()
        && requesting_address.username().empty() && requesting_address.password().empty())
        return std::string(kLocalOriginCustomScheme);
    return origin;
}

} // namespace

PayloadOwner PayloadOwner::of(std::string web_view_label, Url const& requesting_address)
{
    return PayloadOwner { std::move(web_view_label), owner_origin(requesting_address) };
}

bool PayloadOwner::may_fetch_for(PayloadOwner const& requester) const
{
    return origin != "null" && web_view_label == requester.web_view_label && origin == requester.origin;
}

InvocationResult to_invocation_result(ParkedPayload payload)
{
    if (auto* json = std::get_if<ParkedJsonText>(&payload))
        return InvocationResult::ok_json(std::move(json->text));
    return InvocationResult::ok_bytes(std::move(std::get<RawBytes>(payload)));
}

namespace {

size_t size_of(ParkedPayload const& payload)
{
    if (auto const* json = std::get_if<ParkedJsonText>(&payload))
        return json->text.size();
    return std::get<RawBytes>(payload).size();
}

} // namespace

std::optional<uint32_t> ChannelDataQueue::park(PayloadOwner owner, ParkedPayload payload)
{
    size_t size = size_of(payload);
    std::lock_guard lock(m_lock);
    auto usage = m_usage_by_web_view.find(owner.web_view_label);
    if (usage == m_usage_by_web_view.end())
        usage = m_usage_by_web_view.emplace(owner.web_view_label, Usage {}).first;
    if (usage->second.payloads >= kMaxParkedPayloadsPerWebView || size > kMaxParkedBytesPerWebView - usage->second.bytes)
        return std::nullopt;
    usage->second.payloads += 1;
    usage->second.bytes += size;
    // The counter wraps after 2^32 parks; an id whose payload was never
    // fetched is still taken, so skip it rather than replace it.
    for (;;) {
        uint32_t data_id = m_next_data_id.fetch_add(1, std::memory_order_relaxed);
        if (m_entries.contains(data_id))
            continue;
        m_entries.emplace(data_id, Entry { std::move(owner), std::move(payload) });
        return data_id;
    }
}

void ChannelDataQueue::release_usage(Entry const& entry)
{
    auto usage = m_usage_by_web_view.find(entry.owner.web_view_label);
    if (usage == m_usage_by_web_view.end())
        return;
    usage->second.payloads -= 1;
    usage->second.bytes -= size_of(entry.payload);
    if (usage->second.payloads == 0)
        m_usage_by_web_view.erase(usage);
}

std::optional<ParkedPayload> ChannelDataQueue::take(uint32_t data_id, PayloadOwner const& requester)
{
    std::lock_guard lock(m_lock);
    auto it = m_entries.find(data_id);
    if (it == m_entries.end() || !it->second.owner.may_fetch_for(requester))
        return std::nullopt;
    release_usage(it->second);
    ParkedPayload payload = std::move(it->second.payload);
    m_entries.erase(it);
    return payload;
}

void ChannelDataQueue::forget_web_view(std::string_view web_view_label)
{
    std::lock_guard lock(m_lock);
    std::erase_if(m_entries, [web_view_label](auto const& entry) { return entry.second.owner.web_view_label == web_view_label; });
    if (auto usage = m_usage_by_web_view.find(web_view_label); usage != m_usage_by_web_view.end())
        m_usage_by_web_view.erase(usage);
}

size_t ChannelDataQueue::size() const
{
    std::lock_guard lock(m_lock);
    return m_entries.size();
}

} // namespace casement
