#pragma once
// Shared pieces of the print tests: the fake printer installed for one test, key files written
// into a temporary settings folder, and a sample slip.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/cp932.h"
#include "platform/page_store.h"
#include "platform/printer_access.h"
#include "platform/printer_access_fake.h"
#include "platform/printer_access_qt.h"
#include "print/slip_print_data.h"

namespace printtest {

// Installs a fresh fake printer as the program's printer for the life of the object.
class FakePrinterScope {
public:
    FakePrinterScope() {
        auto f = std::make_unique<FakePrinter>();
        fake_ = f.get();
        previous_ = printer::setCurrent(std::move(f));
    }
    ~FakePrinterScope() { printer::setCurrent(std::move(previous_)); }
    FakePrinter& operator*() { return *fake_; }
    FakePrinter* operator->() { return fake_; }

private:
    FakePrinter* fake_;
    std::unique_ptr<PrinterAccess> previous_;
};

// Writes a CP932 key file of "key=value" lines (CR LF).
inline void writeKeyFile(const QString& path, const QStringList& lines) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QString& l : lines) f.write(cp932::encode(l) + "\r\n");
}

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// A grid row of 12 cells: item name, mark, shape, quantity, unit, price, cost price, amount,
// cost amount.
inline QStringList row(int no, const QString& name, const QString& qty = {}, const QString& unit = {},
                       const QString& price = {}, const QString& amount = {}, const QString& mark = {},
                       const QString& shape = {}, const QString& cost = {}, const QString& costAmount = {}) {
    return {QString::number(no), QString(), name, mark, shape, qty, unit, price, cost, amount, costAmount, QString()};
}

// Slip with `lines` grid rows (all empty) and the given header.
inline SlipPrintData emptySlip(const QString& folder, int gridRows = 24) {
    SlipPrintData d;
    d.settingsFolder = folder;
    d.Bangou = QStringLiteral("1234");
    d.DTP1 = QDate(2024, 3, 5);
    d.YUBIN = QStringLiteral("123-4567");
    d.ADD1 = QStringLiteral("東京都千代田区一丁目");
    d.ADD2 = QStringLiteral("二番三号");
    d.NAME1 = QStringLiteral("株式会社サンプル");
    d.KEISYOU = QStringLiteral("御中");
    d.SG1 << QStringList();  // title row
    for (int r = 1; r <= gridRows; ++r) d.SG1 << row(r, QString());
    return d;
}

// Device pixels of logical units on the fake printer (factor 1).
constexpr int kShift = 56;  // the lower shift without margin file

// Makes Qt's printer write into a PDF file, with the set-up dialog answered OK, for the life
// of the object; counts the dialogs shown.
class PdfPrinterScope {
public:
    explicit PdfPrinterScope(const QString& pdf) {
        auto qt = std::make_unique<QtPrinterAccess>();
        qt->setPdfOutput(pdf);
        previous_ = printer::setCurrent(std::move(qt));
        previousHandler_ = printer::setSetupDialogHandler([this](PrinterAccess&) {
            ++dialogs;
            return true;
        });
    }
    ~PdfPrinterScope() {
        printer::setSetupDialogHandler(previousHandler_);
        printer::setCurrent(std::move(previous_));
    }
    int dialogs = 0;

private:
    std::unique_ptr<PrinterAccess> previous_;
    printer::SetupDialogHandler previousHandler_;
};

// Standard output of a program (UTF-8); empty when it does not finish within a minute.
inline QString runProgram(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace printtest
