#include "ContentPipeline.h"

#include "engine/ScanEngine.h"

#include <algorithm>

namespace orbitest {

std::size_t ContentPipeline::workersOfMachine()
{
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, MostWorkers);
}

ContentPipeline::ContentPipeline(ContentVerdicts& verdicts, std::size_t maxWorkers)
    : m_verdicts(verdicts)
    , m_maxWorkers(std::max<std::size_t>(maxWorkers, 1))
    // Two buffers a worker (one worked on, one waiting) and some for the pass to fill meanwhile;
    // a buffer's pages are only touched once it is used, so an idle one costs no memory.
    , m_bufferCount(2 * m_maxWorkers + 6)
    , m_filling(std::make_unique<Buffer>())
    , m_scratch(new char[ScanEngine::BlockSize])
{
    for (std::size_t i = 1; i < m_bufferCount; ++i)
        m_free.push_back(std::make_unique<Buffer>());
    m_workers.emplace_back([this] { work(); });
}

ContentPipeline::~ContentPipeline()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_fullChanged.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

std::size_t ContentPipeline::workers()
{
    const std::lock_guard lock(m_mutex);
    return m_workers.size();
}

void ContentPipeline::readStarted(const std::string& entry, std::int64_t size)
{
    m_reading = std::make_unique<Job>();
    m_reading->entry = entry;
    m_reading->task = m_verdicts.taskFor(entry, size);
    m_pieceBegin = m_filling->used;
}

ContentCheck::Buffer ContentPipeline::blockBuffer()
{
    if (!m_reading || !m_reading->task)
        return { m_scratch.get(), false };
    bool waited = false;
    if (BufferSize - m_filling->used < ScanEngine::BlockSize) {
        closePiece(false);
        handOn();
        takeFreeBuffer();
        waited = true;
    }
    return { m_filling->bytes.get() + m_filling->used, waited };
}

void ContentPipeline::blockRead(std::size_t count)
{
    if (m_reading && m_reading->task)
        m_filling->used += count;
}

void ContentPipeline::sortFile(const std::string& entry, bool passed, const Failure& why)
{
    if (!m_reading || m_reading->entry != entry) {
        // A file not read: empty, or failed before its read. Only a passing one has bytes
        // (none) to check.
        m_reading = std::make_unique<Job>();
        m_reading->entry = entry;
        if (passed)
            m_reading->task = m_verdicts.taskFor(entry, 0);
        m_pieceBegin = m_filling->used;
    }
    m_reading->readPassed = passed;
    if (!passed)
        m_reading->readFailure = why;
    endReading();
    if (handOnAtFileEnd()) {
        handOn();
        takeFreeBuffer();
    }
}

void ContentPipeline::abandonFile(const std::string& entry)
{
    if (!m_reading || m_reading->entry != entry)
        return;
    // Its pieces may already wait in a buffer: the job stays until the worker is done with them.
    m_reading->abandoned = true;
    m_reading->readPassed = false;
    endReading();
}

void ContentPipeline::endReading()
{
    // closePiece() takes the job's raw pointer, so it must run before the move below. Moving the
    // unique_ptr leaves the Job at its address, and the pointer stays good.
    if (m_reading->task)
        closePiece(true);
    else
        m_reading->done.store(true, std::memory_order_release);
    m_pending.push_back(std::move(m_reading));
    sortDone();
}

bool ContentPipeline::handOnAtFileEnd()
{
    if (m_filling->pieces.empty() || !workerIdle())
        return false;
    // With the worker idle, 131072 bytes go at once, while 3000 bytes wait until 16 ms have passed
    // since the last hand-on.
    return m_filling->used >= BufferSize / 2 || std::chrono::steady_clock::now() - m_handedOn >= HandOnAfter;
}

void ContentPipeline::sortUnread(const std::string& entry, OpenedAs kind)
{
    auto job = std::make_unique<Job>();
    job->entry = entry;
    job->unread = kind;
    job->done.store(true, std::memory_order_release);
    m_pending.push_back(std::move(job));
    sortDone();
}

void ContentPipeline::settle()
{
    if (!m_filling->pieces.empty()) {
        handOn();
        takeFreeBuffer();
    }
    {
        std::unique_lock lock(m_mutex);
        m_freeChanged.wait(lock, [this] { return m_full.empty() && m_busy == 0; });
    }
    sortDone();
}

