/*
 * Walks a UDF disc through libudfread and reports which sectors hold its volume structures,
 * directories, file entries and file data. The library reads through a block input backed by the
 * SectorLog, and the log collects the sectors read during each open call, so metadata is located
 * by watching the library rather than by parsing it again. The anchors and descriptor sequences
 * are read directly first, and m_named keeps those sectors from being reported again as volume
 * reads. After that the tree is walked from the root. Each entry is announced before its extents,
 * because an extent belongs to the entry named last.
 */
#include "LayoutParts.h"

#include <udfread/blockinput.h>
#include <udfread/udfread.h>

#include <memory>
#include <string_view>
#include <vector>

namespace orbitest::disclayout {

namespace {

// ---- the block input libudfread reads through ----

struct Input {
    // Must stay the first member: the callbacks get a pointer to it and cast that back to Input,
    // which holds only while both share one address.
    udfread_block_input input {};
    SectorLog* log = nullptr;
};

// Returns how many whole sectors were read, which is fewer than blocks when one fails and 0 when
// the first does. The last argument, the library's flags, is ignored.
int inputRead(udfread_block_input* input, std::uint32_t lba, void* buffer, std::uint32_t blocks, int)
{
    SectorLog& log = *reinterpret_cast<Input*>(input)->log;
    auto* at = static_cast<unsigned char*>(buffer);
    std::uint32_t done = 0;
    // Sector by sector: a bad one ends the read there, as a drive's would.
    while (done < blocks && log.read(static_cast<std::int64_t>(lba) + done, at + done * SectorBytes))
        ++done;
    return static_cast<int>(done);
}

// The library counts blocks in 32 bits, so a larger sector count is capped instead of wrapping
// round to a small one.
std::uint32_t inputSize(udfread_block_input* input)
{
    const std::int64_t sectors = reinterpret_cast<Input*>(input)->log->sectors();
    return static_cast<std::uint32_t>(std::min<std::int64_t>(sectors, UINT32_MAX));
}

struct UdfClose {
    void operator()(udfread* udf) const { udfread_close(udf); }
};
struct DirClose {
    void operator()(UDFDIR* dir) const { udfread_closedir(dir); }
};
struct FileClose {
    void operator()(UDFFILE* file) const { udfread_file_close(file); }
};
using DirHandle = std::unique_ptr<UDFDIR, DirClose>;

std::uint16_t little16(const unsigned char* at)
{
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

// The identifier of the descriptor tag that begins sector, or -1 when none does (its checksum,
// byte 4, is the sum of the tag's other 15 bytes).
int tagOf(const unsigned char* sector)
{
    unsigned sum = 0;
    for (int i = 0; i < 16; ++i) {
        if (i != 4)
            sum += sector[i];
    }
    // Only the low byte of the sum counts, as the checksum is a single byte. A sector of zeros
    // passes and gives 0, an identifier tagName has no name for.
    if ((sum & 0xFF) != sector[4])
        return -1;
    return little16(sector);
}

// Null for any other identifier, -1 included, so that each caller puts in its own wording. File
// identifier descriptors (257) are not listed, which is why the sectors of a directory's contents
// get the caller's name for them.
const char* tagName(int tag)
{
    switch (tag) {
    case 1:
        return "UDF primary volume descriptor";
    case 2:
        return "anchor volume descriptor pointer";
    case 3:
        return "volume descriptor pointer";
    case 4:
        return "implementation use volume descriptor";
    case 5:
        return "partition descriptor";
    case 6:
        return "logical volume descriptor";
    case 7:
        return "unallocated space descriptor";
    case 8:
        return "terminating descriptor";
    case 9:
        return "logical volume integrity descriptor";
    case 256:
        return "file set descriptor";
    case 258:
        return "allocation extent descriptor";
    case 261:
    case 266:
        return "UDF file entry";
    default:
        return nullptr;
    }
}

// One walk over one disc. It holds references only, so the log, the answer and the reading must
// outlive it.
class UdfWalk {
public:
    UdfWalk(SectorLog& log, LayoutAnswer& answer, UdfReading& reading)
        : m_log(log)
        , m_answer(answer)
        , m_reading(reading)
    {
    }

    // Returns false with m_reading.why set when the volume or its root cannot be opened. Trouble
    // further down only adds warnings and marks the answer incomplete, and the result is still
    // true.
    bool read()
    {
        nameAnchors();
        m_input.input.read = inputRead;
        m_input.input.size = inputSize;
        m_input.log = &m_log;
        // Declared before root, so the directory handle is closed before the udfread it came from.
        std::unique_ptr<udfread, UdfClose> udf(udfread_init());
        if (!udf) {
            m_reading.why = "out of memory";
            return false;
        }
        std::vector<std::int64_t> claimed;
        // Collection is on only around the library call. The naming methods read sectors through
        // the same log, and those reads must not end up among the claimed ones.
        m_log.claimInto(&claimed);
        const int opened = udfread_open_input(udf.get(), &m_input.input);
        m_log.claimInto(nullptr);
        // Done before the result is looked at, so that a failed open still reports the structures
        // it got to.
        nameVolumeReads(claimed);
        if (opened < 0) {
            m_reading.why = "its volume descriptors, partition or file set could not be read";
            return false;
        }
        claimed.clear();
        m_log.claimInto(&claimed);
        DirHandle root(udfread_opendir(udf.get(), "/"));
        m_log.claimInto(nullptr);
        if (!root) {
            nameVolumeReads(claimed);
            m_reading.why = "its root directory could not be read";
            return false;
        }
        // The root is the entry of depth 0 with an empty name; LayoutAnswerParser takes it in no
        // other form.
        m_answer.entry(true, 0, {});
        nameEntryReads(claimed, "UDF directory");
        walk(root.get(), 1, "\\");
        return true;
    }

private:
    // The anchors at 256, at the last sector and 256 before it, and the descriptor sequences
    // each points to (main at byte 16, reserve at byte 24: length, then location).
    void nameAnchors()
    {
        const std::int64_t sectors = m_log.sectors();
        unsigned char sector[SectorBytes];
        for (const std::int64_t at : { std::int64_t { 256 }, sectors - 257, sectors - 1 }) {
            // On a small medium the two positions counted from the end can fall below 256 or below
            // zero. With 400 sectors, 400 - 257 = 143 is skipped and 399 is tried.
            if (at < 256 || at >= sectors || !m_log.read(at, sector) || tagOf(sector) != 2)
                continue;
            m_answer.structure(at, 1, "anchor volume descriptor pointer");
            nameSequence(little32(sector + 20), little32(sector + 16), "main volume descriptor sequence");
            nameSequence(little32(sector + 28), little32(sector + 24), "reserve volume descriptor sequence");
        }
    }

    void nameSequence(std::int64_t start, std::int64_t bytes, const char* what)
    {
        // Bytes are rounded up to whole sectors, and the cap of 256 keeps a damaged length from
        // naming a large part of the disc.
        const std::int64_t count = std::min<std::int64_t>((bytes + SectorBytes - 1) / SectorBytes, 256);
        unsigned char sector[SectorBytes];
        for (std::int64_t lba = start; lba < start + count && lba < m_log.sectors(); ++lba) {
            // Several anchors usually point to the same sequences, so a sector seen before is
            // skipped, and its integrity sequence is not followed a second time.
            if (!m_named.insert(lba).second)
                continue;
            const int tag = m_log.read(lba, sector) ? tagOf(sector) : -1;
            const char* name = tagName(tag);
            // A recognised descriptor goes by its own name with the sequence as detail. An
            // unreadable or unknown sector goes by the name of the sequence alone.
            m_answer.structure(lba, 1, name != nullptr ? name : what, name != nullptr ? what : "");
            // The logical volume's integrity sequence: its extent at byte 432 of the descriptor.
            if (tag == 6)
                nameIntegrity(little32(sector + 436), little32(sector + 432));
        }
    }

    // Names the extent from its position alone, without reading it, so unreadable sectors are
    // named too.
    void nameIntegrity(std::int64_t start, std::int64_t bytes)
    {
        const std::int64_t count = std::min<std::int64_t>((bytes + SectorBytes - 1) / SectorBytes, 256);
        for (std::int64_t lba = start; lba < start + count && lba < m_log.sectors(); ++lba) {
            if (m_named.insert(lba).second)
                m_answer.structure(lba, 1, "logical volume integrity descriptor");
        }
    }

    // What libudfread read to open the volume, past the recognition sequence and what the
    // anchors named: the file set descriptor, a metadata partition's file entries, ...
    void nameVolumeReads(const std::vector<std::int64_t>& claimed)
    {
        unsigned char sector[SectorBytes];
        for (const SectorRun& run : runsOf(claimed)) {
            for (std::int64_t lba = run.start; lba < run.start + run.count; ++lba) {
                if (lba < 256 || !m_named.insert(lba).second)
                    continue;
                const char* name = m_log.read(lba, sector) ? tagName(tagOf(sector)) : nullptr;
                // An anchor whose tag cannot be read is still known by its position.
                const bool anchor = lba == 256 || lba == m_log.sectors() - 1 || lba == m_log.sectors() - 257;
                if (name == nullptr)
                    name = anchor ? "anchor volume descriptor pointer" : "UDF volume structure";
                m_answer.structure(lba, 1, name);
            }
        }
    }

    // What was read to open an entry: its file entry, a directory's identifiers.
    void nameEntryReads(const std::vector<std::int64_t>& claimed, const char* otherwise)
    {
        unsigned char sector[SectorBytes];
        for (const SectorRun& run : runsOf(claimed)) {
            std::int64_t from = run.start;
            std::string last;
            // Runs one step past the end of the run, where what stays empty and so differs from
            // last, which flushes the final stretch. For a run of 500 to 503 with a file entry at
            // 500 and directory contents after it, 501 emits (500, 1) and the extra step at 504
            // emits (501, 3).
            for (std::int64_t lba = run.start; lba <= run.start + run.count; ++lba) {
                std::string what;
                if (lba < run.start + run.count) {
                    const char* name = m_log.read(lba, sector) ? tagName(tagOf(sector)) : nullptr;
                    what = name != nullptr ? name : otherwise;
                }
                if (lba > run.start && what != last) {
                    m_answer.extent(from, lba - from, last);
                    from = lba;
                }
                last = what;
            }
        }
    }

    // Here depth is that of the entries inside directory, so the root's own entries have 1. The
    // path serves only the warnings.
    void walk(UDFDIR* directory, int depth, const std::string& path)
    {
        struct Below {
            std::string name;
        };
        // Subdirectories wait until the listing is finished, so a directory's files follow it in
        // the answer before any deeper entry changes which directory is current.
        std::vector<Below> below;
        udfread_dirent entry {};
        while (udfread_readdir(directory, &entry) != nullptr) {
            const std::string_view name = entry.d_name != nullptr ? entry.d_name : "";
            if (name.empty() || name == "." || name == "..")
                continue;
            if (entry.d_type == UDF_DT_DIR)
                below.push_back({ std::string(name) });
            else
                file(directory, depth, std::string(name));
        }
        for (const Below& sub : below) {
            std::vector<std::int64_t> claimed;
            m_log.claimInto(&claimed);
            DirHandle opened(udfread_opendir_at(directory, sub.name.c_str()));
            m_log.claimInto(nullptr);
            m_answer.entry(true, depth, sub.name);
            nameEntryReads(claimed, "UDF directory");
            const std::string subPath = path + sub.name + "\\";
            if (!opened) {
                m_answer.warning("the UDF directory " + subPath + " could not be read");
                m_answer.incomplete();
                continue;
            }
            // The directory itself has been named by now; only its contents are left out. This
            // also ends the recursion when a damaged directory contains itself.
            if (depth >= MaxDepth) {
                m_answer.warning("the directories below " + subPath + " lie too deep to be followed");
                m_answer.incomplete();
                continue;
            }
            walk(opened.get(), depth + 1, subPath);
        }
    }

    void file(UDFDIR* directory, int depth, const std::string& name)
    {
        std::vector<std::int64_t> claimed;
        m_log.claimInto(&claimed);
        std::unique_ptr<UDFFILE, FileClose> opened(udfread_file_openat(directory, name.c_str()));
        m_log.claimInto(nullptr);
        m_answer.entry(false, depth, name);
        nameEntryReads(claimed, "UDF file entry");
        if (!opened) {
            m_answer.warning("the UDF file entry of " + name + " could not be read");
            m_answer.incomplete();
            return;
        }
        const std::int64_t size = udfread_file_size(opened.get());
        const std::int64_t blocks = size > 0 ? (size + SectorBytes - 1) / SectorBytes : 0;
        // Block numbers go to udfread_file_lba as 32-bit values, hence the cap. An empty file, or
        // a size below zero, has 0 blocks and gets no extent.
        dataExtents(opened.get(), std::min<std::int64_t>(blocks, UINT32_MAX));
    }

    // The file's data, as the extents udfread_file_lba gives block by block: each run of blocks
    // that lie one after the other is found by doubling steps and a bisection, so a file costs
    // a few calls an extent, not one a block.
    void dataExtents(UDFFILE* file, std::int64_t blocks)
    {
        const auto lbaOf = [&](std::int64_t block) {
            return static_cast<std::int64_t>(udfread_file_lba(file, static_cast<std::uint32_t>(block)));
        };
        std::int64_t block = 0;
        while (block < blocks) {
            const std::int64_t start = lbaOf(block);
            // Blocks of a run: lba start + i (start 0: not recorded, every block of the run 0).
            const auto inRun = [&](std::int64_t i) { return lbaOf(block + i) == (start == 0 ? 0 : start + i); };
            // good is the highest offset known to be in the run, and offset 0 always is. For a run
            // of 11 blocks in a file of 100, steps 1, 2, 4 and 8 match and 16 does not. The
            // bisection between 8 and 16 then tries 12 (out), 10 (in) and 11 (out), which leaves
            // bad = 11, the length of the run.
            std::int64_t good = 0;
            std::int64_t step = 1;
            while (block + step < blocks && inRun(step)) {
                good = step;
                step *= 2;
            }
            // When the doubling ran past the end of the file, the end stands in for the first
            // block outside the run. bad is at least 1, so the outer loop always moves on.
            std::int64_t bad = std::min(step, blocks - block);
            while (bad - good > 1) {
                const std::int64_t middle = good + (bad - good) / 2;
                (inRun(middle) ? good : bad) = middle;
            }
            // Unrecorded blocks take no space on the disc, so they are stepped over without an
            // extent.
            if (start != 0)
                m_answer.extent(start, bad, {});
            block += bad;
        }
    }

    SectorLog& m_log;
    LayoutAnswer& m_answer;
    UdfReading& m_reading;
    // Handed to the library by address, so it has to live as long as the udfread handle, which is
    // local to read().
    Input m_input;
    // Sectors already reported as volume structures by the sequence, integrity and volume-read
    // methods.
    std::set<std::int64_t> m_named;
};

} // namespace

UdfReading readUdf(SectorLog& log, LayoutAnswer& answer)
{
    UdfReading reading;
    reading.read = UdfWalk(log, answer, reading).read();
    return reading;
}

} // namespace orbitest::disclayout
