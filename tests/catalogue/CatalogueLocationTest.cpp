// Where the catalogue lies: a file, or a PostgreSQL address taken apart into what libpq is
// handed, each value one keyword's and nothing more; a password in the address is refused.
#include "catalogue/CatalogueLocation.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace orbitest {
namespace {

// Runs each row of an address table through catalogueLocation and checks either the error text or
// every part the address was split into, then checks the plain file path and the default path
// separately. A row's refusal picks the branch: with text set, only the error is examined; with
// nullptr, the remaining fields are the expected parts. Their defaults stand for parts the address
// leaves out, so a refused row stops after its third value.
struct AddressCase {
    const char* name;
    const char* address;
    const char* refusal; // a part of the error; nullptr: accepted
    const char* host = "";
    int port = 0;
    const char* database = "";
    const char* user = "";
    const char* options = ""; // key=value;...
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// AddressCase; a failure then prints the row's name instead of the struct's raw bytes.
void PrintTo(const AddressCase& c, std::ostream* out)
{
    *out << c.name;
}

class CatalogueAddress : public ::testing::TestWithParam<AddressCase> { };

TEST_P(CatalogueAddress, IsTakenApartOrRefused)
{
    const AddressCase& c = GetParam();
    const LocationChoice choice = catalogueLocation(std::string(c.address));
    if (c.refusal) {
        ASSERT_FALSE(choice.location);
        EXPECT_NE(choice.error.find(c.refusal), std::string::npos) << choice.error;
        // Whatever was refused, the secret never shows in the words.
        EXPECT_EQ(choice.error.find("s3cret"), std::string::npos) << choice.error;
        // There is no location after a refusal, so the checks below must not be reached.
        return;
    }
    ASSERT_TRUE(choice.location) << choice.error;
    const CatalogueLocation& l = *choice.location;
    EXPECT_EQ(l.store, CatalogueLocation::Store::Postgresql);
    EXPECT_EQ(l.host, c.host);
    EXPECT_EQ(l.port, c.port);
    EXPECT_EQ(l.database, c.database);
    EXPECT_EQ(l.user, c.user);
    // Joins the pairs in the container's own order, with a semicolon only between them. In
    // SocketFolderInTheQuery the host keyword has become the host field, so just "sslmode=disable"
    // is left.
    std::string options;
    for (const auto& [key, value] : l.options)
        options += (options.empty() ? "" : ";") + key + "=" + value;
    EXPECT_EQ(options, c.options);
}

// Percent escapes are decoded in accepted values ("pg%20sock" gives "pg sock") and the brackets of
// an IPv6 host are dropped. The row names become test names, so they must be unique and free of
// blanks.
INSTANTIATE_TEST_SUITE_P(Addresses, CatalogueAddress,
    ::testing::Values(AddressCase { "HostPortDatabaseUser", "postgresql://archive@db.example:5433/discs", nullptr,
                          "db.example", 5433, "discs", "archive" },
        AddressCase { "SocketFolderInTheQuery", "postgresql:///discs?host=/tmp/pg%20sock&sslmode=disable", nullptr,
            "/tmp/pg sock", 0, "discs", "", "sslmode=disable" },
        AddressCase { "ServiceFile", "postgres://?service=orbitest", nullptr, "", 0, "", "", "service=orbitest" },
        AddressCase { "Ipv6", "postgresql://[::1]:5432/d", nullptr, "::1", 5432, "d" },
        AddressCase { "PasswordInTheUser", "postgresql://archive:s3cret@db/discs", "~/.pgpass" },
        AddressCase { "PasswordKeyword", "postgresql://db/discs?password=s3cret", "PGPASSWORD" },
        AddressCase { "UnknownKeyword", "postgresql://db/discs?options=-c%20x", "not one of" },
        AddressCase { "KeywordWithABlank", "postgresql://db/discs?sslmode=require%20host=evil", "a blank" },
        AddressCase { "DatabaseWithAQuote", "postgresql://db/a'b", "a quote" },
        AddressCase { "BadPort", "postgresql://db:99999/discs", "port" },
        AddressCase { "BrokenEscape", "postgresql://db/d%4", "%-escape" }),
    [](const auto& item) { return std::string(item.param.name); });

TEST(CatalogueLocation, AnythingElseIsAnSqliteFileAndTheDefaultFollowsXdgDataHome)
{
    const LocationChoice file = catalogueLocation(std::string("/srv/discs.sqlite"));
    ASSERT_TRUE(file.location);
    EXPECT_EQ(file.location->store, CatalogueLocation::Store::Sqlite);
    EXPECT_EQ(file.location->path, "/srv/discs.sqlite");

    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied because the setenv calls below may invalidate the pointer getenv returned; old itself
    // is later tested only for null, which tells an unset variable from an empty one.
    const std::string kept = old ? old : "";
    setenv("XDG_DATA_HOME", "/data/me", 1);
    EXPECT_EQ(defaultCataloguePath(), "/data/me/Orbitest/catalogue.sqlite");
    setenv("XDG_DATA_HOME", "relative", 1); // not absolute: ignored, as the XDG rules say
    // Only the tail is compared, since the home directory before it differs between machines.
    EXPECT_NE(defaultCataloguePath().find("/.local/share/Orbitest/catalogue.sqlite"), std::string::npos);
    // The environment belongs to the whole process, so it is put back for later tests; the checks
    // above are EXPECTs, which let a failing run get here.
    if (old)
        setenv("XDG_DATA_HOME", kept.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

} // namespace
} // namespace orbitest
