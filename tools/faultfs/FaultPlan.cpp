// The fault plan of faultfs.
//
// A plan is a text file with one rule a line. Blank lines are ignored, and so is everything
// from a "#" that begins a word to the end of its line. A rule reads
//
//     KIND PATH [KEY=VALUE]...
//
// PATH is a path inside the mount and begins with "/" ("/" itself is the mount's root). A
// path that holds blanks or begins with "#" is written in double quotes; inside them a
// backslash stands for itself when written \\ and a quote when written \". The kinds:
//
//     list-fail  PATH              opendir of the directory fails with EIO
//     list-fail  PATH after=N      the listing delivers ".", ".." and N entries, then readdir
//                                  fails with EIO (a directory of N entries or fewer delivers
//                                  them all and fails where its listing would end)
//     vanish     PATH              the parent's listing names PATH as a directory, but every
//                                  lookup of it fails with ENOENT; PATH need not exist in the
//                                  source (its parent must be a directory there)
//     open-fail  PATH errno=E      every open of the file fails with E, one of EIO, EACCES,
//                                  EPERM, ENOENT, ENXIO, ENOMEDIUM
//     read-fail  PATH offset=N [length=M] [errno=E]
//                                  a read that starts in bytes N to N+M-1 (to the end without
//                                  length) fails with EIO (or E, one of open-fail's: ENOMEDIUM
//                                  for a disc taken out there); a read that starts before them
//                                  delivers only the bytes before them. One rule a range; a file
//                                  may have several
//     delay      PATH ms=N [offset=O [length=M]]
//                                  every read of the file (of bytes O to O+M-1, or from O to the
//                                  end) waits N milliseconds (at most one hour) before it is
//                                  served; one rule a range, the longest delay of a read's wins
//     size       PATH reported=N   getattr reports N bytes; reads deliver the real bytes, so the
//                                  file delivers fewer or more bytes than its size says
//     lookup-fail PATH             the parent's listing names PATH as what it is, but every
//                                  lookup of it (stat, open, opendir) fails with EIO
//     untyped    PATH              the listings of directory PATH and of every directory below
//                                  it carry no entry types (DT_UNKNOWN), as iso9660 and udf
//
// N is a decimal number. Rules of different kinds on one file combine (a slow file that
// fails at an offset); each kind is given at most once a path (read-fail and delay once a range), and a vanishing path
// or one whose lookup fails takes no other rule (untyped aside). Every PATH but a vanish rule's must exist in the
// source: list-fail and untyped on a directory, the file rules on a regular file. Any line that breaks these rules
// stops faultfs before it mounts, with a message that names the plan, the line and the reason.
#include "FaultPlan.h"

#include <cerrno>
#include <charconv>
#include <limits>
#include <vector>

namespace orbitest {

struct PlanLine {
    const std::string& planName;
    int number;
    std::string_view text;

