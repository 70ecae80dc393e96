/*
 * Runs the rescue command inside the program's command frame and shows its course in the scan
 * state. rescueInFrame prepares the state, hands RescueCommand::run an observer and turns the
 * finished run into warnings, counters and a summary. During the run the observer's callbacks fill
 * the passed and failed lists, the gauge and the byte counts, and keep the tallies from which
 * counters() makes the captions. The counters must therefore be taken after the run and while the
 * observer still exists.
 */
#include "RescueInFrame.h"

#include "commands/CommandTexts.h"
#include "commands/Counters.h"
#include "commands/InFrameObserver.h"

#include <algorithm>
#include <limits>

namespace orbitest {

namespace {

// Tells the scan state what the rescue does, as the walks tell it what they do.
class StateObserver final : public InFrameObserver<RescueObserver> {
public:
    using InFrameObserver::InFrameObserver;

    // Shows the bare name only: "E:\DATA\A.TXT" becomes "Rescuing A.TXT ...". The size is
    // remembered because fileProgressed is told just the bytes rescued so far.
    void fileStarted(const std::string& entry, std::int64_t size) override
    {
        m_size = size;
        const std::size_t slash = entry.rfind('\\');
        m_state.setActivity("Rescuing " + entry.substr(slash == std::string::npos ? 0 : slash + 1) + " ...");
        m_state.gauge.setProgress(0);
    }

    void fileProgressed(std::int64_t rescuedBytes) override
    {
        // An empty file has size 0; the lower bound of 1 keeps the gauge from being given a total
        // of zero.
        m_state.gauge.setProgressOf(rescuedBytes, std::max<std::int64_t>(m_size, 1));
        // The shown count is the finished files' bytes plus the current file's. With 5000 bytes
        // done and 200 rescued of this file it reads 5200; fileFinished then settles it by the
        // result's own read count.
        m_state.bytesRead.store(m_bytesDone + rescuedBytes, std::memory_order_relaxed);
    }

    void fileFinished(const FileRescueResult& result) override
    {
        if (result.takenOut) {
            // The disc was taken out during its read: neither passed nor failed, named as not checked.
            m_bytesDone += result.read;
            return;
        }
        m_bytesDone += result.read;
        m_state.bytesRead.store(m_bytesDone, std::memory_order_relaxed);
        // The total grows by the full size while bytesRead grows by what was read: a file of 1000
        // bytes with 900 read adds 1000 here and 900 there.
        m_state.totalBytes += result.size;
        switch (result.state) {
        // Only a whole file returns from within the switch; the other states break out to the
        // shared lines below, which select the new failure and count it.
        case FileRescueState::Whole:
            pass(result.entry);
            ++m_filesPassed;
            return;
        case FileRescueState::Partial: {
            Failure failure { .kind = FailureKind::RescuedPartly, .error = result.why };
            // The failure points at the first bad range. Without one it points just behind the
            // bytes that were read, so 4096 bytes read give offset 4096.
            failure.offset = result.badRanges.empty() ? result.read : result.badRanges.front().pos;
            failure.readable = result.read;
            failure.size = result.size;
            m_state.fail(result.entry, failure);
            break;
        }
        case FileRescueState::Skipped: {
            Failure failure { .kind = FailureKind::NotCopied, .error = result.why };
            failure.size = result.size;
            m_state.fail(result.entry, failure);
            break;
        }
        // The target refused the data, not the disc, so the failure still tells how much was
        // readable and names no offset.
        case FileRescueState::Refused: {
            Failure failure { .kind = FailureKind::NotWritten, .error = result.why };
            failure.readable = result.read;
            failure.size = result.size;
            m_state.fail(result.entry, failure);
            break;
        }
        }
        m_state.failed.selectLast();
        ++m_filesFailed;
    }

    void fileReadCleanly(const std::string& entry) override
    {
        pass(entry);
        ++m_filesPassed;
    }

    void directoryListed(const std::string& directory, const Failure* failedListing) override
    {
        if (failedListing) {
            m_state.fail(directory, *failedListing);
            m_state.failed.selectLast();
            ++m_directoriesFailed;
            return;
        }
        ++m_directoriesPassed;
        // The sum includes the directory just counted. The root makes it 1 and is not listed; the
        // next directory makes it 2 and is. A root whose listing failed was counted too, so later
        // directories are still listed.
        if (m_directoriesPassed + m_directoriesFailed > 1) // the root is counted, not listed
            pass(directory);
    }

