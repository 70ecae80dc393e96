#pragma once

// One table of trees and the lists each walk must leave, run against every back end.

#include <cstdint>
#include <string>
#include <vector>

namespace orbitest::test {

// A tree below the drive root, in listing order. A path ending in "\" is a directory.
struct TreeItem {
    std::string path;
    std::int64_t size = 0;
};

struct Lists {
    std::vector<std::string> workList, passed, failed;
    std::int64_t totalBytes = 0;
};

enum class Walk { Directories, Size, Full, Listing };

struct TreeCase {
    std::string name;
    std::vector<TreeItem> tree;
    bool markZeroLength = false;
    Lists directories, size, full;
    std::vector<std::string> listing; // workList after listCompareTree of the root
};

// Every entry carries the drive root "X:\" of the back end.
inline std::vector<TreeCase> treeCases()
{
    return {
        // The file pass fails the unreadable root a second time.
        { "EmptyRoot", {}, false, { { "X:\\" }, {}, { "X:\\" }, 0 }, { { "X:\\" }, {}, { "X:\\", "X:\\" }, 0 },
            { { "X:\\" }, {}, { "X:\\", "X:\\" }, 0 }, {} },
        { "NestedBreadthFirst",
            { { "A\\" }, { "B\\" }, { "f", 10 }, { "A\\C\\" }, { "A\\g", 3000 }, { "A\\C\\h", 0 }, { "B\\k", 2048 } },
            false, { { "X:\\", "X:\\A\\", "X:\\B\\", "X:\\A\\C\\" }, { "X:\\A\\", "X:\\B\\", "X:\\A\\C\\" }, {}, 0 },
            { { "X:\\", "X:\\A\\", "X:\\B\\", "X:\\A\\C\\" },
                { "X:\\A\\", "X:\\B\\", "X:\\A\\C\\", "X:\\f", "X:\\A\\g", "X:\\B\\k", "X:\\A\\C\\h" }, {}, 5058 },
            { { "X:\\", "X:\\A\\", "X:\\B\\", "X:\\A\\C\\" },
                { "X:\\A\\", "X:\\B\\", "X:\\A\\C\\", "X:\\f", "X:\\A\\g", "X:\\B\\k", "X:\\A\\C\\h" }, {}, 5058 },
            { "X:\\A\\", "X:\\B\\", "X:\\A\\C\\", "X:\\f", "X:\\A\\g", "X:\\B\\k", "X:\\A\\C\\h" } },
        // Only "." and ".." are skipped: a directory whose name ends in a full stop is walked.
        { "NamesEndingInDotAreWalked",
            { { "A.\\" }, { "B\\" }, { "A.\\in", 1 }, { "B\\C.\\" }, { "B\\f.", 4 }, { "B\\C.\\deep\\" } }, false,
            { { "X:\\", "X:\\A.\\", "X:\\B\\", "X:\\B\\C.\\", "X:\\B\\C.\\deep\\" },
                { "X:\\A.\\", "X:\\B\\", "X:\\B\\C.\\", "X:\\B\\C.\\deep\\" }, {}, 0 },
            { { "X:\\", "X:\\A.\\", "X:\\B\\", "X:\\B\\C.\\", "X:\\B\\C.\\deep\\" },
                { "X:\\A.\\", "X:\\B\\", "X:\\B\\C.\\", "X:\\B\\C.\\deep\\", "X:\\A.\\in", "X:\\B\\f." }, {}, 5 },
            { { "X:\\", "X:\\A.\\", "X:\\B\\", "X:\\B\\C.\\", "X:\\B\\C.\\deep\\" },
                { "X:\\A.\\", "X:\\B\\", "X:\\B\\C.\\", "X:\\B\\C.\\deep\\", "X:\\A.\\in", "X:\\B\\f." }, {}, 5 },
            { "X:\\A.\\", "X:\\B\\", "X:\\B\\C.\\", "X:\\B\\C.\\deep\\", "X:\\A.\\in", "X:\\B\\f." } },
        { "LowerCaseNamesKeepTheirCase", { { "docs\\" }, { "docs\\sub\\" }, { "docs\\sub\\readme.txt", 5000 } }, false,
            { { "X:\\", "X:\\docs\\", "X:\\docs\\sub\\" }, { "X:\\docs\\", "X:\\docs\\sub\\" }, {}, 0 },
            { { "X:\\", "X:\\docs\\", "X:\\docs\\sub\\" },
                { "X:\\docs\\", "X:\\docs\\sub\\", "X:\\docs\\sub\\readme.txt" }, {}, 5000 },
            { { "X:\\", "X:\\docs\\", "X:\\docs\\sub\\" },
                { "X:\\docs\\", "X:\\docs\\sub\\", "X:\\docs\\sub\\readme.txt" }, {}, 5000 },
            { "X:\\docs\\", "X:\\docs\\sub\\", "X:\\docs\\sub\\readme.txt" } },
        // Every printable UTF-8 character passes the name check; upper-casing touches a..z only.
        { "NonAsciiNamesAreWalked",
            { { "A\\" }, { "A\\Fotos M\xc3\xbcller\\" }, { "A\\Fotos M\xc3\xbcller\\\xe5\x86\x99\xe7\x9c\x9f\\" },
                { "A\\Fotos M\xc3\xbcller\\x", 7 }, { "A\\y", 2 } },
            false,
            { { "X:\\", "X:\\A\\", "X:\\A\\Fotos M\xc3\xbcller\\",
                  "X:\\A\\Fotos M\xc3\xbcller\\\xe5\x86\x99\xe7\x9c\x9f\\" },
                { "X:\\A\\", "X:\\A\\Fotos M\xc3\xbcller\\", "X:\\A\\Fotos M\xc3\xbcller\\\xe5\x86\x99\xe7\x9c\x9f\\" },
                {}, 0 },
            { { "X:\\", "X:\\A\\", "X:\\A\\Fotos M\xc3\xbcller\\",
                  "X:\\A\\Fotos M\xc3\xbcller\\\xe5\x86\x99\xe7\x9c\x9f\\" },
                { "X:\\A\\", "X:\\A\\Fotos M\xc3\xbcller\\", "X:\\A\\Fotos M\xc3\xbcller\\\xe5\x86\x99\xe7\x9c\x9f\\",
                    "X:\\A\\y", "X:\\A\\Fotos M\xc3\xbcller\\x" },
                {}, 9 },
            { { "X:\\", "X:\\A\\", "X:\\A\\Fotos M\xc3\xbcller\\",
                  "X:\\A\\Fotos M\xc3\xbcller\\\xe5\x86\x99\xe7\x9c\x9f\\" },
                { "X:\\A\\", "X:\\A\\Fotos M\xc3\xbcller\\", "X:\\A\\Fotos M\xc3\xbcller\\\xe5\x86\x99\xe7\x9c\x9f\\",
                    "X:\\A\\y", "X:\\A\\Fotos M\xc3\xbcller\\x" },
                {}, 9 },
            { "X:\\A\\", "X:\\A\\Fotos M\xc3\xbcller\\", "X:\\A\\Fotos M\xc3\xbcller\\\xe5\x86\x99\xe7\x9c\x9f\\",
                "X:\\A\\y", "X:\\A\\Fotos M\xc3\xbcller\\x" } },
        // A directory the name check refuses (a control character, bytes that are not UTF-8) is
        // not walked, and goes to the fail list: its subtree was not checked.
        { "UnprintableDirectoryGoesToTheFailList",
            { { "A\\" }, { "A\\bad\x01name\\" }, { "A\\bad\x01name\\in\\" }, { "A\\bad\x01name\\x", 7 },
                { "A\\\xff\xfe\\" }, { "A\\y", 2 } },
            false, { { "X:\\", "X:\\A\\" }, { "X:\\A\\" }, { "X:\\A\\bad\x01name\\", "X:\\A\\\xff\xfe\\" }, 0 },
            { { "X:\\", "X:\\A\\" }, { "X:\\A\\", "X:\\A\\y" }, { "X:\\A\\bad\x01name\\", "X:\\A\\\xff\xfe\\" }, 2 },
            { { "X:\\", "X:\\A\\" }, { "X:\\A\\", "X:\\A\\y" }, { "X:\\A\\bad\x01name\\", "X:\\A\\\xff\xfe\\" }, 2 },
            { "X:\\A\\", "X:\\A\\bad\x01name\\", "X:\\A\\\xff\xfe\\", "X:\\A\\bad\x01name\\in\\", "X:\\A\\y",
                "X:\\A\\bad\x01name\\x" } },
        { "ZeroLengthMarkedBad", { { "e", 0 }, { "f", 100 } }, true, { { "X:\\" }, {}, {}, 0 },
            { { "X:\\" }, { "X:\\f" }, { "X:\\e" }, 100 }, { { "X:\\" }, { "X:\\f" }, { "X:\\e" }, 100 },
            { "X:\\e", "X:\\f" } },
        { "ZeroLengthPasses", { { "e", 0 }, { "f", 2048 } }, false, { { "X:\\" }, {}, {}, 0 },
            { { "X:\\" }, { "X:\\e", "X:\\f" }, {}, 2048 }, { { "X:\\" }, { "X:\\e", "X:\\f" }, {}, 2048 },
            { "X:\\e", "X:\\f" } },
    };
}

} // namespace orbitest::test
