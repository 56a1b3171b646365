// The About dialog: program icon, name, version, copyright and address.
#pragma once

#include <QDialog>
#include <QPointer>

class QFrame;
class QLabel;
class QPushButton;

class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent = nullptr);

    void setVisible(bool visible) override;

    // Handlers.
    void FormActivate(QObject* sender);
    void OKButtonKeyPress(QObject* sender, char& key);

    // Designed controls.
    QFrame* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Copyright = nullptr;
    QLabel* Mail = nullptr;
    QPushButton* OKButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Centred on the screen at the first showing only.
    bool CenterOnScreen = true;
    // The window that was active when the dialog came up gets the focus back.
    QPointer<QWidget> Previous;
};

extern TFormAbout* FormAbout;
