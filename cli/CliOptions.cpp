#include "CliOptions.h"

#include <charconv>

namespace orbitest::cli {

namespace {

char letterOf(const std::string& text)
{
    if (text.size() != 1)
        return 0;
    const char c = text.front();
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - 'a' + 'A');
    return (c >= 'A' && c <= 'Z') ? c : 0;
}

// A whole decimal number in 1..9, the range the settings dialog offers.
std::optional<int> settingValue(const std::string& text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < 1 || value > 9)
        return std::nullopt;
    return value;
}

class Parser {
public:
    explicit Parser(const std::vector<std::string>& arguments)
        : m_arguments(arguments)
    {
    }

    ParsedArguments run()
    {
        for (const auto& arg : m_arguments)
            m_help = m_help || arg == "--help" || arg == "-h";
        for (m_index = 0; m_index < m_arguments.size() && m_result.error.empty(); ++m_index)
            argument(m_arguments[m_index]);
        if (m_help)
            return { helpOptions(), {} };
        if (!m_result.error.empty())
            return m_result;
        CliOptions& o = m_result.options;
        if (o.action == CliAction::Scan && o.commandName.empty())
            m_result.error = "no command given (dirs, size, full, compare or compare-size)";
        return m_result;
    }

private:
    static CliOptions helpOptions()
    {
        CliOptions o;
        o.action = CliAction::Help;
        return o;
    }

    void argument(const std::string& arg)
    {
        if (arg == "--help" || arg == "-h")
            return;
        if (arg.rfind("--", 0) != 0 || arg.size() == 2) {
            positional(arg);
            return;
        }
        const auto equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        std::optional<std::string> inlineValue;
        if (equals != std::string::npos)
            inlineValue = arg.substr(equals + 1);
        option(name, inlineValue);
    }

    void positional(const std::string& arg)
    {
        CliOptions& o = m_result.options;
        if (!arg.empty() && arg.front() == '-') {
            m_result.error = "unknown option '" + arg + "'";
            return;
        }
        if (!o.commandName.empty()) {
            m_result.error = "more than one command given ('" + o.commandName + "', '" + arg + "')";
            return;
        }
        const auto command = commandNamed(arg);
        if (!command) {
            m_result.error = "unknown command '" + arg + "' (dirs, size, full, compare or compare-size)";
            return;
        }
        o.commandName = arg;
        o.command = *command;
    }

    void flag(const std::string& name, const std::optional<std::string>& inlineValue, const auto& set)
    {
        if (inlineValue) {
            m_result.error = "option " + name + " takes no value";
            return;
        }
        set();
    }

    std::optional<std::string> value(const std::string& name, const std::optional<std::string>& inlineValue)
    {
        if (inlineValue)
            return inlineValue;
        if (m_index + 1 >= m_arguments.size()) {
            m_result.error = "option " + name + " needs a value";
            return std::nullopt;
        }
        return m_arguments[++m_index];
    }

    void option(const std::string& name, const std::optional<std::string>& inlineValue)
    {
        CliOptions& o = m_result.options;
        if (name == "--json")
            return flag(name, inlineValue, [&] { o.json = true; });
        if (name == "--drives")
            return flag(name, inlineValue, [&] { o.action = CliAction::Drives; });
        if (name == "--mark-zero")
            return flag(name, inlineValue, [&] { o.markZero = true; });
        if (name == "--no-mark-zero")
            return flag(name, inlineValue, [&] { o.markZero = false; });
        if (name != "--drive" && name != "--map" && name != "--reference" && name != "--turns" && name != "--wait") {
            m_result.error = "unknown option '" + name + "'";
            return;
        }
        const auto text = value(name, inlineValue);
        if (!text)
            return;
        if (name == "--drive")
            driveOption(*text);
        else if (name == "--map")
            mapOption(*text);
        else if (name == "--reference")
            referenceOption(*text);
        else
            numberOption(name, *text);
    }

    void driveOption(const std::string& text)
    {
        const char letter = letterOf(text);
        if (!letter) {
            m_result.error = "--drive needs one drive letter A-Z, not '" + text + "'";
            return;
        }
        m_result.options.drive = letter;
    }

    void mapOption(const std::string& text)
    {
        const auto equals = text.find('=');
        const char letter = equals == std::string::npos ? 0 : letterOf(text.substr(0, equals));
        if (!letter || equals + 1 >= text.size()) {
            m_result.error = "--map needs L=DIR with a drive letter A-Z and a directory, not '" + text + "'";
            return;
        }
        m_result.options.maps.emplace_back(letter, text.substr(equals + 1));
    }

    void referenceOption(const std::string& text)
    {
        if (text.empty()) {
            m_result.error = "--reference needs a directory";
            return;
        }
        m_result.options.reference = text;
    }

    void numberOption(const std::string& name, const std::string& text)
    {
        const auto number = settingValue(text);
        if (!number) {
            m_result.error = name + " needs a whole number from 1 to 9, not '" + text + "'";
            return;
        }
        (name == "--turns" ? m_result.options.turns : m_result.options.wait) = *number;
    }

    const std::vector<std::string>& m_arguments;
    std::size_t m_index = 0;
    bool m_help = false;
    ParsedArguments m_result;
};

} // namespace

ParsedArguments parseArguments(const std::vector<std::string>& arguments)
{
    return Parser(arguments).run();
}

std::optional<ScanCommand> commandNamed(const std::string& name)
{
    if (name == "dirs")
        return ScanCommand::DirectoryStructure;
    if (name == "size")
        return ScanCommand::SizeScan;
    if (name == "full")
        return ScanCommand::FullScan;
    if (name == "compare")
        return ScanCommand::FullCompare;
    if (name == "compare-size")
        return ScanCommand::SizeCompare;
    return std::nullopt;
}

bool isCompare(ScanCommand command)
{
    return command == ScanCommand::FullCompare || command == ScanCommand::SizeCompare;
}

const char* usageText()
{
    return R"(Usage: orbitest-cli [options] COMMAND

Checks that a disc (or any mounted tree) can be read back, the way the Orbitest window does.

Commands:
  dirs           directory-structure scan: list every directory
  size           size scan: also open every file and take its size
  full           full scan: also read every file to its end
  compare        full scan below the reference directory's path, then report every
                 reference entry the scan did not record
  compare-size   the same with a size scan

Options:
  --drive L      drive to scan
  --map L=DIR    map drive letter L to directory DIR (repeatable; wins over the table)
  --reference P  reference directory of the compare commands, in Windows form
                 (C:\Data\Disc1) or as a native absolute path
  --turns N      failed existence checks tolerated before a directory fails (1-9; default 3)
  --wait S       seconds one 2048-byte block may take (1-9; default 2)
  --mark-zero | --no-mark-zero
                 count files of length 0 as failed (default: no)
  --json         print one JSON object instead of text
  --drives       print the drive table and exit
  --help         print this text and exit

Exit status: 0 nothing failed and nothing unmatched; 1 something failed or is unmatched;
2 usage or settings error (nothing scanned); 3 stopped by SIGINT or SIGTERM (the report is
still printed; the file being read is finished first, a second signal ends the program at once).
)";
}

} // namespace orbitest::cli
