#include "ReportFileDialog.h"

#include <QFileDialog>
#include <QPointer>
#include <QScopeGuard>

namespace orbitest {

namespace {

const QString TextFilter = QStringLiteral("Text report (*.txt)");
const QString JsonFilter = QStringLiteral("JSON report (*.json)");

QString suffixOf(const QString& filter)
{
    return filter == JsonFilter ? QStringLiteral("json") : QStringLiteral("txt");
}

} // namespace

ReportFormat reportFormatFor(const QString& path, const QString& chosenFilter)
{
    if (path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
        return ReportFormat::Json;
    if (path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
        return ReportFormat::Text;
    return chosenFilter == JsonFilter ? ReportFormat::Json : ReportFormat::Text;
}

std::optional<ReportTarget> chooseReportFile(QWidget* parent, const QString& suggestedPath)
{
    // The QPointer because the window may go while the dialog runs.
    QPointer<QFileDialog> dialog = new QFileDialog(parent, QStringLiteral("Save report"));
    const auto destroy = qScopeGuard([&dialog] { delete dialog.data(); });
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters({ TextFilter, JsonFilter });
    dialog->setDefaultSuffix(suffixOf(TextFilter));
    dialog->selectFile(suggestedPath);
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog,
        [d = dialog.data()](const QString& filter) { d->setDefaultSuffix(suffixOf(filter)); });
    if (dialog->exec() != QDialog::Accepted || !dialog || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog->selectedFiles().constFirst();
    return ReportTarget { path, reportFormatFor(path, dialog->selectedNameFilter()) };
}

} // namespace orbitest
