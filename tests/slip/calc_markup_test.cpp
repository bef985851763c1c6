/*
 * Tests markup pricing on a slip grid. markupUnitPrice turns one cost, a rate and a rounding digit
 * into a unit price, or into a skip or a failure with a message. N24Click applies it to the grid's
 * current row and KAKERITU_ALL to every row. Each of them first asks for confirmation through a
 * scripted dialog and returns a MarkupResult with the converted count and recalculated totals.
 * Columns used are 5 quantity, 7 unit price, 8 cost and 9 amount.
 */
#include <gtest/gtest.h>

#include "platform/string_grid.h"
#include "scripted_dialogs.h"
#include "slip/calc.h"

using testsupport::ScriptedDialogs;

namespace {

// A 12×31 grid whose current cell is column 2, row 1. line() fills the name, quantity, price and
// cost cells of one row and returns itself so rows can be chained.
struct Slip {
    StringGrid g{12, 31};
    Slip() { g.setCurrent(2, 1); }
    Slip& line(int row, const QString& qty, const QString& price, const QString& cost) {
        g.setCell(2, row, QStringLiteral("品名"));
        g.setCell(5, row, qty);
        g.setCell(7, row, price);
        g.setCell(8, row, cost);
        return *this;
    }
};

// cellEditorOpen false is what makes N24Click report that the grid has no focus.
MarkupContext ctx(const QString& rate, const QString& digit, bool editor = true) {
    MarkupContext c;
    c.KAKERITU = rate;
    c.MARUME = digit;
    c.cellEditorOpen = editor;
    return c;
}

}  // namespace

// For 1234×1.25=1542.5, an empty digit keeps at most two decimals. Digit 0 drops the decimals, 1
// zeroes the ones (1540) and 2 zeroes the tens and ones (1500). A zeroed value is used only when
// it is strictly above the cost, otherwise the whole part is kept: digit 3 gives 1000, which is
// not above 1234, so the result is 1542. Digits past the length keep the leading digit, so they
// also give 1000 and the same 1542.
TEST(Markup, RoundingDigitSettings) {
    struct Case {
        const char* cost;
        const char* rate;
        const char* digit;
        const char* price;
    } cases[] = {
        {"1234", "1.25", "", "1542.5"},
        {"1234", "1.25", "0", "1542"},
        {"1234", "1.25", "1", "1540"},
        {"1234", "1.25", "2", "1500"},
        {"1234", "1.25", "3", "1542"},  // 1000 is not above the cost: not zeroed
        {"1234", "1.25", "4", "1542"},  // 1000 again (first digit and zeros)
        {"1234", "1.25", "5", "1542"},
        {"1234", "1.25", "6", "1542"},
        {"1234", "1.25", "7", "1542"},
        {"1234", "1.25", "8", "1542"},
        {"1234", "1.25", "9", "1542"},
        {"100.5", "1.333", "", "133.96"},  // 133.9665: two decimals cut
        {"1000", "1.2", "", "1200"},
        {"1000", "1.2", "2", "1200"},
        {"1000", "1.5", "3", "1500"},  // 1000 = cost: kept unzeroed
        {"800", "1.5", "2", "1200"},
        {"880", "1.5", "2", "1300"},  // 1320 -> 1300, above the cost
        {"80", "1.3", "1", "100"},    // 104 -> 100, above the cost
        {"99", "1.3", "1", "120"},    // 128.7: whole part 128, zeroed 120, above the cost
    };
    for (const auto& c : cases) {
        // The last argument is the row number quoted in error messages, as 4行目 for 4 below.
        const MarkupRowResult r = markupUnitPrice(c.cost, c.rate, c.digit, 1);
        EXPECT_EQ(r.status, MarkupRowResult::Converted) << c.cost << " " << c.digit;
        EXPECT_EQ(r.unitPrice, QString::fromUtf8(c.price)) << c.cost << " x " << c.rate << " digit " << c.digit;
    }
}

