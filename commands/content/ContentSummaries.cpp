/*
 * Builds the closing text of the verify, hash and compare-content commands from the counts in
 * ContentSummaryFacts. The three public functions share one shape: the scan's own lines from
 * scanLines first, then the command's verdict, then extra lines for what the verdict leaves out. A
 * command that did not complete returns early, before its counts are put into words. Nothing is
 * stored or changed here, so the result depends on the arguments alone.
 */
#include "ContentSummaries.h"

#include "checksums/ChecksumListFile.h"
#include "commands/Words.h"
#include "commands/scan/Summaries.h"

#include <utility>

namespace orbitest {

namespace {

constexpr char LineBreak[] = "\r\n";

std::string scanLines(const ContentSummaryFacts& f)
{
    // Missing files rule out the clean line even when nothing on the disc failed. With missing = 2
    // and no failures, damageLines is called with 0 directories and 0 files.
    const bool clean = f.directoryFailures == 0 && f.fileFailures == 0 && f.missing == 0;
    std::string text = clean ? cleanScanLine("On drive ", f.scannedDrive, f.totalBytes)
                             : damageLines(f.scannedDrive, f.totalBytes, f.directoryFailures, f.fileFailures);
    return withStopLines(std::move(text), false, f.unfinished);
}

// Returns an empty string when there is nothing to tell, so callers can append the result
// unconditionally. The text brings its own leading line break.
std::string zeroLengthLine(const ContentSummaryFacts& f)
{
    if (f.zeroLength == 0)
        return {};
    return LineBreak + summaryNumber(f.zeroLength) + " files are empty and marked as bad (Mark 0 Length)!";
}

// A directory without its closing backslash, unless it is a drive's root: "C:\Ref", "C:\".
std::string directoryName(std::string directory)
{
    if (directory.size() > 3 && directory.back() == '\\')
        directory.pop_back();
    return directory;
}

// The last line of a bag's summary: whether it is valid, and if not, why.
std::string bagLine(const BagVerdict& bag)
{
    if (bag.valid)
        return "The bag is valid.";
    std::string reasons;
    // Puts the separator before each reason but the first. An incomplete bag with 2 unlisted files
    // gives "it is incomplete, 2 payload files are in no manifest".
    const auto add
        = [&reasons](const std::string& reason) { reasons.append(reasons.empty() ? "" : ", ").append(reason); };
    if (!bag.complete)
        add("it is incomplete");
    if (bag.unlisted > 0)
        add(summaryNumber(bag.unlisted) + " payload files are in no manifest");
    if (!bag.notFetched.empty())
        add(summaryNumber(static_cast<long long>(bag.notFetched.size())) + " files of fetch.txt are not on the disc");
    if (bag.problemCount > 0)
        add(summaryNumber(static_cast<long long>(bag.problemCount)) + (bag.problemCount == 1 ? " fault" : " faults")
            + " of the bag's own files");
    // Without a reason the colon is dropped too, which leaves "The bag is not valid!".
    return "The bag is not valid" + (reasons.empty() ? std::string() : ": " + reasons) + "!";
}

} // namespace

std::string verifySummary(const ContentSummaryFacts& f, const std::string& list, bool strict)
{
    std::string text = scanLines(f) + LineBreak + (f.bag ? "Bag " + f.bag->root : "Checksum list " + list) + ": ";
    // After a stop the counts cover only part of the files, so none of them is told, and neither
    // is the bag's verdict.
    if (!f.completed)
        return text + "verify was not completed!";
    // The order of the tests matters. A list of no known form comes before one without checksum
    // lines, as both flags can be set, and a passed audit is tested before the general audit
    // branch, which would otherwise report it as failed.
    if (f.notAChecksumList)
        text += "it is not a checksum list of a form this program reads (" + checksumListFormsText() + ")!";
    else if (f.noChecksumLines)
        text += "no properly formatted checksum lines found!";
    else if (f.audit && f.mismatched == 0 && f.unreadable == 0 && f.missing == 0 && f.zeroLength == 0
        && f.notCovered == 0)
        text += "audit passed, all " + summaryNumber(f.ok) + " files matched!";
    else if (f.audit)
        text += "audit failed: " + summaryNumber(f.ok) + " files matched, " + summaryNumber(f.mismatched) + " changed, "
            + summaryNumber(f.unreadable) + " can't be read, " + summaryNumber(f.missing) + " missing, "
            + summaryNumber(f.notCovered) + " new!";
    else if (f.mismatched == 0 && f.unreadable == 0 && f.missing == 0 && f.zeroLength == 0)
        text += "all " + summaryNumber(f.ok) + " listed files match!";
    else
        text += summaryNumber(f.mismatched) + " files don't match, " + summaryNumber(f.unreadable) + " can't be read, "
            + summaryNumber(f.missing) + " are missing!";
    // Left out when the whole text is no checksum list, since the sentence above has already said
    // so and a count of its lines would add nothing.
    if (f.badLines == 1 && !f.notAChecksumList)
        text += LineBreak + std::string("1 line of the list is not a checksum line!");
    else if (f.badLines > 1 && !f.notAChecksumList)
        text += LineBreak + summaryNumber(f.badLines) + " lines of the list are not checksum lines!";
    text += zeroLengthLine(f);
    // A bag's payload files that no manifest names are counted in its own line.
    const long long notCovered = f.notCovered - (f.bag ? f.bag->unlisted : 0);
    // VerifyVerdicts::sort counts an unlisted payload file both in notCovered and in the bag's own
    // count, hence the subtraction: 5 not covered with 3 unlisted leaves 2 for this line. An audit
    // has already named its uncovered files as new.
    if (notCovered > 0 && !f.audit)
        text += LineBreak + summaryNumber(notCovered) + " files are not in the list"
            + (strict ? " and count as damaged !" : ".");
    if (f.bag)
        text += LineBreak + bagLine(*f.bag);
    return text;
}

std::string checksumListSummary(
    const ContentSummaryFacts& f, HashAlgorithm algorithm, bool written, const std::string& writeError)
{
    std::string text = scanLines(f) + LineBreak;
    if (!f.completed)
        return text + "Checksum list was not completed!";
    if (!written)
        return text + "Checksum list not written: " + writeError;
    text += "Checksum list of " + summaryNumber(f.ok) + (f.ok == 1 ? " file (" : " files (")
        + std::string(tagName(algorithm)) + ") written";
    // These files were met on the disc but have no line in the list. With 1 unreadable and 2 empty
    // files marked as bad, the sentence ends in ", without the 3 damaged ones!".
    const long long damaged = f.unreadable + f.mismatched + f.zeroLength;
    return text + (damaged > 0 ? ", without the " + summaryNumber(damaged) + " damaged ones!" : ".");
}

std::string contentCompareSummary(const ContentSummaryFacts& f, const std::string& reference)
{
    std::string text = scanLines(f) + LineBreak + "Compared with " + directoryName(reference) + ": ";
    if (!f.completed)
        return text + "compare was not completed!";
    // Empty files marked as bad prevent this sentence even when every compared byte agreed. The
    // return below then adds their line.
    if (f.mismatched == 0 && f.missing == 0 && f.unreadable == 0 && f.zeroLength == 0)
        return text + "all " + summaryNumber(f.ok) + " files have the same content!";
    return text + summaryNumber(f.mismatched) + " files don't have the same content, " + summaryNumber(f.missing)
        + " are missing!" + zeroLengthLine(f);
}

} // namespace orbitest
