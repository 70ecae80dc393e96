#pragma once

#include "RescueFiles.h"
#include "RescueResults.h"
#include "RescueTarget.h"
#include "checksums/Digest.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orbitest {

// What a rescue into a BagIt bag writes into bag-info.txt besides the payload's size.
struct RescueBagSettings {
    DigestFactory* digests = nullptr; // computes the manifest's SHA-512 checksums; required
    // Tags naming the disc, the date and the program, in their order ("Source-Organization",
    // "External-Identifier", "Bagging-Date", "Bag-Software-Agent", ...).
    std::vector<std::pair<std::string, std::string>> info;
};

// The tag file that names the files of a bag rescued only in part, each with its lost ranges.
inline constexpr char LostRangesFileName[] = "rescue-lost-ranges.txt";

// The target folder of a rescue made a BagIt bag (RFC 8493) as the rescue copies into it: the
// copies go below data/, the rescue's maps below rescue-maps/ (tag files, never payload), and the
// SHA-512 checksum of each copy is computed from the bytes as they pass to it, never read back:
// blocks written in order are hashed at once, those written ahead of a gap are held until the
// gap is filled or the copy is closed (what was never written is zeros, the holes of the copy).
// A copy continued from an earlier run holds bytes this run never saw: it is read back once,
// when it is closed. finish() then writes the manifest (the copies of earlier runs that were not
// opened again keep their lines), bagit.txt, bag-info.txt, the lost ranges and the tag manifest.
class RescueBag final : public RescueTarget {
public:
    RescueBag(RescueTarget& folder, RescueBagSettings settings);

    // The bag's tag files, after the rescue has run (run: what it did, file by file); false with
    // error when one cannot be written or the earlier manifest cannot be read.
    // scanRoot: the rescue's (Windows form, ending with '\').
    [[nodiscard]] TargetError finish(const RescueRun& run, const std::string& scanRoot);

    // The payload's path of a rescue path ("DATA\A.BIN" -> "data\DATA\A.BIN"), the maps' below
    // rescue-maps\.
    [[nodiscard]] static std::string inBag(const std::string& path);

    TargetEntry look(const std::string& path) override { return m_folder.look(inBag(path)); }
    TargetError makeDirectory(const std::string& path) override { return m_folder.makeDirectory(inBag(path)); }
    std::unique_ptr<TargetFile> openFile(const std::string& path, bool existing, TargetError& error) override;
    std::optional<std::string> readText(const std::string& path, std::size_t maxBytes, TargetError& error) override
    {
        return m_folder.readText(inBag(path), maxBytes, error);
    }
    TargetError replaceText(const std::string& path, const std::string& text) override
    {
        return m_folder.replaceText(inBag(path), text);
    }
    std::unique_ptr<RecordFile> openRecord(TargetError& error) override { return m_folder.openRecord(error); }
    TargetError syncWritten() override { return m_folder.syncWritten(); }
    TargetError remove(const std::string& path) override { return m_folder.remove(inBag(path)); }
    std::string displayPath(const std::string& path) const override { return m_folder.displayPath(inBag(path)); }
    TargetNamer namer() const override
    {
        return [folder = m_folder.namer()](std::string_view path) { return folder(inBag(std::string(path))); };
    }

    // A copy's checksum once it is closed (empty: it could not be computed), by rescue path.
    void copied(const std::string& path, std::string digest);

private:
    struct Line {
        std::string digest;
        std::int64_t size = -1; // -1: not known in this run
    };
    [[nodiscard]] TargetError takeUpEarlierManifest();
    [[nodiscard]] std::string lostRangesText(const RescueRun& run, const std::string& scanRoot) const;
    [[nodiscard]] std::string infoText(std::size_t partial) const;
    [[nodiscard]] std::string sha512(const std::string& text) const;

    RescueTarget& m_folder;
    RescueBagSettings m_settings;
    std::map<std::string, Line> m_lines; // by payload name ("data/DIR/A.BIN"), as the manifest has them
    std::map<std::string, bool> m_opened; // rescue paths opened in this run: whether a checksum came
};

} // namespace orbitest
