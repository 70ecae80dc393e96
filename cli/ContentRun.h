#pragma once

#include "CliOptions.h"
#include "report/Report.h"

#include "platform/DriveTable.h"
#include "report/file/ChecksumListFileWriter.h"
#include "session/CommandWorker.h"
#include "session/ScanSession.h"

#include <memory>
#include <string>

namespace orbitest::cli {

// verify, hash and compare-content on the command line: their options checked and resolved
// before anything is scanned, then the command on the session.
class ContentRun {
public:
    // Checks that the content options (--manifest, --strict, --algorithm, --output) are given
    // only to their command, and resolves their paths against drives. Empty when the run can
    // go ahead, else a usage error's text.
    [[nodiscard]] std::string prepare(const CliOptions& options, const DriveTable& drives);

    // Whether hash's --output can be written, tried before the disc is read: empty, or the error.
    [[nodiscard]] std::string checkOutput() const;

    // True when the list goes to standard output, so the report must go elsewhere.
    [[nodiscard]] bool listToStandardOutput() const { return m_listToStandardOutput; }

    // Starts the content command on worker, over session (set up for content). False when the
    // guard refuses it; once it has run, lastOutcome().error says whether its input stopped it.
    bool start(CommandWorker& worker, ScanSession& session, ContentCommand command);

private:
    void run(ContentCommands& content, ContentCommand command);

    VerifyOptions m_verify;
    HashOptions m_hash;
    std::unique_ptr<ChecksumListWriter> m_writer;
    const ChecksumListFileWriter* m_file = nullptr; // m_writer, when the list goes to a file
    bool m_listToStandardOutput = false;
};

} // namespace orbitest::cli
