#pragma once

#include "Command.h"

#include "commands/content/ContentCommands.h"
#include "commands/rescue/RescueInFrame.h"
#include "commands/surface/SurfaceInFrame.h"

namespace orbitest {

// One command to run, with the inputs its row says it needs (CommandNeeds), which the front end
// has asked for or taken from its options. The inputs of other commands are ignored.
struct CommandRequest {
    explicit CommandRequest(Command what)
        : command(what)
    {
    }

    Command command;
    VerifyOptions verify; // Verify: the checksum list (empty: the one in the scan root), strict
    HashOptions hash; // Hash: the algorithm, and the writer the list goes to (required)
    RescueInput rescue; // Rescue: the target folder and the drive's files (both required), options
    SurfaceInput surface; // Surface: the medium, opened (required), its mapper and mapfile
};

} // namespace orbitest
