#include "ContentRun.h"

#include "ChecksumListOutput.h"
#include "ReferencePath.h"

namespace orbitest::cli {

std::string ContentRun::prepare(const CliOptions& options, const DriveTable& drives)
{
    const auto is = [&](ContentCommand command) { return options.content && *options.content == command; };
    if ((options.manifest || options.strict) && !is(ContentCommand::Verify))
        return std::string(options.manifest ? "--manifest" : "--strict") + " is only for verify";
    if ((options.algorithm || options.output) && !is(ContentCommand::Hash))
        return std::string(options.algorithm ? "--algorithm" : "--output") + " is only for hash";

    m_verify.strict = options.strict;
    if (options.manifest) {
        const ResolvedFile list = resolveFile(drives, "--manifest", *options.manifest);
        if (!list.error.empty())
            return list.error;
        m_verify.checksumList = list.windowsPath;
    }
    if (options.algorithm)
        m_hash.algorithm = *options.algorithm;
    if (options.output) {
        const ResolvedFile output = resolveFile(drives, "--output", *options.output);
        if (!output.error.empty())
            return output.error;
        m_hash.listEntry = output.windowsPath;
        auto file = std::make_unique<ChecksumListFileWriter>(output.nativePath);
        m_file = file.get();
        m_writer = std::move(file);
    } else {
        m_writer = std::make_unique<StandardOutputListWriter>();
        m_listToStandardOutput = is(ContentCommand::Hash);
    }
    m_hash.writer = m_writer.get();
    return {};
}

std::string ContentRun::checkOutput() const
{
    return m_file ? m_file->check() : std::string();
}

bool ContentRun::start(CommandWorker& worker, ScanSession& session, ContentCommand command)
{
    ContentCommands& content = *session.content();
    const bool canStart = command == ContentCommand::CompareContent ? content.canStartCompare() : content.canStart();
    return worker.start(canStart, [this, &content, command] { run(content, command); });
}

void ContentRun::run(ContentCommands& content, ContentCommand command)
{
    switch (command) {
    case ContentCommand::Verify:
        (void)content.verify(m_verify);
        break;
    case ContentCommand::Hash:
        (void)content.hash(m_hash);
        break;
    case ContentCommand::CompareContent:
        (void)content.compareContent();
        break;
    }
}

} // namespace orbitest::cli
