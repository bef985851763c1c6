#include <QApplication>

#include "app/zepharo.h"
#include "controls/dialog_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Zepharo販売管理2011"));
    installDialogWindow();
    auto* main = new TZEPHARO(QCoreApplication::applicationDirPath());
    main->show();
    const int rc = app.exec();
    delete main;
    return rc;
}
