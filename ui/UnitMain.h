// The main window: task list, slow-mode box, training log, network picture,
// and the New, Run and About commands.
#pragma once

#include "ImageControl.h"
#include "Platform.h"

#include <QMainWindow>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QStatusBar;
class QToolBar;
class QToolButton;

// The log box seen as a list of lines.
class TMemoLines : public TStrings {
public:
    explicit TMemoLines(QPlainTextEdit* memo);
    void Clear() override;
    void Add(const std::string& line) override;

private:
    QPlainTextEdit* Memo;
};

class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    // Shows the window maximised and makes it the active one.
    void ShowMaximizedActive();
    // How many times New has run.
    int NewCount() const { return NewRuns; }

    void setVisible(bool visible) override;

    // Handlers.
    void FormActivate(QObject* sender);
    void acNewExecute(QObject* sender);
    void acRunExecute(QObject* sender);
    void cListChange(QObject* sender);
    void chSpeedClick(QObject* sender);
    void mHelpAboutClick(QObject* sender);

    // Designed controls.
    QToolBar* ToolBar = nullptr;
    QAction* ToolButton1 = nullptr; // separator
    QToolButton* tbNew = nullptr;
    QAction* ToolButton2 = nullptr; // separator
    QToolButton* tbRun = nullptr;
    QGroupBox* GroupBox = nullptr;
    QFrame* PanelCtrl = nullptr;
    QFrame* PanelTop = nullptr;
    QComboBox* cList = nullptr;
    QCheckBox* chSpeed = nullptr;
    QPlainTextEdit* Memo = nullptr;
    TImageControl* Img = nullptr;
    QStatusBar* Status = nullptr;
    QMenuBar* MainMenu = nullptr;
    QMenu* mFile = nullptr;
    QAction* mNew = nullptr; // the menu shows acNew itself
    QMenu* mNNet = nullptr;
    QAction* mRun = nullptr; // the menu shows acRun itself
    QMenu* mHelp = nullptr;
    QAction* mHelpAbout = nullptr;
    QAction* acNew = nullptr;
    QAction* acRun = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Names and descriptions for screen readers, in Russian like the captions.
    void SetAccessibleTexts(QWidget* statusPanel);
    void FirstExposed();
    bool FitToScreen();

    TMemoLines* MemoStrings = nullptr;
    bool WatchingExpose = false;
    bool ExposePending = false;
    bool Fitted = false;
    bool AwaitResize = false;
    bool Activated = false;
    int NewRuns = 0;
};

extern TFormMain* FormMain;

// The designed base font, "MS Sans Serif" at the given pixel height, or the
// system's sans font where that family is missing.
QFont DesignedFont(int pixelSize);

// Start-up and shutdown of the two windows, in the program's order: the main
// window, the About dialog hidden, then the main window shown; at the end the
// About dialog goes first, then the main window.
void CreateForms();
void FreeForms();