// Blank or space-only costs are skipped. A cost with decimals fails only when a nonzero digit asks
// for zeroing; with an empty digit 12.5×1.25=15.625 is cut to 15.62, and digit 0 gives 15.
TEST(Markup, SkippedAndFailingRows) {
    EXPECT_EQ(markupUnitPrice("", "1.25", "", 1).status, MarkupRowResult::Skipped);
    EXPECT_EQ(markupUnitPrice(" ", "1.25", "", 1).status, MarkupRowResult::Skipped);
    const MarkupRowResult dec = markupUnitPrice("12.5", "1.25", "2", 4);
    EXPECT_EQ(dec.status, MarkupRowResult::Failed);
    EXPECT_EQ(dec.error, "4行目の原単価に小数点以下があるため、丸め桁で変換できません。");
    // With two decimals or the whole part a cost with decimals converts.
    EXPECT_EQ(markupUnitPrice("12.5", "1.25", "", 4).unitPrice, "15.62");
    EXPECT_EQ(markupUnitPrice("12.5", "1.25", "0", 4).unitPrice, "15");
    EXPECT_EQ(markupUnitPrice("abc", "1.25", "", 2).error, "2行目の原単価が数値ではありません。");
    EXPECT_EQ(markupUnitPrice("100", "x", "", 2).error, "掛率が数値ではありません。");
    EXPECT_EQ(markupUnitPrice("999999999999", "99999999", "", 2).error, "桁オーバーです。");
}

// Guards are checked in this order: a hidden window shows nothing, then a missing rate, then a
// closed editor, then a current row without cost, and finally the confirmation. An answer of 6
// proceeds; 7 and 0 leave the price untouched.
TEST(Markup, CurrentRowGuards) {
    Slip s;
    s.line(1, "2", "", "1234");
    KeisanSettings set;
    {
        ScriptedDialogs d;  // hidden window: nothing at all
        MarkupContext c = ctx("1.25", "");
        c.windowShown = false;
        EXPECT_FALSE(N24Click(s.g, set, c).recalculated);
    }
    {
        ScriptedDialogs d;
        d.expect("掛率が設定されていません。");
        EXPECT_FALSE(N24Click(s.g, set, ctx("", "")).recalculated);
    }
    {
        ScriptedDialogs d;
        d.expect("グリッドにフォーカスがありません。");
        EXPECT_FALSE(N24Click(s.g, set, ctx("1.25", "", false)).recalculated);
    }
    {
        ScriptedDialogs d;
        d.expect("原単価が未入力です。");
        // Row 2 has no cost. The current row is set back to row 1 afterwards because the same grid
        // is reused by the later blocks.
        s.g.setCurrent(2, 2);
        EXPECT_FALSE(N24Click(s.g, set, ctx("1.25", "")).recalculated);
        s.g.setCurrent(2, 1);
    }
    {
        ScriptedDialogs d;
        d.expect("掛率=1.25 丸め桁=2 で現在行を変換します。", 7);
        EXPECT_FALSE(N24Click(s.g, set, ctx("1.25", "2")).recalculated);
        EXPECT_EQ(s.g.cell(7, 1), "");
    }
    {
        ScriptedDialogs d;
        d.expect("掛率=1.25 丸め桁= で現在行を変換します。", 0);  // closed: not yes
        EXPECT_FALSE(N24Click(s.g, set, ctx("1.25", "")).recalculated);
    }
}

