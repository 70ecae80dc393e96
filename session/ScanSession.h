#pragma once

#include "RunRecord.h"
#include "WatchedFileSystem.h"

#include "commands/CommandTable.h"
#include "commands/content/ContentCommands.h"
#include "commands/scan/ScanCommands.h"

#include "engine/FileSystem.h"
#include "engine/ScanEngine.h"
#include "engine/ScanState.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orbitest {

// One program's scan: the scan state, the file system and clock the walks read, the engine and
// the commands over them, wired once for the window and the command line alike. The front end
// makes the file system and the clock (the platform layer's, or a test's) and hands them over;
// the session keeps them for as long as it lives.
class ScanSession {
public:
    // boxes must outlive the session (or be replaced first); reference may be nullptr until set.
    // fs and clock must not be null.
    ScanSession(std::unique_ptr<FileSystem> fs, std::unique_ptr<Clock> clock, MessageBoxes& boxes,
        ReferenceDirectory* reference = nullptr);
    // The same without boxes of its own, for a front end whose CommandWorker puts its own (the
    // window's): until then a box shows nothing and a question is answered No.
    ScanSession(std::unique_ptr<FileSystem> fs, std::unique_ptr<Clock> clock, ReferenceDirectory* reference);
    ScanSession(const ScanSession&) = delete;
    ScanSession& operator=(const ScanSession&) = delete;

    [[nodiscard]] ScanState& state() { return m_state; }
    [[nodiscard]] const ScanState& state() const { return m_state; }
    // The file system the front end handed over.
    [[nodiscard]] FileSystem& fileSystem() { return m_fs.inner(); }
    // Counts the walks' calls of it, so another thread can tell one that waits for the disc.
    [[nodiscard]] const CallCounter& fileSystemCalls() const { return m_fs.calls(); }
    [[nodiscard]] Clock& clock() { return *m_clock; }
    [[nodiscard]] ScanEngine& engine() { return m_engine; }
    [[nodiscard]] ScanCommands& commands() { return m_commands; }
    [[nodiscard]] const ScanCommands& commands() const { return m_commands; }

    // Sets up the content commands: they read reference files beside the file pass, on a thread
    // of their own, through referenceFs (a file system of their own over the same drives), and
    // take their checksums from digests. Neither may be null.
    void setUpContent(std::unique_ptr<FileSystem> referenceFs, std::unique_ptr<DigestFactory> digests);
    // The content commands; nullptr until set up.
    [[nodiscard]] ContentCommands* content() { return m_content.get(); }
    [[nodiscard]] const ContentCommands* content() const { return m_content.get(); }

    // The command table's guard for command (CommandRow::canStart) over this session's commands.
    [[nodiscard]] bool canStart(Command command);
    // Runs the request's command to its end on the calling thread through its row, and keeps the
    // record of the run (lastRun()): the drive and scan root it started with, the texts of the
    // boxes it showed, when it ended, its outcome, and, when it ended with an exception (which
    // goes on to the caller), the exception's text as its error.
    const CommandOutcome& run(const CommandRequest& request);
    // The record of the last command run(); nullptr before the first.
    [[nodiscard]] const RunRecord* lastRun() const { return m_lastRun ? &*m_lastRun : nullptr; }
    // Notes in the last run's record that a stop was confirmed while it ran (CommandWorker does,
    // as it hands the run's end to the front end).
    void noteStopped();
    // The outcome of the last command run(); a default one before the first.
    [[nodiscard]] const CommandOutcome& lastOutcome() const { return m_lastRun ? m_lastRun->outcome : m_noOutcome; }

    // What the commands may ask of the front end from now on (FrontEnd.h); it must outlive the
    // session or be replaced first. Until set, a command that asks does not start.
    void setFrontEnd(FrontEnd& frontEnd) { m_frontEnd = &frontEnd; }

    // Where the commands' and the walks' message boxes go from now on.
    void setMessageBoxes(MessageBoxes& boxes) { m_boxes.target = &boxes; }
    [[nodiscard]] MessageBoxes& messageBoxes() const { return *m_boxes.target; }

private:
    [[nodiscard]] CommandSet commandSet();

    struct BoxRelay final : MessageBoxes {
        void plain(const std::string& text) override
        {
            note(text);
            target->plain(text);
        }
        bool confirm(const std::string& text) override { return target->confirm(text); }
        void information(const std::string& text) override { target->information(text); }
        void errorReport(const std::string& text) override
        {
            note(text);
            target->errorReport(text);
        }
        void note(const std::string& text)
        {
            if (shown)
                shown->push_back(text);
        }
        MessageBoxes* target = nullptr;
        std::vector<std::string>* shown = nullptr; // the running command's record's messages
    };
    // Ends the running command's record: its error (empty when it ran) and when it ended.
    void endRecord(std::string error);

    SilentMessageBoxes m_noBoxes;
    WatchedFileSystem m_fs;
    std::unique_ptr<Clock> m_clock;
    BoxRelay m_boxes;
    ScanState m_state;
    ScanEngine m_engine;
    ScanCommands m_commands;
    std::unique_ptr<FileSystem> m_referenceFs;
    std::unique_ptr<DigestFactory> m_digests;
    std::unique_ptr<ContentCommands> m_content;
    FrontEnd* m_frontEnd = nullptr;
    std::optional<RunRecord> m_lastRun;
    CommandOutcome m_noOutcome;
};

} // namespace orbitest
