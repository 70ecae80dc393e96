#pragma once

#include "commands/CommandTable.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orbitest::cli {

enum class CliAction { Scan, Station, Drives, Help, Version, History };

// The command line as given, checked for form only (letters, numbers, one command); whether
// a drive exists or a directory is one is for the caller, against the drive table.
struct CliOptions {
    CliAction action = CliAction::Scan;
    std::string commandName; // a command's name, as the command table has it
    Command command = Command::DirectoryStructure;
    std::vector<std::string> given; // the names of the options given, without "--", in order
    std::optional<char> drive; // upper case; the last --drive given
    std::vector<char> drives; // every --drive, in the order given: more than one runs them all at once
    std::vector<std::pair<char, std::string>> maps; // letter (upper case) = directory, in order
    std::optional<std::string> reference;
    std::optional<int> turns;
    std::optional<int> wait;
    std::optional<bool> markZero;
    bool failOnSlow = false; // a file read slowly (a weak area) counts as a failure in the exit status
    bool json = false;
    std::optional<std::string> reportFile; // --report: the report goes there instead of standard output
    std::optional<std::string> manifest; // verify's checksum list, as given
    bool strict = false; // verify: files the list does not name fail
    std::optional<HashAlgorithm> algorithm; // hash
    std::optional<ChecksumListForm> format; // hash: coreutils' lines or a hashdeep list
    std::optional<std::string> output; // hash: where the list goes, as given
    std::optional<std::string> target; // rescue: the folder to copy to, as given
    bool onlyDamaged = false; // rescue: copy only the files that cannot be read cleanly
    bool bag = false; // rescue: the target folder made a BagIt bag
    std::optional<int> retries; // rescue: more passes over what is still unread
    std::optional<int> maxTime; // rescue: seconds one file may take
    std::optional<std::string> image; // surface: the disc image to read instead of the drive's medium
    std::optional<std::string> mapFile; // surface: where its GNU ddrescue mapfile goes, as given
    // The disc catalogue.
    bool noCatalogue = false; // this run is not recorded
    std::optional<std::string> catalogue; // --catalogue: a file or a postgresql:// address
    std::optional<std::string> label; // the physical copy's label
    bool failOnDecline = false; // a run that shows the disc declining exits 1
    std::optional<std::string> metrics; // the Prometheus text file to write
    std::optional<std::string> historyDisc; // history DISC: the copy whose scans to list
    std::optional<int> dueDays; // history --due DAYS
    std::optional<std::string> importReport; // history --import REPORT.json
    bool eject = false; // station: take each disc out once its check has ended
    std::optional<std::string> labelFrom; // station: where each disc's label comes from
};

struct ParsedArguments {
    CliOptions options;
    std::string error; // empty when the arguments are usable
};

// Parses the arguments after the program name. Options take their value as the next argument
// or after '=' (--drive E, --drive=E); "--" ends the options. --help, then --version, win over
// everything; --drives needs no command. Arguments are bytes and values keep them exactly.
[[nodiscard]] ParsedArguments parseArguments(const std::vector<std::string>& arguments);

// The usage error of the first option, in the order --help lists them, that was given although the
// option table says it is not for the command: "--manifest is only for verify". Empty when none was.
[[nodiscard]] std::string misplacedOption(const CliOptions& options);

// Whether the option name (without "--") takes a value: "--drive E", not a flag as "--json".
[[nodiscard]] bool optionTakesValue(std::string_view name);

// The --help text: the commands from the command table, then the options.
[[nodiscard]] std::string usageText();

} // namespace orbitest::cli
