#include <gtest/gtest.h>

#include <QApplication>

#include "platform/bounded_run.h"
#include "scripted_dialogs.h"

int main(int argc, char** argv) {
    // A start of this file as a bounded child (a logo's reader) does only its work.
    bounded::serveChildIfAsked(argc, argv);
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // No test may show a real dialog: anything not scripted fails the test.
    testsupport::ScriptedDialogs::installStrictDefault();
    return RUN_ALL_TESTS();
}
