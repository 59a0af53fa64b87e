#include "platform/gtk/gtk_call_reply.h"
#include "platform/gtk/gtk_backend.h"

#include <webkit2/webkit2.h>

#include <functional>
#include <utility>

namespace casement::platform {

namespace {

// One text: "1" (success) or "0" (failure), then the JSON text; the relay
// makes [success, JSON text] of it. One string is made with one call of
// the engine's value API, a list of two values with four.
//
// The engine copies a reply's value member by member: an ArrayBuffer
// reaches the page as an empty object and a typed array as a plain object
// with one member a byte, so bytes never come this way. As text (base64, or
// one code unit a byte) they would come, but slower than the custom-scheme
// fetch of a parked result: the text is larger than the bytes and is copied
// more often on its way, once more at each step (the encoding, the engine's
// string, its message to the web process, the copy into the page's world).
// bench_report's reply_*_mb_per_s figures time it.
JSCValue* reply_value(JSCContext* context, CallReply const& answer)
{
    std::string text;
    text.reserve(answer.json_text.size() + 1);
    text += answer.success ? '1' : '0';
    text += answer.json_text;
    GBytes* bytes = g_bytes_new(text.data(), text.size());
    JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
    g_bytes_unref(bytes);
    return value;
}

void return_value(WebKitScriptMessageReply* reply, JSCValue* value)
{
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
}

} // namespace

std::shared_ptr<GtkCallReply> GtkCallReply::create(GtkBackend& backend, WebKitScriptMessageReply* reply, JSCContext* context)
{
    return std::shared_ptr<GtkCallReply>(new GtkCallReply(backend, reply, context));
}

GtkCallReply::GtkCallReply(GtkBackend& backend, WebKitScriptMessageReply* reply, JSCContext* context)
    : m_backend(backend)
    , m_reply(webkit_script_message_reply_ref(reply))
    , m_context(JSC_CONTEXT(g_object_ref(context)))
{
}

GtkCallReply::~GtkCallReply()
{
    // The engine's objects are released, and an unanswered call given its
    // null reply, on the main thread.
    std::function<void()> release = [reply = m_reply, context = m_context, unanswered = !m_sent.load()] {
        if (unanswered)
            return_value(reply, jsc_value_new_null(context));
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    };
    if (m_backend.on_main_thread())
        release();
    else
        m_backend.post_to_main(std::move(release));
}

void GtkCallReply::send(CallReply answer)
{
    if (m_sent.exchange(true))
        return;
    std::function<void()> work = [self = shared_from_this(), answer = std::move(answer)]() mutable {
        return_value(self->m_reply, reply_value(self->m_context, answer));
    };
    if (m_backend.on_main_thread())
        work();
    else
        m_backend.post_to_main(std::move(work));
}

CallReplier GtkCallReply::replier(std::shared_ptr<GtkCallReply> reply)
{
    return [reply = std::move(reply)](CallReply& answer) {
        reply->send(std::move(answer));
        return true;
    };
}

// One JSON text, [[success, value] or null, ...]: a single string is far
// cheaper to hand over than a list of values made one by one.
void GtkCallReply::send_list(std::vector<std::optional<CallReply>> const& answers)
{
    if (m_sent.exchange(true))
        return;
    size_t size = 2;
    for (auto const& answer : answers)
        size += answer ? answer->json_text.size() + 9 : 5;
    std::string list;
    list.reserve(size);
    list += '[';
    for (size_t index = 0; index < answers.size(); ++index) {
        if (index > 0)
            list += ',';
        auto const& answer = answers[index];
        if (!answer) {
            list += "null";
            continue;
        }
        list += answer->success ? "[true," : "[false,";
        list += answer->json_text;
        list += ']';
    }
    list += ']';
    GBytes* text = g_bytes_new(list.data(), list.size());
    return_value(m_reply, jsc_value_new_string_from_bytes(m_context, text));
    g_bytes_unref(text);
}

GtkCallReply::Batch::Batch(std::shared_ptr<GtkCallReply> reply, size_t count)
    : m_reply(std::move(reply))
    , m_replies(count)
{
}

GtkCallReply::Batch::~Batch() = default;

CallReplier GtkCallReply::Batch::replier(size_t index)
{
    return [self = shared_from_this(), index](CallReply& answer) {
        std::lock_guard guard(self->m_lock);
        if (self->m_closed)
            return false;
        self->m_replies[index] = std::move(answer);
        return true;
    };
}

void GtkCallReply::Batch::close()
{
    std::vector<std::optional<CallReply>> replies;
    {
        std::lock_guard guard(m_lock);
        m_closed = true;
        replies.swap(m_replies);
    }
    m_reply->send_list(replies);
}

} // namespace casement::platform