    // Passed and failed captions share the same totals: 3 files passed and 1 failed are given as 3
    // of 4 and 1 of 4.
    [[nodiscard]] CounterCaptions counters() const
    {
        const long long directories = m_directoriesPassed + m_directoriesFailed;
        const long long files = m_filesPassed + m_filesFailed;
        return { directoryCaption(m_directoriesPassed, directories), filesCaption(m_filesPassed, files),
            directoryCaption(m_directoriesFailed, directories), filesCaption(m_filesFailed, files) };
    }

private:
    void pass(const std::string& entry)
    {
        m_state.passed.append(entry);
        m_state.passed.selectLast();
    }

    std::int64_t m_size = 0;
    // Bytes read of the files already finished; the file in hand is not in it until fileFinished.
    std::int64_t m_bytesDone = 0;
    long long m_directoriesPassed = 0;
    long long m_directoriesFailed = 0;
    long long m_filesPassed = 0;
    long long m_filesFailed = 0;
};

// A file read on past slow or weak sectors is copied, but warned of: the count of its slow and
// weak sectors, the slowest read and where the first of them lies.
void warnOfSlowAreas(ScanState& state, const RescueRun& run)
{
    for (const FileRescueResult& file : run.files) {
        if (file.slowRanges.empty() && file.weakRanges.empty())
            continue;
        Failure warning { .kind = FailureKind::SlowArea, .size = file.size, .nanoseconds = 0, .count = 0 };
        // Starts at the largest value so that the first range's position replaces it; the check
        // above ensures that there is at least one range.
        warning.offset = std::numeric_limits<std::int64_t>::max();
        for (const std::vector<TimedRange>* ranges : { &file.slowRanges, &file.weakRanges }) {
            for (const TimedRange& range : *ranges) {
                // Rounds up to whole sectors, range by range: a range one byte longer than two
                // sectors counts as three.
                warning.count += (range.length + SectorSize - 1) / SectorSize;
                warning.offset = std::min(warning.offset, range.pos);
                warning.nanoseconds = std::max(warning.nanoseconds, range.slowestNs);
            }
        }
        state.failures.warn(file.entry, warning);
    }
}

} // namespace

FramedRescue rescueInFrame(
    CommandFrame& frame, ScanState& state, FileSystem& listing, Clock& clock, const RescueInput& input)
{
    FramedRescue framed;
    if (!frame.canStart() || !input.target || !input.source)
        return framed;
    framed.ran = true;
    // The frame's run begins only after the checks above, so a refused start leaves the state as
    // it was. The numbers at the line ends are the steps listed in RescueInFrame.h.
    CommandFrame::Run run(frame); // 1
    clearReadingRun(state);
    state.setActivity(RescueActivity);
    state.yield();
    RescueRequest request { state.scanRoot, input.options, input.bag };
    // A read slower than the wait setting is skipped past, as the full scan fails a block for it.
    request.options.passes.slowReadNs = ReadRule::ofWait(state.settings.waitSeconds).limitNs;
    // request holds its own copy of the options, so these settings override whatever the caller
    // put there and leave input untouched.
    request.options.passes.clusterSize = RescueClusterSize;
    request.options.passes.boundedTiming = true;
    StateObserver observer(state);
    framed.run = RescueCommand::run(request, { listing, *input.source, *input.target, clock, observer }); // 2
    warnOfSlowAreas(state, framed.run);
    if (framed.run.takenOut)
        state.takeOut({ framed.run.notChecked });
    // clearStop stands first because || skips its right side once the left is true: in the other
    // order a run that ended as Stopped would leave the stop request set. A run stopped because
    // the disc was taken out does not count as a stop by the user.
    framed.stopped = run.clearStop() || (framed.run.end == RescueEnd::Stopped && !framed.run.takenOut); // 3
    run.writeCounters(observer.counters());
    framed.summary = rescueSummary(framed.run, frame.scannedDrive(), input.targetName); // 4
    run.end(framed.summary, framed.stopped, CommandFrame::Run::Gauge::Emptied);
    return framed;
}

} // namespace orbitest
