/*
 * Builds the ordered tag list of a bag from the drive's letter, label and root, without touching
 * any file.
 */
#include "RescueBagInfo.h"

namespace orbitest {

std::vector<std::pair<std::string, std::string>> rescueBagInfo(
    const Drive& drive, std::string_view date, const std::string& program)
{
    const std::string letter = std::string(1, drive.letter) + ':';
    std::vector<std::pair<std::string, std::string>> info;
    info.emplace_back("Bag-Software-Agent", program);
    // Of "2024-05-01T12:30:00" the first ten characters, "2024-05-01", are kept; a shorter text is
    // taken whole.
    info.emplace_back("Bagging-Date", std::string(date.substr(0, 10)));
    info.emplace_back("External-Description",
        "Files rescued from drive " + letter + (drive.label.empty() ? std::string() : " (" + drive.label + ")"));
    if (!drive.label.empty())
        info.emplace_back("External-Identifier", drive.label);
    info.emplace_back("Source-Drive", letter + ' ' + drive.root);
    return info;
}

} // namespace orbitest
