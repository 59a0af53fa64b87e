#pragma once

// The reply to one call posted to the message endpoint, until it is sent.
// WebKitGTK takes replies on the main thread only, while calls may be
// answered on a worker: the reply is built and sent on the main thread. A
// call that is never answered (its replier dropped unused) is given the null
// reply, which the page reads as "not answered", so the engine's promise is
// settled either way.

#include "platform/platform.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

typedef struct _JSCContext JSCContext;
typedef struct _WebKitScriptMessageReply WebKitScriptMessageReply;

namespace casement::platform {

class GtkBackend;

class GtkCallReply : public std::enable_shared_from_this<GtkCallReply> {
public:
    // Holds `reply` and the context of the posted message, in which the
    // reply's value is made.
    static std::shared_ptr<GtkCallReply> create(GtkBackend&, WebKitScriptMessageReply*, JSCContext*);
    ~GtkCallReply();

    GtkCallReply(GtkCallReply const&) = delete;
    GtkCallReply& operator=(GtkCallReply const&) = delete;

    // Sends `answer`, from any thread; only the first answer counts.
    void send(CallReply answer);

    // A replier for the shell that sends through this object.
    static CallReplier replier(std::shared_ptr<GtkCallReply>);

    // Calls posted together, `count` of them, share this reply: the JSON
    // text of the list of their replies in the order posted, each [success,
    // value] or null. Each call's replier fills its
    // place until the batch is closed, on the main thread once every call
    // has been handed to the shell; the list then goes with what it holds
    // (null for the calls not answered yet), and a later answer is refused,
    // so that the shell answers it another way.
    class Batch : public std::enable_shared_from_this<Batch> {
    public:
        Batch(std::shared_ptr<GtkCallReply>, size_t count);
        ~Batch();
        Batch(Batch const&) = delete;
        Batch& operator=(Batch const&) = delete;

        CallReplier replier(size_t index);
        void close();

    private:
        std::shared_ptr<GtkCallReply> m_reply;
        std::mutex m_lock;
        std::vector<std::optional<CallReply>> m_replies;
        bool m_closed { false };
    };

private:
    GtkCallReply(GtkBackend&, WebKitScriptMessageReply*, JSCContext*);

    // Sends the list (main thread only).
    void send_list(std::vector<std::optional<CallReply>> const&);

    GtkBackend& m_backend;
    WebKitScriptMessageReply* m_reply;
    JSCContext* m_context;
    std::atomic<bool> m_sent { false };
};

} // namespace casement::platform
