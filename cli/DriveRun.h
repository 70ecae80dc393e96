#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace orbitest::cli {

// One run of orbitest-cli on one drive, in a process of its own: the same program with the same
// command and options but a single --drive, so that a drive's report is exactly the report of a
// run on that drive alone, and a disc that brings one run down brings down no other.
//
// The child runs in a process group of its own (a Ctrl+C at the terminal reaches the parent,
// which passes one stop on), writes its messages to a pipe that the parent reads (messages()),
// and its progress line as whole lines to another (ORBITEST_PROGRESS_FD, progress()).
class DriveRun {
public:
    // Starts the program at path (this program: /proc/self/exe) with arguments (after the
    // program's name). Its standard output is reportFd (-1: /dev/null). Throws std::runtime_error
    // when no process can be started.
    DriveRun(char letter, const std::string& path, const std::vector<std::string>& arguments, int reportFd);
    ~DriveRun();
    DriveRun(const DriveRun&) = delete;
    DriveRun& operator=(const DriveRun&) = delete;

    [[nodiscard]] char letter() const { return m_letter; }

    // The pipes to wait on while the run lasts (-1 once closed).
    [[nodiscard]] int messagesFd() const { return m_messages; }
    [[nodiscard]] int progressFd() const { return m_progress; }

    // Reads what the pipes hold now, without waiting: whole message lines are added to lines,
    // the last whole progress line is kept.
    void takeOutput(std::vector<std::string>& lines);
    [[nodiscard]] const std::string& progress() const { return m_progressLine; }

    // Asks the run to stop, as a first SIGINT at its terminal would: it writes the report of
    // what it checked and ends with status 3. Asked once; later calls do nothing.
    void stop();

    // Whether the process has ended (asked without waiting; once true, stays true). Its exit
    // status then: 0 to 4 as orbitest-cli's own; a process ended by a signal counts as stopped (3).
    [[nodiscard]] bool ended();
    [[nodiscard]] int exitStatus() const { return m_status; }

    // Waits for the process to end.
    void wait();

private:
    void reap(int waitStatus);

    char m_letter;
    pid_t m_pid = -1;
    int m_messages = -1;
    int m_progress = -1;
    std::string m_messagesPending;
    std::string m_progressPending;
    std::string m_progressLine;
    bool m_stopAsked = false;
    bool m_ended = false;
    int m_status = 0;
};

// The arguments of the run on letter: arguments without any --drive (and its value), with
// "--drive L" in front, and --report's pattern filled in (see reportName).
[[nodiscard]] std::vector<std::string> runArguments(
    const std::vector<std::string>& arguments, char letter, const std::string& discNumber = {});

// A report name from a pattern: %L the drive's letter, %N the disc's number (a station's count,
// from 1), %% a '%'. Anything else after '%' stays as it is.
[[nodiscard]] std::string reportName(const std::string& pattern, char letter, const std::string& discNumber = {});

} // namespace orbitest::cli