void ContentPipeline::closePiece(bool last)
{
    if (last || m_filling->used > m_pieceBegin)
        m_filling->pieces.push_back({ m_reading.get(), m_pieceBegin, m_filling->used, last, m_reading->pieces++ });
    m_pieceBegin = m_filling->used;
}

void ContentPipeline::handOn()
{
    {
        const std::lock_guard lock(m_mutex);
        m_full.push_back(std::move(m_filling));
        noteIdle();
    }
    m_handedOn = std::chrono::steady_clock::now();
    m_fullChanged.notify_one();
}

void ContentPipeline::takeFreeBuffer()
{
    std::unique_lock lock(m_mutex);
    // No buffer free: the reads outrun the work, which takes another thread while it may.
    if (m_free.empty() && m_workers.size() < m_maxWorkers)
        m_workers.emplace_back([this] { work(); });
    m_freeChanged.wait(lock, [this] { return !m_free.empty(); });
    m_filling = std::move(m_free.back());
    m_free.pop_back();
    m_pieceBegin = 0;
}

void ContentPipeline::sortDone()
{
    // Stops at the first unfinished job to keep the order: if B is done but A before it is not, B
    // waits. The acquire makes the worker's result visible here.
    while (!m_pending.empty() && m_pending.front()->done.load(std::memory_order_acquire)) {
        const std::unique_ptr<Job> job = std::move(m_pending.front());
        m_pending.pop_front();
        if (job->abandoned)
            continue;
        if (job->unread != OpenedAs::File)
            m_verdicts.sortUnread(job->entry, job->unread);
        else
            m_verdicts.sort(job->entry, job->readPassed, job->readFailure, job->result);
    }
}

bool ContentPipeline::workerIdle()
{
    return m_idle.load(std::memory_order_acquire);
}

void ContentPipeline::noteIdle()
{
    // Release: a pass that sees a worker idle sees every outcome the workers made before.
    m_idle.store(m_full.empty() && m_busy < m_workers.size(), std::memory_order_release);
}

void ContentPipeline::work()
{
    for (;;) {
        std::unique_lock lock(m_mutex);
        m_fullChanged.wait(lock, [this] { return m_stop || !m_full.empty(); });
        if (m_stop)
            return;
        std::unique_ptr<Buffer> buffer = std::move(m_full.front());
        m_full.pop_front();
        ++m_busy;
        noteIdle();
        lock.unlock();

        process(*buffer);
        buffer->used = 0;
        buffer->pieces.clear();

        lock.lock();
        m_free.push_back(std::move(buffer));
        --m_busy;
        noteIdle();
        lock.unlock();
        m_freeChanged.notify_one(); // the pass is the one waiting for a buffer or for the work
    }
}

void ContentPipeline::process(const Buffer& buffer)
{
    // The first piece may continue a file of the buffer before, and the last may go on in the
    // next buffer, whose thread waits for it: both come first, the pieces between them last.
    const std::vector<Piece>& pieces = buffer.pieces;
    if (pieces.empty())
        return;
    processPiece(buffer, pieces.front());
    if (pieces.size() == 1)
        return;
    processPiece(buffer, pieces.back());
    for (std::size_t i = 1; i + 1 < pieces.size(); ++i)
        processPiece(buffer, pieces[i]);
}

// A piece's work that throws (out of memory) makes its file unreadable instead of ending the
// program from a thread no one can catch on.
void ContentPipeline::processPiece(const Buffer& buffer, const Piece& piece)
{
    Job& job = *piece.job;
    if (piece.index > 0) {
        // The file's piece in the buffer before may still be worked on by another thread; the
        // buffers are taken in order, so that one never waits for this one.
        std::unique_lock lock(m_pieceMutex);
        m_pieceDone.wait(lock, [&] { return job.piecesDone == piece.index; });
    }
    try {
        if (!job.workFailed && piece.end > piece.begin)
            job.task->update(buffer.bytes.get() + piece.begin, piece.end - piece.begin);
        if (!job.workFailed && piece.last)
            job.result = job.task->finish(job.readPassed);
    } catch (...) {
        job.workFailed = true;
        job.result = { ContentVerdict::Unreadable, {} };
    }
    if (piece.last) {
        job.task.reset(); // let go of what the work holds (a reference file) on this thread
        job.done.store(true, std::memory_order_release);
        return;
    }
    // The file goes on in the next buffer, which another thread may have taken.
    {
        const std::lock_guard lock(m_pieceMutex);
        job.piecesDone = piece.index + 1;
    }
    m_pieceDone.notify_all();
}

} // namespace orbitest
