// Start-up and shutdown. The network exists already (made at static
// initialisation); the application object must outlive both windows and it.
#include "UNNet.h"
#include "UnitMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    int result = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationDisplayName(QStringLiteral("Вельмарис"));
        CreateForms();
        result = QApplication::exec();
        FreeForms();
        FreeNet();
    }
    return result;
}
