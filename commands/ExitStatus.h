#pragma once

namespace orbitest {

// What orbitest-cli's exit status says: the one type every way out of the program goes through.
// A command's own verdict (CommandOutcome::verdict, rescueVerdict, surfaceVerdict) is Passed,
// Failed or NotWritten; the run's status (exitStatusOf in session/RunRecord.h) adds a stop and
// --fail-on-slow; the front end adds Usage before anything runs and NotWritten or Stopped when
// the report could not be delivered.
enum class ExitStatus {
    Passed = 0, // nothing failed and nothing is unmatched
    Failed = 1, // something failed, is unmatched, was lost or not looked at; or the run could not take place
    Usage = 2, // a usage or settings error, a drive that is not ready: nothing was read; or the disc
               // was taken out during the run
    Stopped = 3, // a stop (SIGINT, SIGTERM, a confirmed STOP) ended the run; its report was still given
    NotWritten = 4, // the report, the checksum list, the mapfile or the rescue's target could not be written
};

// The number the process exits with.
[[nodiscard]] constexpr int exitCode(ExitStatus status)
{
    return static_cast<int>(status);
}

} // namespace orbitest
