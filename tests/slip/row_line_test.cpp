#include <gtest/gtest.h>

#include "platform/string_grid.h"
#include "slip/row_line.h"

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

TEST(RowLine, WritingQuotesOnlyWhatNeedsIt) {
    struct Case {
        QStringList cells;
        const char* line;
    };
    const Case cases[] = {
        {{u("1"), u("a"), u("品名")}, "1,a,品名"},
        {{u("1"), u("a b")}, "1,\"a b\""},                  // a blank
        {{u("x\"y")}, "\"x\"\"y\""},                         // inner quotes doubled
        {{u("c,d"), u("")}, "\"c,d\","},                     // a comma; an empty cell stays bare
        {{u("\t"), u("e")}, "\"\t\",e"},                      // a control character
        {{u("全角　空白")}, "全角　空白"},                    // U+3000 is no blank here
        {{u("")}, "\"\""},                                   // a lone empty item
        {{}, ""},
        {{u("1"), u(""), u(""), u(""), u(""), u(""), u(""), u(""), u(""), u(""), u(""), u("")}, "1,,,,,,,,,,,"},
    };
    for (const auto& c : cases) EXPECT_EQ(JoinRowLine(c.cells), u(c.line)) << c.line;
}

TEST(RowLine, ReadingSplitsOnCommasAndBlanks) {
    struct Case {
        const char* line;
        QStringList items;
    };
    const Case cases[] = {
        {"a,b,c", {u("a"), u("b"), u("c")}},
        {"a b", {u("a"), u("b")}},                           // a blank outside quotes separates
        {"  a , b ", {u("a"), u("b")}},
        {"\"a b\",c", {u("a b"), u("c")}},
        {"\"x\"\"y\"", {u("x\"y")}},
        {"a,", {u("a"), u("")}},                             // a comma at the very end: one more item
        {"a, ", {u("a")}},                                   // ... but not with a blank behind it
        {"a,,b", {u("a"), u(""), u("b")}},
        {",a", {u(""), u("a")}},
        {"", {}},
        {"   ", {}},
        {"\"ab\"cd", {u("ab"), u("cd")}},
        {"\"open", {u("open")}},                             // an unclosed quote runs to the end
        {"1,,,,,,,,,,,", {u("1"), u(""), u(""), u(""), u(""), u(""), u(""), u(""), u(""), u(""), u(""), u("")}},
        {"品名,ｼｮｸﾁ", {u("品名"), u("ｼｮｸﾁ")}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitRowLine(u(c.line)), c.items) << c.line;
}

TEST(RowLine, RoundTripOfAFullRow) {
    const QStringList row = {u("3"), u("@"), u("ボルト \"M8\""), u("1"), u("10,20"), u("-1.5"),
                             u("本"), u("1234.5"), u("1000"), u("-1851"), u("-1500"), u("81.0")};
    EXPECT_EQ(SplitRowLine(JoinRowLine(row)), row);
}

TEST(RowLine, FillingAGridRow) {
    StringGrid g(12, 4);
    g.setRowCells(2, QStringList(12, u("old")));
    SetRowLine(g, 2, u("9,a,b"));
    EXPECT_EQ(g.cell(0, 2), u("9"));
    EXPECT_EQ(g.cell(2, 2), u("b"));
    for (int c = 3; c < 12; ++c) EXPECT_EQ(g.cell(c, 2), QString()) << c;  // missing items leave cells empty

    SetRowLine(g, 1, u("0,1,2,3,4,5,6,7,8,9,10,11,12,13"));
    EXPECT_EQ(g.cell(11, 1), u("11"));  // beyond the twelfth ignored
    EXPECT_EQ(RowLine(g, 1), u("0,1,2,3,4,5,6,7,8,9,10,11"));
}

void fillTitles(StringGrid& g) {
    const int rows = g.RowCount();
    for (int c = 0; c < 12; ++c) g.setCell(c, 0, u("title"));
    for (int r = 1; r < rows; ++r) g.setCell(0, r, QString::number(r));
}

TEST(RowLine, LastUsedRow) {
    StringGrid g(12, 10);
    fillTitles(g);
    int last = -1;
    EXPECT_EQ(SG_GYOKAZU(g), 0);
    EXPECT_EQ(END_GYO(g), 0);
    EXPECT_EQ(SG_KARA(g), 0);
    EXPECT_FALSE(ENDHANTEI(g, last));
    EXPECT_EQ(last, 0);
    EXPECT_EQ(End_Hantei(g, last), 0);
    EXPECT_TRUE(KARA_CHK2(g, 3));

    g.setCell(2, 3, u("品"));
    g.setCell(5, 6, u("2"));
    EXPECT_EQ(SG_GYOKAZU(g), 6);
    EXPECT_EQ(END_GYO(g), 6);
    EXPECT_EQ(SG_KARA(g), 6);
    EXPECT_TRUE(ENDHANTEI(g, last));
    EXPECT_EQ(last, 6);
    EXPECT_EQ(End_Hantei(g, last), 6);
    EXPECT_FALSE(KARA_CHK2(g, 6));

    // A row whose only filled cell is the rate: SG_KARA does not count it, the others do.
    g.setCell(11, 8, u("12.5"));
    EXPECT_EQ(SG_KARA(g), 6);
    EXPECT_EQ(SG_GYOKAZU(g), 8);
    EXPECT_TRUE(ENDHANTEI(g, last));
    EXPECT_EQ(last, 8);

    // The row number alone does not make a row used.
    StringGrid empty(12, 5);
    fillTitles(empty);
    empty.setCell(0, 0, QString());
    for (int c = 1; c < 12; ++c) empty.setCell(c, 0, QString());
    EXPECT_FALSE(ENDHANTEI(empty, last));
    EXPECT_EQ(last, 0);
    EXPECT_EQ(End_Hantei(empty, last), 0);
}

}  // namespace
