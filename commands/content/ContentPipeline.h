#pragma once

#include "checksums/HashAlgorithm.h"

#include "engine/ContentCheck.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orbitest {

// What the content check made of one file.
enum class ContentVerdict {
    Ok, // the bytes are the ones expected (or, for a checksum list being made, were hashed)
    Mismatched, // the bytes differ from the ones expected
    Unreadable, // the bytes could not all be read (the file's, or its counterpart's)
    Missing, // the file's counterpart does not exist
    NotCovered, // there was nothing to check the file against
};

struct ContentResult {
    ContentVerdict verdict = ContentVerdict::NotCovered;
    std::string digest; // the checksum, where the work computed one
    // The algorithm whose checksum could not be computed (the digest library refused it): the
    // verdict then says nothing about the file.
    std::optional<HashAlgorithm> refused = std::nullopt;
    // Mismatched, where the work can tell: the offset of the first byte that differs; else -1.
    std::int64_t offset = -1;
    // Unreadable although the file read: why (the reference's read failed), in words.
    std::string error = {};
    std::int64_t size = -1; // the bytes the work was given, where it counts them (hash)
};

// The work on one file's bytes. Made on the pass's thread, then used on the pipeline's own.
class ContentTask {
public:
    virtual ~ContentTask() = default;
    // The next bytes of the file, in order.
    virtual void update(const char* data, std::size_t length) = 0;
    // Every byte has been given (none, for an empty file). readPassed: the pass read the file
    // cleanly; when it did not, the work need only let go of what it holds.
    [[nodiscard]] virtual ContentResult finish(bool readPassed) = 0;
};

// What a content command does with each file, called on the pass's thread.
class ContentVerdicts {
public:
    virtual ~ContentVerdicts() = default;
    // The work for entry's bytes, size of them as the pass measured it (0 for a file not read);
    // nullptr when they need none (the file is then NotCovered).
    [[nodiscard]] virtual std::unique_ptr<ContentTask> taskFor(const std::string& entry, std::int64_t size) = 0;
    // entry's outcome, in the order of the pass: readPassed as the pass judged it (readFailure
    // says why it failed, when it did), result as the work found it (NotCovered without work).
    // It appends entry to passed or failed, a failed one with its reason.
    virtual void sort(
        const std::string& entry, bool readPassed, const Failure& readFailure, const ContentResult& result)
        = 0;
    // An entry the pass passed without reading it (kind is not File: a link that leaves the
    // drive, a link to a directory, a FIFO, device or socket), in place of sort and in the same
    // order. The verdicts appends entry to passed or failed.
    virtual void sortUnread(const std::string& entry, OpenedAs kind) = 0;
};

// The file pass's content check: blocks are read straight into large buffers, which threads of
// the pipeline's own hand to each file's work, so reads and checksums run side by side and the
// disc does not wait for the checksum. Outcomes come back to the pass's thread and are sorted
// there in the order of the pass.
//
// The work starts on one thread, which keeps up with any disc. Whenever the pass finds no buffer
// free (the reads outrun the work, as from memory or a fast drive) another thread joins, up to
// maxWorkers: the threads take the full buffers in turn and work on several files at once. A
// file's bytes still reach its work in order, one piece after the other: a piece that continues
// a file from the buffer before waits until that buffer's piece of the file is done.
//
// The buffers form a bounded ring (bufferCount() of BufferSize bytes): the pass waits for a
// buffer only when the work falls that far behind the reads. A buffer is handed on when it is
// full; when a file ends while the worker is idle and the buffer is half full or the last hand-on
// is a frame (HandOnAfter) ago, so a slow disc's outcomes keep pace while a fast one's many small
// files cross to the worker in large buffers, not one wake-up a file; and at settle().
class ContentPipeline final : public ContentCheck {
public:
    static constexpr std::size_t BufferSize = 256 << 10;
    static constexpr std::chrono::milliseconds HandOnAfter { 16 };
    static constexpr std::size_t MostWorkers = 8;

    // The threads the work may grow to: one a core, at most MostWorkers.
    [[nodiscard]] static std::size_t workersOfMachine();

