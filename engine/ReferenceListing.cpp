// The reference listing: every directory below a root, breadth-first, then every file,
// grouped by directory, all into workList as full paths in the walks' own entry form.
// It opens no file, makes no name check and touches neither passed nor failed.
//
// A directory that cannot be listed stops the listing: one plain message box naming the root
// (" ..." when a directory's search cannot start in the directory phase, " ." otherwise), then
// stopRequested, which the compare commands clear after their last step.
#include "ScanEngine.h"

namespace orbitest {

namespace {

std::string listingFailure(const std::string& root, const char* ending)
{
    return "Something is wrong with " + root + ending + "\r\nTerminating current process .";
}

} // namespace

void ScanEngine::examineReferenceEntry(std::size_t index, bool directories, bool fromNext)
{
    ScanState& s = m_state;
    const bool isDirectory = (s.currentEntry.attributes & FileAttr::Directory) != 0;
    if (isDirectory != directories)
        return;
    if (fromNext)
        s.yield();
    const std::string& name = s.currentEntry.name;
    if (directories) {
        s.setActivity("Searching " + name + " ...");
        // Drops "." and ".." only: a directory named "draft." is listed like any other, as the
        // directory walk walks it.
        if (name == "." || name == "..")
            return;
        s.workList.append(joined(s.workList[index], name) + '\\');
    } else {
        s.setActivity("Looking " + name + " ...");
        s.workList.append(joined(s.workList[index], name));
    }
}

void ScanEngine::listReferenceDirectory(const std::string& root, std::size_t index, bool directories)
{
    ScanState& s = m_state;
    const int first = m_fs.listFirst(joined(s.workList[index], "*.*"), s.currentEntry);
    if (first != WinError::Success) {
        m_boxes.plain(listingFailure(root, directories ? " ..." : " ."));
        s.stopRequested = true;
        return;
    }
    s.yield();
    examineReferenceEntry(index, directories, false);
    while (!s.stopRequested) {
        s.yield();
        const int next = m_fs.listNext(s.currentEntry);
        if (next == WinError::NoMoreFiles)
            return;
        if (next != WinError::Success) {
            m_boxes.plain(listingFailure(root, " ."));
            s.stopRequested = true;
            return;
        }
        s.yield();
        examineReferenceEntry(index, directories, true);
    }
}

void ScanEngine::listCompareTree(const std::string& root)
{
    ScanState& s = m_state;
    const std::string savedActivity = s.activity();
    s.yield();
    s.workList.clear();
    s.workList.append(root);

    const auto finishDirectory = [&](std::size_t index) {
        m_fs.listClose(s.currentEntry);
        s.gauge.setProgress(
            roundHalfEven(100.0 * static_cast<double>(index + 1) / static_cast<double>(s.workList.count())));
        s.setActivity(savedActivity);
    };

    for (std::size_t i = 0; i < s.workList.count() && !s.stopRequested; ++i) {
        listReferenceDirectory(root, i, true);
        finishDirectory(i);
    }
    const std::size_t directoryCount = s.workList.count();
    for (std::size_t j = 0; j < directoryCount && !s.stopRequested; ++j) {
        listReferenceDirectory(root, j, false);
        finishDirectory(j);
    }

    s.setActivity(savedActivity);
    s.gauge.setProgress(0);
    s.gauge.setColor(GaugeColor::Yellow);
    s.workList.removeAt(0);
    s.yield();
}

} // namespace orbitest
