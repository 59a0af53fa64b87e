#include "bridge/channel/page_channel.h"

#include "bridge/dispatch/answer_scripts.h"
#include "bridge/channel/channel_names.h"
#include "context/scripts/json_embedding.h"
#include "context/scripts/split_template.h"
#include "page/embedded_page_scripts.h"

#include <atomic>
#include <optional>

namespace casement {

namespace {

// A message of a page-created channel carries its index so that the page can
// put messages back in order.
std::string indexed_message(std::string_view expression, uint64_t index)
{
    static SplitTemplate const message = SplitTemplate::of_embedded(page_scripts::channel_message(), { "message", "index" });
    return message.fill({ expression, std::to_string(index) });
}

std::string end_marker(uint64_t count)
{
    static SplitTemplate const marker = SplitTemplate::of_embedded(page_scripts::channel_end(), { "index" });
    return marker.fill({ std::to_string(count) });
}

std::string bytes_expression(RawBytes const& bytes)
{
    static SplitTemplate const expression = SplitTemplate::of_embedded(page_scripts::channel_bytes(), { "bytes" });
    return expression.fill({ byte_array_json(bytes) });
}

std::string fetch_script(uint32_t data_id, CallbackId channel_id, std::optional<uint64_t> index)
{
    static SplitTemplate const fetch = SplitTemplate::of_embedded(page_scripts::channel_fetch(), { "data_id", "deliver" });
    return fetch.fill(
        { std::to_string(data_id), run_callback_script(channel_id, index ? indexed_message("data", *index) : std::string("data")) });
}

} // namespace

ChannelTarget ChannelTarget::of_call(
    std::shared_ptr<PageScriptSink> const& page, Url const& requesting_address, std::shared_ptr<ChannelDataQueue> parked_payloads)
{
    std::string label = page ? page->web_view_label() : std::string();
    return ChannelTarget { page, std::move(parked_payloads), PayloadOwner::of(std::move(label), requesting_address) };
}

class PageChannel::State {
public:
    State(ChannelTarget target, CallbackId id, bool indexed)
        : m_target(std::move(target))
        , m_id(id)
        , m_indexed(indexed)
    {
    }

    State(State const&) = delete;
    State& operator=(State const&) = delete;

    // The last copy of a page-created channel is gone: tell the page how many
    // messages to wait for.
    ~State()
    {
        if (!m_indexed)
            return;
        if (auto page = m_target.page.lock()) {
            page->evaluate_script(run_callback_script(m_id, end_marker(m_next_index.load())));
        }
    }

    CallbackId id() const { return m_id; }

    bool send_inline(std::string_view expression)
    {
        auto page = m_target.page.lock();
        if (!page)
            return false;
        auto index = take_index();
        return page->evaluate_script(run_callback_script(m_id, index ? indexed_message(expression, *index) : std::string(expression)));
    }

    bool send_parked(ParkedPayload payload)
    {
        auto page = m_target.page.lock();
        if (!page || !m_target.parked_payloads)
            return false;
        auto index = take_index();
        auto& queue = *m_target.parked_payloads;
        auto data_id = queue.park(m_target.owner, std::move(payload));
        if (!data_id)
            return false;
        if (page->evaluate_script(fetch_script(*data_id, m_id, index)))
            return true;
        // Nobody will fetch it now.
        (void)queue.take(*data_id, m_target.owner);
        return false;
    }

private:
    std::optional<uint64_t> take_index()
    {
        if (!m_indexed)
            return std::nullopt;
        return m_next_index.fetch_add(1);
    }

    ChannelTarget m_target;
    CallbackId m_id;
    bool m_indexed;
    std::atomic<uint64_t> m_next_index { 0 };
};

PageChannel PageChannel::page_created(ChannelTarget target, CallbackId id)
{
    return PageChannel(std::make_shared<State>(std::move(target), id, true));
}

PageChannel PageChannel::for_call_result(ChannelTarget target, CallbackId success_id)
{
    return PageChannel(std::make_shared<State>(std::move(target), success_id, false));
}

CallbackId PageChannel::id() const
{
    return m_state ? m_state->id() : 0;
}

bool PageChannel::send(InvocationBody const& body) const
{
    if (auto const* bytes = std::get_if<RawBytes>(&body))
        return send_bytes(*bytes);
    auto text = to_json_text(std::get<nlohmann::json>(body));
    if (text.is_error())
        return false;
    return send_json_text(text.release_value());
}

bool PageChannel::send_json_text(std::string json_text) const
{
    if (!m_state)
        return false;
    if (json_text.size() < kInlineJsonMessageLimit)
        return m_state->send_inline(json_data_expression(json_text));
    return m_state->send_parked(ParkedJsonText { std::move(json_text) });
}

bool PageChannel::send_bytes(RawBytes bytes) const
{
    if (!m_state)
        return false;
    if (bytes.size() < kInlineBytesMessageLimit)
        return m_state->send_inline(bytes_expression(bytes));
    return m_state->send_parked(std::move(bytes));
}

} // namespace casement
