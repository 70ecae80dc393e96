/*
 * Keeps the record of disc scans in an SQL database, SQLite or PostgreSQL, and compares each new
 * scan with the earlier ones of the same disc. open picks the driver, connects and has
 * ensureSchema create or check the tables before a Catalogue is handed out. record retries
 * recordOnce, which in one transaction finds the copy, loads its history, works out the decline
 * and stores the scan with its failures and ranges. The other methods read that data back or
 * rename a copy. A Catalogue holds only the name of its Qt connection, and methods look the
 * connection up by it; refused statements surface as exceptions.
 */
#include "Catalogue.h"

#include "ProfileCoding.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace orbitest {
namespace {

// The explicit length keeps a NUL byte inside the value from cutting it short. Values read as
// UTF-8 here go back to UTF-8 in bytes.
QString text(const std::string& value)
{
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

// An SQL NULL comes out as an empty string, which discRows relies on for a disc that has no last
// scan.
std::string bytes(const QVariant& value)
{
    return value.toString().toStdString();
}

// A QByteArray makes the driver bind raw bytes for the BLOB or BYTEA column; bound as a string,
// the profile would go through a text encoding.
QVariant blob(const std::string& value)
{
    return QByteArray(value.data(), static_cast<qsizetype>(value.size()));
}

// A statement prepared once and executed with bound values; a refusal of the store throws.
class Statement {
public:
    // Holds its own query on the given connection, so a Statement has to be gone before that
    // connection is removed.
    Statement(const QSqlDatabase& database, const QString& sql)
        : m_query(database)
    {
        m_query.setForwardOnly(true); // every result is read once, front to back
        if (!m_query.prepare(sql))
            fail();
    }
    // Values fill the question marks from left to right, so the order of the << calls must follow
    // the SQL text. Once the statement has run, the next << starts again at the first mark, which
    // lets addDetails reuse one Statement for many rows.
    Statement& operator<<(const QVariant& value)
    {
        m_query.addBindValue(value);
        return *this;
    }
    // The returned query belongs to this Statement and is valid only as long as it lives. Callers
    // therefore keep the Statement in a named variable while they step through the rows.
    QSqlQuery& run()
    {
        if (!m_query.exec())
            fail();
        return m_query;
    }

private:
    [[noreturn]] void fail() const { throw std::runtime_error(m_query.lastError().text().toStdString()); }
    QSqlQuery m_query;
};

// A statement of fixed text with no values (a transaction's start and end, the schema's steps),
// run without preparing: PostgreSQL prepares no BEGIN.
void execute(const QSqlDatabase& database, const QString& sql)
{
    // A fresh query for each call leaves no result open between the steps of a transaction.
    QSqlQuery query(database);
    if (!query.exec(sql))
        throw std::runtime_error(query.lastError().text().toStdString());
}

// The steps from one schema to the next: step i brings a catalogue of version i to i + 1. The
// dialects differ only in a key that numbers itself and the type of bytes.
QStringList schemaStep(int from, bool postgresql)
{
    // SQLite fills an INTEGER PRIMARY KEY by itself when the insert leaves it out, and BIGSERIAL
    // does the same in PostgreSQL. That is why the inserts into discs and scans name no id.
    const QString key = postgresql ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY";
    const QString bytesType = postgresql ? "BYTEA" : "BLOB";
    // The only step defined is the one from an empty database, 0 to 1. A higher SchemaVersion
    // needs its own branch here, because ensureSchema runs whatever list comes back and then
    // stores the new version.
    if (from != 0)
        return {};
    const QString failures = "CREATE TABLE failures (scan BIGINT NOT NULL REFERENCES scans (id), entry TEXT NOT NULL,"
                             " kind TEXT NOT NULL, at_offset BIGINT NOT NULL, error TEXT NOT NULL,"
                             " warning INTEGER NOT NULL)";
    const QString ranges = "CREATE TABLE ranges (scan BIGINT NOT NULL REFERENCES scans (id), kind TEXT NOT NULL,"
                           " start_at BIGINT NOT NULL, length BIGINT NOT NULL, slowest BIGINT NOT NULL)";
    // Order matters: discs comes before scans, and scans before failures and ranges, because each
    // later table refers to an earlier one. The version row must be inserted here since
    // ensureSchema changes it with an UPDATE. The UNIQUE pair on discs is what ON CONFLICT in
    // copyOf and the refusal in labelCopy rest on. last_scan has no REFERENCES clause, as scans
    // already points the other way.
    return {
        "CREATE TABLE orbitest_schema (version INTEGER NOT NULL)",
        "INSERT INTO orbitest_schema (version) VALUES (0)",
        "CREATE TABLE discs (id " + key
            + ", edition_key TEXT NOT NULL, copy_label TEXT NOT NULL, edition_kind TEXT NOT NULL,"
              " volume_label TEXT NOT NULL, created TEXT NOT NULL, volume_set TEXT NOT NULL,"
              " fingerprint TEXT NOT NULL, scan_count BIGINT NOT NULL DEFAULT 0, last_scan BIGINT,"
              " UNIQUE (edition_key, copy_label))",
        "CREATE TABLE scans (id " + key
            + ", disc BIGINT NOT NULL REFERENCES discs (id), date_text TEXT NOT NULL, ended BIGINT NOT NULL,"
              " version TEXT NOT NULL, host TEXT NOT NULL, command TEXT NOT NULL, settings TEXT NOT NULL,"
              " drive_letter TEXT NOT NULL, drive_device TEXT NOT NULL, drive_vendor TEXT NOT NULL,"
              " drive_model TEXT NOT NULL, drive_firmware TEXT NOT NULL, drive_serial TEXT NOT NULL,"
              " passed_directories BIGINT NOT NULL, passed_files BIGINT NOT NULL,"
              " failed_directories BIGINT NOT NULL, failed_files BIGINT NOT NULL,"
              " directories BIGINT NOT NULL, files BIGINT NOT NULL, bytes_read BIGINT NOT NULL,"
              " bytes_lost BIGINT NOT NULL, seconds DOUBLE PRECISION NOT NULL, stopped INTEGER NOT NULL,"
              " exit_status INTEGER NOT NULL, bad_sectors BIGINT NOT NULL, weak_areas BIGINT NOT NULL,"
              " median_rate DOUBLE PRECISION NOT NULL, profile "
            + bytesType + " NOT NULL, decline TEXT NOT NULL)",
        "CREATE INDEX scans_of_disc ON scans (disc, id)",
        failures,
        "CREATE INDEX failures_of_scan ON failures (scan)",
        ranges,
        "CREATE INDEX ranges_of_scan ON ranges (scan)",
    };
}

// An SQLite file that does not exist yet is made here, private to its user (its write-ahead log
// takes the same mode), in a folder of its own made private too.
std::string createPrivateFile(const std::string& path)
{
    // Returns an empty string on success and a message on failure, which open puts behind the
    // catalogue's name.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A path with no folder part skips this. A folder that is already there keeps its mode; chmod
    // is applied only to one made here, since create_directories itself takes no mode.
    if (!folder.empty() && !std::filesystem::exists(folder, error)) {
        std::filesystem::create_directories(folder, error);
        if (error)
            return "cannot make the folder " + folder.string() + ": " + error.message();
        ::chmod(folder.c_str(), 0700);
    }
    // O_EXCL makes creation and the test for an existing file one step, so two programs starting
    // together cannot both create it. EEXIST is then the normal case of a catalogue already in
    // use, and that file is left as it is.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno != EEXIST)
        return "cannot make " + path + ": " + std::strerror(errno);
    // Only the empty file was wanted: SQLite opens it later by path and treats an empty file as a
    // new database.
    if (fd >= 0)
        ::close(fd);
    return {};
}

QString newConnectionName()
{
    // addDatabase replaces a connection that has the same name, so each Catalogue in the process
    // needs its own. The counter is atomic so that threads opening catalogues together get
    // different numbers.
    static std::atomic<int> next { 0 };
    return QString("orbitest-catalogue-%1").arg(next++);
}

// Gives seconds since 1970. A date that is not ISO gives 0, which discs then treats as very old,
// so such a scan counts as due for almost any interval.
std::int64_t epochOf(const std::string& date)
{
    const QDateTime when = QDateTime::fromString(text(date), Qt::ISODate);
    return when.isValid() ? when.toSecsSinceEpoch() : 0;
}

// Findings are stored as one compact JSON text in the scan's row. The key names here must match
// those in declineOfJson, or the fields come back empty.
QString declineJson(const std::vector<DeclineFinding>& findings)
{
    QJsonArray array;
    // JSON numbers are doubles, so start and length stay exact up to 2^53, that is
    // 9007199254740992.
    for (const DeclineFinding& f : findings)
        array.append(QJsonObject { { "rule", text(f.rule) }, { "what", text(f.what) }, { "where", text(f.where) },
            { "entry", text(f.entry) }, { "positions", text(f.positions) }, { "start", static_cast<double>(f.start) },
            { "length", static_cast<double>(f.length) } });
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Text that is not a JSON array, including the empty string of an SQL NULL, gives no findings. A
// missing key gives an empty string or 0, not an error.
std::vector<DeclineFinding> declineOfJson(const QString& json)
{
    std::vector<DeclineFinding> findings;
    for (const auto& value : QJsonDocument::fromJson(json.toUtf8()).array()) {
        const QJsonObject o = value.toObject();
        findings.push_back({ .rule = o["rule"].toString().toStdString(),
            .what = o["what"].toString().toStdString(),
            .where = o["where"].toString().toStdString(),
            .entry = o["entry"].toString().toStdString(),
            .positions = o["positions"].toString().toStdString(),
            .start = static_cast<std::int64_t>(o["start"].toDouble()),
            .length = static_cast<std::int64_t>(o["length"].toDouble()) });
    }
    return findings;
}

// Bins without a positive rate are left out, so they cannot pull the median down; with none left
// the result is 0.
double medianRate(const RecordedProfile& profile)
{
    std::vector<double> rates;
    for (const ProfileBin& bin : profile.bins)
        if (bin.bytesPerSecond > 0)
            rates.push_back(bin.bytesPerSecond);
    if (rates.empty())
        return 0;
    // nth_element puts just the middle value in its place, which is cheaper than a full sort. For
    // an even count this is the upper of the two middle values: rates 4, 1, 3, 2 give index 2 and
    // so 3, not 2.5.
    std::nth_element(rates.begin(), rates.begin() + static_cast<std::ptrdiff_t>(rates.size() / 2), rates.end());
    return rates[rates.size() / 2];
}

// Being stopped outweighs the exit status, so a stopped scan is neither passed nor failed,
// whatever it returned.
std::string verdictOf(bool stopped, int exitStatus)
{
    if (stopped)
        return "stopped";
    return exitStatus == 0 ? "passed" : "failed";
}

// Builds the one-line summary for the user. Its figures are laid out as old -> new, where old is
// the stored row of the scan before and new is the run just recorded.
std::string changeLine(const RecordedRun& recorded, const ScanRecord& run, const std::optional<ScanRow>& previous)
{
    if (!previous)
        return "First scan of this disc in the catalogue (disc " + std::to_string(recorded.disc) + ").";
    // Directories and files are added together, as scansOf does in SQL for the earlier row, so
    // both sides of the arrow count the same thing.
    const long long failed = run.counts.failedDirectories + run.counts.failedFiles;
    std::string line = "Since the last scan of this disc (" + previous->date + "): failed "
        + std::to_string(previous->failed) + " -> " + std::to_string(failed) + ", weak areas "
        + std::to_string(previous->weakAreas) + " -> " + std::to_string(run.weakRanges.size()) + ", bad sectors "
        + std::to_string(previous->badSectors) + " -> " + std::to_string(run.badSectors);
    if (recorded.decline.empty())
        return line + "; no sign of decline.";
    // Only the first finding is spelled out and the rest are counted: with three findings the line
    // ends in "and 2 more" and the command that lists them. front() is valid because the empty
    // case has returned above.
    const DeclineFinding& first = recorded.decline.front();
    line += "; declining: " + first.what + " (" + first.where + ")";
    if (recorded.decline.size() > 1)
        line += " and " + std::to_string(recorded.decline.size() - 1) + " more (orbitest-cli history "
            + std::to_string(recorded.disc) + ")";
    return line + '.';
}

// std::int64_t is long on 64-bit Linux, a type QVariant has no constructor of its own for, so the
// value is turned into qlonglong first.
QVariant number(std::int64_t value)
{
    return QVariant::fromValue<qlonglong>(static_cast<qlonglong>(value));
}

// The scan's own row; its number.
std::int64_t insertScan(
    const QSqlDatabase& database, const RecordedRun& recorded, const ScanRecord& run, const RecordedProfile& profile)
{
    // Columns, question marks and bound values are 29 each and must stay in the same order; a new
    // column has to be added in all three places and in schemaStep. RETURNING gives the new number
    // from the insert itself, the same way for both databases.
    Statement insert(database,
        "INSERT INTO scans (disc, date_text, ended, version, host, command, settings, drive_letter, drive_device,"
        " drive_vendor, drive_model, drive_firmware, drive_serial, passed_directories, passed_files,"
        " failed_directories, failed_files, directories, files, bytes_read, bytes_lost, seconds, stopped,"
        " exit_status, bad_sectors, weak_areas, median_rate, profile, decline)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
        " RETURNING id");
    // recorded.disc and recorded.decline must be filled in before this call. The weak areas are
    // stored as the count of weak ranges, while the ranges themselves go into their own table in
    // addDetails.
    insert << number(recorded.disc) << text(run.date) << number(epochOf(run.date)) << text(run.version)
           << text(run.host) << text(run.command) << text(run.settings) << text(run.drive.letter)
           << text(run.drive.device) << text(run.drive.vendor) << text(run.drive.model) << text(run.drive.firmware)
           << text(run.drive.serial) << number(run.counts.passedDirectories) << number(run.counts.passedFiles)
           << number(run.counts.failedDirectories) << number(run.counts.failedFiles) << number(run.counts.directories)
           << number(run.counts.files) << number(run.bytesRead) << number(run.bytesLost) << run.seconds
           << (run.stopped ? 1 : 0) << run.exitStatus << number(run.badSectors)
           << number(static_cast<std::int64_t>(run.weakRanges.size())) << medianRate(profile)
           << blob(encodeProfile(profile)) << declineJson(recorded.decline);
    // The insert is stepped like a query, as RETURNING makes it deliver one row.
    QSqlQuery& inserted = insert.run();
    if (!inserted.next())
        throw std::runtime_error("the scan just added has no number");
    return inserted.value(0).toLongLong();
}

// The scan's failure records, warnings and ranges.
void addDetails(const QSqlDatabase& database, std::int64_t scan, const ScanRecord& run)
{
    Statement failure(
        database, "INSERT INTO failures (scan, entry, kind, at_offset, error, warning) VALUES (?, ?, ?, ?, ?, ?)");
    // Warnings share the table with real failures and differ only by the flag; earlierScans
    // filters on it so that they do not count as failed entries.
    for (const RecordedFailure& f : run.failures) {
        failure << number(scan) << text(f.entry) << text(f.kind) << number(f.offset) << text(f.error)
                << (f.warning ? 1 : 0);
        failure.run();
    }
    // One prepared insert serves all the ranges, told apart by the kind text. The words matter,
    // because earlierScans and scansOf compare the column with "bad".
    Statement range(database, "INSERT INTO ranges (scan, kind, start_at, length, slowest) VALUES (?, ?, ?, ?, ?)");
    const auto addRanges = [&](const std::vector<PositionRange>& ranges, const char* kind) {
        for (const PositionRange& r : ranges) {
            range << number(scan) << QString(kind) << number(r.start) << number(r.length) << number(r.slowestNs);
            range.run();
        }
    };
    addRanges(run.badRanges, "bad");
    addRanges(run.slowRanges, "slow");
    addRanges(run.weakRanges, "weak");
}

} // namespace

// Takes over the connection's name only. It opens nothing, so open can build the object first and
// leave the cleaning up to the destructor.
Catalogue::Catalogue(const QSqlDatabase& database, std::string shown, bool postgresql)
    : m_connection(database.connectionName())
    , m_shown(std::move(shown))
    , m_postgresql(postgresql)
{
}

// The inner block ends the life of the QSqlDatabase handle before removeDatabase is called. Qt
// expects no handle or query to be using the connection by then, so queries made on it must be
// gone too.
Catalogue::~Catalogue()
{
    {
        QSqlDatabase database = QSqlDatabase::database(m_connection, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

// Failures come back as a message with no catalogue, not as an exception. The last value is true
// only when a reader finds no SQLite file, which lets the caller tell "nothing recorded yet" from
// a real error.
Catalogue::Opened Catalogue::open(const CatalogueLocation& location, Access access)
{
    const bool postgresql = location.store == CatalogueLocation::Store::Postgresql;
    const QString driver = postgresql ? "QPSQL" : "QSQLITE";
    // The Qt drivers are separate plugins that may not be installed, so this is checked first,
    // before a file is made or a connection added.
    if (!QSqlDatabase::isDriverAvailable(driver))
        return { nullptr,
            std::string("the catalogue needs Qt's ") + (postgresql ? "PostgreSQL" : "SQLite")
                + " driver (Debian: " + (postgresql ? "libqt6sql6-psql" : "libqt6sql6-sqlite") + ")",
            false };
    if (!postgresql) {
        // Checked beforehand because opening a missing SQLite file would normally create it, and
        // reading should leave no empty catalogue behind.
        if (access == Access::Read && !std::filesystem::exists(location.path))
            return { nullptr, "no run has been recorded in " + location.path + " yet", true };
        if (access == Access::Write)
            if (std::string error = createPrivateFile(location.path); !error.empty())
                return { nullptr, "the catalogue " + location.shown + ": " + error, false };
    }
    const QString name = newConnectionName();
    // Declared outside the block on purpose: on a failed open the inner QSqlDatabase handle is
    // destroyed first, and then this object removes the connection.
    std::unique_ptr<Catalogue> catalogue;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(driver, name);
        if (postgresql) {
            // Settings that are empty, or a port of 0, are not passed on, so PostgreSQL's client
            // library applies its own defaults for them.
            if (!location.host.empty())
                database.setHostName(text(location.host));
            if (location.port > 0)
                database.setPort(location.port);
            if (!location.database.empty())
                database.setDatabaseName(text(location.database));
            if (!location.user.empty())
                database.setUserName(text(location.user));
            // Qt takes connection options as key=value pairs separated by semicolons.
            QStringList options;
            for (const auto& [key, value] : location.options)
                options << text(key + '=' + value);
            database.setConnectOptions(options.join(';'));
        } else {
            // The busy timeout is in milliseconds, so a statement waits up to a minute for another
            // program's lock before it fails.
            database.setDatabaseName(text(location.path));
            // Another program recording at the same moment holds the write lock for milliseconds.
            database.setConnectOptions("QSQLITE_BUSY_TIMEOUT=60000");
        }
        // Built before the connection is opened, so that every return from here on also removes
        // the connection.
        catalogue.reset(new Catalogue(database, location.shown, postgresql));
        if (!database.open())
            return { nullptr,
                "the catalogue " + location.shown + " cannot be opened: " + database.lastError().text().toStdString(),
                false };
    }
    // Two programs that open a new catalogue at the same moment both turn it to WAL and look at
    // its schema; SQLite answers the one that comes second "database is locked" at once, without
    // waiting (a change of journal mode does not wait on the busy timeout), so it tries again.
    constexpr int Attempts = 5;
    for (int attempt = 1;; ++attempt) {
        try {
            if (!postgresql) {
                const QSqlDatabase database = QSqlDatabase::database(name, false);
                execute(database, "PRAGMA foreign_keys = ON");
                // WAL lets readers go on while a scan is being recorded. The mode is kept in the
                // file itself, so a reader has no need to set it.
                if (access == Access::Write)
                    execute(database, "PRAGMA journal_mode = WAL");
            }
            if (std::string error = catalogue->ensureSchema(access); !error.empty())
                return { nullptr, "the catalogue " + location.shown + ": " + error, false };
            return { std::move(catalogue), {}, false };
        } catch (const std::exception& error) {
            const std::string text = error.what();
            // The driver passes on SQLite's message as text, so a lock held by another program is
            // recognised by its wording. Other errors, and all of PostgreSQL's, end the attempt at
            // once.
            const bool locked = text.find("locked") != std::string::npos || text.find("busy") != std::string::npos;
            if (postgresql || !locked || attempt == Attempts)
                return { nullptr, "the catalogue " + location.shown + ": " + text, false };
            // The pause grows with each attempt: 100, 200, 300 and 400 ms, one second in all,
            // before the fifth failure is reported.
            std::this_thread::sleep_for(std::chrono::milliseconds(100 * attempt));
        }
    }
}

// Returns an empty string when the catalogue can be used and a reason when it cannot; a refused
// statement throws, which open either retries or turns into a message.
std::string Catalogue::ensureSchema(Access access)
{
    // The handle is looked up by name; false keeps Qt from trying to open the connection by
    // itself.
    QSqlDatabase database = QSqlDatabase::database(m_connection, false);
    // One program at a time looks at the schema and brings it up to date.
    execute(database, m_postgresql ? "BEGIN" : "BEGIN IMMEDIATE");
    try {
        // PostgreSQL's BEGIN locks nothing, so an advisory lock does that work. It is released
        // when the transaction ends, by COMMIT or ROLLBACK, and works only if all programs use the
        // same number.
        if (m_postgresql)
            execute(database, "SELECT pg_advisory_xact_lock(7301935)");
        // A database without the version table counts as version 0, the starting point of
        // schemaStep.
        int version = 0;
        if (database.tables().contains("orbitest_schema")) {
            Statement stored(database, "SELECT version FROM orbitest_schema");
            QSqlQuery& query = stored.run();
            version = query.next() ? query.value(0).toInt() : 0;
        }
        m_storedSchema = version;
        // A newer schema can still be read, with m_storedSchema holding its version, but writing
        // is refused, since this code does not know what the newer tables require.
        if (version > SchemaVersion) {
            execute(database, "ROLLBACK");
            if (access == Access::Write)
                return "it was made by a newer Orbitest (schema " + std::to_string(version) + "; this one writes "
                    + std::to_string(SchemaVersion) + ") and is not written; --no-catalogue runs without it";
            return {};
        }
        // A reader never changes the schema: an older one is left as it stands, and version 0 is
        // reported as no catalogue. A writer stops here when nothing needs doing.
        if (access == Access::Read || version == SchemaVersion) {
            execute(database, "COMMIT");
            return version == 0 && access == Access::Read ? "it holds no catalogue" : "";
        }
        // Runs the missing steps in turn: with version 0 and SchemaVersion 1 that is step 0 alone.
        // Tables and version number are committed together, so an interrupted upgrade leaves the
        // old state.
        for (int step = version; step < SchemaVersion; ++step)
            for (const QString& sql : schemaStep(step, m_postgresql))
                execute(database, sql);
        Statement update(database, "UPDATE orbitest_schema SET version = ?");
        update << SchemaVersion;
        update.run();
        execute(database, "COMMIT");
        m_storedSchema = SchemaVersion;
        return {};
    } catch (...) {
        // Run directly instead of through execute, so that a failing ROLLBACK does not throw and
        // hide the first error.
        QSqlQuery(database).exec("ROLLBACK");
        throw;
    }
}

// Finds the row in discs for this run, or adds one, and returns its number. Must run inside the
// caller's transaction. note is set only when an unlabelled run meets several copies of its
// edition.
std::int64_t Catalogue::copyOf(const ScanRecord& run, std::string& note)
{
    const QSqlDatabase database = QSqlDatabase::database(m_connection, false);
    const QString key = text(run.edition.key());
    std::vector<std::pair<std::int64_t, std::string>> copies;
    {
        Statement copiesOf(database, "SELECT id, copy_label FROM discs WHERE edition_key = ? ORDER BY id");
        copiesOf << key;
        QSqlQuery& query = copiesOf.run();
        while (query.next())
            copies.emplace_back(query.value(0).toLongLong(), bytes(query.value(1)));
    }
    // Compares labels exactly. The empty label is an ordinary value here and stands for the
    // unlabelled copy.
    const auto labelled = [&](const std::string& label) -> std::optional<std::int64_t> {
        for (const auto& [id, copyLabel] : copies)
            if (copyLabel == label)
                return id;
        return std::nullopt;
    };
    // A given label must match exactly. If it does not, the code goes on to the insert, so a new
    // label makes a new copy even when the edition has only an unlabelled one.
    if (!run.copyLabel.empty()) {
        if (const auto id = labelled(run.copyLabel))
            return *id;
    } else if (copies.size() == 1) {
        // An unlabelled copy of a known edition is its only copy until a second is labelled.
        return copies.front().first;
    } else if (const auto id = labelled("")) {
        if (copies.size() > 1)
            note = "this edition has " + std::to_string(copies.size())
                + " copies in the catalogue; the scan went to its unlabelled one (--label names a copy)";
        return *id;
    } else if (!copies.empty()) {
        note = "this edition has " + std::to_string(copies.size())
            + " labelled copies in the catalogue; the scan went to a new unlabelled one (--label names a copy)";
    }
    const DiscEdition& e = run.edition;
    // Another program may add the same copy in between. DO NOTHING accepts that, where a
    // constraint error would make PostgreSQL refuse the rest of the transaction.
    Statement insert(database,
        "INSERT INTO discs (edition_key, copy_label, edition_kind, volume_label, created, volume_set, fingerprint)"
        " VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (edition_key, copy_label) DO NOTHING");
    insert << key << text(run.copyLabel) << text(e.kind) << text(e.volumeLabel) << text(e.created) << text(e.volumeSet)
           << text(e.fingerprint);
    insert.run();
    // Looked up by key and label because an insert that did nothing gives no number; this finds
    // the row whoever added it.
    Statement find(database, "SELECT id FROM discs WHERE edition_key = ? AND copy_label = ?");
    find << key << text(run.copyLabel);
    QSqlQuery& query = find.run();
    if (!query.next())
        throw std::runtime_error("the copy just added cannot be found again");
    return query.value(0).toLongLong();
}

// Loads the history declineOf compares against, oldest first. recordOnce calls it before the new
// scan is inserted, otherwise the scan would be compared with itself.
std::vector<ScanForDecline> Catalogue::earlierScans(std::int64_t disc)
{
    const QSqlDatabase database = QSqlDatabase::database(m_connection, false);
    std::vector<ScanForDecline> scans;
    // Runs parallel to scans: ids[i] is the number of scans[i]. Both grow in the same pass, so
    // neither may skip a row alone.
    std::vector<std::int64_t> ids;
    Statement list(database,
        "SELECT id, date_text, command, drive_model, stopped, bad_sectors, profile FROM scans WHERE disc = ?"
        " ORDER BY id");
    list << QVariant::fromValue<qlonglong>(disc);
    QSqlQuery& query = list.run();
    while (query.next()) {
        ids.push_back(query.value(0).toLongLong());
        ScanForDecline scan;
        scan.date = bytes(query.value(1));
        scan.command = bytes(query.value(2));
        scan.driveModel = bytes(query.value(3));
        scan.stopped = query.value(4).toInt() != 0;
        scan.badSectors = query.value(5).toLongLong();
        const QByteArray profile = query.value(6).toByteArray();
        // A profile that cannot be decoded leaves the field in its default state, and the scan
        // still counts with its other figures.
        if (auto decoded = decodeProfile(profile.toStdString()))
            scan.profile = std::move(*decoded);
        scans.push_back(std::move(scan));
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Warnings are left out, matching how recordOnce fills the failed entries of the new scan,
        // so that like is compared with like.
        Statement failures(database, "SELECT entry FROM failures WHERE scan = ? AND warning = 0");
        failures << QVariant::fromValue<qlonglong>(ids[i]);
        QSqlQuery& f = failures.run();
        while (f.next())
            scans[i].failedEntries.push_back(bytes(f.value(0)));
        Statement ranges(
            database, "SELECT start_at, length FROM ranges WHERE scan = ? AND kind = 'bad' ORDER BY start_at");
        ranges << QVariant::fromValue<qlonglong>(ids[i]);
        QSqlQuery& r = ranges.run();
        // The slowest time is not read for this comparison and is set to 0.
        while (r.next())
            scans[i].badRanges.push_back({ r.value(0).toLongLong(), r.value(1).toLongLong(), 0 });
    }
    return scans;
}

// Can take a while: besides the database's own waiting it pauses 250, 500 and 750 ms between its
// four attempts. The error of the last attempt goes on to the caller.
RecordedRun Catalogue::record(const ScanRecord& run)
{
    // A transaction another program's holds up past the store's own wait, or one PostgreSQL ends
    // for a conflict, leaves nothing written: it is tried again, a few times, before the run is
    // given up as unrecorded.
    constexpr int Attempts = 4;
    for (int attempt = 1;; ++attempt) {
        // Trying again does not record the run twice, since recordOnce rolls back before it passes
        // an error on.
        try {
            return recordOnce(run);
        } catch (const std::exception&) {
            if (attempt == Attempts)
                throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(250 * attempt));
        }
    }
}

RecordedRun Catalogue::recordOnce(const ScanRecord& run)
{
    QSqlDatabase database = QSqlDatabase::database(m_connection, false);
    // Stands outside the try block, because when BEGIN itself fails there is no transaction to
    // roll back. The immediate form holds the write lock from the start, so the history read below
    // cannot change before the insert.
    execute(database, m_postgresql ? "BEGIN" : "BEGIN IMMEDIATE");
    try {
        // Made afresh for each attempt, so a note or finding from a failed one does not linger.
        RecordedRun recorded;
        recorded.disc = copyOf(run, recorded.note);
        const std::vector<ScanForDecline> earlier = earlierScans(recorded.disc);
        std::optional<ScanRow> previous;
        if (!earlier.empty()) {
            // Rows come in the order they were added, so the last one is the scan before this one.
            // It has to be read before the insert below.
            std::vector<ScanRow> rows = scansOf(recorded.disc);
            if (!rows.empty())
                previous = std::move(rows.back());
        }
        // Puts the new run into the same form as the stored scans, so declineOf gets both sides
        // alike.
        ScanForDecline latest;
        latest.date = run.date;
        latest.command = run.command;
        latest.driveModel = run.drive.model;
        latest.stopped = run.stopped;
        for (const RecordedFailure& failure : run.failures)
            if (!failure.warning)
                latest.failedEntries.push_back(failure.entry);
        latest.badSectors = run.badSectors;
        latest.badRanges = run.badRanges;
        // The bounded profile is both compared and stored, so later scans are measured against the
        // same data that was judged here.
        latest.profile = boundedProfile(run.profile);
        // A stopped scan did not look at everything: it shows what it read, but no decline.
        if (!run.stopped)
            recorded.decline = declineOf(latest, earlier);

        // The decline is stored with the scan at this point and not worked out again later;
        // discRows and scansOf read it back from the row.
        recorded.scan = insertScan(database, recorded, run, latest.profile);
        addDetails(database, recorded.scan, run);
        {
            // Keeps the last scan and the count in the disc's own row, so discRows needs no search
            // through scans. It must stay in the same transaction as the insert, or the two would
            // drift apart.
            Statement last(database, "UPDATE discs SET last_scan = ?, scan_count = scan_count + 1 WHERE id = ?");
            last << number(recorded.scan) << number(recorded.disc);
            last.run();
        }
        execute(database, "COMMIT");
        recorded.change = changeLine(recorded, run, previous);
        return recorded;
    } catch (...) {
        QSqlQuery(database).exec("ROLLBACK");
        throw;
    }
}

// where becomes part of the SQL text, so callers pass fixed text with a question mark for each
// entry of values and never put user input into it.
std::vector<DiscRow> Catalogue::discRows(const QString& where, const std::vector<QVariant>& values)
{
    const QSqlDatabase database = QSqlDatabase::database(m_connection, false);
    Statement list(database,
        "SELECT d.id, d.copy_label, d.edition_kind, d.volume_label, d.created, d.volume_set, d.fingerprint,"
        " d.scan_count, s.date_text, s.ended, s.stopped, s.exit_status, s.decline"
        " FROM discs d LEFT JOIN scans s ON s.id = d.last_scan "
            + where + " ORDER BY d.id");
    for (const QVariant& value : values)
        list << value;
    QSqlQuery& query = list.run();
    std::vector<DiscRow> rows;
    // The LEFT JOIN keeps a disc that has no last scan. Its scan columns are NULL and come out as
    // an empty date, epoch 0 and no decline.
    while (query.next()) {
        DiscRow row;
        row.id = query.value(0).toLongLong();
        row.copyLabel = bytes(query.value(1));
        // Filled by position: columns 2 to 6 must follow the order of the fields in the edition.
        row.edition = { bytes(query.value(2)), bytes(query.value(3)), bytes(query.value(4)), bytes(query.value(5)),
            bytes(query.value(6)) };
        row.scans = query.value(7).toLongLong();
        row.lastCheck = bytes(query.value(8));
        row.lastCheckEpoch = query.value(9).toLongLong();
        row.verdict = row.scans > 0 ? verdictOf(query.value(10).toInt() != 0, query.value(11).toInt()) : "";
        row.decline = declineOfJson(query.value(12).toString());
        // With one scan or none there is nothing to compare, hence "first". After that the
        // findings stored with the last scan decide.
        row.trend = row.scans <= 1 ? "first" : row.decline.empty() ? "steady" : "declining";
        rows.push_back(std::move(row));
    }
    return rows;
}

// Without dueDays every disc is listed. With it, only discs never scanned, or whose last scan
// ended before the limit, are returned.
std::vector<DiscRow> Catalogue::discs(std::optional<int> dueDays, std::int64_t now)
{
    if (!dueDays)
        return discRows({}, {});
    // For 30 days and now = 1700000000 the limit is 1700000000 - 2592000 = 1697408000; a scan that
    // ended exactly then is not yet due. The cast comes before the multiplication, since 24856
    // days in seconds already exceed a 32-bit int.
    const std::int64_t before = now - static_cast<std::int64_t>(*dueDays) * 86400;
    return discRows("WHERE s.id IS NULL OR s.ended < ?", { QVariant::fromValue<qlonglong>(before) });
}

// Tries the disc number, then the copy label, then the volume label, and goes on only when the
// step before found nothing. error is written only when no single disc is found.
std::optional<DiscRow> Catalogue::findDisc(const std::string& given, std::string& error)
{
    // At most 17 digits pass, which fit in a long long, so stoll cannot throw. A number that no
    // disc has is still tried as a label, so a copy labelled "2019" can be found by that name.
    if (!given.empty() && given.find_first_not_of("0123456789") == std::string::npos && given.size() < 18) {
        std::vector<DiscRow> rows = discRows("WHERE d.id = ?", { QVariant::fromValue<qlonglong>(std::stoll(given)) });
        if (!rows.empty())
            return std::move(rows.front());
    }
    std::vector<DiscRow> rows = discRows("WHERE d.copy_label = ?", { text(given) });
    if (rows.empty())
        rows = discRows("WHERE d.volume_label = ?", { text(given) });
    if (rows.size() == 1)
        return std::move(rows.front());
    error = rows.empty()
        ? "no disc of the catalogue is numbered or labelled '" + given + "' (orbitest-cli history lists them)"
        : std::to_string(rows.size()) + " discs of the catalogue are labelled '" + given
            + "': name one by its number (orbitest-cli history lists them)";
    return std::nullopt;
}

// Returns the scans of one disc in the order they were added, not by their date text; recordOnce
// depends on the last being the newest.
std::vector<ScanRow> Catalogue::scansOf(std::int64_t disc)
{
    const QSqlDatabase database = QSqlDatabase::database(m_connection, false);
    Statement list(database,
        "SELECT id, date_text, command, drive_letter, drive_device, drive_vendor, drive_model, drive_firmware,"
        " drive_serial, passed_directories + passed_files, failed_directories + failed_files, bytes_read,"
        " bytes_lost, weak_areas, bad_sectors, median_rate, seconds, stopped, exit_status, decline, profile"
        " FROM scans WHERE disc = ? ORDER BY id");
    list << QVariant::fromValue<qlonglong>(disc);
    QSqlQuery& query = list.run();
    std::vector<ScanRow> rows;
    while (query.next()) {
        ScanRow row;
        row.id = query.value(0).toLongLong();
        row.date = bytes(query.value(1));
        row.command = bytes(query.value(2));
        // Also by position: columns 3 to 8 are letter, device, vendor, model, firmware and serial,
        // in the order of the drive's fields.
        row.drive = { bytes(query.value(3)), bytes(query.value(4)), bytes(query.value(5)), bytes(query.value(6)),
            bytes(query.value(7)), bytes(query.value(8)) };
        row.passed = query.value(9).toLongLong();
        row.failed = query.value(10).toLongLong();
        row.bytesRead = query.value(11).toLongLong();
        row.bytesLost = query.value(12).toLongLong();
        row.weakAreas = query.value(13).toLongLong();
        row.badSectors = query.value(14).toLongLong();
        row.medianRate = query.value(15).toDouble();
        row.seconds = query.value(16).toDouble();
        row.stopped = query.value(17).toInt() != 0;
        row.exitStatus = query.value(18).toInt();
        row.decline = declineOfJson(query.value(19).toString());
        if (auto profile = decodeProfile(query.value(20).toByteArray().toStdString()))
            row.profile = std::move(*profile);
        rows.push_back(std::move(row));
    }
    // The ranges are fetched in a second pass, once the list of scans has been read to its end,
    // with one query for each scan.
    for (ScanRow& row : rows) {
        Statement ranges(
            database, "SELECT kind, start_at, length, slowest FROM ranges WHERE scan = ? ORDER BY start_at");
        ranges << QVariant::fromValue<qlonglong>(row.id);
        QSqlQuery& r = ranges.run();
        while (r.next()) {
            const PositionRange range { r.value(1).toLongLong(), r.value(2).toLongLong(), r.value(3).toLongLong() };
            (r.value(0).toString() == "bad" ? row.badRanges : row.weakRanges).push_back(range);
        }
    }
    return rows;
}

// Changes the label only; scans refer to the disc by number and so stay with the copy. The UNIQUE
// pair of edition and label in the schema does the check for duplicates, so none is made
// beforehand.
bool Catalogue::labelCopy(std::int64_t disc, const std::string& label, std::string& error)
{
    const QSqlDatabase database = QSqlDatabase::database(m_connection, false);
    try {
        Statement rename(database, "UPDATE discs SET copy_label = ? WHERE id = ?");
        rename << text(label) << number(disc);
        rename.run();
        return true;
    } catch (const std::exception&) {
        // The one constraint: another copy of the edition has the label already.
        error = "another copy of this disc is labelled '" + label + "'";
        return false;
    }
}

// True as soon as any copy of the edition is in the catalogue, whatever its label. A refused query
// throws and is not reported as false.
bool Catalogue::knows(const DiscEdition& edition)
{
    const QSqlDatabase database = QSqlDatabase::database(m_connection, false);
    Statement find(database, "SELECT 1 FROM discs WHERE edition_key = ?");
    find << text(edition.key());
    return find.run().next();
}

} // namespace orbitest
