// Fiscal-year switches with archived customer tables, and the state files SEQ.SET, SEQ2.SET,
// SEQ.ixi and seq_cell.ixi.
#include <QFile>

#include "platform/cp932.h"
#include "statements/state_files.h"
#include "statements_fixture.h"

using namespace seqtest;
using testsupport::ScriptedDialogs;

namespace {

// Starts each test with customer 1001 in the current table and two archived years, 2023 and 2022,
// with reloads recorded and KCODE set to 1001.
class YearsTest : public StatementTest {
protected:
    void SetUp() override {
        StatementTest::SetUp();
        addCustomer(1001, 20, 0, false, 0, 0);
        archive("20230401_kokyaku");
        // Only the 2023 archive is changed, after it was taken, so reading 旧山田, 31 and 900 back
        // proves that the archive was read rather than the current table.
        run("UPDATE \"20230401_kokyaku\" SET sime=31, szan=900, kname1='旧山田'");
        archive("20220401_kokyaku");
        core->reloadCustomerList = [this](const QString& p) { reloads << p; };
        core->KCODE = "1001";
    }
    QStringList reloads;
};

TEST_F(YearsTest, BackTwiceAndForwardTwice) {
    addSlip(1, 1001, day(2023, 4, 10), "1000", "50");
    EXPECT_TRUE(core->previousYear(20));
    EXPECT_EQ(core->NENDO_PREFIX, "20230401_");
    EXPECT_EQ(core->BEGIN_TXT, "2023/04/01");
    EXPECT_EQ(core->END_TXT, "2024/03/31");
    EXPECT_TRUE(core->archivedYear());
    // The customer is read from the archive ("20230401_kokyaku" quoted as an identifier).
    core->SEL_MONTH = 4;
    core->SEQ_CALL("1001");
    EXPECT_EQ(core->KNAME, "旧山田");
    EXPECT_EQ(core->SIME, "31");
    EXPECT_EQ(core->DATE1, "2023/04/01");
    // 900 carried from the archive's szan, 0 paid, so 900 remains; adding 1000 + 50 gives 1950.
    EXPECT_EQ(kin(), QStringList({"900", "0", "900", "1000", "50", "1950"}));
    EXPECT_TRUE(core->previousYear(20));
    // The second step reaches the 2022 archive, two years back.
    EXPECT_EQ(core->NENDO_OFFSET, -2);
    {
        ScriptedDialogs d;
        d.expect("その年度のデータはありません。");
        // No archive before 2022, so the step fails and the offset stays at -2.
        EXPECT_FALSE(core->previousYear(20));
        EXPECT_EQ(core->NENDO_OFFSET, -2);
    }
    EXPECT_TRUE(core->nextYear(20));
    EXPECT_TRUE(core->nextYear(20));
    // Two steps forward return to the current year and its empty prefix.
    EXPECT_EQ(core->NENDO_PREFIX, "");
    EXPECT_EQ(core->BEGIN_TXT, "2024/04/01");
    EXPECT_FALSE(core->archivedYear());
    {
        ScriptedDialogs d;
        d.expect("今年度です。");
        EXPECT_FALSE(core->nextYear(20));
    }
    // Four successful switches and four reloads: the two failed steps reload nothing.
    EXPECT_EQ(reloads, QStringList({"20230401_", "20220401_", "20230401_", ""}));
    // Coming back to the current year clears the amounts but keeps the customer code.
    EXPECT_EQ(kin(), QStringList({"", "", "", "", "", ""}));
    EXPECT_EQ(core->KCODE, "1001");
}

TEST_F(YearsTest, SwitchToASavedYear) {
    struct Case {
        const char* text;
        const char* message;
        bool switched;
        int offset;
    } cases[] = {
        {"2022/04/01", nullptr, true, -2},
        {"2023/04/01", nullptr, true, -1},
        {"2021/04/01", "前回の年度データは見つかりませんでした。", false, 0},
        {"2023/04/02", "前回の年度データは見つかりませんでした。", false, 0},
        {"2025/04/01", "前回のデータは読込めませんでした。", false, 0},
        {"abcd/04/01", nullptr, false, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from the current year, so every offset is counted from 0.
        core->NENDO_OFFSET = 0;
        core->NENDO_PREFIX.clear();
        ScriptedDialogs d;
        if (c.message) d.expect(QString::fromUtf8(c.message));
        bool silent = false;
        EXPECT_EQ(core->NENDO_HENKOU(QString::fromUtf8(c.text), &silent), c.switched) << c.text;
        EXPECT_EQ(core->NENDO_OFFSET, c.offset) << c.text;
        // silent is set only when the switch fails without showing a message, here the unparsable
        // date.
        EXPECT_EQ(silent, !c.switched && !c.message) << c.text;
    }
}

TEST_F(YearsTest, FiscalYearStartOfZeroCountsAsMissing) {
    const QString message = QStringLiteral(
        "会計年度を取得できませんでした。\r\n\r\n『 設定 』→『 消費税・領収証他 』→『 会計年度設定登録 』を行ってください。\r\n\r\n"
        "戻ります。");
    // A start of 0 and no row at all are treated alike, with the same message.
    for (const char* sql : {"UPDATE kaisi_date SET date=0", "DELETE FROM kaisi_date"}) {
        run(QString::fromUtf8(sql));
        ScriptedDialogs d;
        d.expect(message);
        EXPECT_FALSE(core->readFiscalYear()) << sql;
    }
    setYearStart(day(2025, 4, 1));
    EXPECT_TRUE(core->readFiscalYear());
    // The end is the day before the same date one year on.
    EXPECT_EQ(core->END_TXT, "2026/03/31");
}

class StateFilesTest : public StatementTest {};

TEST_F(StateFilesTest, SeqSetIsCp932WithCrLf) {
    core->KCODE = "1001";
    core->SEL_MONTH = 6;
    core->CUSTOM_DATE = true;
    core->DTP1 = 45400;
    core->DTP2 = 45410;
    core->KURI_CHK = false;
    core->CheckBox1 = true;
    core->DTP5 = 45500;
    core->DATE_CHECK = false;
    core->DTP6 = 45501;
    // Both files are written from the same state; SEQ2.SET carries only two of its values.
    ASSERT_TRUE(core->SET_HOZON());
    ASSERT_TRUE(core->SET_HOZON2());
    QFile f(folder.file("SEQ.SET"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The expected bytes pair KURI_CHK with [繰越], CheckBox1 with [支払日] and DATE_CHECK with [発行日],
    // booleans as 1 or 0. [年度] is the current year's start from the fixture.
    const QByteArray expected = cp932::encode(QStringLiteral(
        "[code]=1001\r\n[選択月]=6\r\n[任意日付]=1\r\n[任意日付_1]=45400\r\n[任意日付_2]=45410\r\n[繰越]=0\r\n"
        "[支払日]=1\r\n[支払日_1]=45500\r\n[発行日]=0\r\n[発行日_1]=45501\r\n[年度]=2024/04/01\r\n"));
    EXPECT_EQ(f.readAll(), expected);
    QFile f2(folder.file("SEQ2.SET"));
    ASSERT_TRUE(f2.open(QIODevice::ReadOnly));
    EXPECT_EQ(f2.readAll(), cp932::encode(QStringLiteral("[繰越]=0\r\n[支払日]=1\r\n")));
}

TEST_F(StateFilesTest, RestoreComputesAndReplacesThePaymentDate) {
    addCustomer(1001, 20);
    addSlip(1, 1001, day(2024, 6, 1), "1000", "50");
    // Values lie at CP932 byte offsets: the keys' full-width characters take two bytes each.
    ASSERT_TRUE(files::writeLines(folder.file("SEQ.SET"),
                                  {"[code]=1001", "[選択月]=6", "[任意日付]=0", "[任意日付_1]=45400", "[任意日付_2]=45410",
                                   "[繰越]=1", "[支払日]=1", "[支払日_1]=40000", "[発行日]=1", "[発行日_1]=45501",
                                   "[年度]=2024/04/01"}));
    core->SET_READ();
    EXPECT_EQ(core->KCODE, "1001");
    EXPECT_EQ(core->SEL_MONTH, 6);
    EXPECT_TRUE(core->KURI_CHK);
    EXPECT_TRUE(core->CheckBox1);
    EXPECT_TRUE(core->DATE_CHECK);
    EXPECT_EQ(core->DTP1, 45400);
    EXPECT_EQ(core->DTP6, 45501);
    EXPECT_EQ(daynum::format(core->DTP5), "2024/07/20");  // computed, not the saved 40000
    // The period for month 6 begins on 2024/05/21 for this customer.
    EXPECT_EQ(core->DATE1, "2024/05/21");
    // [繰越]=1 leaves the first three boxes empty, as ticking KURI_CHK does in the window.
    EXPECT_EQ(kin(), QStringList({"", "", "", "1000", "50", "1050"}));
    // complete is set only when the restore reached the computation.
    EXPECT_TRUE(core->complete);
}

TEST_F(StateFilesTest, RestoreStops) {
    addCustomer(1001, 31);
    archive("20230401_kokyaku");
    struct Case {
        const char* name;
        QStringList lines;
        const char* message;
        bool computed;
        int offset;
    } cases[] = {
        {"empty code", {"[code]=", "[選択月]=5"}, nullptr, false, 0},
        {"no month down", {"[code]=1001", "[選択月]=", "[繰越]=0"}, nullptr, false, 0},
        {"saved year later", {"[code]=1001", "[選択月]=5", "[年度]=2026/04/01"}, "前回のデータは読込めませんでした。", false, 0},
        {"saved year archived", {"[code]=1001", "[選択月]=5", "[年度]=2023/04/01"}, nullptr, true, -1},
        {"saved year is the shown one", {"[code]=1001", "[選択月]=5", "[年度]=2024/04/01"}, nullptr, true, 0},
    };
    for (const Case& c : cases) {
        // Resets year, code and amounts, so each case's complete and offset come from this file
        // alone.
        core->NENDO_OFFSET = 0;
        core->NENDO_PREFIX.clear();
        core->BEGIN_TXT = "2024/04/01";
        core->KCODE.clear();
        core->clearAmounts();
        ASSERT_TRUE(files::writeLines(folder.file("SEQ.SET"), c.lines));
        ScriptedDialogs d;
        // The year message comes first, then the no-data message.
        if (c.message) d.expect(QString::fromUtf8(c.message)).expect("データがありません。");
        core->SET_READ();
        EXPECT_EQ(core->complete, c.computed) << c.name;
        EXPECT_EQ(core->NENDO_OFFSET, c.offset) << c.name;
    }
}

TEST_F(StateFilesTest, CustomDateIsNeverUntickedByAFile) {
    addCustomer(1001, 31);
    core->CUSTOM_DATE = true;
    ASSERT_TRUE(files::writeLines(folder.file("SEQ.SET"), {"[code]=1001", "[選択月]=5", "[任意日付]=0"}));
    core->SET_READ();
    // A 0 in the file cannot untick a box already ticked.
    EXPECT_TRUE(core->CUSTOM_DATE);
}

TEST_F(StateFilesTest, Seq2SetRestoresTheOptions) {
    ASSERT_TRUE(files::writeLines(folder.file("SEQ2.SET"), {"[繰越]=1", "[支払日]=0"}));
    core->CheckBox1 = true;
    // The file's values replace the current ones: [支払日]=0 clears CheckBox1.
    core->SET_READ2();
    EXPECT_TRUE(core->KURI_CHK);
    EXPECT_FALSE(core->CheckBox1);
}

TEST_F(StateFilesTest, CellWidths) {
    // With no file there are no widths at all, not a list of defaults.
    EXPECT_FALSE(statements::readCellWidths(folder.path()).has_value());
    QList<int> w = {30, 80, 60, 5, 300, 0, 50, 40, 60, 60, 70, 70, 39, 99};
    ASSERT_TRUE(statements::writeCellWidths(folder.path(), w));
    // Fourteen widths in 56 bytes, four bytes each.
    EXPECT_EQ(QFile(folder.file("seq_cell.ixi")).size(), 56);
    // The last column always reads back as -1, whatever was written.
    w[13] = -1;
    EXPECT_EQ(*statements::readCellWidths(folder.path()), w);
    // A short file: the columns past its end keep their defaults.
    QFile f(folder.file("seq_cell.ixi"));
    // Eight bytes keep the first two widths, 30 and 80; the others return to their defaults.
    ASSERT_TRUE(f.resize(8));
    EXPECT_EQ(*statements::readCellWidths(folder.path()),
              QList<int>({30, 80, 60, -1, 286, 118, 50, 40, 60, 60, 70, 70, 39, -1}));
}

TEST_F(StateFilesTest, Geometry) {
    const QRect work(0, 0, 1280, 900);
    const QRect start(0, 0, 1024, 740);
    struct Case {
        QStringList lines;
        QRect window;
        int grid;  // -1: unchanged
    } cases[] = {
        {{}, QRect(0, 0, 1024, 900), -1},
        {{"[TOP]=-5", "[LEFT]=400", "[WIDTH]=1000", "[HEIGHT]=600", "[SG_HEIGHT]=300"}, QRect(280, 0, 1000, 600), 300},
        {{"[TOP]=10", "[WIDTH]=30", "[HEIGHT]=2000"}, QRect(0, 0, 1024, 900), -1},
        {{"[HEIGHT]=x"}, QRect(0, 0, 1024, 740), -1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(files::writeLines(folder.file("SEQ.ixi"), c.lines));
        const statements::AppliedGeometry g = statements::applySeqIni(folder.path(), start, work);
        EXPECT_EQ(g.window, c.window) << c.lines.join(' ').toStdString();
        EXPECT_EQ(g.gridHeight.value_or(-1), c.grid);
    }
    // The six values are written in this key order, one key per line.
    EXPECT_EQ(statements::seqIniLines({1, 2, 3, 4, 5, 6}),
              QStringList({"[TOP]=1", "[LEFT]=2", "[WIDTH]=3", "[HEIGHT]=4", "[SG_WIDTH]=5", "[SG_HEIGHT]=6"}));
}

}  // namespace