    [[noreturn]] void fail(const std::string& reason) const
    {
        throw PlanError(planName + ":" + std::to_string(number) + ": " + reason + "\n    " + std::string(text));
    }
};

namespace {

constexpr std::uint64_t maxDelayMs = 3'600'000;

// Splits a line into words: blanks separate, a "#" that begins a word starts a comment,
// double quotes group a word that may hold blanks.
std::vector<std::string> splitWords(const PlanLine& line)
{
    std::vector<std::string> words;
    const std::string_view text = line.text;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        if (text[i] == '#')
            break;
        std::string word;
        if (text[i] == '"') {
            ++i;
            bool closed = false;
            while (i < text.size()) {
                char c = text[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    if (i >= text.size() || (text[i] != '"' && text[i] != '\\'))
                        line.fail("inside quotes a backslash must be followed by \" or \\");
                    c = text[i++];
                }
                word += c;
            }
            if (!closed)
                line.fail("a quoted path is not closed with \"");
            if (i < text.size() && text[i] != ' ' && text[i] != '\t')
                line.fail("a blank must follow the closing quote");
        } else {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t')
                word += text[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

void checkPath(const PlanLine& line, const std::string& path)
{
    if (path.empty() || path.front() != '/')
        line.fail("path \"" + path + "\" must begin with \"/\" (paths are inside the mount)");
    if (path.find('\0') != std::string::npos)
        line.fail("path holds a NUL character");
    if (path == "/")
        return;
    if (path.back() == '/')
        line.fail("path \"" + path + "\" must not end with \"/\"");
    std::size_t start = 1;
    while (start <= path.size()) {
        const auto end = std::min(path.find('/', start), path.size());
        const std::string_view part(path.data() + start, end - start);
        if (part.empty() || part == "." || part == "..")
            line.fail("path \"" + path + "\" holds an empty, \".\" or \"..\" part");
        start = end + 1;
    }
}

std::uint64_t parseNumber(const PlanLine& line, const std::string& key, const std::string& value)
{
    std::uint64_t number = 0;
    const auto* end = value.data() + value.size();
    const auto [ptr, error] = std::from_chars(value.data(), end, number);
    if (value.empty() || error != std::errc {} || ptr != end
        || number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        line.fail(key + "=" + value + " is not a decimal number from 0 to 9223372036854775807");
    return number;
}

std::uint64_t parseLength(const PlanLine& line, const std::string& value)
{
    const std::uint64_t length = parseNumber(line, "length", value);
    if (length == 0)
        line.fail("length=0 is no range");
    return length;
}

int parseErrno(const PlanLine& line, const std::string& value)
{
    static const std::pair<const char*, int> names[] = {
        { "EIO", EIO },
        { "EACCES", EACCES },
        { "EPERM", EPERM },
        { "ENOENT", ENOENT },
        { "ENXIO", ENXIO },
        { "ENOMEDIUM", ENOMEDIUM },
    };
    for (const auto& [name, code] : names) {
        if (value == name)
            return code;
    }
    line.fail("errno=" + value + " is not one of EIO, EACCES, EPERM, ENOENT, ENXIO, ENOMEDIUM");
}

std::string parentOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The KEY=VALUE words of a rule, each key allowed once and only the keys the kind knows.
std::map<std::string, std::string> parseOptions(const PlanLine& line, const std::vector<std::string>& words,
    const std::string& kind, std::initializer_list<const char*> allowed)
{
    std::map<std::string, std::string> options;
    for (std::size_t i = 2; i < words.size(); ++i) {
        const auto equals = words[i].find('=');
        if (equals == std::string::npos || equals == 0)
            line.fail("\"" + words[i] + "\" is not KEY=VALUE");
        const std::string key = words[i].substr(0, equals);
        bool known = false;
        std::string keys;
        for (const char* name : allowed) {
            known = known || key == name;
            keys += keys.empty() ? name : std::string(", ") + name;
        }
        if (!known)
            line.fail(kind + " takes " + (keys.empty() ? std::string("no options") : keys) + ", not \"" + key + "\"");
        if (!options.emplace(key, words[i].substr(equals + 1)).second)
            line.fail(key + " is given twice");
    }
    return options;
}

std::string required(const PlanLine& line, const std::map<std::string, std::string>& options, const std::string& kind,
    const std::string& key)
{
    const auto it = options.find(key);
    if (it == options.end())
        line.fail(kind + " needs " + key + "=N");
    return it->second;
}

} // namespace

FaultPlan FaultPlan::parse(
    std::string_view text, const std::string& planName, const std::function<SourceKind(const std::string&)>& kindOf)
{
    FaultPlan plan;
    int number = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view lineText = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view {} : text.substr(end + 1);
        ++number;
        if (!lineText.empty() && lineText.back() == '\r')
            lineText.remove_suffix(1);
        plan.addRule(PlanLine { planName, number, lineText }, kindOf);
    }
    return plan;
}

void FaultPlan::addRule(const PlanLine& line, const std::function<SourceKind(const std::string&)>& kindOf)
{
    const std::vector<std::string> words = splitWords(line);
    if (words.empty())
        return;
    const std::string& kind = words[0];
    if (words.size() < 2)
        line.fail(kind + " needs a path");
    const std::string& path = words[1];
    checkPath(line, path);

    const auto requireKind = [&](SourceKind wanted, const char* what) {
        const SourceKind found = kindOf(path);
        if (found == SourceKind::Missing)
            line.fail(path + " does not exist in the source");
        if (found != wanted)
            line.fail(kind + " needs " + what + ", and " + path + " is not one");
    };

    PathFaults& faults = m_faults[path];
    if (kind == "list-fail") {
        const auto options = parseOptions(line, words, kind, { "after" });
        requireKind(SourceKind::Directory, "a directory");
        faults.listFail = true;
        if (options.contains("after"))
            faults.listAfter = parseNumber(line, "after", options.at("after"));
    } else if (kind == "vanish") {
        parseOptions(line, words, kind, {});
        if (path == "/")
            line.fail("the root cannot vanish");
        if (kindOf(parentOf(path)) != SourceKind::Directory)
            line.fail("the parent of " + path + " is not a directory in the source");
        faults.vanish = true;
        const auto slash = path.rfind('/');
        m_vanishing[parentOf(path)].insert(path.substr(slash + 1));
    } else if (kind == "open-fail") {
        const auto options = parseOptions(line, words, kind, { "errno" });
        requireKind(SourceKind::RegularFile, "a regular file");
        faults.openErrno = parseErrno(line, required(line, options, kind, "errno"));
    } else if (kind == "read-fail") {
        const auto options = parseOptions(line, words, kind, { "offset", "length", "errno" });
        requireKind(SourceKind::RegularFile, "a regular file");
        PathFaults::Range range { parseNumber(line, "offset", required(line, options, kind, "offset")), {} };
        if (options.contains("length"))
            range.length = parseLength(line, options.at("length"));
        if (options.contains("errno"))
            range.error = parseErrno(line, options.at("errno"));
        faults.readFails.push_back(range);
    } else if (kind == "delay") {
        const auto options = parseOptions(line, words, kind, { "ms", "offset", "length" });
        requireKind(SourceKind::RegularFile, "a regular file");
        PathFaults::Delay delay { parseNumber(line, "ms", required(line, options, kind, "ms")), {} };
        if (delay.ms > maxDelayMs)
            line.fail("ms=" + std::to_string(delay.ms) + " is more than an hour (3600000)");
        if (options.contains("length") && !options.contains("offset"))
            line.fail("delay with length=N needs offset=N");
        if (options.contains("offset")) {
            delay.range = PathFaults::Range { parseNumber(line, "offset", options.at("offset")), {} };
            if (options.contains("length"))
                delay.range->length = parseLength(line, options.at("length"));
        }
        faults.delays.push_back(delay);
    } else if (kind == "size") {
        const auto options = parseOptions(line, words, kind, { "reported" });
        requireKind(SourceKind::RegularFile, "a regular file");
        faults.reportedSize = parseNumber(line, "reported", required(line, options, kind, "reported"));
    } else if (kind == "lookup-fail") {
        parseOptions(line, words, kind, {});
        if (path == "/")
            line.fail("the root cannot fail its lookup");
        if (kindOf(path) == SourceKind::Missing)
            line.fail(path + " does not exist in the source");
        faults.lookupFail = true;
    } else if (kind == "untyped") {
        parseOptions(line, words, kind, {});
        requireKind(SourceKind::Directory, "a directory");
        m_untyped.insert(path);
    } else {
        line.fail("unknown rule \"" + kind
            + "\"; the rules are list-fail, vanish, lookup-fail, open-fail, read-fail, delay, size, untyped");
    }

    // Rules of ranges may be given once a range; any other kind once a path.
    std::string rule = kind + " " + path;
    if (kind == "read-fail" || kind == "delay") {
        for (std::size_t i = 2; i < words.size(); ++i) {
            if (words[i].rfind("offset=", 0) == 0 || words[i].rfind("length=", 0) == 0)
                rule += " " + words[i];
        }
    }
    const auto [previous, added] = m_lineOfRule.emplace(rule, line.number);
    if (!added)
        line.fail(rule + " is given twice (first on line " + std::to_string(previous->second) + ")");
    const bool otherRules = faults.listFail || faults.openErrno || !faults.readFails.empty() || !faults.delays.empty()
        || faults.reportedSize;
    if (faults.vanish && (otherRules || faults.lookupFail))
        line.fail(path + " vanishes, so it can take no other rule");
    if (faults.lookupFail && otherRules)
        line.fail(path + " fails its lookup, so it can take no other rule");
}

const PathFaults* FaultPlan::find(const std::string& path) const
{
    const auto it = m_faults.find(path);
    return it == m_faults.end() ? nullptr : &it->second;
}

const std::set<std::string>* FaultPlan::vanishingNames(const std::string& directory) const
{
    const auto it = m_vanishing.find(directory);
    return it == m_vanishing.end() ? nullptr : &it->second;
}

bool FaultPlan::untyped(const std::string& directory) const
{
    if (m_untyped.empty())
        return false;
    for (std::string path = directory;; path = parentOf(path)) {
        if (m_untyped.contains(path))
            return true;
        if (path == "/")
            return false;
    }
}

} // namespace orbitest
