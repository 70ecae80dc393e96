// The SQLite store of the catalogue on a real temporary file: created private and in
// write-ahead logging, copies told apart by label, decline recorded with the scan, the schema of
// a newer program never written, names kept as given (values are bound, never part of SQL).
#include "catalogue/Catalogue.h"

#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>

#include <fstream>
#include <sys/stat.h>

namespace orbitest {
namespace {

using test::TempTree;

// Scans are recorded into a SQLite catalogue in a temporary folder and read back through it, with
// raw looks at the file's mode, header and schema version beside that. runOf gives every scan the
// same drive and edition, so tests differ mainly in date, copy label and failed entries. The
// fixture's open() hands out a catalogue that the test owns, and the file is closed when that
// pointer goes. Each test starts without a catalogue file, and the first open for writing makes
// it.
ScanRecord runOf(const std::string& date, const std::string& label, std::vector<std::string> failed = {})
{
    ScanRecord run;
    run.date = date;
    run.version = "1.0";
    run.host = "station";
    run.command = "full";
    run.settings = "{}";
    run.drive = { "E", "/dev/sr0", "HL-DT-ST", "DVDRW GH24NSD1", "1.00", "K1" };
    run.edition = { "iso9660", "BACKUP", "2020-05-01 12:00:00", "", "ab12" };
    run.copyLabel = label;
    // The fourth count follows the failed list: one failed entry gives { 2, 10, 0, 1, 2, 10 }, and
    // a later scan then shows "failed 0 -> 1".
    run.counts = { 2, 10, 0, static_cast<long long>(failed.size()), 2, 10 };
    for (std::string& entry : failed)
        run.failures.push_back({ std::move(entry), "read", 4096, "Input/output error", false });
    // Ten bins of the same rate, so the median rate is 5e6 however the bins are ordered or merged.
    run.profile = { WalkPositions, 2048, std::vector<ProfileBin>(10, ProfileBin { .bytesPerSecond = 5e6 }) };
    return run;
}

class CatalogueStore : public ::testing::Test {
protected:
    std::unique_ptr<Catalogue> open(Catalogue::Access access = Catalogue::Access::Write)
    {
        CatalogueLocation location;
        location.path = m_file;
        location.shown = m_file;
        Catalogue::Opened opened = Catalogue::open(location, access);
        // ASSERT_TRUE would not compile here, as it returns without a value. After a failed open
        // the error is printed and the pointer returned is null.
        EXPECT_TRUE(opened.catalogue) << opened.error;
        return std::move(opened.catalogue);
    }

