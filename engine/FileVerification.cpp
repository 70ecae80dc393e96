// The file pass: lists every directory of workList again and checks each file.
//
// Size step: open, measure, add to totalBytes; unless a read follows, sort and close. An entry the
// open did not open (a link that leaves the drive or leads to a directory, a FIFO, a device, a
// socket) passes at once with size 0 and no read; the pass names the links not followed and the
// entries not opened in its notes.
// Read step (full read, size > 0): on the descriptor the size step opened (one open a file),
// drop what the page cache holds of the file, read blocks of 2048 bytes until a block of 0
// bytes. A file whose cached pages stay is still read; the pass ends with a note naming how many
// were read from memory. The file fails when a block read fails, a block takes longer than the
// wait setting, the bytes read exceed the size measured, the read ends before the size measured
// was delivered, or closing fails. The bytes themselves are not examined, unless a content check
// (ContentCheck.h) takes them and, with them, the sorting of the files. A stop request seen
// between two blocks ends the read there: the file goes to neither list, gets no failure record
// and is named in unfinished, so that a stop on a large file of a damaged disc takes effect at
// once instead of after the rest of the file.
#include "UnreadEntries.h"
#include "WorkListLoop.h"

#include <algorithm>

namespace orbitest {

void ScanEngine::ReadFromMemory::note(const std::string& entry)
{
    if (count++ == 0)
        first = entry;
}

std::string ScanEngine::ReadFromMemory::text() const
{
    if (count == 1)
        return first + " was read from memory, not from the disc: its cached pages could not be dropped.";
    return std::to_string(count) + " files were read from memory, not from the disc: their cached pages could not "
        + "be dropped (the first: " + first + ").";
}

Failure ScanEngine::openFailure() const
{
    SystemError error = m_fs.lastError();
    Failure why;
    // An entry listed without any attribute is one whose type could not be asked.
    if (error.notThere)
        why.kind = FailureKind::Vanished;
    else
        why.kind = m_state.currentEntry.attributes == 0 ? FailureKind::Lookup : FailureKind::Open;
    why.error = std::move(error.text);
    return why;
}

std::int64_t ScanEngine::sizeStep(const std::string& entry, bool fullRead, std::unique_ptr<OpenFile>& file)
{
    ScanState& s = m_state;
    file = m_fs.openRead(entry);
    if (!file) {
        if (m_fs.lastError().noMedium)
            takeOutAt(m_position, entry); // no damage: the disc is gone
        else
            failFile(entry, openFailure());
        return 0;
    }
    if (const OpenedAs kind = file->openedAs(); kind != OpenedAs::File) {
        file.reset();
        passUnread(entry, kind);
        return 0;
    }
    const std::optional<std::int64_t> size = file->size();
    if (!size) {
        failFile(entry, { .kind = FailureKind::Size, .error = file->lastError().text });
        file.reset(); // closes the file
        return 0;
    }
    const std::int64_t fileSize = *size;
    s.totalBytes += fileSize;
    s.walked.filesMeasured.fetch_add(1, std::memory_order_relaxed);
    s.walked.bytesMeasured.fetch_add(fileSize, std::memory_order_relaxed);
    const bool markedBad = s.settings.markZeroLength && fileSize == 0;
    const bool passesNow = !markedBad && (!fullRead || fileSize == 0);
    // A content check's sorting cannot be withdrawn: it hears of a passing file once it is closed.
    if (markedBad) {
        failFile(entry, { .kind = FailureKind::ZeroLength, .size = 0 });
    } else {
        if (passesNow && !m_content)
            s.passed.append(entry);
        s.passed.selectLast();
    }
    // A file to be read stays open for its read step: one open a file.
    if (fullRead && fileSize > 0)
        return fileSize;
    const bool closed = file->close();
    const SystemError closeError = closed ? SystemError {} : file->lastError();
    file.reset();
    if (!closed) {
        // The entry may already stand in a list; a file that cannot even be closed is
        // recorded as failed, and a pass record it may have got is withdrawn so it never
        // stands in both lists.
        if (passesNow && !m_content)
            s.passed.removeAt(s.passed.count() - 1);
        if (!markedBad)
            failFile(entry, { .kind = FailureKind::Close, .error = closeError.text, .size = fileSize });
        return 0;
    }
    if (passesNow && m_content)
        m_content->sortFile(entry, true, {});
    return 0;
}

void ScanEngine::readStep(const std::string& entry, std::int64_t fileSize, OpenFile& file)
{
    ScanState& s = m_state;
    if (m_content)
        m_content->readStarted(entry, fileSize);
    const int savedProgress = s.gauge.progress();
    std::int64_t readTotal = 0;
    bool readFailed = false;
    Failure why; // the first thing that failed the read
    std::vector<SlowBlock> slowBlocks; // the file's weak-area candidates
    // The wait setting as it is when the file's read begins (the settings dialog may change it
    // during a run).
    const ReadRule rule = ReadRule::ofWait(s.settings.waitSeconds);
    std::int64_t blockCount = 0;
    s.gauge.setColor(GaugeColor::Red);
    // Reads come from the medium: a second scan, or one right after copying, must not check
    // what the page cache still holds of the file.
    if (!file.dropCachedPages())
        m_readFromMemory.note(entry);
    // The gauge's percentage is worked out only where it can have changed.
    std::int64_t gaugeAt = 0;
    bool stopped = false;
    // Only the read call itself is timed, with one clock reading a block: the end of one block is
    // the start of the next, unless something between them may have taken a while (a yield that
    // painted or held the walk, a paused terminal, a content check's buffer coming free), after
    // which the clock is read again.
    std::int64_t start = m_clock.nowNanoseconds();
    do {
        if (s.stopRequested) {
            stopped = true;
            break;
        }
        bool held = false;
        char* buffer = m_block;
        if (m_content) {
            const ContentCheck::Buffer given = m_content->blockBuffer();
            buffer = given.bytes;
            held = given.waited;
        }
        if (held)
            start = m_clock.nowNanoseconds();
        blockCount = file.read(buffer, BlockSize);
        const std::int64_t end = m_clock.nowNanoseconds();
        const std::int64_t took = end - start;
        start = end;
        m_blockTimes.add(took);
        if (blockCount < 0) {
            SystemError error = file.lastError();
            if (error.noMedium) {
                // The disc was taken out: the file is not damaged, only not checked.
                takeOutAt(m_position, entry);
                stopped = true;
                break;
            }
            readFailed = true;
            blockCount = 0;
            why = { .kind = FailureKind::Read, .error = std::move(error.text), .offset = readTotal };
        } else {
            if (m_content && blockCount > 0)
                m_content->blockRead(static_cast<std::size_t>(blockCount));
            if (rule.slow(took)) {
                readFailed = true;
                blockCount = 0;
                why = { .kind = FailureKind::Slow,
                    .offset = readTotal,
                    .nanoseconds = took,
                    .limitSeconds = rule.limitSeconds };
                s.profile.markSlow(s.profile.bytesRead());
            } else if (rule.mayBeWeak(took)) {
                slowBlocks.push_back({ readTotal, s.profile.bytesRead() + blockCount, took });
            }
            held = s.yield();
            s.profile.add(blockCount, took);
            s.bytesRead.store(s.profile.bytesRead(), std::memory_order_relaxed);
            readTotal += blockCount;
            if (readTotal >= gaugeAt) {
                const long long percent = roundPercent(static_cast<double>(readTotal), static_cast<double>(fileSize));
                s.gauge.setProgress(percent);
                gaugeAt = std::max(readTotal + 1, nextPercentAt(percent, fileSize));
            }
            if (readTotal > fileSize) {
                readFailed = true;
                why = { .kind = FailureKind::Long, .offset = readTotal - blockCount, .readable = fileSize };
                blockCount = 0;
            }
        }
        if (s.yield() || held)
            start = m_clock.nowNanoseconds();
    } while (blockCount != 0 && !readFailed);

    if (stopped) {
        // Stopped before its next block: the file was neither passed nor failed.
        (void)file.close();
        if (m_content)
            m_content->abandonFile(entry);
        if (!s.mediumGone)
            s.unfinished = entry;
        s.gauge.setColor(GaugeColor::Green);
        s.gauge.setProgress(savedProgress);
        return;
    }
    // A read that ends before the size measured was delivered has lost bytes.
    if (!readFailed && readTotal < fileSize) {
        readFailed = true;
        why = { .kind = FailureKind::Short, .offset = readTotal };
    }
    if (!file.close() && !readFailed) {
        readFailed = true;
        why = { .kind = FailureKind::Close, .error = file.lastError().text, .readable = readTotal };
    }
    if (readFailed) {
        s.profile.markFailure();
        if (why.readable < 0)
            why.readable = why.offset; // every block before the one that failed read cleanly
        why.size = fileSize;
        failFile(entry, why);
    } else {
        passFile(entry);
    }
    // A weak area stays a warning of the file also where the file fails for another reason: a
    // weak area that grows into a read error is the sign to keep.
    if (!slowBlocks.empty())
        m_slowFiles.push_back({ entry, fileSize, rule, std::move(slowBlocks) });
    s.gauge.setColor(GaugeColor::Green);
    s.gauge.setProgress(savedProgress);
}

void ScanEngine::passFile(const std::string& entry)
{
    if (m_content) {
        m_content->sortFile(entry, true, {});
        return;
    }
    m_state.passed.append(entry);
    m_state.passed.selectLast();
}

void ScanEngine::passUnread(const std::string& entry, OpenedAs kind)
{
    if (kind == OpenedAs::LinkNotFollowed)
        m_linksNotFollowed.push_back(entry);
    else if (kind == OpenedAs::NotOpened)
        m_notOpened.push_back(entry);
    if (m_content) {
        m_content->sortUnread(entry, kind);
        return;
    }
    // The disc is not damaged by it, but the report names it (the check does for its own).
    warnOfUnread(m_state, entry, kind);
    m_state.passed.append(entry);
    m_state.passed.selectLast();
}

void ScanEngine::failFile(const std::string& entry, const Failure& why)
{
    if (m_content)
        m_content->sortFile(entry, false, why);
    else
        m_state.fail(entry, why);
}

void ScanEngine::checkFileEntry(long position, bool fullRead, const std::string& savedActivity)
{
    ScanState& s = m_state;
    s.setActivity(savedActivity);
    s.yield();
    if (s.currentEntry.attributes & FileAttr::Directory)
        return;
    const std::string entry = joined(s.workList[static_cast<std::size_t>(position)], s.currentEntry.name);
    m_position = position;
    s.setActivity("Testing " + s.currentEntry.name + " ...");
    std::unique_ptr<OpenFile> file;
    if (const std::int64_t fileSize = sizeStep(entry, fullRead, file); file)
        readStep(entry, fileSize, *file);
    s.failed.selectLast();
}

void ScanEngine::scanFiles(bool fullRead)
{
    ScanState& s = m_state;
    const std::string savedActivity = s.activity();
    s.totalBytes = 0;
    m_readFromMemory = {};
    m_blockTimes.clear();
    m_slowFiles.clear();
    s.profile.clear();
    s.bytesRead.store(0, std::memory_order_relaxed);
    m_linksNotFollowed.clear();
    m_notOpened.clear();
    s.yield();

    // The file pass fails a directory only when it cannot be listed.
    walkWorkList([&](long position, bool) {
        checkFileEntry(position, fullRead, savedActivity);
        return EntryOutcome::GoOn;
    });

    if (m_content)
        m_content->settle();
    if (m_readFromMemory.count > 0)
        s.notes.push_back(m_readFromMemory.text());
    s.profile.finish();
    warnOfSlowAreas();
    // The disc is not damaged by what it links to, but the user should know what was not read.
    if (!m_linksNotFollowed.empty())
        s.notes.push_back(entriesNote(m_linksNotFollowed, " is a link that leaves the drive: it was not followed.",
            " links leave the drive and were not followed:"));
    if (!m_notOpened.empty())
        s.notes.push_back(entriesNote(m_notOpened, " is a FIFO, device or socket: it was not opened.",
            " FIFOs, devices or sockets were not opened:"));
    s.setActivity(savedActivity);
    s.gauge.setProgress(0);
    s.gauge.setColor(GaugeColor::Yellow);
    s.yield();
}

void ScanEngine::warnOfSlowAreas()
{
    const std::int64_t median = m_blockTimes.median();
    for (const SlowFile& file : m_slowFiles) {
        const std::optional<Failure> warning = slowAreaOf(file, file.rule, median);
        if (!warning)
            continue;
        m_state.failures.warn(file.entry, *warning);
        for (const SlowBlock& block : file.blocks)
            if (file.rule.weak(block.nanoseconds, median))
                m_state.profile.markWeak(block.runOffset);
    }
    m_slowFiles.clear();
}

void ScanEngine::scanFiles(ContentCheck& content)
{
    m_content = &content;
    struct Reset {
        ContentCheck*& content;
        ~Reset() { content = nullptr; }
    } reset { m_content };
    scanFiles(true);
}

} // namespace orbitest
