#include <gtest/gtest.h>

#include <QApplication>

#include "scripted_dialogs.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // No test may show a real dialog: anything not scripted fails the test.
    testsupport::ScriptedDialogs::installStrictDefault();
    return RUN_ALL_TESTS();
}
