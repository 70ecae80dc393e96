/*
 * Prepares a rescue before the command runs: prepare() checks the options and opens the target
 * folder, then fillIn() hands the result to the request. This object owns what the request points
 * to, so it must outlive the run.
 */
#include "RescueSetup.h"

#include "ReferencePath.h"

#include "checksums/openssl/OpenSslDigest.h"
#include "engine/DriveLetters.h"
#include "platform/sectors/RescueBagInfo.h"
#include "session/RunRecord.h"

namespace orbitest::cli {

RescueSetup::Refusal RescueSetup::prepare(
    const CliOptions& options, const DriveTable& drives, char drive, std::string& error)
{
    // Commands that take no target folder pass through with nothing opened.
    if (!commandRow(options.command).needs.targetFolder)
        return Refusal::None;
    if (!options.target) {
        error = options.commandName + " needs --to DIR";
        return Refusal::Usage;
    }
    // A folder in Windows form ("Y:\\out") lies on its drive, as --reference and --output do.
    std::string folder = *options.target;
    // Errors count only for the Windows form; a native path is kept as given, even when no drive
    // of the table holds it.
    if (const ResolvedFile resolved = resolveFile(drives, "--to", folder); resolved.windowsForm) {
        if (!resolved.error.empty()) {
            error = resolved.error;
            return Refusal::Usage;
        }
        folder = resolved.nativePath;
    }
    const NativePath root = drives.toNative(driveRoot(drive));
    // The drive's root goes along so that a target lying on that drive can be refused.
    RescueTargetFolder::Opening opening = RescueTargetFolder::open(folder, root.path);
    if (!opening.folder) {
        error = opening.error;
        return opening.onDrive || opening.busy ? Refusal::Usage : Refusal::TargetUnwritable;
    }
    m_folder = std::move(opening.folder);
    m_source = std::make_unique<DriveSectorOpener>(drives);
    m_targetName = *options.target;
    m_options.onlyDamaged = options.onlyDamaged;
    m_options.passes.retries = options.retries.value_or(0);
    // Widened to 64 bits before multiplying: 3600 seconds are 3,600,000,000,000 ns, too many for
    // 32 bits.
    m_options.passes.maxTimeNs = std::int64_t { options.maxTime.value_or(0) } * 1'000'000'000;
    if (const Drive* scanned = drives.find(drive); options.bag && scanned)
        takeInABag(*scanned);
    return Refusal::None;
}

void RescueSetup::takeInABag(const Drive& drive)
{
    m_digests = std::make_unique<OpenSslDigestFactory>();
    RescueBagSettings bag;
    // The bag holds a bare pointer, so m_digests has to live as long as m_bag.
    bag.digests = m_digests.get();
    bag.info = rescueBagInfo(drive, runDate(), std::string("Orbitest ") + ORBITEST_VERSION);
    m_bag = std::move(bag);
}

void RescueSetup::fillIn(CommandRequest& request) const
{
    // Without --bag the last pointer is null.
    request.rescue = { m_folder.get(), m_source.get(), m_targetName, m_options, m_bag ? &*m_bag : nullptr };
}

} // namespace orbitest::cli
