#pragma once

#include <atomic>
#include <cstdint>

namespace orbitest {

// Counts the file-system calls one thread makes: odd while a call is in progress, even between
// calls. Another thread that sees the same odd value twice knows that one call has lasted at
// least the time between its two looks (a read that a damaged disc holds up), and the walks
// never read a clock for it. One thread writes, any thread reads.
class CallCounter {
public:
    void enter() { m_serial.store(m_serial.load(std::memory_order_relaxed) + 1, std::memory_order_release); }
    void leave() { enter(); }
    [[nodiscard]] std::uint64_t serial() const { return m_serial.load(std::memory_order_acquire); }

private:
    std::atomic<std::uint64_t> m_serial { 0 };
};

// One call counted for as long as the scope lasts; nothing counted without a counter.
class CallScope {
public:
    explicit CallScope(CallCounter* calls)
        : m_calls(calls)
    {
        if (m_calls)
            m_calls->enter();
    }
    ~CallScope()
    {
        if (m_calls)
            m_calls->leave();
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    CallCounter* m_calls;
};

} // namespace orbitest
