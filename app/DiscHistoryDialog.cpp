/*
 * Shows the disc catalogue as two linked tables and a chart, and lets the user choose where it
 * lies and what is recorded. The constructor builds the widgets, loads the stored choice and ends
 * in reload, which opens the catalogue for reading and fills the disc table. Selecting a disc runs
 * discChosen, which fetches its scans for the second table, the decline text and the chart. A row
 * number of the disc table is also the index into m_rows, so the two must be filled and cleared
 * together.
 */
#include "DiscHistoryDialog.h"

#include "catalogue/Edition.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orbitest {
namespace {

// Builds an empty read-only table. Whole-row, single selection means that any selected cell names
// the one chosen row, which discChosen depends on.
QTableWidget* table(QWidget* parent, const char* name, const QStringList& headings)
{
    auto* t = new QTableWidget(0, static_cast<int>(headings.size()), parent);
    t->setObjectName(QLatin1String(name));
    t->setHorizontalHeaderLabels(headings);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// The row must already exist, so callers set the row count first. The table takes ownership of the
// items.
void fillRow(QTableWidget* t, int row, const QStringList& cells)
{
    for (int column = 0; column < cells.size(); ++column)
        t->setItem(row, column, new QTableWidgetItem(cells[column]));
}

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

} // namespace

DiscHistoryDialog::DiscHistoryDialog(const QString& lastRun, QWidget* parent)
    : QDialog(parent)
    , m_location(new QLineEdit(this))
    , m_record(new QCheckBox(QStringLiteral("Record each run in the catalogue"), this))
    , m_askLabel(new QCheckBox(QStringLiteral("Ask for a label when a new disc is met"), this))
    , m_lastRun(new QLabel(lastRun, this))
    , m_state(new QLabel(this))
    , m_discs(table(this, "discTable",
          { QStringLiteral("Disc"), QStringLiteral("Label"), QStringLiteral("Last check"), QStringLiteral("Verdict"),
              QStringLiteral("Trend"), QStringLiteral("Edition") }))
    , m_scans(table(this, "scanTable",
          { QStringLiteral("Date"), QStringLiteral("Command"), QStringLiteral("Drive"), QStringLiteral("Passed"),
              QStringLiteral("Failed"), QStringLiteral("Bytes lost"), QStringLiteral("Weak"), QStringLiteral("Bad"),
              QStringLiteral("MB/s") }))
    , m_decline(new QLabel(this))
    , m_chart(new HistoryChart(this))
{
    setObjectName(QStringLiteral("discHistoryDialog"));
    setWindowTitle(QStringLiteral("Disc history"));
    m_location->setObjectName(QStringLiteral("catalogueLocation"));
    m_location->setPlaceholderText(QStringLiteral("default: %1").arg(QString::fromStdString(defaultCataloguePath())));
    m_record->setObjectName(QStringLiteral("recordRuns"));
    m_askLabel->setObjectName(QStringLiteral("askLabel"));
    m_decline->setObjectName(QStringLiteral("declineText"));
    m_decline->setWordWrap(true);
    m_decline->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The stored choice goes into the widgets before the signals are connected further down;
    // otherwise setChecked could emit toggled and run applyChoice while the dialog is still being
    // built.
    const CatalogueChoice choice = loadCatalogueChoice();
    m_location->setText(text(choice.location));
    m_record->setChecked(choice.record);
    m_askLabel->setChecked(choice.askLabel);

    auto* apply = new QPushButton(QStringLiteral("Apply"), this);
    apply->setObjectName(QStringLiteral("applyCatalogue"));
    auto* where = new QHBoxLayout;
    where->addWidget(m_location, 1);
    where->addWidget(apply);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Catalogue:"), where);
    form->addRow(QString(), m_record);
    form->addRow(QString(), m_askLabel);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // With the action role a click neither accepts nor rejects the dialog, so it stays open while
    // the chart is saved.
    QPushButton* save = buttons->addButton(QStringLiteral("Save chart as SVG ..."), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("saveChart"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    m_lastRun->setObjectName(QStringLiteral("lastRunLine"));
    m_lastRun->setWordWrap(true);
    m_lastRun->setVisible(!lastRun.isEmpty());
    layout->addWidget(m_lastRun);
    layout->addWidget(m_state);
    layout->addWidget(m_discs, 1);
    layout->addWidget(m_scans, 1);
    layout->addWidget(m_decline);
    layout->addWidget(m_chart, 2);
    layout->addWidget(buttons);
    resize(900, 760);

    connect(apply, &QPushButton::clicked, this, &DiscHistoryDialog::applyChoice);
    connect(m_record, &QCheckBox::toggled, this, &DiscHistoryDialog::applyChoice);
    connect(m_askLabel, &QCheckBox::toggled, this, &DiscHistoryDialog::applyChoice);
    connect(m_discs, &QTableWidget::itemSelectionChanged, this, &DiscHistoryDialog::discChosen);
    connect(save, &QPushButton::clicked, this, &DiscHistoryDialog::exportChart);
    // The Close button has the reject role, so pressing it arrives here as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    reload();
}

DiscHistoryDialog::~DiscHistoryDialog() = default;

// Handles the Apply button and both check boxes alike. The three settings are read together, so
// toggling a box also submits whatever location is typed at that moment.
void DiscHistoryDialog::applyChoice()
{
    CatalogueChoice choice { m_location->text().trimmed().toStdString(), m_record->isChecked(),
        m_askLabel->isChecked() };
    // Blank text is trimmed to an empty string and passed on as no location at all. A refused
    // location ends the call before anything is saved or reloaded, so the tables keep what they
    // show.
    if (const LocationChoice location
        = catalogueLocation(choice.location.empty() ? std::nullopt : std::optional(choice.location));
        !location.location) {
        m_state->setText(text(location.error)); // a password in the address, ...: never stored
        return;
    }
    if (const std::string error = saveCatalogueChoice(choice); !error.empty())
        m_state->setText(QStringLiteral("The choice could not be stored: ") + text(error));
    reload();
}

void DiscHistoryDialog::reload()
{
    // Dropping the catalogue first matters: clearing the disc table can change the selection and
    // so call discChosen, which returns early without a catalogue instead of looking up a row in
    // the emptied m_rows.
    m_catalogue.reset();
    m_rows.clear();
    m_discs->setRowCount(0);
    m_scans->setRowCount(0);
    m_chart->setScans({});
    m_decline->clear();
    Catalogue::Opened opened = openChosenCatalogue(loadCatalogueChoice(), Catalogue::Access::Read);
    if (!opened.catalogue) {
        // Not opening has two outcomes: a catalogue that does not exist yet gets a plain notice,
        // anything else its error text. Either way the tables and the chart stay empty.
        m_state->setText(opened.missing ? QStringLiteral("No disc has been recorded yet.") : text(opened.error));
        return;
    }
    m_catalogue = std::move(opened.catalogue);
    // Reading can throw even after a successful open. The error is shown here, since reload runs
    // from the constructor and from a slot.
    try {
        m_rows = m_catalogue->discs();
    } catch (const std::exception& error) {
        m_state->setText(text(error.what()));
        return;
    }
    m_state->setText(QStringLiteral("%1 discs in %2").arg(m_rows.size()).arg(text(m_catalogue->shown())));
    m_discs->setRowCount(static_cast<int>(m_rows.size()));
    // Rows are filled in the order of m_rows. The table's own sorting stays off, because a sorted
    // table would make discChosen pick the wrong disc.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const DiscRow& d = m_rows[i];
        fillRow(m_discs, static_cast<int>(i),
            { QString::number(d.id), text(d.copyLabel), text(d.lastCheck), text(d.verdict), text(d.trend),
                text(editionText(d.edition)) });
    }
}

// Searches the rows of the last reload, not the catalogue itself. Selecting the row emits the
// selection change that makes discChosen fill in the scans.
bool DiscHistoryDialog::showDisc(std::int64_t id)
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == id) {
            m_discs->selectRow(static_cast<int>(i));
            return true;
        }
    return false;
}

