#pragma once

#include "engine/CallCounter.h"
#include "engine/FileSystem.h"

#include <cstdint>
#include <memory>

namespace orbitest {

// The file system the walks read, with every call that may wait for the disc counted. Files of
// a back end that counts its files' calls itself (FileSystem::countFileCallsIn, the real one)
// are handed out as they are, so a block read costs no wrapper; any other's are wrapped.
class WatchedFileSystem final : public FileSystem {
public:
    explicit WatchedFileSystem(std::unique_ptr<FileSystem> inner)
        : m_inner(std::move(inner))
        , m_innerCountsFiles(m_inner->countFileCallsIn(m_calls))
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
    bool m_innerCountsFiles;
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
