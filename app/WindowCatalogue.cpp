/*
 * Keeps the window's catalogue choice in a small JSON file and turns a finished run into a
 * catalogue record. The choice is held by the caller and passed in, and each recorded run opens
 * the catalogue anew through openChosenCatalogue. Failures to store, open or record come back as
 * text in the result.
 */
#include "WindowCatalogue.h"

#include "catalogue/DiscIdentity.h"
#include "catalogue/ScanRecordOfReport.h"
#include "platform/ConfigDirectory.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace orbitest {
namespace {

QString choiceFile()
{
    return QString::fromStdString(orbitestConfigDirectory() + "/catalogue.json");
}

} // namespace

CatalogueChoice loadCatalogueChoice()
{
    CatalogueChoice choice;
    QFile file(choiceFile());
    if (!file.open(QIODevice::ReadOnly))
        return choice;
    // Reads at most 65,536 bytes. Text that does not parse, a cut-off file included, gives an
    // empty object, so the lines below fall back to their defaults.
    const QJsonObject stored = QJsonDocument::fromJson(file.read(1 << 16)).object();
    choice.location = stored["location"].toString().toStdString();
    // The default also covers a value of the wrong type: "record": 0 is a number, not a boolean,
    // and reads as true.
    choice.record = stored["record"].toBool(true);
    choice.askLabel = stored["askLabel"].toBool(true);
    return choice;
}

std::string saveCatalogueChoice(const CatalogueChoice& choice)
{
    const QJsonObject stored { { "location", QString::fromStdString(choice.location) }, { "record", choice.record },
        { "askLabel", choice.askLabel } };
    QSaveFile file(choiceFile());
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString().toStdString();
    file.write(QJsonDocument(stored).toJson());
    // An earlier failed write makes commit() fail too, so the unchecked write above is still
    // reported here, and the previous file stays in place.
    return file.commit() ? std::string() : file.errorString().toStdString();
}

Catalogue::Opened openChosenCatalogue(const CatalogueChoice& choice, Catalogue::Access access)
{
    const LocationChoice location
        = catalogueLocation(choice.location.empty() ? std::nullopt : std::optional(choice.location));
    if (!location.location)
        return { nullptr, location.error, false };
    return Catalogue::open(*location.location, access);
}

WindowRecording recordWindowRun(const CatalogueChoice& choice, const Report& report, const Drive& drive,
    const ScanSettings& settings, double seconds, int exitStatus)
{
    WindowRecording recording;
    Catalogue::Opened opened = openChosenCatalogue(choice, Catalogue::Access::Write);
    if (!opened.catalogue) {
        recording.error = opened.error;
        return recording;
    }
    const RunIdentity identity = identityOf(drive, {});
    RunFacts facts;
    facts.version = ORBITEST_VERSION;
    facts.seconds = seconds;
    facts.exitStatus = exitStatus;
    facts.settings = settings;
    facts.drive = identity.drive;
    facts.edition = identity.edition;
    try {
        // Must be asked before record(), which stores this edition; afterwards it would no longer
        // count as new.
        recording.newEdition = !opened.catalogue->knows(identity.edition);
        const RecordedRun recorded = opened.catalogue->record(scanRecordOf(report, facts));
        recording.disc = recorded.disc;
        recording.change = recorded.change;
    } catch (const std::exception& error) {
        // newEdition may already be set when record() throws; disc is still 0 then.
        recording.error
            = "the run was not recorded in the catalogue " + opened.catalogue->shown() + ": " + error.what();
    }
    return recording;
}

} // namespace orbitest
