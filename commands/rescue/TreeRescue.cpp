#include "TreeRescue.h"

#include <deque>
#include <set>
#include <string_view>
#include <vector>

namespace orbitest {

namespace {

struct Listing {
    std::vector<std::string> files; // bare names
    std::vector<std::string> directories; // bare names
    bool failed = false;
    Failure why; // when failed
    bool noMedium = false; // the drive was not ready: the disc was taken out
};

// Every entry of directory (a path ending with '\') but "." and "..", as far as it can be listed.
Listing listDirectory(FileSystem& fileSystem, const std::string& directory)
{
    Listing listing;
    ListedEntry entry;
    int code = fileSystem.listFirst(directory + "*.*", entry);
    while (code == WinError::Success) {
        if (entry.name != "." && entry.name != "..") {
            if (entry.attributes & FileAttr::Directory)
                listing.directories.push_back(entry.name);
            else
                listing.files.push_back(entry.name);
        }
        code = fileSystem.listNext(entry);
    }
    // The system's words for the failure, asked before anything else calls the file system.
    std::string error = fileSystem.lastError().text;
    fileSystem.listClose(entry);
    // An empty drive root fails its first entry with FileNotFound: nothing to list, no damage.
    const bool emptyRoot = code == WinError::FileNotFound && listing.files.empty() && listing.directories.empty();
    listing.failed = code != WinError::NoMoreFiles && !emptyRoot;
    if (listing.failed)
        listing.why = { .kind = FailureKind::Listing,
            .error = error.empty() ? windowsErrorText(code) : std::move(error),
            .listed = static_cast<std::int64_t>(listing.files.size() + listing.directories.size()) };
    listing.noMedium = code == WinError::NotReady;
    return listing;
}

class TreeRescue {
public:
    TreeRescue(const std::string& scanRoot, FileSystem& listing, RescueContext& context)
        : m_root(scanRoot)
        , m_listing(listing)
        , m_context(context)
    {
        m_run.files = RescueFiles(context.target.namer(), scanRoot.size());
    }

    RescueRun run()
    {
        std::deque<std::string> directories { m_root };
        while (!directories.empty() && m_run.end == RescueEnd::Completed) {
            const std::string directory = directories.front();
            directories.pop_front();
            const Listing listing = listDirectory(m_listing, directory);
            // Not ready once a listing has worked: the disc was taken out (from the start: no
            // disc, a listing that failed).
            if (listing.noMedium && m_discSeen) {
                takenOut(directory);
                return m_run;
            }
            m_discSeen = m_discSeen || !listing.failed;
            if (listing.failed)
                m_run.failedListings.push_back(directory);
            m_context.observer.directoryListed(directory, listing.failed ? &listing.why : nullptr);
            const std::set<std::string_view> fileNames(listing.files.begin(), listing.files.end());
            const bool atRoot = directory == m_root;
            for (const std::string& name : listing.directories) {
                if (isRescueOwnName(name, atRoot, fileNames)) {
                    refuseCollision(directory + name + "\\");
                    continue;
                }
                if (!makeDirectory(directory + name + "\\"))
                    return m_run;
                directories.push_back(directory + name + "\\");
            }
            for (const std::string& name : listing.files) {
                if (isRescueOwnName(name, atRoot, fileNames)) {
                    refuseCollision(directory + name);
                    continue;
                }
                if (!rescue(directory + name))
                    return m_run;
            }
        }
        return m_run;
    }

private:
    std::string relative(const std::string& path) const { return path.substr(m_root.size()); }

    bool makeDirectory(const std::string& directory)
    {
        if (m_context.options.onlyDamaged)
            return true;
        std::string path = relative(directory);
        path.pop_back();
        const TargetError error = m_context.target.makeDirectory(path);
        if (error.full) {
            m_run.end = RescueEnd::TargetFailed;
            m_run.error = error.text;
            return false;
        }
        // Any other failure shows at the files below it, each skipped with the reason.
        return true;
    }

    // A disc entry under a name the rescue keeps for its own files is never copied over them (nor
    // they over it), nor walked: the target refuses it.
    void refuseCollision(const std::string& entry)
    {
        add(refusedEntry(m_context, entry, relative(entry),
            "name collision: the rescue keeps a file of its own (its record or a map) at this name"));
    }

    void takenOut(const std::string& entry)
    {
        m_run.end = RescueEnd::Stopped;
        m_run.takenOut = true;
        m_run.notChecked = entry;
    }

    bool rescue(const std::string& entry)
    {
        if (m_context.observer.stopRequested()) {
            m_run.end = RescueEnd::Stopped;
            return false;
        }
        FileRescueOutcome outcome = rescueFile(m_context, entry, relative(entry));
        if (outcome.result) {
            add(*outcome.result);
        } else if (outcome.end == FileRescueEnd::Done) {
            ++m_run.notNeeded;
            m_context.observer.fileReadCleanly(entry);
        }
        switch (outcome.end) {
        case FileRescueEnd::Done:
            return true;
        case FileRescueEnd::Stopped:
            m_run.end = RescueEnd::Stopped;
            return false;
        case FileRescueEnd::TargetFailed:
            m_run.end = RescueEnd::TargetFailed;
            m_run.error = outcome.targetError.text;
            return false;
        case FileRescueEnd::TakenOut:
            takenOut(entry);
            return false;
        }
        return false;
    }

    void add(const FileRescueResult& result)
    {
        m_run.bytesRead += result.read;
        if (result.takenOut) { // not lost: not read to its end, as the disc went
            m_run.files.push_back(result);
            return;
        }
        m_run.bytesLost += result.lost;
        m_run.bytesNotWritten += result.notWritten;
        switch (result.state) {
        case FileRescueState::Whole:
            ++m_run.whole;
            break;
        case FileRescueState::Partial:
            ++m_run.partial;
            break;
        case FileRescueState::Skipped:
            ++m_run.skipped;
            break;
        case FileRescueState::Refused:
            ++m_run.refused;
            break;
        }
        m_run.files.push_back(result);
    }

    bool m_discSeen = false;
    const std::string& m_root;
    FileSystem& m_listing;
    RescueContext& m_context;
    RescueRun m_run;
};

} // namespace

RescueRun rescueTree(const std::string& scanRoot, FileSystem& listing, RescueContext& context)
{
    return TreeRescue(scanRoot, listing, context).run();
}

} // namespace orbitest
