/*
 * Tests of the slip window's totals, printing, preview, receipt and envelope commands, all built
 * on one fixture that constructs the window, installs a fake printer and fills two item lines.
 * Most tests pick a layout index and the ticked kinds, then click a tool bar button or call its
 * handler directly, and check what the fake printer or the preview recorded. Each ScriptedDialogs
 * scope scripts the message boxes answered while it lives. The fixture's destructor puts back the
 * printer access it replaced.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QFileInfo>
#include <QToolButton>

#include "app/zepharo.h"
#include "platform/keyfile.h"
#include "print/preview.h"
#include "print/receipt/receipt.h"
#include "platform/printer_access.h"
#include "platform/printer_access_fake.h"
#include "platform/string_grid.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

// Holds the window and its folder for one test; printer points into the fake, which the printer
// access owns once installed, and saved holds the access it displaced.
struct PrintFixture {
    TempFolder t;
    std::unique_ptr<TZEPHARO> w;
    FakePrinter* printer = nullptr;
    std::unique_ptr<PrinterAccess> saved;

    PrintFixture() {
        {
            ScriptedDialogs d;
            // The constructor's messages are scripted away here; the second one is answered 6.
            d.expectAny().expectAny(6);
            w = std::make_unique<TZEPHARO>(t.path());
        }
        // With this no-op, activation opens no settings window that would block the test.
        w->openSettingsWindow = [] {};
        w->FormActivate();
        auto fake = std::make_unique<FakePrinter>();
        // The raw pointer is taken before ownership moves so tests can read jobs and set answers.
        printer = fake.get();
        saved = printer::setCurrent(std::move(fake));
        w->NAME1->setText(QStringLiteral("山田商店"));
        w->KEISYOU->setEditText(QStringLiteral("様"));
        // Column 2 is the item, 5 the quantity and 7 the unit price; Keisan writes quantity times
        // price to column 9, e.g. 10 × 100 = 1000 and 2 × 49.5 = 99.
        w->SG1->setCell(2, 1, QStringLiteral("ボルト"));
        w->SG1->setCell(5, 1, QStringLiteral("10"));
        w->SG1->setCell(7, 1, QStringLiteral("100"));
        w->SG1->setCell(2, 2, QStringLiteral("ナット"));
        w->SG1->setCell(5, 2, QStringLiteral("2"));
        w->SG1->setCell(7, 2, QStringLiteral("49.5"));
    }
    // Restored here so the next test never prints into a destroyed fake.
    ~PrintFixture() { printer::setCurrent(std::move(saved)); }
};

}  // namespace

TEST(SlipWindow, KeisanShowsTotals) {
    PrintFixture f;
    f.w->Keisan();
    EXPECT_EQ(f.w->SG1->cell(9, 1), "1000");
    EXPECT_EQ(f.w->SG1->cell(9, 2), "99");
    EXPECT_EQ(f.w->SUM_GOUKEI.toString(), "1099");
    EXPECT_EQ(f.w->SUM_ZEI.toString(), "54");  // 5 % of 1,099 cut
    // The on-screen total is 1,099, before tax, with comma grouping and a trailing space.
    EXPECT_EQ(f.w->TOTALKIN->text(), QStringLiteral("¥1,099 "));
    EXPECT_EQ(f.w->statusPanels[2]->text(), QStringLiteral("消費税 = 54"));
}

TEST(SlipWindow, PrintButtonPrints24RowSlipOnPrinter) {
    PrintFixture f;
    f.w->setPRN_S_index(2);
    f.w->NOUHIN->setChecked(true);
    ScriptedDialogs d;
    // Clicked through the button's signal, not its handler, so the wiring is tested too.
    f.w->speedButton("SpeedButton6")->click();
    EXPECT_EQ(f.printer->jobsEnded, 1);
    ASSERT_EQ(f.printer->job().PageCount(), 1);
    const TMetafileEx& page = f.printer->job().GetPage(0);
    QStringList texts;
    for (const CanvasOp& op : page.texts()) texts << op.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("ボルト"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("ナット")));
    EXPECT_TRUE(texts.join(QString()).contains(QStringLiteral("山田商店")));
    // The print command recalculates first: line amounts and the grand total are printed.
    // Amounts are padded to ten characters; the grand total carries the yen sign.
    EXPECT_TRUE(texts.contains(QStringLiteral("     1,000"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("        99")));
    // The printed grand total includes tax: 1,099 + 54 = 1,153.
    EXPECT_TRUE(texts.contains(QStringLiteral("\\1,153")));
    // The printer choice was remembered.
    EXPECT_TRUE(QFileInfo::exists(f.t.file("PRINT24.ixi")));
}

TEST(SlipWindow, PreviewRecordsPagesAndShowsPreview) {
    PrintFixture f;
    f.w->setPRN_S_index(2);
    f.w->NOUHIN->setChecked(true);
    f.w->SEIKYUU->setChecked(true);
    int shown = 0;
    f.w->showPreview = [&] { ++shown; };
    ScriptedDialogs d;
    f.w->SpeedButton30Click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(f.w->PP1.PageCount(), 2);  // one page per ticked kind
    EXPECT_EQ(f.printer->jobsBegun, 0);   // nothing went to the printer
    EXPECT_EQ(keyfile::INI_IN(f.t.path(), "PREV_SENDER.ixi", "[]="), "ROOT");
}

TEST(SlipWindow, CancelledPrinterDialogPrintsNothing) {
    PrintFixture f;
    f.w->setPRN_S_index(2);
    f.w->NOUHIN->setChecked(true);
    // The fake reports the printer dialog as cancelled; preview goes through the same dialog, so
    // neither command proceeds and the printer choice is not saved.
    f.printer->dialogAnswer = false;
    int shown = 0;
    f.w->showPreview = [&] { ++shown; };
    ScriptedDialogs d;
    f.w->SpeedButton6Click();
    f.w->SpeedButton30Click();
    EXPECT_EQ(f.printer->jobsBegun, 0);
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(QFileInfo::exists(f.t.file("PRINT24.ixi")));
}

TEST(SlipWindow, PreviewWindowPagesAndPrintsThroughSlipWindow) {
    PrintFixture f;
    f.w->setPRN_S_index(2);
    f.w->NOUHIN->setChecked(true);
    f.w->SEIKYUU->setChecked(true);
    QStringList seen;
    // The runner drives the preview window in place of a modal loop; the previous runner is
    // returned and must be restored before the checks.
    auto saved = preview::setModalRunner([&](TPREV& p) {
        p.FormActivate();
        seen << p.PDIS->text();
        p.SpeedButton9Click();  // next page
        seen << p.PDIS->text();
        p.SpeedButton6Click();  // 印刷: the slip window prints again, on the printer
        seen << keyfile::INI_IN(f.t.path(), "PREV_SENDER.ixi", "[]=");
    });
    ScriptedDialogs d;
    f.w->speedButton("SpeedButton30")->click();
    preview::setModalRunner(saved);
    EXPECT_EQ(seen, (QStringList{"1 / 2", "2 / 2", "ROOT"}));
    EXPECT_EQ(f.printer->jobsEnded, 1);
    EXPECT_EQ(f.printer->job().PageCount(), 2);
}

TEST(SlipWindow, OverflowingSlipPrintsAsFormNo2AndThirtySixRowsAsked) {
    PrintFixture f;
    // Rows 3 to 25 make 25 lines, more than the 24-row layout holds, so form No. 2 is offered.
    for (int r = 3; r <= 25; ++r) {
        f.w->SG1->setCell(2, r, QStringLiteral("品%1").arg(r));
        f.w->SG1->setCell(5, r, "1");
        f.w->SG1->setCell(7, r, "10");
    }
    f.w->setPRN_S_index(2);
    f.w->NOUHIN->setChecked(true);
    {
        ScriptedDialogs d;
        // Answering 6 accepts the offer; the print then runs as form No. 2.
        d.expect(QStringLiteral("印刷行数が設定を超えましたので、様式２号で印刷します。"), 6);
        f.w->SpeedButton6Click();
    }
    EXPECT_EQ(f.printer->jobsEnded, 1);
    EXPECT_GE(f.printer->job().PageCount(), 1);
    // The form No. 2 box is ticked only for the print and is unticked again afterwards.
    EXPECT_FALSE(f.w->NIGOU->isChecked());
    QStringList texts;
    for (int p = 0; p < f.printer->job().PageCount(); ++p)
        for (const CanvasOp& op : f.printer->job().GetPage(p).texts()) texts << op.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("品25"))) << texts.join('|').toStdString();

    // The 36-row layout holds the 25 lines without form No. 2; it asks its own question.
    f.w->setPRN_S_index(3);
    {
        ScriptedDialogs d;
        // The 36-row layout's own question, answered 6; no form No. 2 offer comes, since 25 lines
        // fit.
        d.expectAny(6);
        f.w->SpeedButton6Click();
    }
    EXPECT_EQ(f.printer->jobsEnded, 2);
    EXPECT_EQ(f.printer->job().PageCount(), 1);
}

TEST(SlipWindow, ReceiptAndEnvelopeFromToolbar) {
    PrintFixture f;
    // The proviso is supplied without asking the user; the window keeps it in TADASIGAKI.
    auto savedInput = receipt::setProvisoInput([](const QString&) { return QStringLiteral("品代として"); });
    {
        ScriptedDialogs d;
        // Every message during the receipt print is answered 6.
        d.allowAll(6);
        f.w->speedButton("SpeedButton16")->click();
    }
    receipt::setProvisoInput(savedInput);
    ASSERT_EQ(f.printer->jobsEnded, 1);
    QStringList texts;
    for (const CanvasOp& op : f.printer->job().GetPage(0).texts()) texts << op.text;
    EXPECT_TRUE(texts.join('|').contains(QStringLiteral("山田商店"))) << texts.join('|').toStdString();
    EXPECT_EQ(f.w->TADASIGAKI, QStringLiteral("品代として"));

    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("封筒に宛名を印字します。"), 6);
        d.allowAll(7);  // no window envelope
        f.w->speedButton("SpeedButton18")->click();
    }
    ASSERT_EQ(f.printer->jobsEnded, 2);
    texts.clear();
    for (const CanvasOp& op : f.printer->job().GetPage(0).texts()) texts << op.text;
    EXPECT_TRUE(texts.join('|').contains(QStringLiteral("山田商店"))) << texts.join('|').toStdString();
}

TEST(SlipWindow, FiveRowSlipSetPrintsTwoSlipsOnOnePage) {
    PrintFixture f;
    f.w->setPRN_S_index(0);  // ５行, the form's default
    f.w->NOUHIN->setChecked(true);
    f.w->SEIKYUU->setChecked(true);
    ScriptedDialogs d;
    // Any question the five-row print asks is answered 7.
    d.allowAll(7);
    f.w->SpeedButton6Click();
    ASSERT_EQ(f.printer->jobsEnded, 1);
    // Two kinds, two lines: an upper and a lower slip on one A4 page.
    ASSERT_EQ(f.printer->job().PageCount(), 1);
    QStringList texts;
    for (const CanvasOp& op : f.printer->job().GetPage(0).texts()) texts << op.text;
    EXPECT_EQ(texts.count(QStringLiteral("ボルト")), 2) << texts.join('|').toStdString();
    EXPECT_FALSE(f.w->A5->isChecked());
}
