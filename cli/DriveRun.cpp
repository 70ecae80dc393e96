/*
 * Starts a child process for one drive and follows it to its end. runArguments() and reportName()
 * turn the command line into the child's, then the constructor spawns it with its standard error
 * and progress line on two pipes. The owner keeps calling takeOutput() to drain the pipes and
 * ended() to learn of the exit; exitStatus() means something once ended() is true. Output written
 * just before the exit can still be in the pipes then, so they are read until both descriptors are
 * -1.
 */
#include "DriveRun.h"

#include "CliOptions.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orbitest::cli {
namespace {

// Where the child finds its progress pipe (ORBITEST_PROGRESS_FD names it).
constexpr int ChildProgressFd = 3;

// Setting fd to -1 makes a second call harmless and tells takeOutput() to leave that pipe alone.
void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Appends what fd holds now to pending; false once the writer has closed it (or it failed).
bool readAvailable(int fd, std::string& pending)
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            pending.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        // Reached on end of file or an error. An empty pipe with a live writer gives EAGAIN, which
        // counts as still open; a read of 0 bytes gives false. Bytes read earlier in the loop are
        // already in pending in either case.
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

// Moves the whole lines of pending to lines; the rest stays for the next read.
void takeLines(std::string& pending, std::vector<std::string>& lines)
{
    // With pending "a\nb\nc", lines gains "a" and "b", and "c" stays until its newline arrives.
    std::size_t start = 0;
    for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(pending.substr(start, end - start));
    pending.erase(0, start);
}

bool isOption(const std::string& argument, std::string_view name)
{
    // The name must be followed by the end or by '=', so for "drive" both "--drive" and
    // "--drive=E" match while "--drives" does not.
    return argument.size() > 2 + name.size() - 1 && argument.compare(0, 2, "--") == 0
        && argument.compare(2, name.size(), name) == 0
        && (argument.size() == 2 + name.size() || argument[2 + name.size()] == '=');
}

} // namespace

std::string reportName(const std::string& pattern, char letter, const std::string& discNumber)
{
    std::string name;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A '%' at the very end has nothing after it and is copied as it is. For letter E and disc
        // number 2, "%L-%N.txt" gives "E-2.txt".
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            name += pattern[i];
            continue;
        }
        const char next = pattern[i + 1];
        if (next == 'L')
            name += letter;
        else if (next == 'N')
            name += discNumber;
        else if (next == '%')
            name += '%';
        else {
            // The index is not moved past the next character here, so the following round copies
            // it: "%x" stays "%x".
            name += pattern[i];
            continue;
        }
        // Skips the character after '%', so the second '%' of "%%L" cannot start a pattern of its
        // own and the result is "%L".
        ++i;
    }
    return name;
}

std::vector<std::string> runArguments(
    const std::vector<std::string>& arguments, char letter, const std::string& discNumber)
{
    // The drive goes in front because after a "--" in arguments it would no longer be read as an
    // option.
    std::vector<std::string> result { "--drive", std::string(1, letter) };
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            result.push_back(argument);
            continue;
        }
        if (optionsEnded || argument.size() < 3 || argument.compare(0, 2, "--") != 0) {
            result.push_back(argument);
            continue;
        }
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const bool valueAttached = equals != std::string::npos;
        // The next argument is taken as the value even if it starts with "--", so it must be
        // consumed here and not looked at as an option.
        const bool valueFollows = !valueAttached && optionTakesValue(name) && i + 1 < arguments.size();
        std::string value = valueAttached ? argument.substr(equals + 1) : valueFollows ? arguments[i + 1] : "";
        if (valueFollows)
            ++i;
        if (isOption(argument, "drive"))
            continue;
        if (name == "report")
            value = reportName(value, letter, discNumber);
        // A value attached with '=' is passed on as a separate argument: for letter F, "verify
        // --drive=E --report=%L.txt" becomes "--drive F verify --report F.txt".
        result.push_back("--" + name);
        if (valueAttached || valueFollows)
            result.push_back(value);
    }
    return result;
}

