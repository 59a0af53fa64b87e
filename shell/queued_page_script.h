#pragma once

// Queues a script for one document of a window's web view: it is charged to
// the web view's budget of queued script bytes from now until it has been
// handed to the window (or dropped), and handed over on the main thread only
// if the window still exists and still shows that document by then.

#include "base/byte_budget.h"
#include "platform/platform.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace casement {

struct QueuedDocument {
    platform::Backend& backend;
    std::string const& label;
    std::shared_ptr<std::atomic<uint64_t> const> const& current_document;
    uint64_t document;
    ByteBudgets& queued_bytes;
};

// `hand_over(window, script)` runs on the main thread. False when the
// budget, with `beyond_limit` more, has no room for the script.
template<typename HandOver> bool queue_page_script(QueuedDocument const& at, std::string script, size_t beyond_limit, HandOver hand_over)
{
    auto charge = at.queued_bytes.charge(at.label, script.size(), beyond_limit);
    if (!charge)
        return false;
    at.backend.post_to_main(
        [&backend = at.backend, label = at.label, current = at.current_document, document = at.document, script = std::move(script),
            charge = std::make_shared<ByteCharge>(std::move(*charge)), hand_over = std::move(hand_over)] {
            if (current->load() != document)
                return;
            if (auto* window = backend.find_window(label))
                hand_over(*window, script);
        });
    return true;
}

} // namespace casement
