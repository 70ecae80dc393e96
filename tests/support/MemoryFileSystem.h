#pragma once

// An in-memory file system with the Windows listing contract, for the engine's and the
// commands' tests. Every fault the walks must survive can be injected per path.

#include "engine/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orbitest::test {

// A clock that moves only when a test or a fake read moves it. Atomic, because the reads that
// move it may run on the content check's thread (compare-content reads the reference there)
// while the walk reads it on its own.
class FakeClock final : public Clock {
public:
    std::int64_t nowNanoseconds() override { return now; }
    std::atomic<std::int64_t> now = 1'000'000'000;
};

// Faults of one path. Zero / -1 means "no fault".
struct Faults {
    int listFirstError = 0; // ListFirst fails with this code
    int listNextErrorAfter = -1; // ListNext fails after this many ListNext entries ...
    int listNextError = 1117; // ... with this code
    bool vanish = false; // listed as a directory, but the existence check fails
    int openFailsFrom = 0; // opens numbered from this one (1-based) fail; 0: none
    bool sizeFails = false; // the size of an open file cannot be read
    int closeFailsOn = 0; // the close of this open (1-based) fails; 0: none
    std::int64_t readErrorAt = -1; // a read at or after this offset fails
    std::int64_t delivered = -1; // bytes the reads deliver; -1: the size
    int slowBlock = -1; // this block read (0-based) takes slowNs
    std::int64_t slowNs = 0;
    std::map<int, std::int64_t> slowBlocks; // more slow block reads: block (0-based) -> how long
    bool pagesStay = false; // the file's cached pages cannot be dropped
    std::string error; // the system's words for every failure of this path (lastError); empty: none
    bool openFindsNothing = false; // a failing open finds nothing there (it vanished)
    bool noMedium = false; // a failing open or read finds no medium: the disc was taken out
};

class MemoryFileSystem final : public FileSystem {
public:
    struct Node {
        bool directory = false;
        int attr = 0;
        std::int64_t size = 0;
        std::string content; // the bytes reads deliver, where a test gives them (addContentFile)
        std::vector<std::string> children; // bare names, in listing order
        Faults faults;
        int opens = 0;
        int reads = 0;
        int drops = 0; // dropCachedPages calls
        int readsBeforeDrop = 0; // block reads made before the file's first drop
        // What an open finds: a file, or an entry the platform passes without opening it (a link
        // that leaves the drive, a link to a directory, a FIFO, device or socket).
        OpenedAs openedAs = OpenedAs::File;
    };

    explicit MemoryFileSystem(Clock* clock = nullptr)
        : m_clock(clock)
    {
    }

    // Adds a drive root such as "X:\".
    void addRoot(const std::string& root) { node(root).directory = true; }

    // Adds a directory (path ending in "\") or a file; the parent must exist.
    Node& addDir(const std::string& path, int attr = FileAttr::Directory)
    {
        Node& n = addChild(path.substr(0, path.size() - 1), path);
        n.directory = true;
        n.attr = attr;
        return n;
    }
    Node& addFile(const std::string& path, std::int64_t size, int attr = FileAttr::Archive)
    {
        Node& n = addChild(path, path);
        n.size = size;
        n.attr = attr;
        return n;
    }
    // A file whose reads deliver content (its size is content's).
    Node& addContentFile(const std::string& path, std::string content)
    {
        Node& n = addFile(path, static_cast<std::int64_t>(content.size()));
        n.content = std::move(content);
        return n;
    }
    // An entry that an open finds to be kind (not File): listed as a file with the Archive bit,
    // as a link or a FIFO is, of size size (which the open hides: it reports 0).
    Node& addUnread(const std::string& path, OpenedAs kind, std::int64_t size = 0)
    {
        Node& n = addFile(path, size);
        n.openedAs = kind;
        return n;
    }
    Node& at(const std::string& path) { return m_nodes.at(path); }

    int listFirst(const std::string& pattern, ListedEntry& rec) override
    {
        listClose(rec);
        const std::string dir = pattern.substr(0, pattern.size() - 3);
        auto it = m_nodes.find(dir);
        if (it == m_nodes.end() || !it->second.directory || it->second.faults.vanish) {
            m_lastError = { .code = 2, .text = "No such file or directory", .notThere = true };
            return 3;
        }
        m_lastError = { .code = 5, .text = it->second.faults.error };
        if (it->second.faults.listFirstError)
            return it->second.faults.listFirstError;
        auto handle = std::make_unique<Search>();
        handle->dir = dir;
        if (dir.size() > 3) {
            handle->entries.push_back({ ".", FileAttr::Directory });
            handle->entries.push_back({ "..", FileAttr::Directory });
        }
        for (const auto& name : it->second.children) {
            const Node& child = m_nodes.at(dir + name + (m_nodes.count(dir + name + "\\") ? "\\" : ""));
            handle->entries.push_back({ name, child.directory ? (child.attr | FileAttr::Directory) : child.attr });
        }
        if (handle->entries.empty())
            return 2;
        handle->faults = it->second.faults;
        rec.handle = std::move(handle);
        deliver(rec);
        return 0;
    }

    int listNext(ListedEntry& rec) override
    {
        auto* h = static_cast<Search*>(rec.handle.get());
        if (!h)
            return 6;
        if (h->faults.listNextErrorAfter >= 0 && h->nextCount >= h->faults.listNextErrorAfter) {
            m_lastError = { .code = 5, .text = h->faults.error };
            return h->faults.listNextError;
        }
        if (h->pos >= h->entries.size())
            return 18;
        ++h->nextCount;
        deliver(rec);
        return 0;
    }

