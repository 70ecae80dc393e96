#include "FileRescue.h"

#include "sectors/RescueMap.h"

#include <memory>

namespace orbitest {

namespace {

// A map of a file of terabytes in sectors that alternate good and bad is smaller than this.
constexpr std::size_t MaxMapBytes = 64u * 1024 * 1024;

// The ranges of map that are not Read; with triedOnly, only those a read failed on (what the
// disc refused, not what was never asked of it).
std::vector<ByteRange> lostRanges(const RescueMap& map, bool triedOnly)
{
    std::vector<ByteRange> ranges;
    for (const MapBlock& block : map.blocks()) {
        if (block.status == SectorStatus::Read || (triedOnly && block.status == SectorStatus::NotTried))
            continue;
        if (!ranges.empty() && ranges.back().pos + ranges.back().size == block.pos)
            ranges.back().size += block.size;
        else
            ranges.push_back(ByteRange { block.pos, block.size });
    }
    return ranges;
}

// A map's heading: who wrote it, for which file (control characters shown as '?').
std::string mapHeading(const std::string& entry)
{
    std::string name = entry;
    for (char& c : name) {
        // A line break in a name would otherwise split the heading. The cast keeps bytes from 0x80
        // up, which may be negative as char, from counting as control characters, so UTF-8 names
        // stay whole.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    }
    return "Mapfile. Created by Orbitest\nRescue of " + name;
}

std::string refusalText(const SourceOpening& opening)
{
    switch (opening.refusal) {
    case SourceRefusal::NotRegular:
        return "not a regular file, not copied";
    case SourceRefusal::LeavesDrive:
        return "a link that leaves the drive, not followed";
    case SourceRefusal::AmbiguousName:
        return "the name cannot be told apart from another one";
    case SourceRefusal::OpenFailed:
    case SourceRefusal::None:
        break;
    }
    return "cannot be opened: " + opening.errorText;
}

// The copy in the target, as the reading passes write it.
class CopySink final : public PassSink {
public:
    CopySink(RescueContext& context, TargetFile& file, std::string mapPath, std::string heading)
        : m_context(context)
        , m_file(file)
        , m_mapPath(std::move(mapPath))
        , m_heading(std::move(heading))
    {
    }

    TargetError write(std::int64_t pos, const char* data, std::size_t length) override
    {
        TargetError error = m_file.writeAt(pos, data, length);
        if (!error.failed() && m_context.options.copied)
            m_context.options.copied->written(pos, data, length);
        return error;
    }

    // A map that cannot be saved in the middle of the passes does not stop them; finish() stores
    // it again and looks at the error then.
    void saveMap(const RescueMap& map) override { (void)storeMap(map); }

    bool stopRequested() override { return m_context.observer.stopRequested(); }

    void progressed(std::int64_t rescuedBytes) override { m_context.observer.fileProgressed(rescuedBytes); }

    void readTimed(const TimedRead& read) override { m_context.timings.add(read); }

    // Writes the map beside the copy, after the copy's data is on the disk. The map's name must
    // be free or the rescue's own. Returns why it could not, or nothing.
    TargetError storeMap(const RescueMap& map)
    {
        RecordBook& record = m_context.record;
        // A name already recorded as a map may be overwritten. An unrecorded one must be free, and
        // is recorded before the first write, so that a later run does not take this map for a
        // stranger's file.
        if (!record.record().isMap(m_mapPath)) {
            if (m_context.target.look(m_mapPath).kind != TargetEntry::Kind::Missing)
                return TargetError { TargetError::NotSystem, false,
                    m_context.target.displayPath(m_mapPath) + " is taken by a file that is no map of this rescue" };
            if (const TargetError error = record.noteMap(m_mapPath); error.failed())
                return error;
        }
        // Were the map to reach the disk before the data, a crash could leave it calling sectors
        // read that the copy does not hold, and the next run would trust it.
        if (!m_closed) {
            if (const TargetError error = m_file.sync(); error.failed())
                return error;
        }
        return m_context.target.replaceText(m_mapPath, formatRescueMap(map, m_heading));
    }

    // The copy is closed, its data synced before: maps from now on need no sync.
    void copyClosed() { m_closed = true; }

private:
    RescueContext& m_context;
    TargetFile& m_file;
    std::string m_mapPath;
    std::string m_heading;
    bool m_closed = false;
};

class FileRescue {
public:
    FileRescue(RescueContext& context, const std::string& entry, const std::string& relative)
        : m_context(context)
        , m_relative(relative)
        , m_mapPath(relative + RescueMapSuffix)
    {
        m_result.entry = entry;
        m_result.target = context.target.displayPath(relative);
    }

    FileRescueOutcome run()
    {
        SourceOpening opening = m_context.source.open(m_result.entry);
        if (!opening.reader && opening.noMedium)
            return takenOut();
        if (!opening.reader)
            return skipped(refusalText(opening));
        SectorReader& reader = *opening.reader;
        m_result.size = reader.size();
        RescueMap map(m_result.size);

        const RecordedFile* recorded = m_context.record.record().file(m_relative);
        const TargetEntry there = m_context.target.look(m_relative);
        if (there.kind != TargetEntry::Kind::Missing && !recorded)
            return refused("the target folder holds a file of this name that no rescue wrote");
        if (there.kind == TargetEntry::Kind::Other)
            return refused("the target folder holds something else than a file at this name");

        const bool goOn = recorded && there.kind == TargetEntry::Kind::File;
        if (goOn) {
            if (recorded->size != m_result.size)
                return refused("its size on the drive (" + bytes(m_result.size)
                    + ") differs from the size the rescue record gives its copy (" + bytes(recorded->size) + ")");
            if (recorded->whole) {
                if (there.size != recorded->size)
                    return refused("its copy in the target (" + bytes(there.size)
                        + ") differs from the size the rescue record gives it (" + bytes(recorded->size) + ")");
                return wholeFromEarlier();
            }
            std::string why;
            if (!takeUpMap(map, there.size, why))
                return refused(why);
        } else if (m_context.options.onlyDamaged) {
            QuietSink quiet(m_context.observer);
            switch (probeFile(reader, quiet, m_context.clock, m_context.options.passes)) {
            case ProbeVerdict::Clean:
                return FileRescueOutcome {};
            case ProbeVerdict::Stopped:
                return FileRescueOutcome { std::nullopt, FileRescueEnd::Stopped, {} };
            case ProbeVerdict::TakenOut:
                return takenOut();
            case ProbeVerdict::Damaged:
                break;
            }
        }
        return copy(reader, map, goOn);
    }

private:
    // The probe writes nothing; it only asks whether to stop.
    class QuietSink final : public PassSink {
    public:
        explicit QuietSink(RescueObserver& observer)
            : m_observer(observer)
        {
        }
        TargetError write(std::int64_t, const char*, std::size_t) override { return {}; }
        void saveMap(const RescueMap&) override { }
        bool stopRequested() override { return m_observer.stopRequested(); }
        void progressed(std::int64_t) override { }

    private:
        RescueObserver& m_observer;
    };

    static std::string bytes(std::int64_t n) { return std::to_string(n) + " bytes"; }

    // Not copied for the disc's sake: none of its bytes could be had.
    // The disc was taken out before the file could be read: nothing to say of it but that.
    FileRescueOutcome takenOut()
    {
        m_result.takenOut = true;
        m_context.observer.fileFinished(m_result);
        return FileRescueOutcome { std::nullopt, FileRescueEnd::TakenOut, {} };
    }

    // Gives the file up without touching the target, counting all of its bytes as lost. An empty
    // file gets no range, as a range of 0 bytes would say nothing.
    FileRescueOutcome skipped(std::string why)
    {
        m_result.state = FileRescueState::Skipped;
        m_result.why = std::move(why);
        m_result.read = 0;
        m_result.lost = m_result.size;
        m_result.badRanges.clear();
        if (m_result.size > 0)
            m_result.badRanges.push_back(ByteRange { 0, m_result.size });
        return done();
    }

    // Not copied for the target's sake: the disc lost nothing of it.
    FileRescueOutcome refused(std::string why)
    {
        m_result.state = FileRescueState::Refused;
        m_result.why = std::move(why);
        m_result.read = 0;
        m_result.lost = 0;
        m_result.notWritten = m_result.size;
        m_result.badRanges.clear();
        return done();
    }

    FileRescueOutcome wholeFromEarlier()
    {
        m_result.state = FileRescueState::Whole;
        m_result.read = m_result.size;
        m_result.earlier = true;
        // A run cut off after the record said whole may have left the old map behind.
        if (const TargetError error = m_context.record.removeMapOf(m_relative); error.failed())
            m_result.why = "its old map stays: " + error.text;
        return done();
    }

    // The one place that reports fileFinished(). Skipped files and earlier whole copies come here
    // without a fileStarted(), which only copy() sends.
    FileRescueOutcome done(FileRescueEnd end = FileRescueEnd::Done, TargetError error = {})
    {
        m_context.observer.fileFinished(m_result);
        return FileRescueOutcome { m_result, end, std::move(error) };
    }

    // The map of an earlier rescue of the file; every sector it calls bad is to be tried again.
    // Without a map (a run cut off before it saved one) nothing of the copy is known to be read:
    // all of it is read again, and the copy is sized anew (copySize, its size now, may be short).
    bool takeUpMap(RescueMap& map, std::int64_t copySize, std::string& why)
    {
        std::optional<std::string> text;
        if (m_context.record.record().isMap(m_mapPath)) {
            TargetError error;
            text = m_context.target.readText(m_mapPath, MaxMapBytes, error);
            if (error.failed()) {
                why = "its map cannot be read: " + error.text;
                return false;
            }
        }
        if (!text) {
            m_resize = copySize != m_result.size;
            return true;
        }
        if (copySize != m_result.size) {
            why = "its copy in the target (" + bytes(copySize) + ") differs from the size its map "
                + m_context.target.displayPath(m_mapPath) + " gives it (" + bytes(m_result.size) + ")";
            return false;
        }
        MapReading reading = parseRescueMap(*text, m_result.size);
        if (!reading.ok) {
            why = "its map " + m_context.target.displayPath(m_mapPath) + " cannot be used: " + reading.error;
            return false;
        }
        map = std::move(reading.map);
        map.markAll(SectorStatus::Bad, SectorStatus::NotTried);
        map.phase = RescuePhase::Copying;
        map.pass = 1;
        return true;
    }

    FileRescueOutcome copy(SectorReader& reader, RescueMap& map, bool goOn)
    {
        m_context.observer.fileStarted(m_result.entry, m_result.size);
        if (const TargetError error = m_context.record.noteFile(m_relative, RecordedFile { false, m_result.size });
            error.failed())
            return targetFailed(error, map);
        TargetError error;
        std::unique_ptr<TargetFile> file = m_context.target.openFile(m_relative, goOn, error);
        if (!file) {
            if (error.full)
                return targetFailed(error, map);
            return refused("cannot be created in the target folder: " + error.text);
        }
        if (!goOn || m_resize) {
            if (error = file->setSize(m_result.size); error.failed()) {
                (void)file->close();
                return targetFailed(error, map);
            }
        }
        CopySink sink(m_context, *file, m_mapPath, mapHeading(m_result.entry));
        if (m_context.options.copied)
            m_context.options.copied->copyStarted(m_result.entry, m_relative, m_result.size);
        m_context.timings.startFile();
        const PassesOutcome outcome = runReadingPasses(reader, map, sink, m_context.clock, m_context.options.passes);
        m_result.timings = m_context.timings.timings();
        return finish(*file, sink, map, outcome);
    }

    FileRescueOutcome finish(TargetFile& file, CopySink& sink, const RescueMap& map, const PassesOutcome& outcome)
    {
        // A map is only written once the data it speaks of is on the disk; a copy made whole is
        // on the disk before the record says so (RecordBook::noteWhole syncs the target first).
        const bool mapFollows = !map.finished();
        TargetError closed = mapFollows ? file.sync() : TargetError {};
        if (const TargetError error = file.close(); !closed.failed())
            closed = error;
        sink.copyClosed();
        if (closed.failed()) // what the copy holds is not known: the map saved before stays
            return targetFailed(closed, map);
        if (outcome.end == PassesEnd::WriteFailed)
            return targetFailed(outcome.writeError, map, &sink);
        fillIn(map);
        if (map.finished()) {
            if (const TargetError error = m_context.record.noteWhole(m_relative, map.size()); error.failed())
                return targetFailed(error, map);
            m_result.state = FileRescueState::Whole;
        } else {
            m_result.state = FileRescueState::Partial;
            if (const TargetError error = sink.storeMap(map); !error.failed())
                m_result.map = m_context.target.displayPath(m_mapPath);
            else
                m_result.why = "no map written: " + error.text;
        }
        switch (outcome.end) {
        case PassesEnd::Finished:
        case PassesEnd::WriteFailed:
            return done();
        case PassesEnd::OutOfTime:
            m_result.why = "its time budget ran out";
            return done();
        case PassesEnd::Stopped:
            m_result.why = "stopped";
            return done(FileRescueEnd::Stopped);
        case PassesEnd::TakenOut:
            // What was copied stays, with its map, for a rerun with the disc back in the drive.
            m_result.why = "the disc was taken out";
            m_result.takenOut = true;
            return done(FileRescueEnd::TakenOut);
        }
        return done();
    }

    void fillIn(const RescueMap& map)
    {
        m_result.read = map.bytesWith(SectorStatus::Read);
        m_result.lost = map.size() - m_result.read;
        m_result.notWritten = 0;
        m_result.badRanges = lostRanges(map, false);
    }

    // The target could not be written: the run ends. What the copy holds stays (the map saved
    // last says what); what the disc refused so far is lost, the rest not written.
    FileRescueOutcome targetFailed(const TargetError& error, const RescueMap& map, CopySink* sink = nullptr)
    {
        m_result.state = FileRescueState::Refused;
        m_result.why = error.text;
        m_result.read = map.bytesWith(SectorStatus::Read);
        m_result.badRanges = lostRanges(map, true);
        m_result.lost = 0;
        for (const ByteRange& range : m_result.badRanges)
            m_result.lost += range.size;
        m_result.notWritten = m_result.size - m_result.read - m_result.lost;
        if (sink && !sink->storeMap(map).failed())
            m_result.map = m_context.target.displayPath(m_mapPath);
        return done(FileRescueEnd::TargetFailed, error);
    }

    RescueContext& m_context;
    std::string m_relative;
    std::string m_mapPath;
    bool m_resize = false; // the copy is taken up without a map and has to be sized again
    FileRescueResult m_result;
};

} // namespace

FileRescueOutcome rescueFile(RescueContext& context, const std::string& entry, const std::string& relative)
{
    return FileRescue(context, entry, relative).run();
}

FileRescueResult refusedEntry(
    RescueContext& context, const std::string& entry, const std::string& relative, std::string why)
{
    FileRescueResult result;
    result.entry = entry;
    result.target
        = context.target.displayPath(relative.ends_with('\\') ? relative.substr(0, relative.size() - 1) : relative);
    result.state = FileRescueState::Refused;
    result.why = std::move(why);
    context.observer.fileFinished(result);
    return result;
}

} // namespace orbitest
