#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QToolButton>

#include "../print/print_support.h"
#include "app/zepharo.h"
#include "platform/printer_access.h"
#include "platform/printer_access_qt.h"
#include "platform/string_grid.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {
const QString kQueue = QStringLiteral("ZepharoTestPDF");
}  // namespace

// The print command goes through the system's print system to a real queue: a CUPS PDF
// printer made by scripts/setup-test-printer.sh.
TEST(PrintQueue, PrintButtonSendsSlipToPrinterQueue) {
    if (!QPrinterInfo::availablePrinterNames().contains(kQueue)) GTEST_SKIP() << "no print queue " << kQueue.toStdString();
    TempFolder t;
    std::unique_ptr<TZEPHARO> w;
    {
        ScriptedDialogs d;
        d.expectAny().expectAny(6);
        w = std::make_unique<TZEPHARO>(t.path());
    }
    auto real = std::make_unique<QtPrinterAccess>();
    QtPrinterAccess* access = real.get();
    auto saved = printer::setCurrent(std::move(real));
    auto savedDialog = printer::setSetupDialogHandler([](PrinterAccess&) { return true; });
    access->SetIndex(int(access->PrinterNames().indexOf(kQueue)));

    const QStringList before = printtest::queueOutputs();
    w->NAME1->setText(QStringLiteral("印刷キュー試験"));
    w->SG1->setCell(2, 1, QStringLiteral("ボルト"));
    w->SG1->setCell(5, 1, "10");
    w->SG1->setCell(7, 1, "100");
    w->setPRN_S_index(2);
    w->NOUHIN->setChecked(true);
    w->SEIKYUU->setChecked(true);
    {
        ScriptedDialogs d;
        w->speedButton("SpeedButton6")->click();
    }
    EXPECT_EQ(access->Resolution(), QPoint(600, 600));

    // The queue turns the job into a PDF file; wait for it. Other test programs may print through
    // the same queue meanwhile: a new file is taken as this job's only when it has this job's two
    // A4 pages.
    QStringList others;
    const QString produced = printtest::queueOutput(before, [&others](const QString& pdf) {
        const QString out = printtest::runProgram(QStringLiteral("pdfinfo"), {pdf});
        if (out.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b"))) && out.contains(QStringLiteral("(A4)")))
            return true;
        others << QFileInfo(pdf).fileName() + QStringLiteral(": ") + out.simplified();
        return false;
    });
    printer::setSetupDialogHandler(savedDialog);
    printer::setCurrent(std::move(saved));
    ASSERT_FALSE(produced.isEmpty()) << "no job output of two A4 pages in " << printtest::queueOutputFolder().toStdString()
                                     << "; other files: " << others.join(QStringLiteral(" | ")).toStdString();
    QFile::remove(produced);
}
