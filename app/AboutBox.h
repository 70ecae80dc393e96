#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace orbitest {

// The About box: a small black box with the program's icon, name, version, a copyright line
// and the project's web address. OK (the default button, so Enter presses it), Escape and the
// close box all close it. The parts keep their designer names and are public for the tests.
class AboutBox : public QDialog {
    Q_OBJECT

public:
    explicit AboutBox(QWidget* parent = nullptr);

    QFrame* panel = nullptr;
    QLabel* programIconLabel = nullptr;
    QLabel* productName = nullptr;
    QLabel* version = nullptr;
    QLabel* copyright = nullptr;
    QLabel* webAddress = nullptr;
    QPushButton* okButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace orbitest
