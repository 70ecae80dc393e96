#pragma once

#include "ChecksumListInput.h"
#include "ChecksumListOutput.h"
#include "CliOptions.h"
#include "report/Report.h"

#include "platform/DriveTable.h"
#include "report/file/ChecksumListFileWriter.h"
#include "report/file/OutputFile.h"
#include "session/CommandWorker.h"
#include "session/ScanSession.h"

#include <memory>
#include <optional>
#include <string>

namespace orbitest::cli {

// verify, hash and compare-content on the command line: their options checked and resolved
// before anything is scanned, then the command on the session.
class ContentRun {
public:
    // Resolves the content options' paths (--manifest, --output) against drives (that they
    // were given only to their command, misplacedOption has checked); drive is the drive to be
    // scanned. verify without --manifest looks for the disc's own list now, so that what it will
    // read is known before the run. Empty when the run can go ahead, else a usage error's text.
    [[nodiscard]] std::string prepare(const CliOptions& options, const DriveTable& drives, char drive);

    // Why hash's --output may not be written at all (a symbolic link): a usage error's text.
    [[nodiscard]] std::string outputRefusal() const;

    // Whether hash's --output can be written, tried before the disc is read: empty, or the error.
    [[nodiscard]] std::string checkOutput();

    // The file the command reads (verify's list) or writes (hash's list, standard output
    // included); nullopt when there is none (compare-content, or no list found).
    [[nodiscard]] std::optional<FileIdentity> listIdentity() const;

    // True when the list goes to standard output, so the report must go elsewhere.
    [[nodiscard]] bool listToStandardOutput() const { return m_listToStandardOutput; }

    // Reads verify's --manifest when it was given as a native path (ChecksumListInput.h); stop
    // ends a wait for its bytes. Its outcome is Read when there is nothing for this to read.
    [[nodiscard]] ListInput readList(const std::function<bool()>& stop);

    // Asked while the list's write waits for a reader (a FIFO, a full pipe).
    void setStopWaiting(const OutputFile::StopWaiting& stop);

    // Puts the content options, as prepared, into request.
    void fillIn(CommandRequest& request) const;

private:
    [[nodiscard]] std::string prepareList(const CliOptions& options, const DriveTable& drives, char drive);
    [[nodiscard]] std::string prepareOutput(const CliOptions& options, const DriveTable& drives, char drive);

    VerifyOptions m_verify;
    HashOptions m_hash;
    std::unique_ptr<ChecksumListWriter> m_writer;
    ChecksumListFileWriter* m_file = nullptr; // m_writer, when the list goes to a file
    StandardOutputListWriter* m_standardOutput = nullptr; // m_writer, when it goes there
    bool m_listToStandardOutput = false;
    std::string m_listNative; // verify: the native path of the list read, when there is one
    bool m_listReadHere = false; // verify: --manifest as a native path, read by readList()
    std::string m_listText; // what readList() read
};

} // namespace orbitest::cli
