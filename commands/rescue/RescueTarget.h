#pragma once

#include "RescueFiles.h"
#include "sectors/TargetError.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace orbitest {

// One file of the target folder open for writing.
class TargetFile {
public:
    virtual ~TargetFile() = default;
    // Writes all of data at offset (repeating short writes). Bytes around it stay as they were,
    // so a file sized with setSize and written in parts keeps holes where nothing was written.
    [[nodiscard]] virtual TargetError writeAt(std::int64_t offset, const char* data, std::size_t length) = 0;
    // Sets the file's size; growing it adds a hole (zeros that take no space).
    [[nodiscard]] virtual TargetError setSize(std::int64_t size) = 0;
    // Makes what was written so far durable before a map is written to say it was (fdatasync).
    [[nodiscard]] virtual TargetError sync() = 0;
    // Closes the file; a failure of the close is a failure of the writes.
    [[nodiscard]] virtual TargetError close() = 0;
};

// The rescue record of a target folder, open for the whole run.
class RecordFile {
public:
    virtual ~RecordFile() = default;
    // The record's text; nullopt when there is none yet. A read that fails, or a record larger
    // than maxBytes, sets error.
    [[nodiscard]] virtual std::optional<std::string> read(std::size_t maxBytes, TargetError& error) = 0;
    // Appends text at the record's end (making the record when there is none).
    [[nodiscard]] virtual TargetError append(const std::string& text) = 0;
    // Replaces the whole record by text as one step, as replaceText does; appends go on after it.
    [[nodiscard]] virtual TargetError replace(const std::string& text) = 0;
};

// What lies at a path of the target folder.
struct TargetEntry {
    enum class Kind { Missing, File, Other }; // Other: a directory, a link, a device, ...
    Kind kind = Kind::Missing;
    std::int64_t size = 0; // for a File
};

// The folder a rescue writes into. Paths are relative to it, in the program's Windows form
// ("DATA\FILE.BIN"); the folder translates them. Nothing is ever written through a link: a
// link met on the way to a path fails the call; a path that would lead onto the drive being
// rescued fails too.
class RescueTarget {
public:
    virtual ~RescueTarget() = default;

    // What is at path now (links are not followed: a link is Other).
    [[nodiscard]] virtual TargetEntry look(const std::string& path) = 0;
    // Creates the directory path and the missing ones above it; an existing one is fine.
    [[nodiscard]] virtual TargetError makeDirectory(const std::string& path) = 0;
    // Creates a new file at path (failing when anything is there), or opens the existing
    // regular file without changing it when existing; directories above are created as needed.
    [[nodiscard]] virtual std::unique_ptr<TargetFile> openFile(
        const std::string& path, bool existing, TargetError& error)
        = 0;

    // The content of the regular file at path when it holds at most maxBytes; nullopt when it is
    // missing. A read that fails, or a file too large, sets error.
    [[nodiscard]] virtual std::optional<std::string> readText(
        const std::string& path, std::size_t maxBytes, TargetError& error)
        = 0;
    // Replaces the file at path by text as one step: the text is written to replacementName(path)
    // beside it (a leftover of a replacement cut off before is written over), synced, and renamed
    // over path, so the file is either the old text or the new, never a mix.
    [[nodiscard]] virtual TargetError replaceText(const std::string& path, const std::string& text) = 0;
    // Opens the folder's rescue record (RescueRecordName) as the rescue's own file: a regular file,
    // never reached through a link, made when first appended to. The folder is the rescue's alone
    // from its opening on (a lock), so nothing else writes the record meanwhile.
    [[nodiscard]] virtual std::unique_ptr<RecordFile> openRecord(TargetError& error) = 0;
    // Makes every file written into the folder so far durable (syncfs), before the record says a
    // copy is whole.
    [[nodiscard]] virtual TargetError syncWritten() = 0;
    // Removes the file at path; a missing file is fine.
    [[nodiscard]] virtual TargetError remove(const std::string& path) = 0;

    // The path as the user knows it (the folder's native path joined with path), for reports.
    [[nodiscard]] virtual std::string displayPath(const std::string& path) const = 0;
    // displayPath as a function of its own, which a report may call once the folder is gone.
    [[nodiscard]] virtual TargetNamer namer() const = 0;
};

} // namespace orbitest
