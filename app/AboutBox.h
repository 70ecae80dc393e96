#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace orbitest {

// The About box: a small black box with the program's icon, name, version, a copyright line
// and the project's web address. OK (the default button, so Enter presses it), Escape and the
// close box all close it.
class AboutBox : public QDialog {
    Q_OBJECT

public:
    explicit AboutBox(QWidget* parent = nullptr);

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Parts, by role. Tests find them by their object names, which are the same.
    QFrame* panel = nullptr;
    QLabel* programIconLabel = nullptr;
    QLabel* productName = nullptr;
    QLabel* version = nullptr;
    QLabel* copyright = nullptr;
    QLabel* webAddress = nullptr;
    QPushButton* okButton = nullptr;
};

} // namespace orbitest
