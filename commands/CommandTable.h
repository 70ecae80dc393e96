#pragma once

#include "Command.h"
#include "CommandOutcome.h"
#include "CommandRequest.h"

#include "commands/FrontEnd.h"
#include "commands/content/ContentCommands.h"
#include "commands/scan/ScanCommands.h"

#include <span>
#include <string>
#include <string_view>

namespace orbitest {

// What the rows' functions run on: the command objects of one session.
struct CommandSet {
    ScanCommands& scan;
    ContentCommands* content = nullptr; // nullptr until the session has set them up
    FileSystem* listing = nullptr; // the rescue lists the tree through it (the walks' own)
    Clock* clock = nullptr; // and times its reads with it
    FrontEnd* frontEnd = nullptr; // what a command may ask of the front end; nullptr: none
};

// What a command needs besides the drive, asked for (the window) or taken from the options
// (orbitest-cli) before it starts.
struct CommandNeeds {
    bool reference = false; // a reference directory (the window: the directory tree's)
    bool checksumList = false; // may be given a checksum list to check against
    bool outputFile = false; // writes a file of its own (the window asks where)
    bool targetFolder = false; // writes into a folder (the window asks which)
    bool medium = false; // reads the drive's medium whole (the front end opens it first)
};

// One command: everything the front ends and the session need to know about it, kept together,
// so that adding a command is one row and its run function.
struct CommandRow {
    Command command;
    const char* name; // orbitest-cli's command word, and the command's name in reports
    const char* caption; // the window's menu item, with its & accelerator
    const char* menuItem; // the menu item's object name
    int menuPlace; // the item's place in the command menu, the topmost first
    const char* separatorAbove; // the object name of a separator above the item; nullptr for none
    // The activity panel's text while the command reads the files; nullptr where the directory
    // walk's own text stays.
    const char* activity;
    const char* help; // orbitest-cli --help: what it does, its lines separated by '\n'
    CommandNeeds needs;
    // The start guard: no command runs, a drive is configured, and what the command needs from
    // the session is there. Every way of starting a command asks it.
    bool (*canStart)(const CommandSet& set);
    // Runs the command to its end on the calling thread (the guard asked again first); the
    // outcome of a command refused by its guard has completed false and an empty summary.
    CommandOutcome (*run)(CommandSet& set, const CommandRequest& request);
};

// Every row, in the order orbitest-cli's --help lists them (the order of Command).
[[nodiscard]] std::span<const CommandRow> commandTable();

// The row of command.
[[nodiscard]] const CommandRow& commandRow(Command command);

// The row whose name is name, exactly; nullptr when none is.
[[nodiscard]] const CommandRow* commandNamed(std::string_view name);

// The names of the rows that pass test, in table order, as a sentence lists them: "a", "a and
// b" or "a, b and c" (lastJoin " or " gives "a, b or c").
template <typename Test> [[nodiscard]] std::string commandNames(Test test, std::string_view lastJoin = " and ")
{
    std::string text;
    std::string_view pending;
    bool first = true;
    for (const CommandRow& row : commandTable()) {
        if (!test(row))
            continue;
        if (!pending.empty()) {
            text += first ? "" : ", ";
            text += pending;
            first = false;
        }
        pending = row.name;
    }
    if (!pending.empty()) {
        if (!first)
            text += lastJoin;
        text += pending;
    }
    return text;
}

} // namespace orbitest
