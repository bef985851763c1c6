#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QToolButton>
#include <QThread>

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

// Where the PDF printer puts the jobs of this user.
QString outputFolder() {
    const passwd* pw = getpwuid(getuid());
    return QDir(QString::fromLocal8Bit(pw ? pw->pw_dir : qgetenv("HOME").constData())).filePath(QStringLiteral("PDF"));
}

QStringList pdfsIn(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
}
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

    const QStringList before = pdfsIn(outputFolder());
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

    // The queue turns the job into a PDF file; wait for it. Other test programs may print
    // through the same queue meanwhile: a new file is taken as this job's only when it has
    // this job's two A4 pages.
    auto pdfInfo = [](const QString& pdf) {
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        info.waitForFinished(30000);
        return QString::fromLocal8Bit(info.readAllStandardOutput());
    };
    auto isThisJob = [](const QString& out) {
        return out.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b"))) && out.contains(QStringLiteral("(A4)"));
    };
    QString produced;
    QStringList seen = before;
    QStringList others;
    QElapsedTimer timer;
    timer.start();
    while (produced.isEmpty() && timer.elapsed() < 60000) {
        for (const QString& f : pdfsIn(outputFolder())) {
            if (seen.contains(f)) continue;
            const QString path = QDir(outputFolder()).filePath(f);
            QThread::msleep(500);  // the file is written whole before it is read
            const QString out = pdfInfo(path);
            if (isThisJob(out)) {
                produced = path;
                break;
            }
            seen << f;
            others << f + QStringLiteral(": ") + out.simplified();
        }
        if (produced.isEmpty()) QThread::msleep(200);
    }
    printer::setSetupDialogHandler(savedDialog);
    printer::setCurrent(std::move(saved));
    ASSERT_FALSE(produced.isEmpty()) << "no job output of two A4 pages in " << outputFolder().toStdString()
                                     << "; other files: " << others.join(QStringLiteral(" | ")).toStdString();
    QFile::remove(produced);
}
