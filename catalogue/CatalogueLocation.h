#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orbitest {

// Where the catalogue lies: an SQLite file, or a PostgreSQL database that several workstations
// share. A password is never part of it: libpq finds one in its passfile (~/.pgpass,
// PGPASSFILE), a service file (service=NAME) or PGPASSWORD.
struct CatalogueLocation {
    enum class Store { Sqlite, Postgresql };
    Store store = Store::Sqlite;
    std::string path; // Sqlite: the file
    // Postgresql: what the address gave; empty where libpq's own default (PGHOST, ...) holds.
    std::string host; // a name, an address, or a folder of a Unix socket
    int port = 0; // 0: the default
    std::string database;
    std::string user;
    std::vector<std::pair<std::string, std::string>> options; // libpq keywords: sslmode, service, ...
    std::string shown; // the location in messages: the path, or the address as given

    bool operator==(const CatalogueLocation&) const = default;
};

struct LocationChoice {
    std::optional<CatalogueLocation> location;
    std::string error; // why given names no usable catalogue; empty when location is set
};

// The catalogue given (--catalogue, the window's field), else $ORBITEST_CATALOGUE, else the
// default file: postgresql://[user@][host][:port][/database][?keyword=value&...] (also
// postgres://; the keywords host, port, dbname, user, sslmode, service, connect_timeout,
// application_name, target_session_attrs; values percent-encoded) names a PostgreSQL database,
// anything else an SQLite file. An address with a password (user:secret@, password=...) is
// refused with a message that says where a password goes, and so is a keyword not listed.
[[nodiscard]] LocationChoice catalogueLocation(const std::optional<std::string>& given);

// $XDG_DATA_HOME/Orbitest/catalogue.sqlite, with ~/.local/share when XDG_DATA_HOME is not set
// to an absolute path.
[[nodiscard]] std::string defaultCataloguePath();

} // namespace orbitest
