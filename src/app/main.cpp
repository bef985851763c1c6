#include <QApplication>
#include <memory>

#include "app/program.h"
#include "app/zepharo.h"
#include "platform/bounded_run.h"

int main(int argc, char** argv) {
    // A start of this file as the reader of a logo does only that, and ends there.
    bounded::serveChildIfAsked(argc, argv);
    QApplication app(argc, argv);
    program::setUp(app);
    const std::unique_ptr<TZEPHARO> main(program::start(QCoreApplication::applicationDirPath()));
    return app.exec();
}
