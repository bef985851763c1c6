#include "app/program.h"

#include <QApplication>
#include <QTimer>

#include "app/zepharo.h"
#include "controls/dialog_window.h"
#include "platform/windows.h"

namespace program {

void setUp(QApplication& app) {
    app.setApplicationName(QStringLiteral("Zepharo販売管理2011"));
    app.setQuitOnLastWindowClosed(false);
    windows::keepWindowsOnWorkArea(true);
    installDialogWindow();
}

TZEPHARO* start(const QString& programFolder) {
    auto* main = new TZEPHARO(programFolder);
    main->closed = [] { QCoreApplication::exit(0); };
    main->show();
    // The first activation also runs when the window system never activates the window,
    // so a failed start-up always ends the program.
    QTimer::singleShot(0, main, [main] { main->FormActivate(); });
    return main;
}

}  // namespace program
