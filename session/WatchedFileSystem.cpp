/*
 * Passes file-system calls through to an inner file system and marks those that may block in a
 * shared counter, so another thread can notice one that hangs. Opened files get a wrapper that
 * counts in the same way. StallWatch turns successive readings of the counter's serial into a
 * waiting time.
 */
#include "WatchedFileSystem.h"

namespace orbitest {

namespace {

class WatchedFile final : public OpenFile {
public:
    WatchedFile(std::unique_ptr<OpenFile> inner, CallCounter& calls)
        : m_inner(std::move(inner))
        , m_calls(calls)
    {
    }
    ~WatchedFile() override
    {
        // The explicit reset keeps the close inside the scope; left to member destruction, it
        // would run after the scope had ended.
        CallScope scope(&m_calls);
        m_inner.reset(); // closes a file left open
    }
    WatchedFile(const WatchedFile&) = delete;
    WatchedFile& operator=(const WatchedFile&) = delete;

    OpenedAs openedAs() const override { return m_inner->openedAs(); }
    std::optional<std::int64_t> size() override
    {
        CallScope scope(&m_calls);
        return m_inner->size();
    }
    bool dropCachedPages() override
    {
        // Writing out pages a copy left unwritten can take a while on a slow stick.
        CallScope scope(&m_calls);
        return m_inner->dropCachedPages();
    }
    std::int64_t read(char* buffer, std::size_t length) override
    {
        CallScope scope(&m_calls);
        return m_inner->read(buffer, length);
    }
    bool close() override
    {
        CallScope scope(&m_calls);
        return m_inner->close();
    }
    SystemError lastError() const override { return m_inner->lastError(); }

private:
    std::unique_ptr<OpenFile> m_inner;
    // A reference, so the file must be destroyed before the counter is.
    CallCounter& m_calls;
};

} // namespace

int WatchedFileSystem::listFirst(const std::string& pattern, ListedEntry& entry)
{
    CallScope scope(&m_calls);
    return m_inner->listFirst(pattern, entry);
}

int WatchedFileSystem::listNext(ListedEntry& entry)
{
    CallScope scope(&m_calls);
    return m_inner->listNext(entry);
}

void WatchedFileSystem::listClose(ListedEntry& entry)
{
    CallScope scope(&m_calls);
    m_inner->listClose(entry);
}

bool WatchedFileSystem::isDirectory(const std::string& path)
{
    CallScope scope(&m_calls);
    return m_inner->isDirectory(path);
}

std::unique_ptr<OpenFile> WatchedFileSystem::openRead(const std::string& path)
{
    std::unique_ptr<OpenFile> file;
    {
        CallScope scope(&m_calls);
        file = m_inner->openRead(path);
    }
    // A failed open stays null.
    if (!file || m_innerCountsFiles)
        return file;
    return std::make_unique<WatchedFile>(std::move(file), m_calls);
}

std::int64_t StallWatch::look(std::uint64_t serial, std::int64_t nowNs)
{
    // Time runs from the first look that saw this odd serial, not from the call's start. Looks at
    // serial 7 at 100 and 400 give 0, then 300; serial 8 at 500 gives 0 again.
    if (serial % 2 == 0 || serial != m_serial) {
        m_serial = serial;
        m_since = nowNs;
        return 0;
    }
    return nowNs - m_since;
}

} // namespace orbitest
