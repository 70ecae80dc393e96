/*
 * Derives a table of drive letters from mappings, optical devices and mounts, and uses it to
 * translate paths between the Windows and the native form. The sources are kept and the drives are
 * always rebuilt whole from them, so a mapping added later goes through the same rules of
 * precedence as the first ones. Both directions of translation read only the finished drive list.
 */
#include "DriveTable.h"

#include "NativeNames.h"
#include "engine/DriveLetters.h"
#include "engine/FileSystem.h"

#include <algorithm>
#include <set>

namespace orbitest {

namespace {

constexpr char FirstAutomaticLetter = 'D';

// The number of an "srN" name, for device order (sr2 before sr10); names without a number last.
long opticalNumber(const std::string& name)
{
    if (name.size() <= 2 || name.compare(0, 2, "sr") != 0)
        return -1;
    long number = 0;
    for (std::size_t i = 2; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return -1;
        // The limit below is tested after each digit, so the multiplication cannot overflow
        // however long the name is.
        number = number * 10 + (name[i] - '0');
        if (number > 1'000'000)
            return -1;
    }
    return number;
}

// The directory itself does not count, and the separator must follow it: "/media/disc" is under
// "/media", "/media2" is not.
bool isUnder(std::string_view path, std::string_view directory)
{
    return path.size() > directory.size() && path.compare(0, directory.size(), directory) == 0
        && path[directory.size()] == '/';
}

bool isRemovableMountPoint(const std::string& mountPoint)
{
    return isUnder(mountPoint, "/media") || isUnder(mountPoint, "/run/media") || isUnder(mountPoint, "/mnt");
}

// The mount point of the optical drive's whole file system ("/" of it mounted), the last one
// mounted. Matched by device number; by source name only when the number is unknown.
std::string currentMountPoint(const std::vector<MountEntry>& mounts, const OpticalDevice& optical)
{
    const std::string source = "/dev/" + optical.name;
    std::string mountPoint;
    for (const MountEntry& entry : mounts) {
        const bool same = optical.device.empty() ? entry.source == source : entry.device == optical.device;
        if (same && entry.root == "/")
            mountPoint = entry.mountPoint;
    }
    return mountPoint;
}

std::string labelOf(const DriveSources& sources, const std::string& device)
{
    const auto it = sources.labelsByDevice.find(device);
    return it == sources.labelsByDevice.end() ? std::string() : it->second;
}

// Lives for one rebuild and never takes a letter back. A: and B: are not handed out by next(), so
// only a mapping can use them.
class LetterPool {
public:
    bool claimed(char letter) const { return m_claimed.count(letter) != 0; }
    void claim(char letter) { m_claimed.insert(letter); }
    // The first free letter from D: upwards, claimed; 0 when none is left.
    char next()
    {
        for (char letter = FirstAutomaticLetter; letter <= 'Z'; ++letter) {
            if (!claimed(letter)) {
                claim(letter);
                return letter;
            }
        }
        return 0;
    }

private:
    std::set<char> m_claimed;
};

} // namespace

const char* driveKindName(DriveKind kind)
{
    switch (kind) {
    case DriveKind::Fixed:
        return "fixed";
    case DriveKind::Optical:
        return "optical";
    case DriveKind::Removable:
        return "removable";
    case DriveKind::Mapped:
        return "mapped";
    }
    return "fixed";
}

DriveTable DriveTable::build(DriveSources sources)
{
    DriveTable table;
    table.m_sources = std::move(sources);
    table.rebuild();
    return table;
}

// The order of the steps is the order of precedence, since each takes letters the earlier ones
// left. The new list replaces the old one only at the end, and pointers obtained from find() do
// not survive that.
void DriveTable::rebuild()
{
    std::vector<Drive> drives;
    LetterPool letters;

    // 1. Mappings: the file's, then code's; a later one of the same letter replaces the earlier.
    std::map<char, std::string> mapped;
    // Code's mappings come second so that they win: E: set to "/a" in the file and to "/b" in code
    // ends as "/b".
    for (const auto* list : { &m_sources.fileMappings, &m_sources.codeMappings }) {
        for (const DriveMapping& mapping : *list) {
            const char letter = upperDriveLetter(mapping.letter);
            if (letter != 0)
                mapped[letter] = mapping.directory;
        }
    }
    for (const auto& [letter, directory] : mapped) {
        // Claimed before any automatic letter is dealt: with E: mapped, two optical drives get D:
        // and F:.
        letters.claim(letter);
        drives.push_back({ letter, DriveKind::Mapped, directory, {}, {} });
    }

    // 2. C: is the file-system root.
    if (!letters.claimed('C')) {
        letters.claim('C');
        drives.push_back({ 'C', DriveKind::Fixed, "/", {}, {} });
    }

    // 3. Optical drives in device order, mounted or not.
    std::vector<OpticalDevice> optical = m_sources.opticalDevices;
    std::stable_sort(optical.begin(), optical.end(), [](const OpticalDevice& a, const OpticalDevice& b) {
        // The number decides before the text, because as text "sr10" would come before "sr2".
        return std::make_pair(opticalNumber(a.name), a.name) < std::make_pair(opticalNumber(b.name), b.name);
    });
    std::set<std::string> opticalDevices;
    for (const OpticalDevice& device : optical) {
        // Recorded even if no letter is left, so that step 4 does not treat a disc's mount as a
        // removable volume. For the same reason the loop goes on when the letters run out.
        opticalDevices.insert(device.device);
        const char letter = letters.next();
        if (letter == 0)
            continue;
        // Without a mount the root stays empty but the drive keeps its letter; toNative() then
        // answers NotReady rather than PathNotFound.
        const std::string root = currentMountPoint(m_sources.mounts, device);
        drives.push_back({ letter, DriveKind::Optical, root,
            root.empty() ? std::string() : labelOf(m_sources, device.device), device.device });
    }

    // 4. Other mounted volumes under /media, /run/media and /mnt, in mount-point order. Only the
    // last mount on a mount point is visible, and a device mounted twice gets one letter.
    std::map<std::string, const MountEntry*> visible;
    for (const MountEntry& entry : m_sources.mounts)
        visible[entry.mountPoint] = &entry;
    std::set<std::string> devicesSeen;
    for (const auto& [mountPoint, entry] : visible) {
        // The insertion must come last: a device counts as seen only once a mount of it has passed
        // the other tests. A device mounted on both "/home" and "/mnt/x" therefore still gets its
        // letter for "/mnt/x".
        if (!isRemovableMountPoint(mountPoint) || entry->source.compare(0, 5, "/dev/") != 0
            || opticalDevices.count(entry->device) != 0 || !devicesSeen.insert(entry->device).second)
            continue;
        const char letter = letters.next();
        if (letter == 0)
            break;
        drives.push_back(
            { letter, DriveKind::Removable, mountPoint, labelOf(m_sources, entry->device), entry->device });
    }

    std::sort(drives.begin(), drives.end(), [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
    m_drives = std::move(drives);
}

// Refuses a non-letter or a directory that is not absolute, leaving the table as it was. The
// mapping is appended, so it overrides earlier ones of its letter.
bool DriveTable::map(char letter, std::string_view directory)
{
    letter = upperDriveLetter(letter);
    if (letter == 0 || directory.empty() || directory.front() != '/')
        return false;
    m_sources.codeMappings.push_back({ letter, normalizedDirectory(directory) });
    rebuild();
    return true;
}

// Null when letter is no drive letter or names no drive. The result points into the table and is
// good until the next rebuild.
const Drive* DriveTable::find(char letter) const
{
    letter = upperDriveLetter(letter);
    if (letter == 0)
        return nullptr;
    for (const Drive& drive : m_drives) {
        if (drive.letter == letter)
            return &drive;
    }
    return nullptr;
}

NativePath DriveTable::toNative(std::string_view windowsPath) const
{
    NativePath native;
    toNative(windowsPath, native);
    return native;
}

void DriveTable::toNative(std::string_view windowsPath, NativePath& native) const
{
    native.path.clear();
    native.rootSize = 0;
    // Set first so that the early returns below report it; "C:" and "C:file" are refused here, as
    // a backslash must follow the colon.
    native.error = WinError::PathNotFound;
    if (windowsPath.size() < 3 || windowsPath[1] != ':' || windowsPath[2] != '\\')
        return;
    const Drive* drive = find(windowsPath[0]);
    if (drive == nullptr)
        return;
    if (drive->root.empty()) {
        native.error = WinError::NotReady;
        return;
    }

    const std::string_view rest = windowsPath.substr(3);
    native.error = 0;
    // The root's length without the separator added after it: 11 for "/media/disc", but 1 for "/",
    // whose slash is the root itself.
    native.rootSize = drive->root.size();
    native.path.reserve(drive->root.size() + 1 + rest.size());
    native.path = drive->root;
    if (!rest.empty() && drive->root != "/")
        native.path += '/';
    appendNativeRelativePath(native.path, rest);
}

std::optional<std::string> DriveTable::toWindows(std::string_view nativePath) const
{
    return toWindows(nativePath, [](const std::string& root) { return root; });
}

// The longest root that holds the path wins: "/media/disc/a" belongs to the drive at "/media/disc"
// although "/" holds it too. Between equal roots the lower letter wins, as the drives are sorted.
// nativePath is compared with what placeOfRoot returns, so both must be in the same form.
std::optional<std::string> DriveTable::toWindows(std::string_view nativePath, const RootPlace& placeOfRoot) const
{
    if (nativePath.empty() || nativePath.front() != '/')
        return std::nullopt;
    const Drive* best = nullptr;
    std::string bestRoot;
    for (const Drive& drive : m_drives) {
        if (drive.root.empty())
            continue;
        const std::string root = placeOfRoot(drive.root);
        // "/" needs its own test, because isUnder() would look for a second slash after it.
        const bool holds = root == "/" || nativePath == root || isUnder(nativePath, root);
        if (holds && (best == nullptr || root.size() > bestRoot.size())) {
            best = &drive;
            bestRoot = root;
        }
    }
    if (best == nullptr)
        return std::nullopt;
    // Skips the root and its separator. When the path is the root itself, size plus one lies past
    // the end and substr would throw; the minimum gives an empty rest instead.
    std::string_view rest = nativePath.substr(bestRoot == "/" ? 1 : std::min(nativePath.size(), bestRoot.size() + 1));
    return driveRoot(best->letter) + windowsRelativePath(rest);
}

} // namespace orbitest