    // maxWorkers: at least 1.
    explicit ContentPipeline(ContentVerdicts& verdicts, std::size_t maxWorkers = workersOfMachine());
    // Stops the workers; outcomes not yet sorted are dropped (settle() first to keep them).
    ~ContentPipeline() override;
    ContentPipeline(const ContentPipeline&) = delete;
    ContentPipeline& operator=(const ContentPipeline&) = delete;

    void readStarted(const std::string& entry, std::int64_t size) override;
    [[nodiscard]] Buffer blockBuffer() override;
    void blockRead(std::size_t count) override;
    void sortFile(const std::string& entry, bool passed, const Failure& why) override;
    void sortUnread(const std::string& entry, OpenedAs kind) override;
    // The file being read is dropped: its work lets go of what it holds, and it is never sorted
    // (neither list, no failure record).
    void abandonFile(const std::string& entry) override;
    void settle() override;

    // The threads working now (1 until the reads have outrun the work).
    [[nodiscard]] std::size_t workers();
    // Buffers of the ring: enough to keep every worker and the pass busy.
    [[nodiscard]] std::size_t bufferCount() const { return m_bufferCount; }

private:
    struct Job {
        std::string entry;
        std::unique_ptr<ContentTask> task;
        bool readPassed = false;
        Failure readFailure; // why the pass failed the file, when it did
        OpenedAs unread = OpenedAs::File; // anything else: passed without being read
        bool abandoned = false; // a stop ended the read: sorted into neither list
        ContentResult result;
        bool workFailed = false; // the workers' alone, one piece after the other
        std::uint32_t pieces = 0; // the pass's: pieces closed so far
        std::uint32_t piecesDone = 0; // under m_pieceMutex: pieces of a file spanning buffers done
        std::atomic<bool> done { false };
    };
    // Bytes [begin, end) of a buffer belong to job; last: the job's file ends there. index: the
    // piece's place among the job's pieces. A buffer holds at most one piece of a job, so only its
    // first piece can continue a job of an earlier buffer, and only its last can go on in a later.
    struct Piece {
        Job* job;
        std::size_t begin;
        std::size_t end;
        bool last;
        std::uint32_t index;
    };
    struct Buffer {
        std::unique_ptr<char[]> bytes { new char[BufferSize] };
        std::size_t used = 0;
        std::vector<Piece> pieces;
    };

    void closePiece(bool last);
    // Ends the file being read: its last piece closed (or the job done when it has no check),
    // the job queued for its verdict in the order of the files.
    void endReading();
    // Whether the buffer being filled should go to the worker now that a file has ended.
    [[nodiscard]] bool handOnAtFileEnd();
    void handOn();
    void takeFreeBuffer();
    void sortDone();
    [[nodiscard]] bool workerIdle();
    // Under m_mutex: whether a worker could take a buffer handed on now.
    void noteIdle();
    void work();
    void process(const Buffer& buffer);
    void processPiece(const Buffer& buffer, const Piece& piece);

    ContentVerdicts& m_verdicts;
    const std::size_t m_maxWorkers;
    const std::size_t m_bufferCount;

    // The pass's side.
    std::deque<std::unique_ptr<Job>> m_pending; // sorted by the pass, outcome not yet handed on
    std::unique_ptr<Job> m_reading; // the file being read
    std::size_t m_pieceBegin = 0;
    std::unique_ptr<Buffer> m_filling;
    std::unique_ptr<char[]> m_scratch; // blocks of files whose bytes need no work
    std::chrono::steady_clock::time_point m_handedOn; // the last hand-on

    // Shared with the worker, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_fullChanged; // a buffer handed on, or the stop: for the workers
    std::condition_variable m_freeChanged; // a buffer worked on: for the pass
    std::deque<std::unique_ptr<Buffer>> m_full;
    std::vector<std::unique_ptr<Buffer>> m_free;
    std::size_t m_busy = 0; // workers with a buffer in hand
    bool m_stop = false;
    // m_full empty and a worker free to take the next buffer, readable without the lock.
    std::atomic<bool> m_idle { true };

    std::vector<std::thread> m_workers; // grown under m_mutex by the pass alone
    // A file's piece done that goes on in a later buffer.
    std::mutex m_pieceMutex;
    std::condition_variable m_pieceDone;
};

} // namespace orbitest
