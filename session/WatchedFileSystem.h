#pragma once

#include "engine/FileSystem.h"

#include <atomic>
#include <cstdint>
#include <memory>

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

// The file system the walks read, with every call that may wait for the disc counted.
class WatchedFileSystem final : public FileSystem {
public:
    explicit WatchedFileSystem(std::unique_ptr<FileSystem> inner)
        : m_inner(std::move(inner))
    {
    }

    [[nodiscard]] FileSystem& inner() { return *m_inner; }
    [[nodiscard]] const CallCounter& calls() const { return m_calls; }

    int listFirst(const std::string& pattern, ListedEntry& entry) override;
    int listNext(ListedEntry& entry) override;
    void listClose(ListedEntry& entry) override;
    bool isDirectory(const std::string& path) override;
    std::unique_ptr<OpenFile> openRead(const std::string& path) override;
    SystemError lastError() const override { return m_inner->lastError(); }

private:
    std::unique_ptr<FileSystem> m_inner;
    CallCounter m_calls;
};

// For how long one call has been seen in progress, by the thread that looks. Looks must come
// from one thread; each tells the counter's serial and that thread's clock.
class StallWatch {
public:
    // 0 while no call is in progress or a new one has begun since the last look; otherwise the
    // time since the look that first saw this call. It falls short of the call's true length by
    // at most the time between two looks.
    [[nodiscard]] std::int64_t look(std::uint64_t serial, std::int64_t nowNs);

private:
    std::uint64_t m_serial = 0;
    std::int64_t m_since = 0;
};

} // namespace orbitest
