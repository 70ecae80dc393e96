#pragma once

#include "engine/PackedTexts.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orbitest {

// The name of the rescue record in a target folder.
inline constexpr char RescueRecordName[] = ".orbitest-rescue";
// What a file's map is called beside it: the file's name and this.
inline constexpr char RescueMapSuffix[] = ".ddrescue-map";
// What a file replaced in one step (a map, the record) is written as first, beside it: "." + its
// name + this, renamed over it once written.
inline constexpr char ReplacementSuffix[] = ".orbitest-new";

// The name a replacement of the file at path (Windows form, relative) is written under first.
[[nodiscard]] std::string replacementName(const std::string& path);

// The names the rescue keeps its own files under, which no file of a disc may take: in the target
// folder itself the record and its replacement; beside each file copied (fileNames: the names of
// the files of one directory of the disc) its map and the map's replacement. True when name (a
// bare name, as listed) is one of them; atRoot says it lies in the target folder itself.
[[nodiscard]] bool isRescueOwnName(std::string_view name, bool atRoot, const std::set<std::string_view>& fileNames);

// A file that a rescue wrote.
struct RecordedFile {
    bool whole = false; // every byte of it was read; else a map beside it says what was
    std::int64_t size = 0;
};

// The rescue record of a target folder: which files and maps a rescue wrote there, so that a
// rerun goes on with them and never overwrites anything else.
//
// The record is a text file of one line a fact, in the order they became true; a later line about
// a path replaces an earlier one:
//     whole SIZE PATH      the file PATH (SIZE bytes) was copied whole
//     partial SIZE PATH    the file PATH was created, or rescued partly; its map may say more
//     map PATH             the map PATH was written by a rescue
// PATH is relative to the folder, in the program's Windows form; a control byte, a '%' and a
// byte of 127 or above stand as %XX. Lines that begin with '#' are comments. New facts are
// appended as they happen, so the record stays true after a crash; a last line cut off without
// its line break (a crash while it was written) is ignored.
class RescueRecord {
public:
    struct Reading;

    // Reads a record. A line that is none of the above refuses the whole record, so that a
    // damaged record never lets a rescue overwrite a file it did not write.
    [[nodiscard]] static Reading parse(std::string_view text);

    // The comment line a new record begins with.
    [[nodiscard]] static std::string heading();

    // The fact of path, or nullptr; valid until the next note.
    [[nodiscard]] const RecordedFile* file(std::string_view path) const;
    [[nodiscard]] bool isMap(const std::string& path) const { return m_maps.contains(path); }
    [[nodiscard]] std::size_t fileCount() const { return m_files.size(); }

    // The line of a fact (with its line break), as appended to the file.
    [[nodiscard]] static std::string fileLine(const std::string& path, const RecordedFile& file);
    [[nodiscard]] static std::string mapLine(const std::string& path);
    // Takes a fact in (after its line was appended).
    void noteFile(const std::string& path, const RecordedFile& file);
    void noteMap(const std::string& path);
    // Drops a map that was removed (its line stays in the file until the record is rewritten).
    void forgetMap(const std::string& path) { m_maps.erase(path); }

    // The whole record with one line a fact (for rewriting it shorter).
    [[nodiscard]] std::string format() const;
    // True when the record's text holds more lines than its facts (worth rewriting).
    [[nodiscard]] bool hasStaleLines() const { return m_lines > m_files.size() + m_maps.size(); }

private:
    // A file's fact, its path in m_paths; m_files is kept in the order of the paths' bytes, so
    // a record of a million files costs their paths' bytes and 24 bytes each.
    struct Fact {
        std::uint32_t path = 0;
        RecordedFile file;
    };
    [[nodiscard]] std::vector<Fact>::const_iterator place(std::string_view path) const;
    void sortFacts();

    PackedTexts m_paths;
    std::vector<Fact> m_files;
    std::set<std::string> m_maps;
    std::size_t m_lines = 0; // fact lines read or noted
};

struct RescueRecord::Reading {
    bool ok = false;
    RescueRecord record;
    std::string error; // when !ok, with the line number
};

} // namespace orbitest
