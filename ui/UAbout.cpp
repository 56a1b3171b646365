/*
 * A fixed-size "About" dialog whose labels, icon and OK button are placed at absolute positions
 * inside an etched panel. setVisible centres it once on the primary screen, remembers the window
 * that was active before it opened and hands activation back to that window on hiding. showEvent
 * puts the focus on OK, activates the dialog and refreshes the label texts through FormActivate.
 * An event filter on the OK button turns key presses into single characters for OKButtonKeyPress,
 * so Escape closes the dialog even while the button holds the focus.
 */
#include "UAbout.h"

#include "UnitMain.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

// Global handle to the dialog; it starts null and nothing here sets it.
TFormAbout* FormAbout = nullptr;

namespace {

const char* const ProductNameText = "Вельмарис";
const char* const VersionText = "Версия 1.0";
const char* const CopyrightText = "© 2026 Вельмарис";
const char* const MailAddress = "velmaris@example.org";

} // namespace

// The window flags allow only a title and a close button, so there are no minimise or maximise
// buttons.
TFormAbout::TFormAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("О программе..."));
    setFont(DesignedFont(11));
    // The fixed size matches the absolute geometry below: the panel ends at y 185 and the button
    // ends at y 221, inside the 234-pixel height.
    setFixedSize(298, 234);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 281, 177);
    // A lowered outer and a raised inner bevel: an etched frame.
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setMidLineWidth(0);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(26, 26, 48, 48);
    ProgramIcon->setScaledContents(true);
    // The SVG icon is rendered at the dialog's device pixel ratio, so it stays sharp on scaled
    // screens while still filling the 48x48 label.
    ProgramIcon->setPixmap(QIcon(QStringLiteral(":/velmaris.svg")).pixmap(QSize(48, 48), devicePixelRatio()));

    ProductName = new QLabel(QString::fromUtf8(ProductNameText), Panel1);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    ProductName->setGeometry(88, 16, 145, 60);
    ProductName->setWordWrap(true);
    ProductName->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont nameFont = DesignedFont(16);
    nameFont.setBold(true);
    ProductName->setFont(nameFont);
    QPalette namePalette = ProductName->palette();
    namePalette.setColor(QPalette::WindowText, Qt::black);
    ProductName->setPalette(namePalette);

    Version = new QLabel(QString::fromUtf8(VersionText), Panel1);
    Version->setObjectName(QStringLiteral("Version"));
    Version->move(104, 88);
    Version->adjustSize();

    Copyright = new QLabel(QString::fromUtf8(CopyrightText), Panel1);
    Copyright->setObjectName(QStringLiteral("Copyright"));
    Copyright->setGeometry(8, 112, 265, 25);
    Copyright->setWordWrap(true);
    Copyright->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    Mail = new QLabel(QStringLiteral("E-mail: ") + QString::fromUtf8(MailAddress), Panel1);
    Mail->setObjectName(QStringLiteral("Mail"));
    Mail->setGeometry(8, 136, 265, 25);
    Mail->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(111, 196, 75, 25);
    OKButton->setDefault(true);
    // Routes the button's key presses through eventFilter before the button handles them.
    OKButton->installEventFilter(this);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    // For screen readers: Russian names, and what each text is.
    Panel1->setAccessibleName(QStringLiteral("Сведения о программе"));
    ProgramIcon->setAccessibleName(QStringLiteral("Значок программы"));
    ProgramIcon->setAccessibleDescription(QStringLiteral("Шапка выпускника над дипломом с красной печатью"));
    ProductName->setAccessibleName(QString::fromUtf8(ProductNameText));
    ProductName->setAccessibleDescription(QStringLiteral("Название программы"));
    Version->setAccessibleName(QString::fromUtf8(VersionText));
    Copyright->setAccessibleName(QString::fromUtf8(CopyrightText));
    Copyright->setAccessibleDescription(QStringLiteral("Авторские права"));
    Mail->setAccessibleName(QStringLiteral("Электронная почта: ") + QString::fromUtf8(MailAddress));
    Mail->setAccessibleDescription(QStringLiteral("Адрес для связи"));
    // The caption stays in the name, so that what is seen is what is heard.
    OKButton->setAccessibleName(QStringLiteral("OK"));
    OKButton->setAccessibleDescription(QStringLiteral("Закрыть окно «О программе»"));
}

void TFormAbout::setVisible(bool visible)
{
    // Centring happens only on the first show, so a later show keeps wherever the dialog was
    // moved.
    if (visible && CenterOnScreen) {
        CenterOnScreen = false;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            const QRect frame = frameGeometry();
            // Halves the free space and clamps at 0, so a frame larger than the screen sits at the
            // top left. Example: on a 1920x1080 screen with a 298x234 frame, the dialog moves to
            // (811, 423).
            move(std::max(0, (area.width() - frame.width()) / 2), std::max(0, (area.height() - frame.height()) / 2));
        }
    }
    if (visible)
        Previous = QApplication::activeWindow();
    QDialog::setVisible(visible);
    // With no window manager nobody else hands the focus back.
    if (!visible && Previous && Previous->isVisible())
        Previous->activateWindow();
}

void TFormAbout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Gives OK the focus, so Enter triggers the default button and key presses reach the filter.
    OKButton->setFocus();
    // Keyboard input must reach the dialog even with no window manager.
    activateWindow();
    // Restores the three label texts on every show.
    FormActivate(this);
}

bool TFormAbout::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses aimed at OK are examined; every other event goes to QDialog unchanged.
    if (watched == OKButton && event->type() == QEvent::KeyPress) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const QString text = keyEvent->text();
        char key = 0;
        if (keyEvent->key() == Qt::Key_Escape)
            key = 27;
        else if (text.size() == 1 && text.at(0).unicode() < 0x80)
            key = static_cast<char>(text.at(0).unicode());
        if (key != 0) {
            OKButtonKeyPress(OKButton, key);
            // The key is consumed only when the handler has closed the dialog; otherwise the
            // button still receives it.
            if (!isVisible())
                return true; // closed: the key is used up
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormAbout::FormActivate(QObject*)
{
    ProductName->setText(QString::fromUtf8(ProductNameText));
    Version->setText(QString::fromUtf8(VersionText));
    Copyright->setText(QString::fromUtf8(CopyrightText));
}

void TFormAbout::OKButtonKeyPress(QObject*, char& key)
{
    // Only Escape (27) closes the dialog; other characters are ignored.
    if (key == 27)
        close();
}
