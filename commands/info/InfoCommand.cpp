/*
 * Turns the facts the front end tells of a drive into a text, and runs that query inside the
 * command frame, so that the same facts and text go both to the frame and to the caller.
 */
#include "InfoCommand.h"

#include "commands/Counters.h"
#include "commands/InFrameObserver.h"
#include "commands/Words.h"

namespace orbitest {

namespace {

constexpr char LineBreak[] = "\r\n";

std::string bytesText(std::int64_t bytes)
{
    return summaryNumber(bytes) + " Bytes";
}

} // namespace

std::string infoSummary(const DriveFacts& facts, char drive)
{
    const std::string subject = "Drive " + std::string(1, drive) + ":";
    // The mount point is tested first: without one the drive reads as not ready, whatever the file
    // system says.
    std::string text = facts.mountPoint.empty() ? subject + " is not ready: nothing is mounted there."
        : facts.fileSystem.empty()              ? subject + " is the folder " + facts.mountPoint + "."
                                                : subject + " is mounted at " + facts.mountPoint + ".";
    // One operand must be a std::string, as two character arrays cannot be joined with +.
    if (!facts.fileSystem.empty())
        text += LineBreak + std::string("File system: ") + facts.fileSystem + ".";
    if (!facts.label.empty())
        text += LineBreak + std::string("Volume label: ") + facts.label + ".";
    // 0 is a size and gets its line; a negative value means not told.
    if (facts.usedBytes >= 0)
        text += LineBreak + std::string("Size used: ") + bytesText(facts.usedBytes) + ".";
    if (!facts.device.empty())
        text += LineBreak + std::string("Device: ") + facts.device + ".";
    if (facts.medium.empty())
        return text + LineBreak + "Surface scan reads nothing: " + facts.mediumError + ".";
    text += LineBreak + std::string("Surface scan reads: ") + facts.medium;
    if (facts.mediumBytes >= 0)
        text += " (" + bytesText(facts.mediumBytes) + ")";
    return text + ".";
}

FramedInfo infoInFrame(CommandFrame& frame, ScanState& state, FrontEnd* frontEnd)
{
    FramedInfo framed;
    // Leaves before Run exists, so the last run's lists and records stay as they are.
    if (!frame.canStart() || !frontEnd)
        return framed;
    framed.ran = true;
    CommandFrame::Run run(frame); // 1
    clearReadingRun(state);
    state.setActivity(InfoActivity);
    state.yield();
    framed.facts = frontEnd->driveFacts(frame.scannedDrive()); // 2
    // A stop does not return early: counters and summary still follow, and run.end gets the flag.
    const bool stopped = run.clearStop(); // 3
    run.writeCounters(directoryScanCounters({ .workList = 0, .failed = 0 }));
    framed.summary = infoSummary(framed.facts, frame.scannedDrive());
    run.end(framed.summary, stopped);
    return framed;
}

} // namespace orbitest
