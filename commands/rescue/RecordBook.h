#pragma once

#include "RescueRecord.h"
#include "RescueTarget.h"

#include <memory>
#include <string>
#include <vector>

namespace orbitest {

// The rescue record of one target folder, kept in step with its file: every fact is appended
// to the file before the rescue acts on it (a file is noted before it is created, a map before
// it is written), so the record never misses anything a rescue wrote.
class RecordBook {
public:
    // Opens and reads the folder's record as the rescue's own file (none yet is an empty record).
    // error is set, and nullptr returned, when the record cannot be opened or read or is damaged:
    // a rescue then writes nothing.
    [[nodiscard]] static std::unique_ptr<RecordBook> open(RescueTarget& target, TargetError& error);

    [[nodiscard]] const RescueRecord& record() const { return m_record; }

    [[nodiscard]] TargetError noteFile(const std::string& path, const RecordedFile& file);
    [[nodiscard]] TargetError noteMap(const std::string& path);
    // Notes that the copy at path (size bytes) is whole, once it is on the disk: copies made whole
    // are gathered, the target is synced once for many of them (RescueTarget::syncWritten), and
    // only then their lines appended and their old maps removed (removeMapOf). Until then the
    // record calls them partial, which a rerun takes up by reading them again.
    [[nodiscard]] TargetError noteWhole(const std::string& path, std::int64_t size);
    // Syncs and notes every copy noteWhole gathered. Called once a run ends, however it ends.
    [[nodiscard]] TargetError flush();
    // Removes the map of the copy at path, and a replacement of it cut off before, when the record
    // names one, and drops it from the record.
    [[nodiscard]] TargetError removeMapOf(const std::string& path);

    // Rewrites the record with one line a fact when it has grown stale lines and every fact is held;
    // a failure leaves the longer record, which says the same. A rescue of a million files holds
    // no fact of the files it met for the first time (each is asked about once, before it is
    // noted), so its record is rewritten by the next run, which reads every fact.
    void tidy();

private:
    struct WholeCopy {
        std::string path;
        std::int64_t size;
    };

    RecordBook(RescueTarget& target, std::unique_ptr<RecordFile> file, RescueRecord record, bool begun);
    TargetError append(const std::string& line);
    // Keeps a fact just appended in memory, where the record knew its path before.
    void hold(const std::string& path, const RecordedFile& file);

    RescueTarget& m_target;
    std::unique_ptr<RecordFile> m_file;
    std::vector<WholeCopy> m_wholeCopies; // made whole, not yet synced and noted
    std::int64_t m_wholeBytes = 0;
    std::size_t m_unheld = 0; // facts appended but not kept in m_record
    RescueRecord m_record;
    bool m_begun; // the record holds its heading
};

} // namespace orbitest
