#include "CatalogueRun.h"

#include "catalogue/DiscIdentity.h"
#include "catalogue/Metrics.h"
#include "catalogue/ScanRecordOfReport.h"

#include <QDateTime>
#include <QString>

#include <cstdlib>

namespace orbitest::cli {

std::string CatalogueRun::prepare(const CliOptions& options)
{
    if (options.dueDays)
        return "--due is only for history";
    if (options.importReport)
        return "--import is only for history";
    if (options.noCatalogue)
        return {};
    const LocationChoice choice = catalogueLocation(options.catalogue);
    if (!choice.location)
        return choice.error;
    Catalogue::Opened opened = Catalogue::open(*choice.location, Catalogue::Access::Write);
    if (opened.catalogue) {
        m_catalogue = std::move(opened.catalogue);
        return {};
    }
    // A catalogue the user named must be there, or the run would go unrecorded where it was
    // asked to be kept; the default one that cannot be written (a home folder that may not be
    // written) leaves the disc checked all the same, and says so.
    if (options.catalogue || std::getenv("ORBITEST_CATALOGUE"))
        return opened.error + " (--no-catalogue runs without it)";
    m_warning = opened.error + "; this run is not recorded";
    return {};
}

CatalogueRun::Outcome CatalogueRun::record(
    const CliOptions& options, const Report& report, const Drive& drive, const ScanSettings& settings, int exitStatus)
{
    Outcome outcome;
    if (!isCatalogued(options.command))
        return outcome;
    // A default catalogue that could not be opened says so after the run: never a run left
    // unrecorded without a word.
    outcome.error = m_warning;
    if (!m_catalogue && !options.metrics)
        return outcome;
    const RunIdentity identity = identityOf(drive, options.image.value_or(std::string()));
    RunFacts facts;
    facts.version = ORBITEST_VERSION;
    facts.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    facts.exitStatus = exitStatus;
    facts.settings = settings;
    facts.drive = identity.drive;
    facts.edition = identity.edition;
    facts.copyLabel = options.label.value_or(std::string());
    const ScanRecord run = scanRecordOf(report, facts);
    if (m_catalogue) {
        try {
            const RecordedRun recorded = m_catalogue->record(run);
            outcome.declined = !recorded.decline.empty();
            outcome.change = recorded.change;
            if (!recorded.note.empty())
                outcome.change += " (" + recorded.note + ")";
        } catch (const std::exception& error) {
            outcome.error += "the run was not recorded in the catalogue " + m_catalogue->shown() + ": " + error.what();
        }
    }
    if (options.metrics) {
        const std::int64_t ended
            = QDateTime::fromString(QString::fromStdString(run.date), Qt::ISODate).toSecsSinceEpoch();
        if (std::string error = writeMetrics(*options.metrics, run, ended); !error.empty())
            outcome.error += (outcome.error.empty() ? "" : "; ") + error;
    }
    return outcome;
}

} // namespace orbitest::cli
