#include "ContentRun.h"

#include "ChecksumListOutput.h"
#include "ReferencePath.h"

#include "checksums/ChecksumListFile.h"
#include "engine/DriveLetters.h"
#include "platform/LinuxFileSystem.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace orbitest::cli {

std::string ContentRun::prepare(const CliOptions& options, const DriveTable& drives, char drive)
{
    const CommandNeeds& needs = commandRow(options.command).needs;

    m_verify.strict = options.strict;
    if (needs.checksumList)
        if (std::string error = prepareList(options, drives, drive); !error.empty())
            return error;
    if (options.algorithm)
        m_hash.algorithm = *options.algorithm;
    if (options.format)
        m_hash.format = *options.format;
    if (m_hash.format == ChecksumListForm::Hashdeep && !canWriteHashdeep(m_hash.algorithm))
        return "--format hashdeep takes --algorithm md5, sha1 or sha256, not "
            + std::string(optionName(m_hash.algorithm));
    return prepareOutput(options, drives, drive);
}

std::string ContentRun::prepareList(const CliOptions& options, const DriveTable& drives, char drive)
{
    if (!options.manifest) {
        // The disc's own list, found as verify would find it.
        LinuxFileSystem fs(drives);
        m_verify.checksumList = findChecksumList(fs, driveRoot(drive));
        if (!m_verify.checksumList.empty())
            m_listNative = drives.toNative(m_verify.checksumList).path;
        return {};
    }
    const ResolvedFile list = resolveFile(drives, "--manifest", *options.manifest);
    if (list.windowsForm && !list.error.empty())
        return list.error;
    const bool descriptor = descriptorNamed(*options.manifest).has_value();
    const std::optional<std::string> onDisc
        = list.error.empty() && !descriptor ? entryOnDrive(drives, drive, list.nativePath) : std::nullopt;
    if (list.windowsForm || onDisc) {
        // A file on a drive, the disc's own among them: read through the drive, as the list the
        // disc holds is, so that no link takes the read off it.
        if (onDisc && !staysOnDrive(*drives.find(drive), list.nativePath))
            return "--manifest '" + *options.manifest + "' leaves drive " + std::string(1, drive)
                + ": through a symbolic link";
        struct stat st { };
        if (::lstat(list.nativePath.c_str(), &st) != 0)
            return "Cannot open the checksum list " + *options.manifest + ": " + std::strerror(errno) + ".";
        m_listNative = list.nativePath;
        // Named as an entry of the scanned drive where it lies on it, so that it is never
        // expected to name itself, whichever letter reached it.
        m_verify.checksumList = onDisc.value_or(list.windowsPath);
        return {};
    }
    // A file of the user's own, read here; named as given where no drive holds it.
    m_listReadHere = true;
    m_listNative = *options.manifest;
    m_verify.checksumList = list.error.empty() && !descriptor ? list.windowsPath : *options.manifest;
    return {};
}

std::string ContentRun::prepareOutput(const CliOptions& options, const DriveTable& drives, char drive)
{
    if (!options.output) {
        auto writer = std::make_unique<StandardOutputListWriter>();
        m_standardOutput = writer.get();
        m_writer = std::move(writer);
        m_listToStandardOutput = commandRow(options.command).needs.outputFile;
        m_hash.writer = m_writer.get();
        return {};
    }
    const ResolvedFile output = resolveFile(drives, "--output", *options.output);
    if (!output.error.empty())
        return output.error;
    // Never in itself, whichever letter or link reached it.
    m_hash.listEntry = entryOnDrive(drives, drive, output.nativePath).value_or(output.windowsPath);
    auto file = std::make_unique<ChecksumListFileWriter>(output.nativePath);
    m_file = file.get();
    m_writer = std::move(file);
    m_hash.writer = m_writer.get();
    // --output /dev/stdout, or the file standard output already goes to.
    m_listToStandardOutput = overwrites(identityOf(output.nativePath), identityOfDescriptor(STDOUT_FILENO))
        || descriptorNamed(output.nativePath) == STDOUT_FILENO;
    return {};
}

std::string ContentRun::outputRefusal() const
{
    return m_file ? m_file->refusal() : std::string();
}

std::string ContentRun::checkOutput()
{
    return m_file ? m_file->check() : std::string();
}

std::optional<FileIdentity> ContentRun::listIdentity() const
{
    if (m_file)
        return identityOf(m_file->path());
    if (m_listToStandardOutput)
        return identityOfDescriptor(STDOUT_FILENO);
    if (!m_listNative.empty())
        return identityOf(m_listNative);
    return std::nullopt;
}

ListInput ContentRun::readList(const std::function<bool()>& stop)
{
    if (!m_listReadHere)
        return {};
    ListInput input = readNamedChecksumList(m_listNative, m_listNative, stop);
    if (input.outcome == ListInput::Outcome::Read) {
        m_listText = std::move(input.text);
        input.text.clear();
        m_verify.listText = &m_listText;
    }
    return input;
}

void ContentRun::setStopWaiting(const OutputFile::StopWaiting& stop)
{
    if (m_file)
        m_file->setStopWaiting(stop);
    if (m_standardOutput)
        m_standardOutput->setStopWaiting(stop);
}

void ContentRun::fillIn(CommandRequest& request) const
{
    request.verify = m_verify;
    request.hash = m_hash;
}

} // namespace orbitest::cli
