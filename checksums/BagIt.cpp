// A bag read as bagit-python's validator reads it: the declaration, bag-info.txt, the manifests,
// fetch.txt. The steps of readBag:
//   1. the bag's folder listed: its tag files, the payload folder;
//   2. bagit.txt: no byte-order mark, BagIt-Version MAJOR.MINOR (0.93 to 1.x), the encoding;
//   3. bag-info.txt (package-info.txt before 0.96): a well-formed Payload-Oxum where there is one;
//   4. every payload manifest, then (from 0.97) every tag manifest;
//   5. every payload file in every payload manifest;
//   6. fetch.txt: what it names, never fetched.
#include "BagIt.h"

#include "ChecksumListFile.h"

#include "engine/AsciiCase.h"

#include <algorithm>
#include <unordered_map>

namespace orbitest {

namespace {

// Gathers a bag's tag files and manifests into one Bag, and records what is wrong as problems of
// that Bag instead of failing. BagReader holds the folder listing and the Bag being filled, and
// the order of its steps matters: the version picks the information file, decides on tag manifests
// and governs how repeated names are treated, and the cross-check needs the payload manifests'
// entries. Names from manifests and fetch.txt pass through decodeBagPath and then pathInBag, so
// that two spellings of one path end as the same string. Payload files are not opened here; the
// result is the list of checksums to compare them with.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

struct BagAlgorithm {
    HashAlgorithm algorithm;
    std::string_view name;
};

// Read in both directions: algorithmOfManifest looks up the name, bagAlgorithmName the algorithm.
// The names are in lower case because the match is exact, and readManifests lowers file names
// before it asks.
constexpr BagAlgorithm BagAlgorithms[] = {
    { HashAlgorithm::Md5, "md5" },
    { HashAlgorithm::Sha1, "sha1" },
    { HashAlgorithm::Sha256, "sha256" },
    { HashAlgorithm::Sha512, "sha512" },
    { HashAlgorithm::Blake2b512, "blake2b" },
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The result is a view into the same characters, so it lives no longer than the text it was cut
// from. Text of blanks alone becomes empty.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The limit of 18 digits keeps numberOf within 64 bits: the largest value let through,
// 999999999999999999, is below the maximum of about 9.22e18. Empty text is refused, so "1." has no
// valid minor version.
bool isDigits(std::string_view text)
{
    return !text.empty() && text.size() <= 18
        && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Expects text that isDigits has accepted; it checks neither the characters nor the overflow
// itself.
std::int64_t numberOf(std::string_view digits)
{
    std::int64_t n = 0;
    for (const char c : digits)
        n = n * 10 + (c - '0');
    return n;
}

// Calls each with every line and its number, counted from 1 with blank lines included, so that
// problems point at the right line. A '\r' before the '\n' stays in the line, and callers trim it.
// A final '\n' does not produce an extra empty line: "a\nb\n" gives two lines.
template <typename Each> void forEachLine(std::string_view text, Each&& each)
{
    std::size_t number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        each(text.substr(0, end), number);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

// The path as the bag's folder would resolve it, '.' and "x/.." parts gone; empty when it would
// leave the bag (absolute, "~", ".." above it).
std::string pathInBag(std::string_view path)
{
    // An empty result doubles as the refusal, so a path that resolves to the bag's folder itself,
    // such as "data/..", is refused by the callers too.
    if (path.empty() || path.front() == '/' || path.front() == '~')
        return {};
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const std::size_t end = path.find('/');
        const std::string_view part = path.substr(0, end);
        path.remove_prefix(end == std::string_view::npos ? path.size() : end + 1);
        if (part.empty() || part == ".")
            continue;
        // Each ".." takes back the part before it. "data/x/../a.txt" becomes "data/a.txt", while
        // "data/../../a.txt" removes data, finds nothing left at the second ".." and is refused.
        if (part == "..") {
            if (parts.empty())
                return {};
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (const std::string_view part : parts)
        out.append(out.empty() ? "" : "/").append(part);
    return out;
}

// Reads one bag, once: read() moves the finished Bag out, so a second call would start from a
// moved-from object. It keeps a reference to the FileSystem, which has to outlive it.
class BagReader {
public:
    BagReader(FileSystem& fs, const std::string& declaration)
        : m_fs(fs)
    {
        // Splits the entry after its last '\', so "C:\bag\bagit.txt" gives the root "C:\bag\" and
        // the declaration "bagit.txt". Without a '\', rfind returns npos, npos + 1 wraps to 0, and
        // the root is empty. The declaration is cut by the root's length, so the root has to be
        // set first.
        m_bag.root = declaration.substr(0, declaration.rfind('\\') + 1);
        m_declaration = declaration.substr(m_bag.root.size());
    }

    Bag read()
    {
        // The listing comes first because text(), the search for data and the search for manifests
        // all work from it.
        m_listing = listFolder(m_fs, m_bag.root);
        // The declaration is read before everything else that depends on the version. When the
        // version is missing or unusable the answer is false, and the default bag-info.txt stands.
        if (readDeclaration())
            m_bag.infoFile = "package-info.txt";
        readInfo(m_bag.infoFile);
        if (matchingName(m_listing.folders, "data").empty())
            m_bag.addProblem({}, "the bag has no payload folder data");
        readManifests("manifest-", m_bag.manifests);
        if (m_bag.manifests.empty())
            m_bag.addProblem({}, "the bag has no payload manifest (manifest-ALGORITHM.txt)");
        if (m_versionFrom097)
            readManifests("tagmanifest-", m_bag.tagManifests);
        // Runs after the manifests are read, since it compares their entries with one another.
        checkEveryPayloadFileInEveryManifest();
        readFetchList();
        return std::move(m_bag);
    }

private:
    // The text of the bag's file name (found without regard to case); nullopt when the bag has
    // no such file, or when it cannot be read (a problem then).
    std::optional<std::string> text(std::string_view name)
    {
        // The name is replaced by the spelling found in the folder, so the path opened and the
        // problem reported both use the bag's own spelling.
        const std::string found = matchingName(m_listing.files, name);
        if (found.empty())
            return std::nullopt;
        ChecksumListText read = readChecksumListFile(m_fs, m_bag.root + found);
        if (!read.error.empty()) {
            m_bag.addProblem(found, read.error);
            return std::nullopt;
        }
        // A member of a local object is not moved implicitly on return, so without std::move the
        // whole text would be copied.
        return std::move(read.text);
    }

    void tagProblems(const TagFile& tags, const std::string& file)
    {
        for (const std::size_t line : tags.badLines)
            m_bag.addProblem(file, "line " + std::to_string(line) + " is not a tag (NAME: VALUE)");
    }

    // Step 2; true when the version names the information file package-info.txt.
    bool readDeclaration()
    {
        const std::optional<std::string> declaration = text(m_declaration);
        if (!declaration) {
            m_bag.addProblem(m_declaration, "the bag's declaration cannot be read");
            return false;
        }
        // A view into declaration, which therefore has to stay alive until the tags are parsed.
        std::string_view body = *declaration;
        if (body.substr(0, ByteOrderMark.size()) == ByteOrderMark) {
            // Only the declaration reports the mark; parseTagFile and readManifest skip it
            // silently in other files. It is removed here so that the first tag's name is still
            // recognised.
            m_bag.addProblem(m_declaration, "it begins with a byte-order mark, which bagit.txt may not");
            body.remove_prefix(ByteOrderMark.size());
        }
        const TagFile tags = parseTagFile(body);
        tagProblems(tags, m_declaration);
        m_bag.version = tags.value("BagIt-Version").value_or("");
        m_bag.encoding = tags.value("Tag-File-Character-Encoding").value_or("");
        // An encoding that is missing or not UTF-8 is noted, but the reading goes on with the text
        // as it is, and the version is still checked.
        if (m_bag.encoding.empty())
            m_bag.addProblem(m_declaration, "it has no Tag-File-Character-Encoding");
        else if (!equalIgnoringAsciiCase(m_bag.encoding, "UTF-8") && !equalIgnoringAsciiCase(m_bag.encoding, "UTF8"))
            m_bag.addProblem(m_declaration,
                "its tag files are in " + m_bag.encoding + ", which this program does not read (only UTF-8)");
        return checkVersion();
    }

    // Returns true for versions before 0.96 that can be read, and sets m_versionFrom097 on the
    // way. Each refusal returns false before that flag is touched, so a bag of unknown version is
    // treated like a recent one and its tag manifests are read.
    bool checkVersion()
    {
        const std::string& version = m_bag.version;
        if (version.empty()) {
            m_bag.addProblem(m_declaration, "it has no BagIt-Version");
            return false;
        }
        const std::size_t dot = version.find('.');
        const std::string_view major = std::string_view(version).substr(0, dot);
        // Everything after the first dot is the minor number, so "1.0.1" leaves "0.1", which
        // isDigits refuses. Without a dot the minor is empty and refused as well.
        const std::string_view minor
            = dot == std::string::npos ? std::string_view() : std::string_view(version).substr(dot + 1);
        if (!isDigits(major) || !isDigits(minor)) {
            m_bag.addProblem(m_declaration, "its BagIt-Version " + version + " is not MAJOR.MINOR");
            return false;
        }
        const std::int64_t a = numberOf(major);
        const std::int64_t b = numberOf(minor);
        // Compares the two numbers, not the text or a decimal fraction: 0.100 is later than 0.97
        // because 100 >= 97, and 1.0 is later than both because its major number is greater.
        const auto atLeast = [&](std::int64_t x, std::int64_t y) { return a > x || (a == x && b >= y); };
        if (!atLeast(0, 93) || a >= 2) {
            m_bag.addProblem(
                m_declaration, "BagIt-Version " + version + " is not one this program reads (0.93 to 1.x)");
            return false;
        }
        m_versionFrom097 = atLeast(0, 97);
        // For 0.95 this is true and read() switches to package-info.txt; for 0.96 and 1.0 it is
        // false.
        return !atLeast(0, 96);
    }

    // Step 3.
    void readInfo(const std::string& name)
    {
        const std::optional<std::string> info = text(name);
        // The information file is optional: when it is absent no problem is recorded, and oxum
        // stays empty.
        if (!info)
            return;
        const TagFile tags = parseTagFile(*info);
        tagProblems(tags, name);
        const std::optional<std::string> oxum = tags.value("Payload-Oxum");
        if (!oxum)
            return;
        const std::size_t dot = oxum->find('.');
        const std::string_view whole = *oxum;
        // The test for a missing dot has to come first, because dot + 1 would wrap to 0 for npos.
        // "1000.3" passes and becomes 1000 bytes in 3 files; "1000.3.1" fails because "3.1" is not
        // all digits.
        if (dot == std::string::npos || !isDigits(whole.substr(0, dot)) || !isDigits(whole.substr(dot + 1))) {
            m_bag.addProblem(name, "its Payload-Oxum " + *oxum + " is not OCTETS.FILES");
            return;
        }
        m_bag.oxum = PayloadOxum { numberOf(whole.substr(0, dot)), numberOf(whole.substr(dot + 1)) };
    }

    // Step 4: the manifests of one kind ("manifest-" or "tagmanifest-"), in the order of their names.
    void readManifests(std::string_view kind, std::vector<std::string>& read)
    {
        std::vector<HashAlgorithm> seen; // one manifest an algorithm: others differ in case only
        for (const std::string& name : m_listing.files) {
            const std::string lower = asciiLower(name);
            // Passes over files that are not manifests of this kind without a problem. As
            // algorithmOfManifest makes the same tests, an empty answer from it below can only
            // mean an unknown algorithm. The size test also keeps size() - 4 from wrapping and
            // drops "manifest-.txt", which names no algorithm.
            if (lower.size() <= kind.size() + 4 || lower.substr(0, kind.size()) != kind
                || lower.substr(lower.size() - 4) != ".txt")
                continue;
            const std::optional<HashAlgorithm> algorithm = algorithmOfManifest(lower, kind);
            if (!algorithm) {
                m_bag.addProblem(name, "its checksums are of an algorithm this program does not compute");
                continue;
            }
            if (std::find(seen.begin(), seen.end(), *algorithm) != seen.end()) {
                m_bag.addProblem(name, "another manifest of its algorithm is read already");
                continue;
            }
            // Marked before the text is read, so a manifest that cannot be read still holds its
            // algorithm's place, and a second one is reported instead of taking over.
            seen.push_back(*algorithm);
            if (const std::optional<std::string> manifest = text(name)) {
                // Only manifests whose text could be read are listed, so the cross-check does not
                // report every payload file as absent from an unreadable one.
                read.push_back(name);
                readManifest(*manifest, *algorithm, name, m_bag);
            }
        }
    }

    // Step 5: bagit-python takes a file any payload manifest names; the RFC wants it in all of them.
    void checkEveryPayloadFileInEveryManifest()
    {
        // With fewer than two manifests there is nothing to compare.
        if (m_bag.manifests.size() < 2)
            return;
        // The keys are views of the entries' names, so m_bag.list.entries must not grow or be
        // reordered while the map is in use. The value lists the algorithms under which the name
        // was found.
        std::unordered_map<std::string_view, std::vector<HashAlgorithm>> algorithms;
        for (const ChecksumEntry& entry : m_bag.list.entries)
            if (std::string_view(entry.name).substr(0, BagPayloadFolder.size()) == BagPayloadFolder) {
                std::vector<HashAlgorithm>& of = algorithms[entry.name];
                if (std::find(of.begin(), of.end(), entry.algorithm) == of.end())
                    of.push_back(entry.algorithm);
            }
        for (const std::string& manifest : m_bag.manifests) {
            // Has a value for each name here, since readManifests adds a manifest only after
            // recognising its algorithm.
            const HashAlgorithm algorithm = *algorithmOfManifest(asciiLower(manifest), "manifest-");
            for (const ChecksumEntry& entry : m_bag.list.entries) {
                const auto it = algorithms.find(entry.name);
                // Skips names outside the payload, names already found under every algorithm, and
                // names this manifest does list. With md5 and sha256 manifests and data/a only in
                // the first, the md5 round skips it, and the sha256 round reports it and adds
                // sha256, so later entries of the same name are not reported again.
                if (it == algorithms.end() || it->second.size() == m_bag.manifests.size()
                    || std::find(it->second.begin(), it->second.end(), algorithm) != it->second.end())
                    continue;
                m_bag.addProblem(manifest, entry.name + " is not in it, though another manifest names it");
                it->second.push_back(algorithm); // once a file and manifest
            }
        }
    }

    // Step 6.
    void readFetchList()
    {
        const std::string name = matchingName(m_listing.files, "fetch.txt");
        const std::optional<std::string> fetch = name.empty() ? std::nullopt : text(name);
        if (!fetch)
            return;
        forEachLine(*fetch, [&](std::string_view line, std::size_t number) {
            line = trimmed(line);
            if (line.empty())
                return;
            const std::size_t urlEnd = line.find_first_of(" \t");
            const std::string_view url = line.substr(0, urlEnd);
            std::string_view rest = trimmed(line.substr(urlEnd == std::string_view::npos ? line.size() : urlEnd));
            const std::size_t lengthEnd = rest.find_first_of(" \t");
            const std::string_view length = rest.substr(0, lengthEnd);
            const std::string_view file
                = trimmed(rest.substr(lengthEnd == std::string_view::npos ? rest.size() : lengthEnd));
            if (file.empty() || (length != "-" && !isDigits(length))) {
                m_bag.addProblem(name, "line " + std::to_string(number) + " is not URL LENGTH FILENAME");
                return;
            }
            // A malformed URL is only noted; the path is still recorded below, because the URL has
            // no bearing on which file the bag expects.
            if (!isWellFormedUrl(url))
                m_bag.addProblem(name, "line " + std::to_string(number) + ": the URL is not well formed");
            const std::string path = pathInBag(decodeBagPath(file));
            if (path.empty()) {
                m_bag.addProblem(name, "line " + std::to_string(number) + " names a path outside the bag");
                return;
            }
            m_bag.toBeFetched.push_back(path);
        });
    }

    // A scheme and a host, or a file: URL, as bagit-python asks of fetch.txt's URLs.
    static bool isWellFormedUrl(std::string_view url)
    {
        const std::size_t colon = url.find(':');
        if (colon == std::string_view::npos || colon == 0)
            return false;
        const std::string scheme = asciiLower(url.substr(0, colon));
        if (scheme == "file")
            return true;
        const std::string_view rest = url.substr(colon + 1);
        return rest.size() > 2 && rest.substr(0, 2) == "//" && rest[2] != '/';
    }

    FileSystem& m_fs;
    Bag m_bag;
    std::string m_declaration; // its file name
    FolderListing m_listing;
    // Starts as true so that tag manifests are read when the version could not be determined.
    bool m_versionFrom097 = true;
};

} // namespace

// problemCount goes up even when the text is dropped, so the number of problems has to be taken
// from it and not from problems.size().
void Bag::addProblem(std::string file, std::string text)
{
    if (problems.size() < KeptBagProblems)
        problems.push_back({ std::move(file), std::move(text) });
    ++problemCount;
}

// Tag names are compared exactly, case included, and the first of several equal tags wins.
std::optional<std::string> TagFile::value(std::string_view name) const
{
    for (const auto& [tag, value] : tags)
        if (tag == name)
            return value;
    return std::nullopt;
}

TagFile parseTagFile(std::string_view text)
{
    TagFile file;
    if (text.substr(0, ByteOrderMark.size()) == ByteOrderMark)
        text.remove_prefix(ByteOrderMark.size());
    forEachLine(text, [&](std::string_view line, std::size_t number) {
        if (trimmed(line).empty())
            return;
        // A line that starts with a blank continues the last tag: "Contact: A" followed by "  B"
        // gives "A B". Before the first tag there is nothing to continue, so such a line is parsed
        // as a tag itself. front() exists because lines of blanks alone have been skipped.
        if (isBlank(line.front()) && !file.tags.empty()) {
            std::string& value = file.tags.back().second;
            value.append(" ").append(trimmed(line)); // a folded value
            return;
        }
        // The first colon divides the line, so a value may contain more of them, as a URL does.
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            file.badLines.push_back(number);
            return;
        }
        file.tags.emplace_back(
            std::string(trimmed(line.substr(0, colon))), std::string(trimmed(line.substr(colon + 1))));
    });
    return file;
}

// Decodes in a single pass, and decoded characters are not looked at again: "%250A" becomes "%0A",
// not a line feed. '\0' marks a code that is not decoded, in which case the '%' is copied and the
// next characters are handled as usual.
std::string decodeBagPath(std::string_view path)
{
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '%' && i + 2 < path.size()) {
            const std::string code = asciiUpper(std::string(path.substr(i + 1, 2)));
            const char decoded = code == "0D" ? '\r' : code == "0A" ? '\n' : code == "25" ? '%' : '\0';
            if (decoded != '\0') {
                out += decoded;
                i += 2;
                continue;
            }
        }
        out += path[i];
    }
    return out;
}

void readManifest(std::string_view text, HashAlgorithm algorithm, const std::string& fileName, Bag& bag)
{
    if (text.substr(0, ByteOrderMark.size()) == ByteOrderMark)
        text.remove_prefix(ByteOrderMark.size());
    // The lines this manifest has given so far, by name, for names it gives twice.
    std::unordered_map<std::string, std::size_t> given;
    forEachLine(text, [&](std::string_view line, std::size_t number) {
        line = trimmed(line);
        if (line.empty() || line.front() == '#')
            return;
        const std::size_t end = line.find_first_of(" \t");
        const std::string_view digest = line.substr(0, end);
        std::string_view name = trimmed(line.substr(end == std::string_view::npos ? line.size() : end));
        while (!name.empty() && name.front() == '*')
            name.remove_prefix(1);
        // The length has to be compared as well as the characters, since a hex digest of another
        // algorithm would pass the first test.
        if (name.empty() || !isHexText(digest) || digest.size() != hexLength(algorithm)) {
            bag.addProblem(fileName, "line " + std::to_string(number) + " is not a checksum line");
            return;
        }
        std::string path = pathInBag(decodeBagPath(name));
        if (path.empty()) {
            bag.addProblem(fileName, "line " + std::to_string(number) + " names a path outside the bag");
            return;
        }
        // Maps the resolved path to the index of its first entry, so "./data/a" and "data/a" count
        // as the same name. An index stays valid when the entries vector grows, where a pointer
        // might not. The path is copied into the map and can be moved into the entry below.
        const auto [it, first] = given.try_emplace(path, bag.list.entries.size());
        if (!first) {
            // Before 1.0 a name given twice with the same checksum was allowed.
            const bool same = bag.list.entries[it->second].digest == lowerHex(digest);
            // A repeat with the same checksum is left out of the list, and passes without a
            // problem when the version begins with "0.". A repeat with another checksum is a
            // problem in any version, and its entry is kept beside the first, so both checksums
            // are in the list.
            if (!same || bag.version.substr(0, 2) != "0.")
                bag.addProblem(fileName,
                    path
                        + (same ? " is listed more than once" : " is listed more than once, with different checksums"));
            if (same)
                return;
        }
        bag.list.entries.push_back({ std::move(path), algorithm, lowerHex(digest), number });
    });
}

Bag readBag(FileSystem& fs, const std::string& declaration)
{
    return BagReader(fs, declaration).read();
}

// The comparison is case-sensitive, so callers pass a name already in lower case. The size test
// guards the subtraction of 4 and requires at least one character between kind and ".txt".
std::optional<HashAlgorithm> algorithmOfManifest(std::string_view fileName, std::string_view kind)
{
    if (fileName.size() <= kind.size() + 4 || fileName.substr(0, kind.size()) != kind
        || fileName.substr(fileName.size() - 4) != ".txt")
        return std::nullopt;
    const std::string_view name = fileName.substr(kind.size(), fileName.size() - kind.size() - 4);
    for (const BagAlgorithm& known : BagAlgorithms)
        if (known.name == name)
            return known.algorithm;
    return std::nullopt;
}

// Empty for an algorithm that has no entry in BagAlgorithms.
std::string_view bagAlgorithmName(HashAlgorithm algorithm)
{
    for (const BagAlgorithm& known : BagAlgorithms)
        if (known.algorithm == algorithm)
            return known.name;
    return {};
}

} // namespace orbitest
