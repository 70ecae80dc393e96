// The reference listing: every directory below a root, breadth-first, then every file,
// grouped by directory, all into PathBox as full paths in the walks' own entry form.
// It opens no file, makes no name check and touches neither Tested nor Netested.
//
// A directory that cannot be listed stops the listing: one plain message box naming the root
// (" ..." when a directory's search cannot start in the directory phase, " ." otherwise), then
// StopRequested, which the compare commands clear after their last step.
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
    const bool isDirectory = (s.SearchRec.Attr & FileAttr::Directory) != 0;
    if (isDirectory != directories)
        return;
    if (fromNext)
        s.yield();
    const std::string& name = s.SearchRec.Name;
    if (directories) {
        s.setActivity("Searching " + name + " ...");
        // Drops "." and "..", and with them any directory whose name ends in a full stop.
        if (!name.empty() && name.back() == '.')
            return;
        s.PathBox.append(s.PathBox[index] + name + '\\');
    } else {
        s.setActivity("Looking " + name + " ...");
        s.PathBox.append(s.PathBox[index] + name);
    }
}

void ScanEngine::listReferenceDirectory(const std::string& root, std::size_t index, bool directories)
{
    ScanState& s = m_state;
    const int first = m_fs.listFirst(s.PathBox[index] + "*.*", FileAttr::AnyFile, s.SearchRec);
    if (first != WinError::Success) {
        m_boxes.plain(listingFailure(root, directories ? " ..." : " ."));
        s.StopRequested = true;
        return;
    }
    s.yield();
    examineReferenceEntry(index, directories, false);
    while (!s.StopRequested) {
        s.yield();
        const int next = m_fs.listNext(s.SearchRec);
        if (next == WinError::NoMoreFiles)
            return;
        if (next != WinError::Success) {
            m_boxes.plain(listingFailure(root, " ."));
            s.StopRequested = true;
            return;
        }
        s.yield();
        examineReferenceEntry(index, directories, true);
    }
}

void ScanEngine::ListCompareTree(const std::string& root)
{
    ScanState& s = m_state;
    const std::string savedActivity = s.activity();
    s.yield();
    s.PathBox.clear();
    s.PathBox.append(root);

    const auto finishDirectory = [&](std::size_t index) {
        m_fs.listClose(s.SearchRec);
        s.Gauge1.setProgress(
            roundHalfEven(100.0 * static_cast<double>(index + 1) / static_cast<double>(s.PathBox.count())));
        s.setActivity(savedActivity);
    };

    for (std::size_t i = 0; i < s.PathBox.count() && !s.StopRequested; ++i) {
        listReferenceDirectory(root, i, true);
        finishDirectory(i);
    }
    const std::size_t directoryCount = s.PathBox.count();
    for (std::size_t j = 0; j < directoryCount && !s.StopRequested; ++j) {
        listReferenceDirectory(root, j, false);
        finishDirectory(j);
    }

    s.setActivity(savedActivity);
    s.Gauge1.setProgress(0);
    s.Gauge1.setForeColor(GaugeColor::Yellow);
    s.PathBox.removeAt(0);
    s.yield();
}

} // namespace orbitest
