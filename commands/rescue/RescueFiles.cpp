/*
 * Splits each file result into a small fixed record and, when there is more to tell, a details
 * record that points into shared lists of reasons, bad ranges and timings. push_back does the
 * splitting and operator[] joins the parts again, so the two must agree on what may be left out
 * and how it is made anew. Links to details, reasons and timings are indexes plus one, which
 * leaves 0 for none. classifyTimings swaps the timings appended so far for areas; results read
 * before that call still carry the raw timings.
 */
#include "RescueFiles.h"

#include "RescueRecord.h"

namespace orbitest {

namespace {

// One result's numbers; its texts lie in the lists beside. A file copied whole needs no more.
struct PackedResult {
    std::int64_t size = 0;
    std::uint32_t details = 0; // 1 + its index in details; 0: copied whole, nothing more to say
    FileRescueState state = FileRescueState::Skipped;
    bool earlier = false;
};

// What a file not simply copied whole adds.
struct ResultDetails {
    std::int64_t read = 0;
    std::int64_t lost = 0;
    std::int64_t notWritten = 0;
    std::uint32_t why = 0; // 1 + its index in whys; 0: none
    std::uint32_t firstRange = 0; // in ranges
    std::uint32_t rangeCount = 0;
    std::uint32_t timed = 0; // 1 + its index in timed; 0: every read in time
    bool map = false;
};

// The reads of a file that may be slow or weak, and what they turned out to be.
struct TimedReads {
    SectorTimings::Timings timings;
    std::vector<TimedRange> slow;
    std::vector<TimedRange> weak;
};

bool timed(const FileRescueResult& result)
{
    return !result.timings.large.empty() || !result.timings.sectors.empty() || !result.slowRanges.empty()
        || !result.weakRanges.empty();
}

// Decides whether operator[] can rebuild the result without a details record. A field kept only in
// the details must be tested here, or its value would be dropped without notice: a Whole file of
// 4096 bytes with one slow range fails the test and so gets details.
bool simplyWhole(const FileRescueResult& result)
{
    return result.state == FileRescueState::Whole && result.read == result.size && result.lost == 0
        && result.notWritten == 0 && result.why.empty() && result.badRanges.empty() && result.map.empty()
        && !timed(result);
}

} // namespace

struct RescueFiles::Data {
    TargetNamer namer;
    std::size_t rootSize = 0;
    PackedTexts entries;
    PackedTexts whys;
    PackedTexts targets; // only without a namer
    std::vector<PackedResult> results;
    std::vector<ResultDetails> details;
    std::vector<ByteRange> ranges;
    std::vector<TimedReads> timed;
};

RescueFiles::RescueFiles()
    : m_data(std::make_shared<Data>())
{
}

RescueFiles::RescueFiles(TargetNamer namer, std::size_t rootSize)
    : m_data(std::make_shared<Data>())
{
    m_data->namer = std::move(namer);
    m_data->rootSize = rootSize;
}

void RescueFiles::push_back(const FileRescueResult& result)
{
    Data& data = *m_data;
    PackedResult packed { .size = result.size, .state = result.state, .earlier = result.earlier };
    if (!simplyWhole(result)) {
        // firstRange is taken before this file's ranges are appended below: with 5 ranges already
        // kept and 2 in this file it is 5, and the file owns the ranges at 5 and 6.
        ResultDetails details { .read = result.read,
            .lost = result.lost,
            .notWritten = result.notWritten,
            .firstRange = static_cast<std::uint32_t>(data.ranges.size()),
            .rangeCount = static_cast<std::uint32_t>(result.badRanges.size()),
            .map = !result.map.empty() };
        if (!result.why.empty()) {
            data.whys.append(result.why);
            details.why = static_cast<std::uint32_t>(data.whys.size());
        }
        data.ranges.insert(data.ranges.end(), result.badRanges.begin(), result.badRanges.end());
        if (timed(result)) {
            data.timed.push_back(TimedReads { result.timings, result.slowRanges, result.weakRanges });
            details.timed = static_cast<std::uint32_t>(data.timed.size());
        }
        data.details.push_back(details);
        packed.details = static_cast<std::uint32_t>(data.details.size());
    }
    // Every result adds one entry, and one target when there is no namer, whether or not it has
    // details, because operator[] looks them up by the same index as the packed result.
    data.entries.append(result.entry);
    if (!data.namer)
        data.targets.append(result.target);
    data.results.push_back(packed);
}

std::size_t RescueFiles::size() const
{
    return m_data->results.size();
}

FileRescueResult RescueFiles::operator[](std::size_t index) const
{
    const Data& data = *m_data;
    const PackedResult& packed = data.results[index];
    FileRescueResult result;
    result.entry = data.entries[index];
    if (data.namer) {
        // Below a root "E:\DATA\" (8 bytes) the entry "E:\DATA\A\B.TXT" gives "A\B.TXT". The min
        // keeps substr from throwing when an entry is shorter than the root.
        std::string_view relative = std::string_view(result.entry).substr(std::min(data.rootSize, result.entry.size()));
        if (relative.ends_with('\\'))
            relative.remove_suffix(1);
        result.target = data.namer(relative);
    } else {
        result.target = data.targets[index];
    }
    result.size = packed.size;
    result.state = packed.state;
    result.earlier = packed.earlier;
    // Without details simplyWhole held, so read equals size and the fields not set here keep their
    // defaults.
    if (packed.details == 0) {
        result.read = packed.size;
        return result;
    }
    const ResultDetails& details = data.details[packed.details - 1];
    result.read = details.read;
    result.lost = details.lost;
    result.notWritten = details.notWritten;
    const auto first = data.ranges.begin() + details.firstRange;
    result.badRanges.assign(first, first + details.rangeCount);
    // Only the existence of a map was kept; its name is built on the target, which therefore has
    // to be set before this.
    if (details.map)
        result.map = result.target + RescueMapSuffix;
    if (details.why > 0)
        result.why = data.whys[details.why - 1];
    if (details.timed > 0) {
        const TimedReads& reads = data.timed[details.timed - 1];
        result.timings = reads.timings;
        result.slowRanges = reads.slow;
        result.weakRanges = reads.weak;
    }
    return result;
}

// Works on the kept elements in place, so the indexes in the details stay valid even where areasOf
// finds nothing slow or weak. The timings are gone afterwards: a second call would pass empty ones
// to areasOf and overwrite the areas with its answer.
void RescueFiles::classifyTimings(const std::function<SectorTimings::Areas(const SectorTimings::Timings&)>& areasOf)
{
    for (TimedReads& reads : m_data->timed) {
        SectorTimings::Areas areas = areasOf(reads.timings);
        reads.slow = std::move(areas.slow);
        reads.weak = std::move(areas.weak);
        reads.timings = {};
    }
}

} // namespace orbitest
