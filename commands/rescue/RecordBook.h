#pragma once

#include "RescueRecord.h"
#include "RescueTarget.h"

#include <memory>
#include <string>

namespace orbitest {

// The rescue record of one target folder, kept in step with its file: every fact is appended
// to the file before the rescue acts on it (a file is noted before it is created, a map before
// it is written), so the record never misses anything a rescue wrote.
class RecordBook {
public:
    // Reads the folder's record (none yet is an empty record). error is set, and nullptr
    // returned, when the record cannot be read or is damaged: a rescue then writes nothing.
    [[nodiscard]] static std::unique_ptr<RecordBook> open(RescueTarget& target, TargetError& error);

    [[nodiscard]] const RescueRecord& record() const { return m_record; }

    [[nodiscard]] TargetError noteFile(const std::string& path, const RecordedFile& file);
    [[nodiscard]] TargetError noteMap(const std::string& path);

    // Rewrites the record with one line a fact when it has grown stale lines; a failure leaves
    // the longer record, which says the same.
    void tidy();

private:
    RecordBook(RescueTarget& target, RescueRecord record, bool exists);
    TargetError append(const std::string& line);

    RescueTarget& m_target;
    RescueRecord m_record;
    bool m_exists;
};

} // namespace orbitest