    TempTree m_tree;
    // Must stay below m_tree: members are initialised in the order they are declared, and this one
    // calls m_tree.path.
    std::string m_file = m_tree.path("data/Orbitest/catalogue.sqlite");
};

TEST_F(CatalogueStore, IsCreatedPrivateInWriteAheadLogging)
{
    // The catalogue is a temporary, destroyed at the end of this statement, so the file is looked
    // at after its owner has gone.
    open()->record(runOf("2026-01-01T10:00:00Z", ""));
    struct stat file { };
    struct stat folder { };
    ASSERT_EQ(::stat(m_file.c_str(), &file), 0);
    ASSERT_EQ(::stat(m_tree.path("data/Orbitest").c_str(), &folder), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    // SQLite's header: bytes 18 and 19 are 2 for a database in write-ahead logging.
    std::ifstream in(m_file, std::ios::binary);
    // Zeroed first, so a file shorter than 20 bytes leaves 0 at bytes 18 and 19 and fails the
    // checks below.
    char header[20] {};
    in.read(header, sizeof header);
    EXPECT_EQ(header[18], 2);
    EXPECT_EQ(header[19], 2);
}

TEST_F(CatalogueStore, LabelledCopiesOfOneEditionKeepSeparateHistories)
{
    auto catalogue = open();
    const RecordedRun first = catalogue->record(runOf("2026-01-01T10:00:00Z", "Box 3/17"));
    EXPECT_EQ(first.change, "First scan of this disc in the catalogue (disc " + std::to_string(first.disc) + ").");
    // An unlabelled scan of the edition's only copy is that copy's.
    EXPECT_EQ(catalogue->record(runOf("2026-02-01T10:00:00Z", "")).disc, first.disc);
    const RecordedRun second = catalogue->record(runOf("2026-03-01T10:00:00Z", "Box 4/2"));
    EXPECT_NE(second.disc, first.disc);
    // The labelled scan of January and the unlabelled one of February; the label of March opened a
    // history of its own.
    EXPECT_EQ(catalogue->scansOf(first.disc).size(), 2u);
    EXPECT_EQ(catalogue->scansOf(second.disc).size(), 1u);
    // With two labelled copies, an unlabelled scan cannot say which: a copy of its own, and a word.
    const RecordedRun unlabelled = catalogue->record(runOf("2026-04-01T10:00:00Z", ""));
    EXPECT_NE(unlabelled.disc, first.disc);
    EXPECT_NE(unlabelled.disc, second.disc);
    EXPECT_NE(unlabelled.note.find("--label"), std::string::npos);
    EXPECT_EQ(catalogue->discs().size(), 3u);
    std::string error;
    ASSERT_TRUE(catalogue->findDisc("Box 4/2", error));
    EXPECT_EQ(catalogue->findDisc("Box 4/2", error)->id, second.disc);
    EXPECT_FALSE(catalogue->findDisc("BACKUP", error)); // three copies have that volume label
    EXPECT_NE(error.find("3 discs"), std::string::npos) << error;
}

TEST_F(CatalogueStore, AnEntryThatFailsNowIsDeclineRecordedWithTheScan)
{
    auto catalogue = open();
    // In SQL put together as text, the quote and parenthesis would end the value and the rest
    // would run as a statement. Here the name must come back unchanged and the scans must still be
    // there to read.
    const std::string hostile = "E:\\x'); DROP TABLE scans; --";
    catalogue->record(runOf("2026-01-01T10:00:00Z", "A"));
    const RecordedRun later = catalogue->record(runOf("2026-07-01T10:00:00Z", "A", { hostile }));
    ASSERT_EQ(later.decline.size(), 1u);
    EXPECT_EQ(later.decline.front().rule, "entry-failed");
    EXPECT_EQ(later.decline.front().entry, hostile);
    EXPECT_NE(later.change.find("failed 0 -> 1"), std::string::npos) << later.change;
    EXPECT_NE(later.change.find("declining: "), std::string::npos) << later.change;
    const std::vector<DiscRow> discs = catalogue->discs();
    ASSERT_EQ(discs.size(), 1u);
    EXPECT_EQ(discs.front().trend, "declining");
    // Trend and verdict are separate: the disc is declining while its verdict still reads passed.
    // runOf sets no verdict itself.
    EXPECT_EQ(discs.front().verdict, "passed");
    EXPECT_EQ(discs.front().scans, 2);
    const std::vector<ScanRow> scans = catalogue->scansOf(later.disc);
    ASSERT_EQ(scans.size(), 2u);
    // The last row is the July scan, so scansOf gives the oldest first.
    EXPECT_EQ(scans.back().failed, 1);
    EXPECT_EQ(scans.back().drive.model, "DVDRW GH24NSD1");
    EXPECT_EQ(scans.back().profile.bins.size(), 10u);
    EXPECT_NEAR(scans.back().medianRate, 5e6, 5e3);
}

TEST_F(CatalogueStore, DiscsDueAreThoseNotCheckedForTheDays)
{
    auto catalogue = open();
    catalogue->record(runOf("2026-01-01T00:00:00Z", "old"));
    ScanRecord recent = runOf("2026-01-20T00:00:00Z", "recent");
    recent.edition.fingerprint = "cd34";
    catalogue->record(recent);
    // By this day "old" was checked 24 days ago and "recent" 5 days ago. A limit of 10 days
    // therefore finds only "old", and one of 30 days finds neither.
    const std::int64_t jan25 = 1769299200; // 2026-01-25T00:00:00Z
    const std::vector<DiscRow> due = catalogue->discs(10, jan25);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due.front().copyLabel, "old");
    EXPECT_EQ(catalogue->discs(30, jan25).size(), 0u);
}

TEST_F(CatalogueStore, ACatalogueOfANewerSchemaIsReadButNeverWritten)
{
    open()->record(runOf("2026-01-01T00:00:00Z", "A"));
    {
        // The block ends the life of this handle before removeDatabase below, since Qt wants no
        // QSqlDatabase or query left on a connection that is removed.
        QSqlDatabase direct = QSqlDatabase::addDatabase("QSQLITE", "newer");
        direct.setDatabaseName(QString::fromStdString(m_file));
        ASSERT_TRUE(direct.open());
        QSqlQuery(direct).exec("UPDATE orbitest_schema SET version = 99");
        direct.close();
    }
    QSqlDatabase::removeDatabase("newer");
    CatalogueLocation location;
    location.path = m_file;
    location.shown = m_file;
    const Catalogue::Opened writing = Catalogue::open(location, Catalogue::Access::Write);
    EXPECT_FALSE(writing.catalogue);
    EXPECT_NE(writing.error.find("newer Orbitest (schema 99"), std::string::npos) << writing.error;
    const Catalogue::Opened reading = Catalogue::open(location, Catalogue::Access::Read);
    ASSERT_TRUE(reading.catalogue) << reading.error;
    EXPECT_EQ(reading.catalogue->discs().size(), 1u);
}

TEST_F(CatalogueStore, ReadingACatalogueNotYetMadeMakesNothing)
{
    CatalogueLocation location;
    location.path = m_file;
    const Catalogue::Opened opened = Catalogue::open(location, Catalogue::Access::Read);
    EXPECT_FALSE(opened.catalogue);
    // missing tells a catalogue that does not exist yet from one that could not be opened.
    EXPECT_TRUE(opened.missing);
    EXPECT_FALSE(std::filesystem::exists(m_file));
}

} // namespace
} // namespace orbitest
