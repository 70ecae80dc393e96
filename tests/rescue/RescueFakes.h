/*
 * Stands in for a rescue's disc and target folder, keeping both in maps keyed by path that a test
 * fills beforehand and inspects afterwards. Opening a disc path yields a reader that works on the
 * map entry itself, advances the shared fake clock for slow ranges and logs each read. Copies,
 * text files and the record all end up in the target's one node map and draw on the same optional
 * budget of bytes. The observer counts progress calls and can ask for a stop after a set number.
 * Contents and counters outlast a run, so a second rescue over the same objects finds what the
 * first one left.
 */
#pragma once

// In-memory stand-ins for a rescue's source and target: a disc whose files have bad and slow
// ranges, read on a fake clock, and a target folder that can fill up.

#include "commands/rescue/RescueObserver.h"
#include "commands/rescue/RescueRecord.h"
#include "commands/rescue/RescueTarget.h"
#include "sectors/SectorSource.h"
#include "support/MemoryFileSystem.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orbitest::test {

inline constexpr int FakeEio = 5;
// Reported with the second field of TargetError true wherever a write runs out of room; the other
// errors made by the target carry false there.
inline constexpr int FakeEnospc = 28;

// One file of the memory disc.
struct DiscFile {
    struct Slow {
        std::int64_t pos = 0;
        std::int64_t size = 0;
        std::int64_t nanoseconds = 0; // every read that touches the range takes this long
    };
    std::string content;
    std::vector<ByteRange> bad; // reads of these bytes fail
    std::vector<Slow> slow;
    // A read that begins before a bad byte delivers the bytes before it, as the kernel's buffered
    // reads do; else it fails whole, as a direct read does.
    bool shortReads = true;
    SourceRefusal refusal = SourceRefusal::None;

    // What happened to it.
    struct Read {
        // The length is the one asked for, not the one delivered: a read cut short by a bad range
        // is logged at full length with failed false.
        std::int64_t offset;
        std::int64_t length;
        bool failed;
    };
    std::vector<Read> reads;
    int opens = 0;
    int drops = 0;
    bool pastCache = false;
};

// A disc of files addressed by their Windows-form paths, read on a fake clock.
class MemoryDisc final : public SectorOpener {
public:
    explicit MemoryDisc(FakeClock& clock)
        : m_clock(clock)
    {
    }

    // For a path already present only the content is replaced: bad and slow ranges, the refusal
    // and the counters stay, so a test must set bad anew to change the damage between two runs.
    // The reference stays good while other files are added, since std::map doesn't move its
    // elements.
    DiscFile& add(const std::string& path, std::string content)
    {
        DiscFile& file = files[path];
        file.content = std::move(content);
        return file;
    }

    SourceOpening open(const std::string& path) override
    {
        SourceOpening opening;
        const auto it = files.find(path);
        if (it == files.end()) {
            opening.refusal = SourceRefusal::OpenFailed;
            opening.errorText = "No such file or directory";
            return opening;
        }
        // Counted before the refusal is looked at, so refused openings count too, while a path
        // that isn't on the disc leaves no trace.
        ++it->second.opens;
        if (it->second.refusal != SourceRefusal::None) {
            opening.refusal = it->second.refusal;
            opening.errorText = "Input/output error";
            return opening;
        }
        opening.reader = std::make_unique<Reader>(it->second, m_clock);
        return opening;
    }

    std::map<std::string, DiscFile> files;

private:
    // Holds references to the DiscFile and the clock, so its log and flags remain after the reader
    // is gone. The entry must not be erased from files while a reader is in use.
    class Reader final : public SectorReader {
    public:
        Reader(DiscFile& file, FakeClock& clock)
            : m_file(file)
            , m_clock(clock)
        {
        }

        std::int64_t size() const override { return static_cast<std::int64_t>(m_file.content.size()); }

        SectorRead read(std::int64_t offset, char* buffer, std::size_t length) override
        {
            // The end of the read is clipped to the file, so damage and delay are judged on bytes
            // that exist.
            const std::int64_t end = std::min(offset + static_cast<std::int64_t>(length), size());
            // Time passes before the outcome is known, so a failing read costs as much as a good
            // one. Ranges are half-open: with a slow range of 4096 bytes at 4096, a read of 2048
            // at 2048 is quick and one of 4096 at 2048 is slow. The break charges just the first
            // range that matches, even where several overlap.
            for (const DiscFile::Slow& slow : m_file.slow) {
                if (slow.pos < end && offset < slow.pos + slow.size) {
                    m_clock.now += slow.nanoseconds;
                    break;
                }
            }
            // Finds the lowest bad byte inside the read, whatever the order of the ranges; a range
            // that began earlier counts from offset. With 2048 bad bytes at 2048, a read of 4096
            // at 0 gives firstBad 2048: 2048 bytes are delivered if shortReads is set, otherwise
            // the whole read fails.
            std::int64_t firstBad = end;
            for (const ByteRange& bad : m_file.bad) {
                if (bad.pos < end && offset < bad.pos + bad.size)
                    firstBad = std::min(firstBad, std::max(bad.pos, offset));
            }
            SectorRead read;
            if (firstBad == offset || (firstBad < end && !m_file.shortReads)) {
                read.error = FakeEio;
                read.errorText = "Input/output error";
                m_file.reads.push_back({ offset, static_cast<std::int64_t>(length), true });
                return read;
            }
            // An offset past the end of the file puts firstBad below offset; the clamp turns that
            // into a read of zero bytes, and the copy is skipped.
            read.bytes = std::max<std::int64_t>(0, firstBad - offset);
            if (read.bytes > 0)
                std::memcpy(buffer, m_file.content.data() + offset, static_cast<std::size_t>(read.bytes));
            m_file.reads.push_back({ offset, static_cast<std::int64_t>(length), false });
            return read;
        }

