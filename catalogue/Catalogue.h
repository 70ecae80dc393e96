#pragma once

#include "CatalogueLocation.h"
#include "Decline.h"
#include "ScanRecord.h"

#include <QSqlDatabase>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orbitest {

// A physical copy of a disc as the catalogue lists it, with its last check.
struct DiscRow {
    std::int64_t id = 0;
    std::string copyLabel;
    DiscEdition edition;
    long long scans = 0;
    std::string lastCheck; // the date of its last scan
    std::int64_t lastCheckEpoch = 0; // the same, in seconds since 1970
    std::string verdict; // of the last scan: "passed", "failed" or "stopped"
    std::string trend; // "first" (one scan), "steady" or "declining" (the last scan's findings)
    std::vector<DeclineFinding> decline; // the last scan's
};

// One recorded scan of a copy.
struct ScanRow {
    std::int64_t id = 0;
    std::string date;
    std::string command;
    RecordedDrive drive;
    long long passed = 0; // entries
    long long failed = 0;
    std::int64_t bytesRead = 0;
    std::int64_t bytesLost = 0;
    long long weakAreas = 0;
    std::int64_t badSectors = 0;
    double medianRate = 0; // bytes a second over the profile's bins; 0: none read
    double seconds = 0;
    bool stopped = false;
    int exitStatus = 0;
    std::vector<DeclineFinding> decline; // what it found against the scans before it
    RecordedProfile profile;
    std::vector<PositionRange> badRanges;
    std::vector<PositionRange> weakRanges; // weak and slow
};

// What recording a run gave.
struct RecordedRun {
    std::int64_t disc = 0;
    std::int64_t scan = 0;
    std::vector<DeclineFinding> decline;
    std::string change; // one line: what changed since the last scan of this copy
    std::string note; // a word for the user (an unlabelled scan of an edition with several copies); may be empty
};

// The catalogue of every recorded run: one connection to its store, used from the thread that
// opened it. Every statement is prepared with bound values; nothing the disc, the user or the
// report gives is ever part of the SQL.
class Catalogue {
public:
    enum class Access { Read, Write };
    // The schema this program reads and writes. A newer catalogue is read where it can be and
    // never written; an older one is brought up to this version before the first write.
    static constexpr int SchemaVersion = 1;

    struct Opened {
        std::unique_ptr<Catalogue> catalogue;
        std::string error; // why it could not be opened; empty when catalogue is set
        bool missing = false; // Read: the SQLite file does not exist yet (no run was recorded)
    };
    // Opens location. Write creates the SQLite file (mode 0600, its folder 0700) and the schema
    // where they are missing, switches the file to write-ahead logging so that several programs
    // may record at once, and refuses a schema newer than SchemaVersion.
    [[nodiscard]] static Opened open(const CatalogueLocation& location, Access access);

    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // Records run in one transaction: the copy it read (found or added, see copyOf), the scan with
    // its failures, ranges and profile, and its decline against the copy's earlier scans; tried
    // again when the store gives up on it (a lock held too long). Throws std::runtime_error when
    // the store refuses (its words, never a password).
    RecordedRun record(const ScanRecord& run);

    // Every copy, in the order they were first met; with due, only those whose last check is
    // older than due days before now (in seconds since 1970).
    [[nodiscard]] std::vector<DiscRow> discs(std::optional<int> dueDays = std::nullopt, std::int64_t now = 0);
    // The copy text names: its number, its label, or the volume label of one edition with one copy.
    // nullopt with error set when it names none, or several.
    [[nodiscard]] std::optional<DiscRow> findDisc(const std::string& text, std::string& error);
    // A copy's scans, oldest first.
    [[nodiscard]] std::vector<ScanRow> scansOf(std::int64_t disc);
    // Gives the copy disc the label; false with error set when another copy of its edition has it.
    bool labelCopy(std::int64_t disc, const std::string& label, std::string& error);
    // Whether any copy of edition has been recorded.
    [[nodiscard]] bool knows(const DiscEdition& edition);
    [[nodiscard]] const std::string& shown() const { return m_shown; }
    [[nodiscard]] int storedSchema() const { return m_storedSchema; }

private:
    Catalogue(const QSqlDatabase& database, std::string shown, bool postgresql);
    [[nodiscard]] std::string ensureSchema(Access access);
    RecordedRun recordOnce(const ScanRecord& run);
    std::int64_t copyOf(const ScanRecord& run, std::string& note);
    std::vector<ScanForDecline> earlierScans(std::int64_t disc);
    std::vector<DiscRow> discRows(const QString& where, const std::vector<QVariant>& values);

    QString m_connection;
    std::string m_shown;
    bool m_postgresql = false;
    int m_storedSchema = 0;
};

} // namespace orbitest
