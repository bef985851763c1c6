#pragma once
// Tests of the program as main() runs it: the application set up as main() sets it up, and
// afterwards the rest of the test binary answering dialogs by script with Qt's own end rule.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/program.h"
#include "platform/windows.h"
#include "scripted_dialogs.h"

class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override { program::setUp(*qApp); }
    void TearDown() override {
        testsupport::ScriptedDialogs::installStrictDefault();
        qApp->setQuitOnLastWindowClosed(true);
        windows::keepWindowsOnWorkArea(false);
    }
};
