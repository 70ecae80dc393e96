#pragma once

// A file system for the window's tests whose opens of one chosen file wait until the test lets
// them go, as a read of a damaged disc waits in the kernel; everything else passes through to
// the real directories of the drives.

#include "platform/LinuxFileSystem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace orbitest::test {

class GatedFileSystem final : public FileSystem {
public:
    struct Gate {
        std::mutex mutex;
        std::condition_variable released;
        std::string path; // the entry whose open waits; empty: none
        bool open = false;
        bool waiting = false;
        std::atomic<long> calls { 0 }; // every call that reached the file system

        // Waits, when path is the gated entry and the gate is shut, until the test opens it.
        void passThrough(const std::string& opened)
        {
            std::unique_lock lock(mutex);
            if (opened == path && !open) {
                waiting = true;
                released.wait(lock, [&] { return open; });
                waiting = false;
            }
        }
    };

    GatedFileSystem(DriveTable drives, Gate& gate)
        : m_inner(std::move(drives))
        , m_gate(gate)
    {
    }

    int listFirst(const std::string& pattern, ListedEntry& entry) override
    {
        ++m_gate.calls;
        return m_inner.listFirst(pattern, entry);
    }
    int listNext(ListedEntry& entry) override
    {
        ++m_gate.calls;
        return m_inner.listNext(entry);
    }
    void listClose(ListedEntry& entry) override { m_inner.listClose(entry); }
    bool isDirectory(const std::string& path) override
    {
        ++m_gate.calls;
        return m_inner.isDirectory(path);
    }
    std::unique_ptr<OpenFile> openRead(const std::string& path) override
    {
        ++m_gate.calls;
        m_gate.passThrough(path);
        return m_inner.openRead(path);
    }

private:
    LinuxFileSystem m_inner;
    Gate& m_gate;
};

// Gate helpers for the window's thread: they keep the window's events running while they wait.
inline bool waitUntilBlocked(GatedFileSystem::Gate& gate, int timeoutMs = 10000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        {
            std::lock_guard lock(gate.mutex);
            if (gate.waiting)
                return true;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return false;
}

inline bool stillBlocked(GatedFileSystem::Gate& gate)
{
    std::lock_guard lock(gate.mutex);
    return gate.waiting;
}

inline void release(GatedFileSystem::Gate& gate)
{
    {
        std::lock_guard lock(gate.mutex);
        gate.open = true;
    }
    gate.released.notify_all();
}

} // namespace orbitest::test
