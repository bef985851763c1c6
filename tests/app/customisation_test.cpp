#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "app/zepharo.h"
#include "controls/aligned_edits.h"
#include "controls/fit_width.h"
#include "controls/grid_view.h"
#include "platform/files.h"
#include "platform/string_grid.h"
#include "scripted_dialogs.h"
#include "slip/customer_list_window.h"
#include "slip/settings_files.h"
#include "slip/slip_grid.h"
#include "temp_folder.h"

using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

struct Window {
    TempFolder t;
    std::unique_ptr<TZEPHARO> w;
    Window() {
        ScriptedDialogs d;
        d.expectAny().expectAny(6);
        w = std::make_unique<TZEPHARO>(t.path());
        w->openSettingsWindow = [] {};
        w->FormActivate();
        w->show();
    }
};

}  // namespace

TEST(Customisation, FontSizeLimits) {
    Window f;
    QFont font = f.w->slipGrid->SG1View->font();
    font.setPointSize(9);
    f.w->slipGrid->setGridFont(font);
    ScriptedDialogs d;
    d.expect(QStringLiteral("これ以上小さくできません。"));
    f.w->changeFontSize(-1);
    EXPECT_EQ(f.w->slipGrid->SG1View->font().pointSize(), 9);
    for (int i = 0; i < 12; ++i) f.w->changeFontSize(+1);
    EXPECT_EQ(f.w->slipGrid->SG1View->font().pointSize(), 21);
    d.expect(QStringLiteral("これ以上大きくできません。"));
    f.w->changeFontSize(+1);
    EXPECT_EQ(f.w->slipGrid->SG1View->font().pointSize(), 21);
}

TEST(Customisation, HeaderFollowsGridFontUpToEleven) {
    Window f;
    // The opening-balance date box is 88 pixels wide above size 9 and 73 at 9, or as wide as
    // its font needs for a whole date.
    f.w->FONT_SIZE(14);
    EXPECT_EQ(f.w->NAME1->font().pointSize(), 11);
    EXPECT_EQ(f.w->KAISIBI->width(), std::max(88, fitwidth::fieldWidthFor(f.w->KAISIBI, fitwidth::kWidestDate)));
    f.w->FONT_SIZE(9);
    EXPECT_EQ(f.w->NAME1->font().pointSize(), 9);
    EXPECT_EQ(f.w->KAISIBI->width(), std::max(73, fitwidth::fieldWidthFor(f.w->KAISIBI, fitwidth::kWidestDate)));
}

TEST(Customisation, GridColoursAndRestoringDefaults) {
    Window f;
    auto saved = TZEPHARO::chooseColour;
    int next = 100;
    TZEPHARO::chooseColour = [&](int) -> std::optional<int> { return next++; };
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("最初に固定セルの色を設定します。"))
            .expect(QStringLiteral("次に固定セルの文字色を設定します。"))
            .expect(QStringLiteral("次にストライプの色を設定します。"))
            .expect(QStringLiteral("設定が完了しました。\r\n初期値に戻す場合は\r\n[いいえ]を選択して下さい。"), 6);
        f.w->SpeedButton15Click();
    }
    EXPECT_EQ(slipfiles::programColors().fixed, 100);
    EXPECT_EQ(slipfiles::programColors().fixedFont, 101);
    EXPECT_EQ(slipfiles::programColors().stripe, 102);
    EXPECT_EQ(f.w->slipGrid->colors().fixed, 100);
    {
        ScriptedDialogs d;
        d.expectAny().expectAny().expectAny().expectAny(7);
        f.w->SpeedButton15Click();
    }
    EXPECT_EQ(slipfiles::programColors().fixed, 16744576);
    EXPECT_EQ(slipfiles::programColors().fixedFont, 16777215);
    EXPECT_EQ(slipfiles::programColors().stripe, 16700369);
    TZEPHARO::chooseColour = saved;
}

TEST(Customisation, ColumnWidthPresetRoundTrip) {
    Window f;
    f.w->SG1->setColWidth(2, 300);
    f.w->SG1->setColWidth(5, 77);
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("現在表示のセル幅設定をセル幅設定１に保存します。\r\nよろしいですか？"), 6)
            .expect(QStringLiteral("登録しました。"));
        f.w->saveWidthPreset(1);
    }
    const QStringList lines = files::readLines(f.t.file("SEL_WIDTH1.ixi"));
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[1], QStringLiteral("[品名幅]=300"));
    EXPECT_EQ(lines[3], QStringLiteral("[数量幅]=77"));
    f.w->SG1->setColWidth(5, 50);
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("セル幅設定１を読み込みます。\r\nよろしいですか？"), 6);
        f.w->loadWidthPreset(1);
    }
    EXPECT_EQ(f.w->SG1->colWidth(5), 77);
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("セル幅設定２を読み込みます。\r\nよろしいですか？"), 6);
        f.w->loadWidthPreset(2);  // missing preset 2 only beeps
    }
    EXPECT_TRUE(f.w->Sunpou->isChecked());
}

// A width file that exists but cannot be read stops the load with a notice: no width changes
// and the tick of 形状・寸法 stays.
TEST(Customisation, UnreadablePresetStopsTheLoad) {
    Window f;
    // A file whose reading fails even for the superuser.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), f.t.file("SEL_WIDTH1.ixi")));
    f.w->SG1->setColWidth(5, 77);
    ScriptedDialogs d;
    d.expect(QStringLiteral("セル幅設定１を読み込みます。\r\nよろしいですか？"), 6)
        .expect(QStringLiteral("SEL_WIDTH1.ixi を読み込めませんでした。"));
    f.w->loadWidthPreset(1);
    EXPECT_EQ(f.w->SG1->colWidth(5), 77);
    EXPECT_TRUE(f.w->Sunpou->isChecked());
}

// A font change reaches the open customer list, whose number column widens to its texts.
TEST(Customisation, FontSizeWidensTheCustomerListNumberColumn) {
    Window f;
    TFKOKYAKU* list = f.w->customerList();
    ASSERT_NE(list, nullptr);
    list->SG_K->setColWidth(0, 10);
    if (list->SG_K->RowCount() < 2) list->SG_K->setRowCount(2);
    const QString code = QStringLiteral("1234567890123");
    list->SG_K->setCell(0, 1, code);
    f.w->FONT_SIZE(16);
    EXPECT_EQ(list->SG_KView->font().pointSize(), f.w->slipGrid->SG1View->font().pointSize());
    const int expected = std::max(30, QFontMetrics(list->SG_KView->font()).horizontalAdvance(code) + 10);
    EXPECT_GE(list->SG_K->colWidth(0), expected);
    EXPECT_GE(list->SG_K->colWidth(0), 30);
}

// The parts-grid width button acts only once there is a parts window to act on: before that a
// click asks nothing (an unexpected dialog would fail the test).
