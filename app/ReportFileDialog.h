#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace orbitest {

// The text and JSON reports, and the chart of the run's read profile as an SVG picture.
enum class ReportFormat { Text, Json, Svg };

// Where Save report writes, and in which of its two forms.
struct ReportTarget {
    QString path;
    ReportFormat format = ReportFormat::Text;
};

// Asks where to save a report, offering suggestedPath; nullopt when the user cancels. Tests put a
// function of their own in the dialog's place.
using ReportFileChooser = std::function<std::optional<ReportTarget>(QWidget* parent, const QString& suggestedPath)>;

// The save dialog: a file name and a type, "Text report (*.txt)", "JSON report (*.json)" or "Read
// profile as SVG (*.svg)". A name typed with the extension .json, .txt or .svg is saved in that
// form, whatever type is chosen; a name without one of them gets the chosen type's form (and,
// typed without an extension, its extension).
[[nodiscard]] std::optional<ReportTarget> chooseReportFile(QWidget* parent, const QString& suggestedPath);

// The form a report saved as path takes: JSON for a name ending in ".json", text for ".txt", the
// read profile as SVG for ".svg" (each in any case), else the one of the chosen type filter.
[[nodiscard]] ReportFormat reportFormatFor(const QString& path, const QString& chosenFilter);

} // namespace orbitest
