#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace orbitest {

// The About box: a small black box with the program's icon, name, version, a copyright line
// and the project's web address. OK (the default button, so Enter presses it), Escape and the
// close box all close it. The parts keep their designer names and are public for the tests.
class TAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Copyright = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* OKButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace orbitest
