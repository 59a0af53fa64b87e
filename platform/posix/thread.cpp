/*
 * Starts a named thread with a chosen stack size and wraps its handle for joining. The name and
 * body travel to the new thread in a heap block, which changes owner only once pthread_create has
 * succeeded.
 */
#include "base/fatal.h"
#include "platform/platform.h"

#include <cstring>
#include <pthread.h>

namespace casement::platform {

namespace {

struct ThreadStart {
    std::string name;
    std::function<void()> body;
};

void* thread_main(void* argument)
{
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
    // The kernel keeps at most 15 bytes of a thread's name; reports use the whole name.
    pthread_setname_np(pthread_self(), start->name.substr(0, 15).c_str());
    set_current_thread_name(start->name);
    start->body();
    return nullptr;
}

class PosixThread final : public Thread {
public:
    explicit PosixThread(pthread_t handle)
        : m_handle(handle)
    {
    }
    ~PosixThread() override
    {
        // A thread nobody joined is detached, so the system reclaims its resources when it ends.
        if (!m_joined)
            pthread_detach(m_handle);
    }
    void join() override
    {
        if (!m_joined)
            pthread_join(m_handle, nullptr);
        m_joined = true;
    }

private:
    pthread_t m_handle;
    bool m_joined { false };
};

} // namespace

ErrorOr<std::unique_ptr<Thread>> spawn_thread(std::string name, size_t stack_size, std::function<void()> body)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int result = pthread_attr_setstacksize(&attributes, stack_size);
    auto start = std::make_unique<ThreadStart>(ThreadStart { std::move(name), std::move(body) });
    pthread_t handle {};
    // These calls return the error number instead of setting errno, so a refused stack size skips
    // creation and is reported below like a failed start.
    if (result == 0)
        result = pthread_create(&handle, &attributes, thread_main, start.get());
    pthread_attr_destroy(&attributes);
    if (result != 0)
        return Error::platform_failure(std::strerror(result) + std::string(" (os error ") + std::to_string(result) + ")");
    // The new thread owns the block now and may already have freed it, so it must not be read from
    // here on.
    start.release();
    return std::unique_ptr<Thread>(std::make_unique<PosixThread>(handle));
}

} // namespace casement::platform
