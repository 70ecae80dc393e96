#pragma once

#include "RescueResults.h"

#include <cstdint>
#include <string>

namespace orbitest {

// Whom a rescue tells how it goes, and asks whether to go on. Called on the rescue's own thread.
class RescueObserver {
public:
    virtual ~RescueObserver() = default;
    // True when the user asked to stop; asked before every read and between files.
    [[nodiscard]] virtual bool stopRequested() = 0;
    // A file is about to be read (size: its size on the drive).
    virtual void fileStarted(const std::string& entry, std::int64_t size) = 0;
    // The copy of the current file holds rescuedBytes bytes now.
    virtual void fileProgressed(std::int64_t rescuedBytes) = 0;
    // A file is done with; the result is also in the run's files.
    virtual void fileFinished(const FileRescueResult& result) = 0;
    // A file read cleanly and was not copied, as only damaged files are (onlyDamaged).
    virtual void fileReadCleanly(const std::string& entry) { (void)entry; }
    // A directory has been listed (ending with '\'); failedListing is why its listing failed, as
    // the full scan records it (the system's words, the entries listed before), or nullptr when
    // it was listed whole. The entries it gave before a failure are rescued all the same.
    virtual void directoryListed(const std::string& directory, const Failure* failedListing)
    {
        (void)directory;
        (void)failedListing;
    }
};

// An observer that never stops and wants to hear nothing.
class QuietRescueObserver final : public RescueObserver {
public:
    bool stopRequested() override { return false; }
    void fileStarted(const std::string&, std::int64_t) override { }
    void fileProgressed(std::int64_t) override { }
    void fileFinished(const FileRescueResult&) override { }
};

} // namespace orbitest
