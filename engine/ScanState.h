#pragma once

#include "FailureLog.h"
#include "FileSystem.h"
#include "ReadTiming.h"
#include "ScanView.h"
#include "StringList.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orbitest {

// The four scan settings. Loaded as stored; the engine makes no range check of its own.
struct ScanSettings {
    std::int32_t turns = 0; // failed existence checks the directory walk tolerates
    std::int32_t waitSeconds = 0; // time limit of one block read; below 1 counts as 1
    std::string drive; // at most two characters; one NUL character means no drive
    bool markZeroLength = false; // files of length 0 count as failed
};

inline constexpr char NoDrive[] = { '\0', '\0' };

// part / whole * 100 in floating point, rounded to the nearest integer, a half to even.
[[nodiscard]] long long roundPercent(double part, double whole);
// The least part at or beyond which roundPercent(part, whole) may differ from percent, itself
// the percentage of a smaller part: a read's gauge need only be worked out again there. Never
// past the true place, so that no change is missed; whole > 0.
[[nodiscard]] std::int64_t nextPercentAt(long long percent, std::int64_t whole);
// Round-half-to-even of x.
[[nodiscard]] long long roundHalfEven(double x);

// The gauge: Progress clamped to 0..100 and the bar's colour, forwarded to a view.
class Gauge {
public:
    void setView(ScanView* view) { m_view = view; }
    void setProgress(long long value);
    // Progress := how much of whole part is, in percent (roundPercent).
    void setProgressOf(std::int64_t part, std::int64_t whole)
    {
        setProgress(roundPercent(static_cast<double>(part), static_cast<double>(whole)));
    }
    void setColor(GaugeColor color);
    [[nodiscard]] int progress() const { return m_progress; }
    [[nodiscard]] GaugeColor color() const { return m_color; }

private:
    ScanView* m_view = nullptr;
    int m_progress = 0;
    GaugeColor m_color = GaugeColor::Yellow;
};

// The one body of data that every walk, command and the settings share.
struct ScanState {
    ScanState() = default;
    ScanState(const ScanState&) = delete;
    ScanState& operator=(const ScanState&) = delete;

    ScanSettings settings;
    std::string scanRoot; // where the walks start; ends with "\"; empty until configured
    bool stopRequested = false; // set by a confirmed STOP or a failed reference listing
    std::int64_t totalBytes = 0;
    ListedEntry currentEntry; // the current entry of the one open directory search
    StringList workList; // work list (hidden); the reference entries during a compare
    StringList passed; // pass list
    StringList failed; // fail list
    Gauge gauge;
    // Why each entry of failed failed, beside it; the run's warnings. Cleared with the lists.
    FailureLog failures;
    // The read profile of the last command that read: the file pass's (FileVerification), or the
    // surface scan's over the whole medium, which replaces it (RateProfile::assign).
    RateProfile profile;
    // The bytes the file pass has read so far: a front end's progress line reads it from a
    // thread of its own.
    std::atomic<std::int64_t> bytesRead { 0 };
    // How far the walks have come, for the time to go the front ends show from threads of their
    // own: the files the directory walk has listed, and whether it listed every directory; the
    // files the file pass has measured, and their bytes.
    struct WalkProgress {
        std::atomic<std::int64_t> filesListed { 0 };
        std::atomic<bool> everythingListed { false };
        std::atomic<std::int64_t> filesMeasured { 0 };
        std::atomic<std::int64_t> bytesMeasured { 0 };
    } walked;
    // What the user should know about the last command beyond its lists and summary (files that
    // were read from memory); cleared when the directory walk clears the lists.
    std::vector<std::string> notes;
    // The file whose read a confirmed stop ended before its end: it stands in neither list.
    // Empty when none; cleared with the lists.
    std::string unfinished;
    // The disc was taken out during the run (a read or open that found no medium, a listing that
    // found the drive not ready): the run ended there. What was checked stays in the lists;
    // notChecked names the entry in hand and the directories whose entries were not all
    // checked. Cleared when a command starts (CommandFrame::Run).
    bool mediumGone = false;
    bool discSeen = false; // a listing of the run worked: a drive not ready from now on lost its disc
    std::vector<std::string> notChecked;
    // Ends the run as a disc taken out: mediumGone, and the walks end at their loop heads as
    // after a stop; entries are named in notChecked.
    void takeOut(std::vector<std::string> entries)
    {
        if (!mediumGone)
            notChecked = std::move(entries);
        mediumGone = true;
        stopRequested = true;
    }

    // Empties what a run leaves behind: the work, pass and fail lists, the failure records, the
    // read profile, the notes, the unfinished file, the byte counts and how far the walks came.
    // Every command starts with it.
    void clearRun();

    [[nodiscard]] const std::string& activity() const { return m_activity; }
    void setActivity(std::string text);
    // Appends entry to failed with why it failed.
    void fail(std::string_view entry, const Failure& why);
    void setView(ScanView* view);
    [[nodiscard]] ScanView& view() { return *m_view; }
    // True when the view may have held the walk a while (ScanView::yield).
    bool yield() { return m_view->yield(); }

private:
    NullScanView m_nullView;
    ScanView* m_view = &m_nullView;
    std::string m_activity;
};

} // namespace orbitest