    void listClose(ListedEntry& rec) override
    {
        if (rec.handle)
            ++closedSearches;
        rec.handle.reset();
    }

    bool isDirectory(const std::string& path) override
    {
        ++existenceChecks;
        std::string key = path;
        if (!m_nodes.count(key + "\\")) {
            key = folded(path);
            if (key.empty())
                return false;
        } else {
            key += "\\";
        }
        const Node& n = m_nodes.at(key);
        return n.directory && !n.faults.vanish;
    }

    std::unique_ptr<OpenFile> openRead(const std::string& path) override
    {
        auto it = m_nodes.find(path);
        if (it == m_nodes.end() || it->second.directory) {
            m_lastError = { .code = 2, .text = "No such file or directory", .notThere = true };
            return nullptr;
        }
        Node& n = it->second;
        const int number = ++n.opens;
        if (n.faults.openFailsFrom && number >= n.faults.openFailsFrom) {
            m_lastError = {
                .code = 5, .text = n.faults.error, .notThere = n.faults.openFindsNothing, .noMedium = n.faults.noMedium
            };
            return nullptr;
        }
        return std::make_unique<File>(*this, n, number);
    }

    SystemError lastError() const override { return m_lastError; }

    int closedSearches = 0;
    int existenceChecks = 0;
    std::int64_t readNs = 0; // every block read takes this long on the clock, besides its faults

private:
    struct Entry {
        std::string name;
        int attr;
    };
    struct Search final : SearchHandle {
        std::string dir;
        std::vector<Entry> entries;
        std::size_t pos = 0;
        int nextCount = 0;
        Faults faults;
    };

    class File final : public OpenFile {
    public:
        File(MemoryFileSystem& fs, Node& node, int number)
            : m_fs(fs)
            , m_node(node)
            , m_number(number)
        {
        }
        OpenedAs openedAs() const override { return m_node.openedAs; }
        std::optional<std::int64_t> size() override
        {
            if (m_node.openedAs != OpenedAs::File)
                return 0;
            if (m_node.faults.sizeFails)
                return std::nullopt;
            return m_node.size;
        }
        bool dropCachedPages() override
        {
            ++m_node.drops;
            return !m_node.faults.pagesStay;
        }
        std::int64_t read(char* buffer, std::size_t length) override
        {
            const Faults& f = m_node.faults;
            if (m_node.drops == 0)
                ++m_node.readsBeforeDrop;
            const int block = m_blocks++;
            ++m_node.reads;
            if (m_node.openedAs != OpenedAs::File)
                return -1; // nothing was opened
            if (m_fs.m_clock) {
                auto& now = static_cast<FakeClock*>(m_fs.m_clock)->now;
                now += m_fs.readNs;
                if (f.slowBlock == block)
                    now += f.slowNs;
                if (const auto slow = f.slowBlocks.find(block); slow != f.slowBlocks.end())
                    now += slow->second;
            }
            if (f.readErrorAt >= 0 && m_offset >= f.readErrorAt)
                return -1;
            const std::int64_t total = f.delivered >= 0 ? f.delivered : m_node.size;
            const std::int64_t n = std::min<std::int64_t>(static_cast<std::int64_t>(length), total - m_offset);
            if (n <= 0)
                return 0;
            // Without content of its own a file's bytes are not examined; only the first byte is
            // touched so a read costs little.
            if (m_node.content.empty())
                buffer[0] = 'x';
            else
                for (std::int64_t i = 0; i < n; ++i) // past the content (a file longer than its size): 'x'
                    buffer[i] = m_offset + i < static_cast<std::int64_t>(m_node.content.size())
                        ? m_node.content[static_cast<std::size_t>(m_offset + i)]
                        : 'x';
            m_offset += n;
            return n;
        }
        bool close() override { return m_node.faults.closeFailsOn != m_number; }
        SystemError lastError() const override
        {
            return { .code = 5, .text = m_node.faults.error, .noMedium = m_node.faults.noMedium };
        }

    private:
        MemoryFileSystem& m_fs;
        Node& m_node;
        int m_number;
        int m_blocks = 0;
        std::int64_t m_offset = 0;
    };

    void deliver(ListedEntry& rec)
    {
        auto* h = static_cast<Search*>(rec.handle.get());
        rec.name = h->entries[h->pos].name;
        rec.attributes = h->entries[h->pos].attr;
        ++h->pos;
    }

    Node& node(const std::string& key) { return m_nodes[key]; }

    Node& addChild(const std::string& pathWithoutSlash, const std::string& key)
    {
        const auto cut = pathWithoutSlash.rfind('\\');
        const std::string parent = pathWithoutSlash.substr(0, cut + 1);
        m_nodes.at(parent).children.push_back(pathWithoutSlash.substr(cut + 1));
        return node(key);
    }

    // Windows ignores case: find a directory key equal to path + "\" without regard to case.
    std::string folded(const std::string& path) const
    {
        const auto upper = [](std::string s) {
            for (char& c : s)
                if (c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 'a' + 'A');
            return s;
        };
        const std::string wanted = upper(path + "\\");
        for (const auto& [key, n] : m_nodes)
            if (n.directory && upper(key) == wanted)
                return key;
        return {};
    }

    std::map<std::string, Node> m_nodes;
    Clock* m_clock;
    SystemError m_lastError;
};

} // namespace orbitest::test
