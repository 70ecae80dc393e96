#pragma once

#include "HistoryChart.h"
#include "WindowCatalogue.h"

#include <QDialog>

#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace orbitest {

// "Disc history": where the catalogue lies and whether runs are recorded; the discs of the
// catalogue with their last check and trend; the scans of the disc chosen, whether it declines
// and where; the chart of its scans' read profiles laid over each other, which can be saved as
// SVG.
class DiscHistoryDialog : public QDialog {
    Q_OBJECT

public:
    // lastRun: what the catalogue said of the window's last run (empty: nothing yet).
    explicit DiscHistoryDialog(const QString& lastRun = {}, QWidget* parent = nullptr);
    ~DiscHistoryDialog() override;

    [[nodiscard]] QTableWidget* discTable() const { return m_discs; }
    [[nodiscard]] QTableWidget* scanTable() const { return m_scans; }
    [[nodiscard]] HistoryChart* chart() const { return m_chart; }
    [[nodiscard]] QLabel* declineText() const { return m_decline; }
    // Shows the disc of the catalogue numbered id; false when there is none.
    bool showDisc(std::int64_t id);
    // Reads the catalogue anew.
    void reload();
    // Saves the chart as SVG at path; the error, empty when it was saved.
    [[nodiscard]] std::string saveChart(const QString& path) const;

private:
    void applyChoice();
    void discChosen();
    void exportChart();

    QLineEdit* m_location;
    QCheckBox* m_record;
    QCheckBox* m_askLabel;
    QLabel* m_lastRun;
    QLabel* m_state;
    QTableWidget* m_discs;
    QTableWidget* m_scans;
    QLabel* m_decline;
    HistoryChart* m_chart;
    std::vector<DiscRow> m_rows;
    std::unique_ptr<Catalogue> m_catalogue;
};

} // namespace orbitest
