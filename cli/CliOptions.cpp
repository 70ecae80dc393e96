/*
 * Turns a command line into a ParsedArguments and writes the --help text, both from the one
 * Options table. parseArguments answers help and version first, lets QCommandLineParser split the
 * rest, then hands the positional arguments and after them the options to an OptionReader, which
 * checks each value and fills the result. The first error found is the one reported.
 * misplacedOption is a separate step on the parsed options, comparing the names that were given
 * with what the chosen command needs. Text passes through Qt as Latin-1, so that an argument's
 * bytes come out as they went in.
 */
#include "CliOptions.h"

#include "checksums/ChecksumListFile.h"
#include "engine/DriveLetters.h"

#include <QCommandLineParser>
#include <QStringList>

#include <charconv>
#include <initializer_list>
#include <map>
#include <string_view>

namespace orbitest::cli {

namespace {

// The commands as the errors list them: "dirs, size, ... or compare-content".
std::string commandList()
{
    // The predicate accepts every row, so a command added to the table appears in the error
    // messages without a change here.
    return commandNames([](const CommandRow&) { return true; }, " or ");
}

// An option as --help shows it and the parser takes it. Options that belong to some commands
// only say which (forCommand); given to another, they are a usage error.
struct OptionDefinition {
    // Without the leading dashes, in the form the parser reports names; optionNamed and
    // misplacedOption compare against it directly.
    const char* name;
    const char* valueName; // nullptr for a flag
    const char* label; // what --help shows in the option column; nullptr: "--name VALUE"; "": shown with the one before
    // May be nullptr only together with an empty label: usageText skips such an entry before it
    // would build a string_view from the pointer.
    const char* help; // its lines separated by '\n'
    // Serves twice in misplacedOption: it tests the chosen command's row, and it then selects the
    // commands named in the error.
    bool (*forCommand)(const CommandRow& row); // nullptr: for every command
};

// This and the predicates after it are plain functions so that their addresses can stand in the
// constexpr table. Each reads one need of the row, so which commands take an option is decided in
// the command table.
bool needsReference(const CommandRow& row)
{
    return row.needs.reference;
}

// Governs --manifest and --strict; usageText looks at the same need to decide which command's help
// gets the list names appended.
bool takesChecksumList(const CommandRow& row)
{
    return row.needs.checksumList;
}

// Stands for the whole group of list-writing options: --algorithm and --format hang on it as well
// as --output.
bool writesOutputFile(const CommandRow& row)
{
    return row.needs.outputFile;
}

// Governs --to and the options that only make sense along with it: --only-damaged, --bag,
// --retries and --max-time.
bool writesIntoAFolder(const CommandRow& row)
{
    return row.needs.targetFolder;
}

// Governs --image and --map-file.
bool readsTheMedium(const CommandRow& row)
{
    return row.needs.medium;
}

// The options, in the order --help lists them.
constexpr OptionDefinition Options[] = {
    { "drive", "L", nullptr, "drive to scan (default: the stored setting)", nullptr },
    { "map", "L=DIR", nullptr, "map drive letter L to directory DIR (repeatable; wins over the table)", nullptr },
    { "reference", "P", nullptr,
        "reference directory of the compare commands, in Windows form\n"
        "(C:\\Data\\Disc1; no \"..\" or link may leave the drive) or as a native absolute\n"
        "path, read where it really is: links resolved, then written in the form of\n"
        "the drive whose root is its longest prefix",
        needsReference },
    { "turns", "N", nullptr,
        "how forgiving the walk is of directories a listing names but that then\n"
        "cannot be found: the first starts the count, N more are tolerated, the next\n"
        "fails the directory being listed (1-9; default: the stored setting, else 3)",
        nullptr },
    { "wait", "S", nullptr,
        "seconds one 2048-byte block may take (1-9; default: the stored setting,\n"
        "else 2)",
        nullptr },
    { "mark-zero", nullptr, "--mark-zero | --no-mark-zero",
        "count files of length 0 as failed, or not (default: the stored setting,\n"
        "else not)",
        nullptr },
    { "no-mark-zero", nullptr, "", nullptr, nullptr },
    { "fail-on-slow", nullptr, nullptr,
        "exit with status 1 when a read was slow or weak: slower than --wait (the\n"
        "rescue and surface read on), or within it but ten times slower than the\n"
        "run's typical read and slower than 0.25 s (a weak area of the disc, named\n"
        "in the report); only for a command that reads (full, compare, verify,\n"
        "hash, compare-content, rescue, surface)",
        nullptr },
    { "json", nullptr, nullptr, "print one JSON object instead of text", nullptr },
    { "report", "FILE", nullptr,
        "write the report to FILE instead of standard output (replaced whole,\n"
        "never left half-written; /dev/stdout and /dev/fd/N are written as they\n"
        "are; never through a symbolic link, never onto the checksum list)",
        nullptr },
    { "manifest", "PATH", nullptr,
        "verify: the checksum list (native path or Windows form; a pipe, FIFO or\n"
        "/dev/stdin is read to its end)",
        takesChecksumList },
    { "strict", nullptr, nullptr, "verify: files the list does not name fail", takesChecksumList },
    { "algorithm", "A", "--algorithm sha256|sha512|sha1|md5|blake2b",
        "hash: the checksum of the list (default: sha256; a BLAKE2b list is\n"
        "best named B2SUMS or *.b2, so that verify tells it from SHA-512)",
        writesOutputFile },
    { "format", "F", "--format coreutils|hashdeep",
        "hash: the list's form: coreutils' lines (default), or a hashdeep list (of\n"
        "md5, sha1 or sha256) that hashdeep -l -r -a -k LIST . accepts in the scan\n"
        "root",
        writesOutputFile },
    { "output", "FILE", nullptr,
        "hash: write the list to FILE (as --report writes); default: standard\n"
        "output, and the report then goes to standard error",
        writesOutputFile },
    { "to", "DIR", nullptr,
        "rescue: the folder to copy to, native or in Windows form (created when\n"
        "missing; not on the drive being rescued, however reached; never written\n"
        "through a symbolic link; one rescue a folder at a time)",
        writesIntoAFolder },
    { "only-damaged", nullptr, nullptr, "rescue: copy only the files that cannot be read cleanly", writesIntoAFolder },
    { "bag", nullptr, nullptr,
        "rescue: make DIR a BagIt bag as it copies: the copies below DIR/data/, a\n"
        "sha512 manifest of the bytes as copied, bag-info.txt naming the disc, and\n"
        "rescue-lost-ranges.txt naming what was lost of a file copied in part",
        writesIntoAFolder },
    { "retries", "N", nullptr,
        "rescue: N more passes over what is still unread, alternating direction\n"
        "(0-99; default 0)",
        writesIntoAFolder },
    { "max-time", "S", nullptr, "rescue: seconds one file's reading may take at most (default: no limit)",
        writesIntoAFolder },
    { "image", "FILE", nullptr,
        "surface: read the disc image (or block device) FILE instead of the\n"
        "drive's medium; its files are named below \\",
        readsTheMedium },
    { "map-file", "F", nullptr,
        "surface: write a GNU ddrescue mapfile of the whole medium to F (replaced\n"
        "whole; only a mapfile of an earlier surface scan is ever replaced)",
        readsTheMedium },
    { "no-catalogue", nullptr, nullptr, "do not record this run in the disc catalogue", nullptr },
    { "catalogue", "URL", nullptr,
        "the disc catalogue: an SQLite file, or postgresql://[user@]host[:port]/db\n"
        "shared by several workstations (never with a password: ~/.pgpass, a\n"
        "service file or PGPASSWORD; default: $ORBITEST_CATALOGUE, else\n"
        "$XDG_DATA_HOME/Orbitest/catalogue.sqlite)",
        nullptr },
    { "label", "TEXT", nullptr,
        "the label of this physical copy of the disc (\"Box 3/17\"), so that two\n"
        "copies of one edition keep separate histories",
        nullptr },
    { "fail-on-decline", nullptr, nullptr,
        "exit with status 1 when the run shows the disc declining against its\n"
        "earlier scans in the catalogue",
        nullptr },
    { "metrics", "FILE", nullptr,
        "write the run's figures to FILE in Prometheus's text format (for\n"
        "node_exporter's textfile collector), replaced atomically",
        nullptr },
    { "due", "DAYS", nullptr, "history: only the discs not checked for DAYS days", nullptr },
    { "import", "REPORT", nullptr,
        "history: add a saved JSON report to the catalogue, as a scan of the\n"
        "disc now in --drive L (or of --image FILE)",
        nullptr },
    { "eject", nullptr, nullptr, "station: take each disc out once its check has ended and is recorded", nullptr },
    { "label-from", "SOURCE", nullptr,
        "station: each disc's label: counter:PREFIX numbers them (PREFIX1, PREFIX2,\n"
        "...); else a shell command whose first line of output is the label\n"
        "(ORBITEST_DRIVE and ORBITEST_DISC_NUMBER say which disc)",
        nullptr },
    { "drives", nullptr, nullptr, "print the drive table and exit", nullptr },
    { "version", nullptr, nullptr, "print the version and exit", nullptr },
    { "help", nullptr, nullptr, "print this text and exit", nullptr },
};

// A linear search for the exact name, without dashes. nullptr means the table has no such option.
const OptionDefinition* optionNamed(std::string_view name)
{
    for (const OptionDefinition& definition : Options)
        if (name == definition.name)
            return &definition;
    return nullptr;
}

// The names verify looks for, from the one table of them, wrapped as a help text's lines.
std::string listNamesHelp()
{
    // The most characters a wrapped line may hold, not counting the indent that appendHelpItem
    // puts before it.
    constexpr std::size_t Width = 62;
    std::string text = "\nthe first of:";
    // The length of the current line. The text starts with a newline, which takes no room on the
    // line, so 1 is taken off: 14 characters give 13.
    std::size_t line = text.size() - 1;
    const std::string names = checksumListNamesText();
    for (std::size_t at = 0; at < names.size();) {
        const std::size_t comma = names.find(", ", at);
        // The word keeps its comma but not the blank after it. From "A, B" the first round finds
        // the comma at 1, takes "A," and moves on to 3; the second finds none, takes "B" and ends
        // the loop.
        const std::string word = names.substr(at, comma == std::string::npos ? std::string::npos : comma + 1 - at);
        at = comma == std::string::npos ? names.size() : comma + 2;
        // The 1 is the blank that would go before the word. After the 13 characters of the
        // opening, a word of 48 still fits (13 + 1 + 48 = 62) and one of 49 starts a new line. A
        // word longer than Width is never split; it gets a line that runs over.
        if (line + 1 + word.size() > Width) {
            text += '\n';
            line = 0;
        } else {
            text += ' ';
            ++line;
        }
        text += word;
        line += word.size();
    }
    return text;
}

// One item of --help: the label in a column of its own, the help's lines beside it from column
// 17 on, the label on a line of its own where it leaves no blank before that column.
void appendHelpItem(std::string& text, const std::string& label, std::string_view help)
{
    constexpr std::size_t Column = 17;
    text += "  " + label;
    // The two blanks before the label count too. A label of 14 characters ends at 16 and is padded
    // with one blank; one of 15 reaches 17 and would touch the help, so the help starts on the
    // next line.
    if (2 + label.size() < Column)
        text.append(Column - 2 - label.size(), ' ');
    else
        text += '\n' + std::string(Column, ' ');
    for (std::size_t at = 0;;) {
        // On the last line find gives npos; end - at is then a huge count, which substr cuts to
        // what is left. Each item therefore ends with exactly one newline, whether its help has
        // one line or several.
        const std::size_t end = help.find('\n', at);
        text += help.substr(at, end - at);
        text += '\n';
        if (end == std::string_view::npos)
            break;
        // Only reached when another line follows, so no indent is left hanging after the last one.
        text.append(Column, ' ');
        at = end + 1;
    }
}

// Arguments are bytes, not necessarily UTF-8 (a directory's name). Latin-1 carries every byte
// through QString and back unchanged, and the option names are ASCII.
QString fromBytes(const std::string& bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The way back from fromBytes. It is lossless only for characters up to U+00FF, which holds for
// anything fromBytes made and for the ASCII option names.
std::string toBytes(const QString& text)
{
    return text.toLatin1().toStdString();
}

// Returns 0 for anything but a single character, so "C:" is refused as well as "". Callers take 0
// to mean that there is no valid letter.
char letterOf(const std::string& text)
{
    if (text.size() != 1)
        return 0;
    return upperDriveLetter(text.front());
}

// A whole decimal number in lowest..highest; by default 1..9, the range the settings dialog offers.
std::optional<int> wholeNumber(const std::string& text, int lowest = 1, int highest = 9)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // All four conditions are needed: ec catches an empty text, a text with no leading number and
    // a number too large for int; ptr != end catches trailing characters, as in "5x". from_chars
    // skips no blanks and takes no plus sign, so " 5" and "+5" are refused too.
    if (ec != std::errc() || ptr != end || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

// False for a flag and also for a name that is not in the table.
bool takesValue(const std::string& name)
{
    const OptionDefinition* definition = optionNamed(name);
    return definition && definition->valueName != nullptr;
}

// Looks at the raw arguments before the parser has seen them, comparing whole words. What follows
// "--" is positional by convention, so the search ends there: "-- --help" does not ask for help.
bool given(const std::vector<std::string>& arguments, std::initializer_list<std::string_view> names)
{
    for (const auto& arg : arguments) {
        if (arg == "--")
            return false;
        for (const auto name : names)
            if (arg == name)
                return true;
    }
    return false;
}

// The parser's complaint in this program's words. An unknown option is named as it was
// written (the parser splits "-xyz" into the letters x, y, z); the parser names the option
// whose value is missing or unwanted between quotes.
std::string parseError(const QCommandLineParser& parser, const std::vector<std::string>& arguments)
{
    // Unknown options are handled first because here the user's own spelling can be recovered from
    // the arguments, which the parser's message would not give.
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const std::string name = toBytes(unknown.front());
        for (const auto& arg : arguments) {
            // The value is cut off before comparing, so "--jsn=1" is matched and reported as
            // "--jsn". Without an equals sign, find gives npos and the whole argument is kept.
            const std::string written = arg.substr(0, arg.find('='));
            // The second test is for letters split from a group: for "-xyz" the first unknown name
            // is "x", and "-xyz" begins with "-x", so the group is named as typed. rfind with
            // position 0 tests only the start.
            if (written == "--" + name || (name.size() == 1 && written.rfind("-" + name, 0) == 0))
                return "unknown option '" + written + "'";
        }
        // Reached when no argument matches; the name is then given as the parser reported it.
        return "unknown option '" + name + "'";
    }
    const std::string text = toBytes(parser.errorText());
    const auto open = text.find('\'');
    const auto close = text.rfind('\'');
    // Without a pair of quotes there is no option to pick out, so the parser's own message is
    // passed on unchanged.
    if (open == std::string::npos || close <= open)
        return text;
    const std::string option = text.substr(open + 1, close - open - 1);
    const std::string name = option.substr(option.find_first_not_of('-'));
    // The table tells which complaint it was: an option that takes a value can only have lacked
    // one, and a flag can only have been given one. "--drive" at the end of the line becomes
    // "option --drive needs a value", and "--json=1" becomes "option --json takes no value".
    return "option " + option + (takesValue(name) ? " needs a value" : " takes no value");
}

// Writes into the caller's ParsedArguments through a reference, so that object must outlive the
// reader. Reading goes on after an error, but only the first message is kept.
class OptionReader {
public:
    explicit OptionReader(ParsedArguments& result)
        : m_result(result)
    {
    }

    void command(const std::string& arg)
    {
        CliOptions& o = m_result.options;
        // The order of the tests matters. "history" counts only as the first word; the next word
        // is then its disc, whatever it says, even if it is a command's name. A third word falls
        // through to the error below: "history 12 13" gives "more than one command given
        // ('history', '13')".
        if (arg == "history" && o.commandName.empty() && o.action == CliAction::Scan) {
            o.action = CliAction::History;
            o.commandName = arg;
            return;
        }
        if (o.action == CliAction::History && !o.historyDisc) {
            o.historyDisc = arg;
            return;
        }
        // commandName stays empty on purpose: the word after "station" still has to name the
        // command to run on each disc, and parseArguments reports an error if none comes. In "full
        // station" the name is already taken, so "station" is refused as a second command.
        if (arg == "station" && o.action == CliAction::Scan && o.commandName.empty()) {
            o.action = CliAction::Station;
            return;
        }
        if (!o.commandName.empty()) {
            fail("more than one command given ('" + o.commandName + "', '" + arg + "')");
            return;
        }
        const CommandRow* row = commandNamed(arg);
        if (!row) {
            fail("unknown command '" + arg + "' (" + commandList() + ")");
            return;
        }
        o.commandName = arg;
        o.command = row->command;
    }

    // A name without a branch here is passed over silently, so a new flag in Options also needs
    // one. --drives replaces the action that the positional words chose, since flags are read
    // after them.
    void flag(const std::string& name)
    {
        CliOptions& o = m_result.options;
        if (name == "json")
            o.json = true;
        else if (name == "drives")
            o.action = CliAction::Drives;
        else if (name == "mark-zero")
            o.markZero = true;
        else if (name == "no-mark-zero")
            o.markZero = false;
        else if (name == "fail-on-slow")
            o.failOnSlow = true;
        else if (name == "strict")
            o.strict = true;
        else if (name == "only-damaged")
            o.onlyDamaged = true;
        else if (name == "no-catalogue")
            o.noCatalogue = true;
        else if (name == "fail-on-decline")
            o.failOnDecline = true;
        else if (name == "bag")
            o.bag = true;
        else if (name == "eject")
            o.eject = true;
    }

    // The last branch is meant for --turns and --wait alone. A new option with a value needs a
    // branch of its own, or its text would be read as a number from 1 to 9 and stored as the wait.
    void option(const std::string& name, const std::string& text)
    {
        if (name == "drive")
            driveOption(text);
        else if (name == "map")
            mapOption(text);
        else if (name == "reference")
            pathOption(m_result.options.reference, "--reference needs a directory", text);
        else if (name == "report")
            pathOption(m_result.options.reportFile, "--report needs a file name", text);
        else if (name == "manifest")
            pathOption(m_result.options.manifest, "--manifest needs a file", text);
        else if (name == "output")
            pathOption(m_result.options.output, "--output needs a file", text);
        else if (name == "algorithm")
            algorithmOption(text);
        else if (name == "format")
            formatOption(text);
        else if (name == "to")
            pathOption(m_result.options.target, "--to needs a folder", text);
        else if (name == "image")
            pathOption(m_result.options.image, "--image needs a file", text);
        else if (name == "map-file")
            pathOption(m_result.options.mapFile, "--map-file needs a file", text);
        else if (name == "catalogue")
            pathOption(m_result.options.catalogue, "--catalogue needs a file or a postgresql:// address", text);
        else if (name == "label")
            pathOption(m_result.options.label, "--label needs a text", text);
        else if (name == "metrics")
            pathOption(m_result.options.metrics, "--metrics needs a file", text);
        else if (name == "import")
            pathOption(m_result.options.importReport, "--import needs a report file", text);
        else if (name == "due")
            rangeOption(m_result.options.dueDays, "--due", text, 0, 100'000);
        else if (name == "label-from")
            pathOption(m_result.options.labelFrom, "--label-from needs counter:PREFIX or a command", text);
        else if (name == "retries")
            rangeOption(m_result.options.retries, "--retries", text, 0, 99);
        else if (name == "max-time")
            rangeOption(m_result.options.maxTime, "--max-time", text, 1, 1'000'000);
        else
            numberOption("--" + name, text);
    }

    [[nodiscard]] bool failed() const { return !m_result.error.empty(); }

private:
    // Later errors are dropped, so the user sees the earliest one in reading order. It returns
    // void, which lets the handlers leave with "return fail(...)".
    void fail(std::string text)
    {
        if (!failed())
            m_result.error = std::move(text);
    }

    void driveOption(const std::string& text)
    {
        const char letter = letterOf(text);
        if (!letter)
            return fail("--drive needs one drive letter A-Z, not '" + text + "'");
        // A repeated --drive keeps both views: after "--drive C --drive D", drive is D, the last
        // one, while drives holds C and D in the order given. A letter given twice is listed
        // twice.
        m_result.options.drive = letter;
        m_result.options.drives.push_back(letter);
    }

    void mapOption(const std::string& text)
    {
        const auto equals = text.find('=');
        // Splits at the first equals sign, so the directory may contain others: "D=/mnt/a=b" maps
        // D to "/mnt/a=b". Without any sign the letter is 0, and the next test then stops before
        // it adds 1 to npos.
        const char letter = equals == std::string::npos ? '\0' : letterOf(text.substr(0, equals));
        if (!letter || equals + 1 >= text.size())
            return fail("--map needs L=DIR with a drive letter A-Z and a directory, not '" + text + "'");
        m_result.options.maps.emplace_back(letter, text.substr(equals + 1));
    }

    // Used for free text such as labels as well as for paths. Only an empty value, as from
    // "--report=", is refused; whether the file exists is not looked at here. A repeated option
    // keeps its last value.
    void pathOption(std::optional<std::string>& target, const char* emptyError, const std::string& text)
    {
        if (text.empty())
            return fail(emptyError);
        target = text;
    }

    void algorithmOption(const std::string& text)
    {
        const auto algorithm = algorithmNamed(text);
        if (!algorithm)
            return fail("--algorithm needs sha256, sha512, sha1, md5 or blake2b, not '" + text + "'");
        m_result.options.algorithm = *algorithm;
    }

    // The names must match exactly, in lower case; a refused one leaves the format as it was.
    void formatOption(const std::string& text)
    {
        if (text == "coreutils")
            m_result.options.format = ChecksumListForm::Coreutils;
        else if (text == "hashdeep")
            m_result.options.format = ChecksumListForm::Hashdeep;
        else
            fail("--format needs coreutils or hashdeep, not '" + text + "'");
    }

    // Here name carries its dashes, because it goes into the message as it is and also picks the
    // field to store in.
    void numberOption(const std::string& name, const std::string& text)
    {
        const auto number = wholeNumber(text);
        if (!number)
            return fail(name + " needs a whole number from 1 to 9, not '" + text + "'");
        (name == "--turns" ? m_result.options.turns : m_result.options.wait) = *number;
    }

    // Both bounds are allowed values, and the message is built from them, so it cannot differ from
    // the check. A given 0 is stored as 0 and stays distinct from an option left out: "--retries
    // 0" sets the field.
    void rangeOption(
        std::optional<int>& target, const std::string& name, const std::string& text, int lowest, int highest)
    {
        const auto number = wholeNumber(text, lowest, highest);
        if (!number)
            return fail(name + " needs a whole number from " + std::to_string(lowest) + " to " + std::to_string(highest)
                + ", not '" + text + "'");
        target = *number;
    }

    ParsedArguments& m_result;
};

} // namespace

// Does not check whether the options suit the command; misplacedOption does that and has to be
// called separately. When error is set, the options may be filled only in part.
ParsedArguments parseArguments(const std::vector<std::string>& arguments)
{
    ParsedArguments result;
    // Help and version come before the parser, so they are answered even if the rest of the
    // command line is wrong. Help wins when both are given.
    if (given(arguments, { "--help", "-h" })) {
        result.options.action = CliAction::Help;
        return result;
    }
    if (given(arguments, { "--version" })) {
        result.options.action = CliAction::Version;
        return result;
    }

    QCommandLineParser parser;
    // Naming the value is what makes the parser demand one; an option registered without it is a
    // flag, and "--json=1" is then an error.
    for (const OptionDefinition& definition : Options) {
        QCommandLineOption option(QString::fromLatin1(definition.name));
        if (definition.valueName)
            option.setValueName(QString::fromLatin1(definition.valueName));
        parser.addOption(option);
    }
    // The parser takes the first entry for the program's name and skips it; without this one the
    // user's first argument would be lost.
    QStringList list { QStringLiteral("orbitest-cli") };
    for (const auto& arg : arguments)
        list.append(fromBytes(arg));
    // parse only reports failure, whereas process would print a message and end the program
    // itself.
    if (!parser.parse(list)) {
        result.error = parseError(parser, arguments);
        return result;
    }

    // The positional words are read before the options, wherever they stood on the line, so an
    // unknown command is reported ahead of a bad option value.
    OptionReader reader(result);
    for (const QString& arg : parser.positionalArguments())
        reader.command(toBytes(arg));
    // Each option in the order given, so that the last of --mark-zero and --no-mark-zero wins
    // and every value of a repeated option is checked.
    std::map<QString, qsizetype> used;
    // optionNames repeats a name for each time it was given, while values returns all the values
    // of that name at once; used counts how many have been consumed. For "--map C=/a --drive D
    // --map E=/b" the names are map, drive, map, and the two map rounds take values 0 and 1.
    for (const QString& name : parser.optionNames()) {
        // Flags and valued options alike are noted, repeats included, for misplacedOption to look
        // through later.
        result.options.given.push_back(toBytes(name));
        if (!takesValue(toBytes(name))) {
            reader.flag(toBytes(name));
            continue;
        }
        const QStringList values = parser.values(name);
        reader.option(toBytes(name), toBytes(values.at(used[name]++)));
    }
    // A scan and a station both need a command to run. History has set commandName itself, and
    // --drives needs none. An error already found is kept, since it tells the user more than the
    // missing command.
    if (!reader.failed() && (result.options.action == CliAction::Scan || result.options.action == CliAction::Station)
        && result.options.commandName.empty())
        result.error = "no command given (" + commandList() + ")";
    return result;
}

// Returns an empty string when every option fits. The outer loop runs over the table, so of
// several misplaced options the one listed first in Options is reported, not the one typed first.
// --due, --import, --eject and --label-from have no forCommand and therefore pass here.
std::string misplacedOption(const CliOptions& options)
{
    const CommandRow& row = commandRow(options.command);
    for (const OptionDefinition& definition : Options) {
        if (!definition.forCommand || definition.forCommand(row))
            continue;
        for (const std::string& given : options.given)
            if (given == definition.name)
                return "--" + given + " is only for " + commandNames(definition.forCommand);
    }
    return {};
}

// The lists of commands and options are generated, so a new table row shows up by itself; the
// usage lines, the history item and the exit statuses are fixed text and have to be kept in step
// by hand.
std::string usageText()
{
    std::string text = R"(Usage: orbitest-cli [options] COMMAND
       orbitest-cli [options] history [DISC]
       orbitest-cli --drive L [--drive M ...] [options] COMMAND
       orbitest-cli station --drive L [--drive M ...] [--eject] [--label-from S] [options] COMMAND

Checks that a disc (or any mounted tree) can be read back, the way the Orbitest window does.
Given several drives, it checks them all at once, each on its own (--report, --output and
--map-file then need %L, the drive's letter, in their names). A station waits for discs and
checks each one as soon as it goes in, until SIGINT or SIGTERM.

Commands:
)";
    // listNamesHelp starts with a newline, so the names continue the command's help as further
    // lines in the same column.
    for (const CommandRow& row : commandTable())
        appendHelpItem(text, row.name, row.needs.checksumList ? row.help + listNamesHelp() : std::string(row.help));
    appendHelpItem(text, "history",
        "the discs of the catalogue (label, edition, last check, its verdict,\n"
        "the trend); history DISC: one disc's scans (DISC its number or label)\n"
        "and whether it is declining; exit 1 when a disc listed declines");
    text += "\nOptions:\n";
    for (const OptionDefinition& definition : Options) {
        // An entry with an empty label is already covered by the one before it, as --no-mark-zero
        // is by --mark-zero.
        if (definition.label && *definition.label == '\0')
            continue;
        // A label from the table is taken whole and already shows its values. Only a label built
        // from the name gets valueName appended, as in "--drive L".
        std::string label = definition.label ? definition.label : std::string("--") + definition.name;
        if (!definition.label && definition.valueName)
            label += std::string(" ") + definition.valueName;
        appendHelpItem(text, label, definition.help);
    }
    text += R"(
Exit status: 0 nothing failed and nothing unmatched; 1 something failed or is unmatched, or
verify's checksum list could not be read (the report says so), or with --fail-on-slow a read
was slow or weak;
2 usage or settings error, or a drive that is not ready (nothing scanned), or a disc taken
out during the run (what was checked is reported, the rest named as not checked); 3 stopped by SIGINT
or SIGTERM (the report is still printed and names the file whose read the stop ended; a second
signal ends the program at once);
4 the report could not be written completely, or the checksum list of hash could not be written.
Several drives: the worst (highest) of their statuses; 2 also a drive that another run is
reading (busy). station: 0 once stopped by a signal; each disc's status in its line.
rescue: 0 every file copied whole; 1 something lost or not copied; 2 also the folder --to lies
on the drive being rescued, or another rescue writes into it now; 4 also the folder could not be
written (full, read-only) or refused a file (a name the rescue keeps for its own files).
surface: 0 no bad sector (slow ones are warnings); 1 a bad sector, anywhere on the medium, or a
medium that cannot be opened (the report says why, and how to get access to a device); 2 also
a drive that is a folder, not a whole medium, or a --map-file that is not an earlier surface
scan's; 4 also the mapfile could not be written.
)";
    return text;
}

} // namespace orbitest::cli

namespace orbitest::cli {

// Opens the file-local takesValue to other code. The name comes without dashes: "drive" gives
// true, "--drive" false.
bool optionTakesValue(std::string_view name)
{
    return takesValue(std::string(name));
}

} // namespace orbitest::cli