void DiscHistoryDialog::discChosen()
{
    // Also called when the selection is cleared, in which case there is nothing to look up.
    const QList<QTableWidgetItem*> chosen = m_discs->selectedItems();
    if (chosen.isEmpty() || !m_catalogue)
        return;
    const DiscRow& disc = m_rows.at(static_cast<std::size_t>(chosen.front()->row()));
    std::vector<ScanRow> scans;
    try {
        scans = m_catalogue->scansOf(disc.id);
    } catch (const std::exception& error) {
        m_state->setText(text(error.what()));
        return;
    }
    m_scans->setRowCount(static_cast<int>(scans.size()));
    for (std::size_t i = 0; i < scans.size(); ++i) {
        const ScanRow& s = scans[i];
        // The rate is divided by a million and shown with two decimals: 5540000 reads as "5.54". A
        // scan that was stopped early is marked after its command.
        fillRow(m_scans, static_cast<int>(i),
            { text(s.date), text(s.command) + (s.stopped ? QStringLiteral(" (stopped)") : QString()),
                text(s.drive.letter) + QStringLiteral(":"), QString::number(s.passed), QString::number(s.failed),
                QString::number(s.bytesLost), QString::number(s.weakAreas), QString::number(s.badSectors),
                QString::number(s.medianRate / 1e6, 'f', 2) });
    }
    QString decline;
    for (const DeclineFinding& f : disc.decline)
        decline += QStringLiteral("\n") + text(f.what) + QStringLiteral(", at ") + text(f.where);
    // Findings take precedence over the number of scans. Without findings, two scans give "Not
    // declining.", while a single one cannot show a trend.
    m_decline->setText(disc.decline.empty() ? (scans.size() > 1 ? QStringLiteral("Not declining.")
                                                                : QStringLiteral("One scan: nothing to compare yet."))
                                            : QStringLiteral("Declining:") + decline);
    // Moved last, because the table rows and the decline text above still read scans.
    m_chart->setScans(std::move(scans));
}

// QSaveFile writes to a temporary file and replaces the target only in commit, so a failed save
// leaves an existing file at path as it was. A failed write needs no check of its own, since
// commit then fails too. The picture is always drawn at 900 by 400, whatever size the chart has in
// the window.
std::string DiscHistoryDialog::saveChart(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString().toStdString();
    file.write(HistoryChart::svg(m_chart->scans(), QSize(900, 400)));
    return file.commit() ? std::string() : file.errorString().toStdString();
}

void DiscHistoryDialog::exportChart()
{
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save chart as SVG"), QString(), QStringLiteral("SVG (*.svg)"));
    // Cancelling the file dialog returns an empty path and changes nothing.
    if (path.isEmpty())
        return;
    if (const std::string error = saveChart(path); !error.empty())
        m_state->setText(QStringLiteral("The chart could not be saved: ") + text(error));
}

} // namespace orbitest
