#include <QApplication>
#include <QTimer>

#include "app/zepharo.h"
#include "controls/dialog_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Zepharo販売管理2011"));
    installDialogWindow();
    auto* main = new TZEPHARO(QCoreApplication::applicationDirPath());
    main->show();
    // The first activation also runs when the window system never activates the window,
    // so a failed start-up always ends the program.
    QTimer::singleShot(0, main, [main] { main->FormActivate(); });
    const int rc = app.exec();
    delete main;
    return rc;
}
