// A rescue's target made a BagIt bag as the copies are written. The checksum of a copy follows
// the bytes on their way to it: in order at once, ahead of a gap held until the gap is filled or
// the copy closed, the gaps then zeros.
#include "RescueBag.h"

#include "checksums/BagIt.h"
#include "checksums/ChecksumList.h"
#include "checksums/ChecksumListFile.h"
#include "checksums/ListNames.h"

#include <algorithm>

namespace orbitest {

namespace {

constexpr char PayloadPrefix[] = "data\\";
constexpr char MapsPrefix[] = "rescue-maps\\";
constexpr char MapSuffix[] = ".ddrescue-map";
constexpr char ManifestName[] = "manifest-sha512.txt";
constexpr char TagManifestName[] = "tagmanifest-sha512.txt";
// Bytes held ahead of a gap, at most, before a copy is read back at its close instead.
constexpr std::size_t MaxHeldBytes = std::size_t { 256 } << 20;
// The largest copy read back to be hashed (one continued from an earlier run).
constexpr std::size_t MaxReadBack = std::size_t { 1 } << 30;

bool endsWith(const std::string& text, std::string_view ending)
{
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// The payload name a manifest gives a rescue path: "data/DIR/A.BIN", a line break
// percent-encoded as bagit-python writes it.
std::string payloadName(const std::string& path)
{
    std::string name = "data/";
    for (const char c : listName(path, ""))
        name += c == '\n' ? std::string("%0A") : c == '\r' ? std::string("%0D") : std::string(1, c);
    return name;
}

// A copy's file, hashed as its bytes pass.
class HashingFile final : public TargetFile {
public:
    HashingFile(RescueBag& bag, RescueTarget& folder, std::string path, std::unique_ptr<TargetFile> file,
        std::unique_ptr<Digest> digest, bool fresh)
        : m_bag(bag)
        , m_folder(folder)
        , m_path(std::move(path))
        , m_file(std::move(file))
        , m_digest(std::move(digest))
        , m_inOrder(fresh)
    {
    }

    TargetError writeAt(std::int64_t offset, const char* data, std::size_t length) override
    {
        TargetError error = m_file->writeAt(offset, data, length);
        if (!error.failed() && m_inOrder)
            follow(offset, data, length);
        return error;
    }

    TargetError setSize(std::int64_t size) override
    {
        m_size = size;
        return m_file->setSize(size);
    }

    TargetError sync() override { return m_file->sync(); }

    TargetError close() override
    {
        TargetError error = m_file->close();
        m_bag.copied(m_path, error.failed() ? std::string() : digest());
        return error;
    }

private:
    void follow(std::int64_t offset, const char* data, std::size_t length)
    {
        if (offset < m_hashed) {
            m_inOrder = false; // written twice: what it holds now is read back at the end
            return;
        }
        if (offset > m_hashed) {
            m_held.emplace(offset, std::string(data, length));
            m_heldBytes += length;
            if (m_heldBytes > MaxHeldBytes)
                m_inOrder = false;
            return;
        }
        hash(data, length);
        while (!m_held.empty() && m_held.begin()->first <= m_hashed) {
            const auto first = m_held.begin();
            if (first->first < m_hashed) {
                m_inOrder = false;
                return;
            }
            hash(first->second.data(), first->second.size());
            m_heldBytes -= first->second.size();
            m_held.erase(first);
        }
    }

    void hash(const char* data, std::size_t length)
    {
        m_digest->update(data, length);
        m_hashed += static_cast<std::int64_t>(length);
    }

    void zerosTo(std::int64_t end)
    {
        static const std::string Zeros(std::size_t { 1 } << 16, '\0');
        while (m_hashed < end)
            hash(Zeros.data(),
                static_cast<std::size_t>(
                    std::min<std::int64_t>(end - m_hashed, static_cast<std::int64_t>(Zeros.size()))));
    }

    // The copy's checksum: what was hashed, the held blocks with zeros in the gaps between, zeros
    // to the end; or, where the bytes did not all pass in this run, the copy read back.
    std::string digest()
    {
        if (m_inOrder && m_size >= 0) {
            for (const auto& [offset, bytes] : m_held) {
                if (offset < m_hashed) {
                    m_inOrder = false;
                    break;
                }
                zerosTo(offset);
                hash(bytes.data(), bytes.size());
            }
            if (m_inOrder && m_hashed <= m_size) {
                zerosTo(m_size);
                return m_digest->finish();
            }
        }
        TargetError error;
        const std::optional<std::string> copy = m_folder.readText(RescueBag::inBag(m_path), MaxReadBack, error);
        if (!copy || error.failed())
            return {};
        m_digest->update(copy->data(), copy->size());
        return m_digest->finish();
    }

    RescueBag& m_bag;
    RescueTarget& m_folder;
    std::string m_path;
    std::unique_ptr<TargetFile> m_file;
    std::unique_ptr<Digest> m_digest;
    bool m_inOrder; // every byte of the copy passed here, so far in order or held
    std::int64_t m_size = -1;
    std::int64_t m_hashed = 0;
    std::map<std::int64_t, std::string> m_held;
    std::size_t m_heldBytes = 0;
};

} // namespace

RescueBag::RescueBag(RescueTarget& folder, RescueBagSettings settings)
    : m_folder(folder)
    , m_settings(std::move(settings))
{
}

std::string RescueBag::inBag(const std::string& path)
{
    return (endsWith(path, MapSuffix) ? MapsPrefix : PayloadPrefix) + path;
}

std::unique_ptr<TargetFile> RescueBag::openFile(const std::string& path, bool existing, TargetError& error)
{
    std::unique_ptr<TargetFile> file = m_folder.openFile(inBag(path), existing, error);
    if (!file || endsWith(path, MapSuffix))
        return file;
    m_opened[path] = false;
    return std::make_unique<HashingFile>(
        *this, m_folder, path, std::move(file), m_settings.digests->create(HashAlgorithm::Sha512), !existing);
}

void RescueBag::copied(const std::string& path, std::string digest)
{
    m_opened[path] = !digest.empty();
    if (digest.empty())
        m_lines.erase(payloadName(path));
    else
        m_lines[payloadName(path)].digest = std::move(digest);
}

TargetError RescueBag::takeUpEarlierManifest()
{
    TargetError error;
    const std::optional<std::string> earlier = m_folder.readText(ManifestName, MaxChecksumListBytes, error);
    if (error.failed() || !earlier)
        return error;
    Bag read;
    read.version = "1.0";
    readManifest(*earlier, HashAlgorithm::Sha512, ManifestName, read);
    // A copy opened in this run has the checksum of its bytes now, or none.
    std::map<std::string, bool> openedNames;
    for (const auto& [path, hashed] : m_opened)
        openedNames.emplace(payloadName(path), hashed);
    for (ChecksumEntry& entry : read.list.entries) {
        std::string name;
        for (const char c : entry.name)
            name += c == '\n' ? std::string("%0A") : c == '\r' ? std::string("%0D") : std::string(1, c);
        if (!openedNames.count(name) && !m_lines.count(name))
            m_lines[name].digest = std::move(entry.digest);
    }
    return {};
}

std::string RescueBag::lostRangesText(const RescueRun& run, const std::string& scanRoot) const
{
    std::string text;
    for (const FileRescueResult& file : run.files) {
        if (file.state != FileRescueState::Partial || !isBelow(file.entry, scanRoot))
            continue;
        text += payloadName(file.entry.substr(scanRoot.size()));
        for (const ByteRange& range : file.badRanges)
            text += ' ' + std::to_string(range.pos) + '+' + std::to_string(range.size);
        text += '\n';
    }
    return text;
}

std::string RescueBag::infoText(std::size_t partial) const
{
    std::string text;
    for (const auto& [tag, value] : m_settings.info)
        text += tag + ": " + value + '\n';
    if (partial > 0)
        text += "Internal-Sender-Description: a rescue of a damaged disc: " + std::to_string(partial)
            + (partial == 1 ? " file" : " files") + " could be copied only in part, their lost bytes zeros ("
            + LostRangesFileName + " names them and the byte ranges lost)\n";
    std::int64_t bytes = 0;
    for (const auto& [name, line] : m_lines) {
        if (line.size < 0)
            return text; // a copy of an earlier run this one did not meet: its size is not known
        bytes += line.size;
    }
    return text + "Payload-Oxum: " + std::to_string(bytes) + '.' + std::to_string(m_lines.size()) + '\n';
}

std::string RescueBag::sha512(const std::string& text) const
{
    const std::unique_ptr<Digest> digest = m_settings.digests->create(HashAlgorithm::Sha512);
    digest->update(text.data(), text.size());
    return digest->finish();
}

TargetError RescueBag::finish(const RescueRun& run, const std::string& scanRoot)
{
    if (TargetError error = takeUpEarlierManifest(); error.failed())
        return error;
    for (const FileRescueResult& file : run.files)
        if (isBelow(file.entry, scanRoot))
            if (const auto it = m_lines.find(payloadName(file.entry.substr(scanRoot.size()))); it != m_lines.end())
                it->second.size = file.size;
    std::string manifest;
    for (const auto& [name, line] : m_lines)
        manifest += line.digest + "  " + name + '\n';
    const std::string lost = lostRangesText(run, scanRoot);
    const std::size_t partial = static_cast<std::size_t>(std::count(lost.begin(), lost.end(), '\n'));
    const std::vector<std::pair<std::string, std::string>> tagFiles {
        { "bagit.txt", "BagIt-Version: 1.0\nTag-File-Character-Encoding: UTF-8\n" },
        { "bag-info.txt", infoText(partial) },
        { ManifestName, manifest },
    };
    std::string tagManifest;
    for (const auto& [name, text] : tagFiles) {
        if (TargetError error = m_folder.replaceText(name, text); error.failed())
            return error;
        tagManifest += sha512(text) + "  " + name + '\n';
    }
    if (partial > 0) {
        if (TargetError error = m_folder.replaceText(LostRangesFileName, lost); error.failed())
            return error;
        tagManifest += sha512(lost) + "  " + LostRangesFileName + '\n';
    } else if (TargetError error = m_folder.remove(LostRangesFileName); error.failed()) {
        return error;
    }
    return m_folder.replaceText(TagManifestName, tagManifest);
}

} // namespace orbitest