// Only the current row converts: 1542.5 zeroed at digit 2 gives 1500, and the amount is
// 2×1500=3000. The cost total still counts every row: 2×1234+1000=3468.
TEST(Markup, CurrentRowConverted) {
    Slip s;
    s.line(1, "2", "", "1234").line(2, "1", "", "1000");
    s.g.setCurrent(7, 1);
    ScriptedDialogs d;
    d.expect("掛率=1.25 丸め桁=2 で現在行を変換します。", 6);
    const MarkupResult r = N24Click(s.g, KeisanSettings{}, ctx("1.25", "2"));
    EXPECT_TRUE(r.recalculated);
    EXPECT_TRUE(r.setEditFlag);
    EXPECT_EQ(r.converted, 1);
    EXPECT_EQ(s.g.cell(7, 1), "1500");
    EXPECT_EQ(s.g.cell(7, 2), "");  // other rows untouched
    EXPECT_EQ(s.g.cell(9, 1), "3000");
    EXPECT_EQ(r.totals.SUM_GOUKEI, *Money::fromText("3000"));
    EXPECT_EQ(r.totals.SUM_GENKA, *Money::fromText("3468"));
}

// closeCellEditors runs once before converting. Row 3 becomes 800×1.25=1000 with an amount of
// 2000, so the total is 1542+9+2000=3551.
TEST(Markup, AllRows) {
    Slip s;
    s.line(1, "1", "", "1234").line(2, "1", "9", "").line(3, "2", "", "800");
    int closed = 0;
    MarkupContext c = ctx("1.25", "");
    c.closeCellEditors = [&] { ++closed; };
    ScriptedDialogs d;
    d.expect("掛率=1.25 丸め桁= で一括変換します。", 6);
    const MarkupResult r = KAKERITU_ALL(s.g, KeisanSettings{}, c);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(r.converted, 2);
    EXPECT_TRUE(r.recalculated);
    EXPECT_TRUE(r.setEditFlag);
    EXPECT_EQ(s.g.cell(7, 1), "1542.5");
    EXPECT_EQ(s.g.cell(7, 2), "9");  // no cost price: kept
    EXPECT_EQ(s.g.cell(7, 3), "1000");
    EXPECT_EQ(s.g.cell(9, 1), "1542");  // 切り捨て
    EXPECT_EQ(r.totals.SUM_GOUKEI, *Money::fromText("3551"));
}

TEST(Markup, AllRowsAnsweredNoOrWithoutRate) {
    Slip s;
    s.line(1, "1", "", "1234");
    {
        ScriptedDialogs d;
        d.expect("掛率が設定されていません。");
        // A rate of only whitespace counts as unset.
        EXPECT_FALSE(KAKERITU_ALL(s.g, KeisanSettings{}, ctx(" ", "")).recalculated);
    }
    {
        ScriptedDialogs d;
        d.expect("掛率=1.25 丸め桁=0 で一括変換します。", 7);
        EXPECT_FALSE(KAKERITU_ALL(s.g, KeisanSettings{}, ctx("1.25", "0")).recalculated);
        EXPECT_EQ(s.g.cell(7, 1), "");
    }
}

// Row 1 converts to 1500, then row 2's cost with decimals stops the loop with a message, and row 3
// is never reached.
TEST(Markup, AllRowsStopAtACostWithDecimals) {
    Slip s;
    s.line(1, "1", "", "1234").line(2, "1", "5", "12.5").line(3, "1", "", "800");
    ScriptedDialogs d;
    d.expect("掛率=1.25 丸め桁=2 で一括変換します。", 6);
    d.expect("2行目の原単価に小数点以下があるため、丸め桁で変換できません。", 6);
    const MarkupResult r = KAKERITU_ALL(s.g, KeisanSettings{}, ctx("1.25", "2"));
    EXPECT_EQ(s.g.cell(7, 1), "1500");  // converted before the stop: kept
    EXPECT_EQ(s.g.cell(7, 2), "5");
    EXPECT_EQ(s.g.cell(7, 3), "");
    EXPECT_EQ(r.converted, 1);
    // The totals follow the converted row and the slip counts as changed.
    EXPECT_TRUE(r.recalculated);
    EXPECT_TRUE(r.setEditFlag);
    EXPECT_EQ(s.g.cell(9, 1), "1500");
}
