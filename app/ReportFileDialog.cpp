/*
 * Runs the save dialog and turns its outcome into a path and a report format. The three filter
 * strings are both what the user picks from and the keys by which suffixOf and formatOf tell the
 * types apart. The extension in the returned name is tried first, and the chosen filter decides
 * only when that settles nothing.
 */
#include "ReportFileDialog.h"

#include "FileDialogs.h"

#include <QFileDialog>
#include <QPointer>
#include <QScopeGuard>

namespace orbitest {

namespace {

const QString TextFilter = QStringLiteral("Text report (*.txt)");
const QString JsonFilter = QStringLiteral("JSON report (*.json)");
const QString SvgFilter = QStringLiteral("Read profile as SVG (*.svg)");

QString suffixOf(const QString& filter)
{
    if (filter == SvgFilter)
        return QStringLiteral("svg");
    return filter == JsonFilter ? QStringLiteral("json") : QStringLiteral("txt");
}

ReportFormat formatOf(const QString& filter)
{
    if (filter == SvgFilter)
        return ReportFormat::Svg;
    // A filter that is neither SVG nor JSON counts as text, as in suffixOf; the two must agree, or
    // a name would get one type's extension and another's content.
    return filter == JsonFilter ? ReportFormat::Json : ReportFormat::Text;
}

} // namespace

ReportFormat reportFormatFor(const QString& path, const QString& chosenFilter)
{
    if (path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
        return ReportFormat::Json;
    if (path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
        return ReportFormat::Text;
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive))
        return ReportFormat::Svg;
    return formatOf(chosenFilter);
}

std::optional<ReportTarget> chooseReportFile(QWidget* parent, const QString& suggestedPath)
{
    // The QPointer because the window may go while the dialog runs.
    QPointer<QFileDialog> dialog = new QFileDialog(parent, QStringLiteral("Save report"));
    // Deletes the dialog on every return. Reading the QPointer at that moment makes this a
    // harmless delete of null if the parent has already destroyed the dialog.
    const auto destroy = qScopeGuard([&dialog] { delete dialog.data(); });
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters({ TextFilter, JsonFilter, SvgFilter });
    dialog->setDefaultSuffix(suffixOf(TextFilter));
    dialog->selectFile(suggestedPath);
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog,
        [d = dialog.data()](const QString& filter) { d->setDefaultSuffix(suffixOf(filter)); });
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    if (execOnScreen(*dialog, parent) != QDialog::Accepted || !dialog || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog->selectedFiles().constFirst();
    return ReportTarget { path, reportFormatFor(path, dialog->selectedNameFilter()) };
}

} // namespace orbitest
