/*
 * Turns the catalogue's name into either a file path or the checked parts of a PostgreSQL address,
 * without opening or connecting to anything. catalogueLocation picks the name and hands one with a
 * PostgreSQL scheme to postgresql, which cuts it at its delimiters first and decodes %XX
 * afterwards, so that an encoded delimiter stays part of a value. Whatever cannot be used comes
 * back through refused as a message with no location set.
 */
#include "CatalogueLocation.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace orbitest {
namespace {

constexpr const char* PasswordAdvice
    = "a password does not belong in the catalogue's address, where the process list, the shell's "
      "history and logs would show it: put it in ~/.pgpass (or the file PGPASSFILE names), in a "
      "service file (service=NAME), or in PGPASSWORD";

// The value of one hex digit in either case, or -1, which percentDecoded takes as a broken escape.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// text with its %XX decoded; nullopt for a broken escape.
std::optional<std::string> percentDecoded(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits have to be there: in "a%4" the sign is at 1, and 1 + 2 reaches the size 3,
        // so the text is refused. "%2F" passes and gives 2 * 16 + 15 = 47, a slash.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// A value libpq is handed: no blank, quote, backslash or control character, so that it is one
// keyword's value and nothing more.
bool plainValue(const std::string& value)
{
    // The cast keeps bytes from 128 up, as in UTF-8 names, from counting as negative and so as
    // control characters. An empty value passes.
    for (const char c : value)
        if (static_cast<unsigned char>(c) <= ' ' || c == '\'' || c == '"' || c == '\\' || c == ';' || c == 127)
            return false;
    return true;
}

bool plainHost(const std::string& value)
{
    // A socket folder may hold blanks; the driver quotes the host. Control characters never.
    for (const char c : value)
        if (static_cast<unsigned char>(c) < ' ' || c == 127)
            return false;
    return true;
}

std::optional<int> portNumber(const std::string& text)
{
    // At most five digits reach stoi, so it cannot overflow; 99999 gets that far and fails the
    // range check below. The digit test also keeps out signs and leading blanks, which stoi would
    // accept.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int port = std::stoi(text);
    if (port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

LocationChoice refused(std::string why)
{
    return { std::nullopt, std::move(why) };
}

LocationChoice postgresql(const std::string& address, std::size_t schemeLength)
{
    CatalogueLocation location;
    location.store = CatalogueLocation::Store::Postgresql;
    location.shown = address;
    std::string rest = address.substr(schemeLength);
    std::string query;
    // The query is cut off first, so that a slash or '@' inside one of its values is not taken for
    // a delimiter of the address.
    if (const auto mark = rest.find('?'); mark != std::string::npos) {
        query = rest.substr(mark + 1);
        rest.resize(mark);
    }
    std::string authority = rest;
    std::string path;
    if (const auto slash = rest.find('/'); slash != std::string::npos) {
        authority = rest.substr(0, slash);
        path = rest.substr(slash + 1);
    }
    // The last '@' ends the user name, so a name that holds an '@' of its own is still split in
    // the right place.
    if (const auto at = authority.rfind('@'); at != std::string::npos) {
        const std::string user = authority.substr(0, at);
        authority = authority.substr(at + 1);
        if (user.find(':') != std::string::npos)
            return refused(PasswordAdvice);
        const auto decoded = percentDecoded(user);
        if (!decoded)
            return refused("the catalogue's address has a broken %-escape in its user name");
        location.user = *decoded;
    }
    std::string hostPart = authority;
    // A colon inside the brackets of an IPv6 address is no port mark. In "[::1]" the last colon is
    // at 2, before the bracket at 4, so there is no port; in "[::1]:5433" it is at 5 and the port
    // follows.
    const auto bracket = authority.find(']');
    if (const auto colon = authority.rfind(':');
        colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
        const auto port = portNumber(authority.substr(colon + 1));
        if (!port)
            return refused("the catalogue's address has a port that is not a number from 1 to 65535");
        location.port = *port;
        hostPart = authority.substr(0, colon);
    }
    if (hostPart.size() >= 2 && hostPart.front() == '[' && hostPart.back() == ']')
        hostPart = hostPart.substr(1, hostPart.size() - 2);
    const auto host = percentDecoded(hostPart);
    const auto database = percentDecoded(path);
    if (!host || !database)
        return refused("the catalogue's address has a broken %-escape");
    location.host = *host;
    location.database = *database;
    for (std::size_t at = 0; at < query.size();) {
        std::size_t end = query.find('&', at);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(at, end - at);
        at = end + 1;
        if (pair.empty())
            continue;
        const auto equals = pair.find('=');
        const std::string key = pair.substr(0, equals);
        // A key without '=' gets an empty value, which clears host, dbname or user but is refused
        // as a port.
        const auto value = percentDecoded(equals == std::string::npos ? std::string() : pair.substr(equals + 1));
        if (!value)
            return refused("the catalogue's address has a broken %-escape in " + key);
        if (key == "password")
            return refused(PasswordAdvice);
        if (key == "host") {
            location.host = *value;
        } else if (key == "port") {
            const auto port = portNumber(*value);
            if (!port)
                return refused("the catalogue's address has a port that is not a number from 1 to 65535");
            location.port = *port;
        } else if (key == "dbname") {
            location.database = *value;
        } else if (key == "user") {
            location.user = *value;
        } else if (key == "sslmode" || key == "service" || key == "connect_timeout" || key == "application_name"
            || key == "target_session_attrs") {
            if (!plainValue(*value))
                return refused("the catalogue's address gives " + key + " a value with a blank, quote or ';'");
            // Unlike the fields above, a repeated option is kept twice, in the order given.
            location.options.emplace_back(key, *value);
        } else {
            return refused("the catalogue's address names '" + key
                + "', which is not one of host, port, dbname, user, sslmode, service, connect_timeout, "
                  "application_name, target_session_attrs");
        }
    }
    // Checked last and on the decoded values, whichever part of the address gave them: a user name
    // with %20 splits without trouble and is refused here for its blank.
    if (!plainHost(location.host) || !plainValue(location.user) || !plainValue(location.database))
        return refused("the catalogue's address holds a control character, a blank, a quote or ';'");
    return { std::move(location), {} };
}

std::string homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

} // namespace

std::string defaultCataloguePath()
{
    // A relative XDG_DATA_HOME is ignored like an empty one; it would make the catalogue depend on
    // the folder the program was started in.
    const char* data = std::getenv("XDG_DATA_HOME");
    const std::string base = data && *data == '/' ? std::string(data) : homeFolder() + "/.local/share";
    return base + "/Orbitest/catalogue.sqlite";
}

LocationChoice catalogueLocation(const std::optional<std::string>& given)
{
    std::string name;
    // A given name wins even when it is empty, and is then refused below, while an empty
    // environment variable counts as unset and falls through to the default file.
    if (given) {
        name = *given;
    } else if (const char* environment = std::getenv("ORBITEST_CATALOGUE"); environment && *environment) {
        name = environment;
    } else {
        name = defaultCataloguePath();
    }
    if (name.empty())
        return refused("the catalogue needs a file or a postgresql:// address");
    // rfind from position 0 matches only at the very start, and case counts. A name with neither
    // scheme is kept as a path just as it stands.
    for (const char* scheme : { "postgresql://", "postgres://" })
        if (name.rfind(scheme, 0) == 0)
            return postgresql(name, std::string(scheme).size());
    CatalogueLocation location;
    location.path = name;
    location.shown = name;
    return { std::move(location), {} };
}

} // namespace orbitest