DriveRun::DriveRun(char letter, const std::string& path, const std::vector<std::string>& arguments, int reportFd)
    : m_letter(letter)
{
    int messages[2];
    int progress[2];
    // Close-on-exec keeps these descriptors out of other children. A sibling holding a write end
    // would keep this pipe from reaching end of file after its own child has gone.
    if (::pipe2(messages, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("cannot start a run: ") + std::strerror(errno));
    if (::pipe2(progress, O_CLOEXEC) != 0) {
        // close() may change errno, so the reason is saved first.
        const int error = errno;
        ::close(messages[0]);
        ::close(messages[1]);
        throw std::runtime_error(std::string("cannot start a run: ") + std::strerror(error));
    }
    const int nullFd = reportFd < 0 ? ::open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 do not carry close-on-exec, so these three survive into the program
    // while the originals close.
    posix_spawn_file_actions_adddup2(&actions, reportFd < 0 ? nullFd : reportFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, messages[1], STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, progress[1], ChildProgressFd);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 means a new group with the child's own process id.
    posix_spawnattr_setpgroup(&attributes, 0);
    // The parent's stop signals are handled, not ignored, so the child starts with their defaults
    // and installs its own; a blocked mask is not passed on either.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> environment;
    // A value inherited from this process's own environment is dropped, so the child finds a
    // single ORBITEST_PROGRESS_FD.
    for (char** variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, "ORBITEST_PROGRESS_FD=", 21) != 0)
            environment.emplace_back(*variable);
    environment.push_back("ORBITEST_PROGRESS_FD=" + std::to_string(ChildProgressFd));
    // The pointers are taken once environment is complete, since a growing vector moves its
    // strings. The same holds for words and argv below.
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> words { path };
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    const int spawned = posix_spawn(&m_pid, path.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(messages[1]);
    ::close(progress[1]);
    if (nullFd >= 0)
        ::close(nullFd);
    // posix_spawn returns the error number instead of setting errno. The destructor does not run
    // when a constructor throws, so the read ends are closed by hand.
    if (spawned != 0) {
        ::close(messages[0]);
        ::close(progress[0]);
        throw std::runtime_error(std::string("cannot start a run: ") + std::strerror(spawned));
    }
    // With the write ends closed here, end of file comes when the child side closes its own.
    // Non-blocking mode lets readAvailable() return once a pipe is empty.
    m_messages = messages[0];
    m_progress = progress[0];
    ::fcntl(m_messages, F_SETFL, O_NONBLOCK);
    ::fcntl(m_progress, F_SETFL, O_NONBLOCK);
}

DriveRun::~DriveRun()
{
    if (!m_ended && m_pid > 0) {
        // A run is never left behind: asked to stop, then waited for.
        stop();
        wait();
    }
    closeFd(m_messages);
    closeFd(m_progress);
}

void DriveRun::takeOutput(std::vector<std::string>& lines)
{
    // A last message without a newline would stay in pending for good, so it gets one when the
    // pipe closes.
    if (m_messages >= 0 && !readAvailable(m_messages, m_messagesPending)) {
        closeFd(m_messages);
        if (!m_messagesPending.empty())
            m_messagesPending += '\n';
    }
    takeLines(m_messagesPending, lines);
    if (m_progress >= 0 && !readAvailable(m_progress, m_progressPending))
        closeFd(m_progress);
    std::vector<std::string> progressLines;
    takeLines(m_progressPending, progressLines);
    // Earlier progress lines are out of date and dropped; without a new whole line the previous
    // one stays.
    if (!progressLines.empty())
        m_progressLine = progressLines.back();
}

void DriveRun::stop()
{
    // Once the process has been reaped its id may belong to another process, so no signal is sent
    // after m_ended.
    if (m_stopAsked || m_ended || m_pid <= 0)
        return;
    m_stopAsked = true;
    ::kill(m_pid, SIGTERM);
}

void DriveRun::reap(int waitStatus)
{
    m_ended = true;
    if (WIFEXITED(waitStatus))
        m_status = WEXITSTATUS(waitStatus);
    else
        m_status = 3;
}

bool DriveRun::ended()
{
    if (m_ended)
        return true;
    int status = 0;
    // WNOHANG gives 0 while the child runs. A child can be reaped once, which is why m_ended is
    // tested before asking again.
    const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
    if (done == m_pid)
        reap(status);
    return m_ended;
}

void DriveRun::wait()
{
    while (!m_ended) {
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, 0);
        if (done == m_pid)
            reap(status);
        else if (done < 0 && errno != EINTR)
            break;
    }
}

} // namespace orbitest::cli
