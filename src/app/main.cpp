#include <QApplication>
#include <memory>

#include "app/program.h"
#include "app/zepharo.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    program::setUp(app);
    const std::unique_ptr<TZEPHARO> main(program::start(QCoreApplication::applicationDirPath()));
    return app.exec();
}
