/*
 * Carries page scripts from any thread to the main thread and evaluates them there in batches.
 * queue charges the shared byte budget, appends to the pending list and posts one handover task
 * for the batch; that task empties the list, checks that the document and window are still there,
 * and evaluates. The lock in the pending state guards the lists and the flag that says a task is
 * on its way.
 */
#include "shell/window_script_sink.h"

namespace casement {

// m_document is read through the member, because the parameter has already been moved from; this
// relies on m_current_document being declared before it.
WindowScriptSink::WindowScriptSink(platform::Backend& backend, std::string label,
    std::shared_ptr<std::atomic<uint64_t> const> current_document, std::shared_ptr<ByteBudgets> queued_bytes, uint64_t frame)
    : m_backend(backend)
    , m_label(std::move(label))
    , m_current_document(std::move(current_document))
    , m_document(m_current_document->load())
    , m_queued_bytes(std::move(queued_bytes))
    , m_frame(frame)
{
}

bool WindowScriptSink::queue(std::string script, size_t beyond_limit)
{
    // Charging comes first, so a script without room is refused before it touches the pending
    // list.
    auto charge = m_queued_bytes->charge(m_label, script.size(), beyond_limit);
    if (!charge)
        return false;
    {
        std::lock_guard guard(m_pending->lock);
        m_pending->scripts.push_back(std::move(script));
        m_pending->charges.push_back(std::move(*charge));
        // A task already posted will pick this script up too: three scripts queued before it runs
        // cost one task.
        if (m_pending->handover_posted)
            return true;
        m_pending->handover_posted = true;
    }
    // The task captures copies and the shared pending state instead of this, so it can outlive the
    // sink. The backend is held by reference and must still exist when the task runs.
    m_backend.post_to_main(
        [&backend = m_backend, label = m_label, current = m_current_document, document = m_document, frame = m_frame, pending = m_pending] {
            std::vector<std::string> scripts;
            std::vector<ByteCharge> charges;
            {
                std::lock_guard guard(pending->lock);
                scripts.swap(pending->scripts);
                charges.swap(pending->charges);
                // Cleared under the same lock as the swap, so a script queued from here on posts a
                // new task instead of waiting for one that has already taken its batch.
                pending->handover_posted = false;
            }
            if (current->load() != document)
                return;
            auto* window = backend.find_window(label);
            if (!window)
                return;
            // A lone script needs no wrapper, since nothing follows it that its exception could
            // stop.
            auto all = scripts.size() == 1 ? std::move(scripts.front()) : joined_page_scripts(scripts);
            if (frame == platform::kTopDocument)
                window->evaluate_script(all);
            else
                window->evaluate_script_in_frame(frame, all);
        });
    return true;
}

std::string joined_page_scripts(std::vector<std::string> const& scripts)
{
    static constexpr std::string_view open = "try {\n";
    // The newline before the brace ends a trailing line comment in the script, which would
    // otherwise swallow the closing brace.
    static constexpr std::string_view close = "\n} catch (_) {}\n";
    size_t size = 0;
    // The wrapper adds 6 + 16 bytes per script, so two scripts of 10 bytes reserve 64.
    for (auto const& script : scripts)
        size += open.size() + script.size() + close.size();
    std::string joined;
    joined.reserve(size);
    for (auto const& script : scripts) {
        joined += open;
        joined += script;
        joined += close;
    }
    return joined;
}

} // namespace casement