        void readPastCache() override { m_file.pastCache = true; }
        void dropCachedPages(std::int64_t, std::int64_t) override { ++m_file.drops; }

    private:
        DiscFile& m_file;
        FakeClock& m_clock;
    };

    FakeClock& m_clock;
};

// A target folder in memory. Paths are Windows-form relative paths; directories are implied by
// the files below them or made by makeDirectory. Writes fail as a full disk once room bytes
// (when set) are used.
class MemoryTarget final : public RescueTarget {
public:
    struct Node {
        bool directory = false;
        bool link = false; // something else than a file: never written through
        std::string data;
    };

    // A missing path gives a default TargetEntry; directories and links both come back as Other
    // with size 0.
    TargetEntry look(const std::string& path) override
    {
        const auto it = nodes.find(path);
        if (it == nodes.end())
            return {};
        if (it->second.directory || it->second.link)
            return TargetEntry { TargetEntry::Kind::Other, 0 };
        return TargetEntry { TargetEntry::Kind::File, static_cast<std::int64_t>(it->second.data.size()) };
    }

    TargetError makeDirectory(const std::string& path) override
    {
        // Visits every prefix of the path, then the path itself: A\B\C marks A, A\B and A\B\C. The
        // last round has at equal to npos, for which substr takes the whole string and the loop
        // ends. A link or a file with data on the way stops it, and the parents marked before that
        // stay.
        for (std::size_t at = 0; at != std::string::npos;) {
            at = path.find('\\', at + 1);
            const std::string part = path.substr(0, at);
            Node& node = nodes[part];
            if (!node.directory && (node.link || !node.data.empty()))
                return TargetError { 17, false, "File exists" };
            node.directory = true;
        }
        return {};
    }

    // The caller must know whether the file is there: existing has to match, so a new copy can't
    // overwrite an old one and a resumed one can't start from nothing. Parent directories are made
    // first. The returned file refers to its node, which further insertions leave in place but a
    // remove of that path would destroy.
    std::unique_ptr<TargetFile> openFile(const std::string& path, bool existing, TargetError& error) override
    {
        const auto slash = path.rfind('\\');
        if (slash != std::string::npos) {
            if (error = makeDirectory(path.substr(0, slash)); error.failed())
                return nullptr;
        }
        const bool there = nodes.contains(path);
        if (there != existing || (there && (nodes[path].directory || nodes[path].link))) {
            error = TargetError { 17, false, "File exists" };
            return nullptr;
        }
        ++opens[path];
        return std::make_unique<File>(*this, nodes[path]);
    }

    // Both failures return nullopt, and error tells them apart: it is left untouched for a missing
    // path and set for a text longer than maxBytes. A text of exactly maxBytes is returned.
    std::optional<std::string> readText(const std::string& path, std::size_t maxBytes, TargetError& error) override
    {
        const auto it = nodes.find(path);
        if (it == nodes.end())
            return std::nullopt;
        if (it->second.data.size() > maxBytes) {
            error = TargetError { 27, false, "File too large" };
            return std::nullopt;
        }
        return it->second.data;
    }

    TargetError replaceText(const std::string& path, const std::string& text) override
    {
        // The full length of the new text is charged, with nothing given back for the text it
        // replaces. On failure the old text stays whole and the replacement isn't counted.
        if (const TargetError error = spend(static_cast<std::int64_t>(text.size())); error.failed())
            return error;
        ++replaces[path];
        nodes[path].data = text;
        return {};
    }

    std::unique_ptr<RecordFile> openRecord(TargetError& error) override
    {
        (void)error;
        return std::make_unique<Record>(*this);
    }

    TargetError syncWritten() override
    {
        ++syncs;
        return {};
    }

    TargetError remove(const std::string& path) override
    {
        nodes.erase(path);
        return {};
    }

    std::string displayPath(const std::string& path) const override { return namer()(path); }

    TargetNamer namer() const override
    {
        // Captures nothing, so the function may outlive the target it came from.
        return [](std::string_view path) {
            std::string out = "/target/" + std::string(path);
            std::replace(out.begin(), out.end(), '\\', '/');
            return out;
        };
    }

    [[nodiscard]] std::string data(const std::string& path) const { return nodes.at(path).data; }
    [[nodiscard]] bool has(const std::string& path) const { return nodes.contains(path); }

    std::map<std::string, Node> nodes;
    std::map<std::string, int> opens;
    std::map<std::string, int> replaces;
    int syncs = 0;
    std::int64_t room = -1; // bytes that may still be written; -1: no limit
    std::int64_t fileRoom = -1; // the same for the copies' data alone (maps and record aside)

private:
    // All or nothing: with room 10, a charge of 12 fails and leaves 10, and a later charge of 10
    // still fits. Room therefore stops at 0 and can't slip below it, where it would mean no limit.
    TargetError spend(std::int64_t bytes)
    {
        if (room < 0)
            return {};
        if (bytes > room)
            return TargetError { FakeEnospc, true, "No space left on device" };
        room -= bytes;
        return {};
    }

    // The record at RescueRecordName, in nodes as every file.
    class Record final : public RecordFile {
    public:
        explicit Record(MemoryTarget& target)
            : m_target(target)
        {
        }
        std::optional<std::string> read(std::size_t maxBytes, TargetError& error) override
        {
            return m_target.readText(RescueRecordName, maxBytes, error);
        }
        TargetError append(const std::string& text) override
        {
            // An append is charged by its own length and creates the record if there is none; when
            // there is no room, the record keeps its earlier text unchanged.
            if (const TargetError error = m_target.spend(static_cast<std::int64_t>(text.size())); error.failed())
                return error;
            m_target.nodes[RescueRecordName].data += text;
            return {};
        }
        TargetError replace(const std::string& text) override { return m_target.replaceText(RescueRecordName, text); }

    private:
        MemoryTarget& m_target;
    };

    class File final : public TargetFile {
    public:
        File(MemoryTarget& target, Node& node)
            : m_target(target)
            , m_node(node)
        {
        }
        TargetError writeAt(std::int64_t offset, const char* data, std::size_t length) override
        {
            if (m_closed)
                return Closed;
            // Charged by the bytes written, not by growth, so writing over old data uses up room
            // as well.
            if (const TargetError error = m_target.spend(static_cast<std::int64_t>(length)); error.failed())
                return error;
            if (m_target.fileRoom >= 0) {
                if (static_cast<std::int64_t>(length) > m_target.fileRoom)
                    return TargetError { FakeEnospc, true, "No space left on device" };
                m_target.fileRoom -= static_cast<std::int64_t>(length);
            }
            // A write past the current end fills the gap with zeros: 4 bytes at offset 10 of an
            // empty file give 14 bytes, the first 10 zero. Writes inside the file leave its size
            // alone.
            const auto end = static_cast<std::size_t>(offset) + length;
            if (m_node.data.size() < end)
                m_node.data.resize(end, '\0');
            std::memcpy(m_node.data.data() + offset, data, length);
            return {};
        }
        // Cuts the data or extends it with zeros, without charging room.
        TargetError setSize(std::int64_t size) override
        {
            if (m_closed)
                return Closed;
            m_node.data.resize(static_cast<std::size_t>(size), '\0');
            return {};
        }
        TargetError sync() override { return m_closed ? Closed : TargetError {}; }
        TargetError close() override
        {
            // The first close succeeds; after it another close, like every write, resize or sync
            // through this object, returns Closed. The data stays in the node.
            const bool wasOpen = !m_closed;
            m_closed = true;
            return wasOpen ? TargetError {} : Closed;
        }

    private:
        inline static const TargetError Closed { 9, false, "Bad file descriptor" };
        bool m_closed = false;
        MemoryTarget& m_target;
        Node& m_node;
    };
};

// An observer that stops once the copy of a file has grown by stopAfterProgress reads.
class CountingObserver final : public RescueObserver {
public:
    // The count runs on over all files and runs and is never reset here, so a rerun on the same
    // observer has to set stopAfterProgress to -1 or higher than the count so far. With 0 the
    // first query already asks for a stop.
    bool stopRequested() override { return stopAfterProgress >= 0 && progressCalls >= stopAfterProgress; }
    void fileStarted(const std::string& entry, std::int64_t) override { started.push_back(entry); }
    void fileProgressed(std::int64_t) override { ++progressCalls; }
    void fileFinished(const FileRescueResult& result) override { finished.push_back(result.entry); }
    void directoryListed(const std::string& directory, const Failure* failedListing) override
    {
        // Only failures are kept, as copies, so they remain readable after the call.
        if (failedListing)
            failedListings.emplace_back(directory, *failedListing);
    }

    int stopAfterProgress = -1;
    std::vector<std::pair<std::string, Failure>> failedListings;
    int progressCalls = 0;
    std::vector<std::string> started;
    std::vector<std::string> finished;
};

} // namespace orbitest::test
