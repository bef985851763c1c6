// The 50-sound index without its window: the kana table, the button keys, the slip searches
// and where the panel goes.
#include "slip/fifty_index.h"
#include "slip/slip_store.h"
#include "slip_store_fixture.h"

using sliptest::day;
using testsupport::ScriptedDialogs;

namespace {

// Notice expected once for each slip saved in SetUp below; any other dialog text during a save
// would not match the expectation.
const QString kSaved = QStringLiteral("『 売上げ伝票 』 を登録しました。");

// Slips 1 to 4 of the customers 山田商店, 青木, 山田'工務店 and 小山田; slip 2 carries the old
// number "A-100" and slip 4 the old number "A-100" too.
class SlipSearchTest : public sliptest::SlipStoreTest {
protected:
    // Saves slip n for customer names.at(n - 1) on day n with one line "品n". The slip numbers
    // therefore run 1 to 4 in the order of the names list, and later tests rely on that order.
    void SetUp() override {
        SlipStoreTest::SetUp();
        const QStringList names = {QStringLiteral("山田商店"), QStringLiteral("青木"), QStringLiteral("山田'工務店"),
                                   QStringLiteral("小山田")};
        for (int n = 1; n <= names.size(); ++n) {
            ScriptedDialogs dlg;
            dlg.expect(kSaved);
            slip::SpeedButton11Click(c(), false);
            win->header(names.at(n - 1), day(2011, 5, n));
            win->line(1, QStringLiteral("品%1").arg(n), QStringLiteral("1"), QStringLiteral("100"));
            // ASSERT_TRUE inside the loop ends SetUp at the first failed save, so no test runs on
            // a partial set of slips.
            ASSERT_TRUE(slip::SpeedButton5Click(c()));
        }
        run(QStringLiteral("UPDATE seq1 SET old_num='A-100' WHERE num IN (2, 4)"));
        // The gateway is built on the window's database only after all slips and the old-number
        // update are in place.
        gw = std::make_unique<store::SqlGateway>(&win->db);
    }
    std::unique_ptr<store::SqlGateway> gw;
};

}  // namespace

TEST(FiftyIndex, KanaTableHoldsTheFortyFourKanaInOrder) {
    const QList<QStringList>& t = slip::kanaTable();
    // Ten rows of five cells each; gaps in the rows are empty strings rather than missing cells.
    ASSERT_EQ(t.size(), 10);
    QString all;
    int count = 0;
    for (const QStringList& row : t) {
        ASSERT_EQ(row.size(), 5);
        for (const QString& k : row) {
            // Empty cells are written as "・" so the joined string also checks where the gaps sit,
            // in the ヤ row and the ワ row.
            all += k.isEmpty() ? QStringLiteral("・") : k;
            if (!k.isEmpty()) ++count;
        }
    }
    EXPECT_EQ(count, 44);
    EXPECT_EQ(all, QStringLiteral("アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤ・ユ・ヨラリルレロワ・・・・"));
}

// Each full-width kana maps to its half-width katakana form, one character in and one out.
TEST(FiftyIndex, ButtonKeysAreHalfWidthKatakana) {
    EXPECT_EQ(slip::kanaButtonKey(QStringLiteral("ア")), QStringLiteral("ｱ"));
    EXPECT_EQ(slip::kanaButtonKey(QStringLiteral("カ")), QStringLiteral("ｶ"));
    EXPECT_EQ(slip::kanaButtonKey(QStringLiteral("ヨ")), QStringLiteral("ﾖ"));
    EXPECT_EQ(slip::kanaButtonKey(QStringLiteral("ワ")), QStringLiteral("ﾜ"));
}

TEST(FiftyIndex, ShownSlipNumber) {
    // Surrounding spaces are trimmed; an empty string, zero or trailing letters give no number.
    EXPECT_EQ(slip::shownSlipNumber(QStringLiteral("12")), std::optional<qint64>(12));
    EXPECT_EQ(slip::shownSlipNumber(QStringLiteral(" 12 ")), std::optional<qint64>(12));
    EXPECT_EQ(slip::shownSlipNumber(QString()), std::nullopt);
    EXPECT_EQ(slip::shownSlipNumber(QStringLiteral("0")), std::nullopt);
    EXPECT_EQ(slip::shownSlipNumber(QStringLiteral("12a")), std::nullopt);
}

// Work area 1280 by 1000. In the first case the panel starts at the slip window's right edge, x =
// 0 + 900. In the second, 200 + 1000 = 1200 plus 160 would pass 1280, so it is pulled back to 1280
// - 160 = 1120. When the panel is as tall as the work area or taller (1000, or 1200 clipped to
// 1000), it widens by the last argument, 160 + 17 = 177, and sits at x = 1103, y = 0.
TEST(FiftyIndex, FirstPlaceBesideTheSlipWindow) {
    const QRect wa(0, 0, 1280, 1000);
    struct Case {
        QRect panel, slipWindow, expected;
    };
    const Case cases[] = {
        {QRect(0, 10, 160, 600), QRect(0, 10, 900, 700), QRect(900, 10, 160, 600)},
        {QRect(0, 10, 160, 600), QRect(200, 10, 1000, 700), QRect(1120, 10, 160, 600)},
        {QRect(0, 0, 160, 1000), QRect(0, 0, 900, 700), QRect(1280 - 177, 0, 177, 1000)},
        {QRect(0, 30, 160, 1200), QRect(0, 30, 900, 700), QRect(1280 - 177, 0, 177, 1000)},
    };
    for (const Case& k : cases) EXPECT_EQ(slip::fiftyIndexFirstPlace(k.panel, k.slipWindow, wa, 17), k.expected);
}

TEST_F(SlipSearchTest, ByCustomerNameNewestThenOlderAndNewer) {
    using S = slip::SlipNameSearch;
    ScriptedDialogs none;
    // "山田" is a substring of slips 1, 3 and 4, so Newest gives 4, the highest number, even though
    // that name only ends in 山田.
    EXPECT_EQ(slip::findSlipByName(*gw, QStringLiteral("山田"), S::Newest), std::optional<qint64>(4));
    EXPECT_EQ(slip::findSlipByName(*gw, QStringLiteral("山田"), S::Older, 4), std::optional<qint64>(3));
    EXPECT_EQ(slip::findSlipByName(*gw, QStringLiteral("山田"), S::Older, 3), std::optional<qint64>(1));
    EXPECT_EQ(slip::findSlipByName(*gw, QStringLiteral("山田"), S::Older, 1), std::nullopt);
    // Newer from 1 skips slip 2 (青木) and lands on 3. Older from 1 and Newer from 4 both run off
    // the end and give nothing.
    EXPECT_EQ(slip::findSlipByName(*gw, QStringLiteral("山田"), S::Newer, 1), std::optional<qint64>(3));
    EXPECT_EQ(slip::findSlipByName(*gw, QStringLiteral("山田"), S::Newer, 4), std::nullopt);
    EXPECT_EQ(slip::findSlipByName(*gw, QStringLiteral("青木"), S::Newest), std::optional<qint64>(2));
    EXPECT_EQ(slip::findSlipByName(*gw, QStringLiteral("鈴木"), S::Newest), std::nullopt);
    // A name holding a single quote is found; the quote never changes the statement.
    EXPECT_EQ(slip::findSlipByName(*gw, QStringLiteral("田'工"), S::Newest), std::optional<qint64>(3));
    // The injected text only matches a name that contains it literally, and none does.
    EXPECT_EQ(slip::findSlipByName(*gw, QStringLiteral("' OR 1=1 --"), S::Newest), std::nullopt);
}

TEST_F(SlipSearchTest, WildcardsInTheTypedNameMatchOnlyThemselves) {
    using S = slip::SlipNameSearch;
    ScriptedDialogs none;
    // Slip 2 becomes "100%商事". The C++ escape leaves slip 4 as A_B\C, with a single backslash.
    run(QStringLiteral("UPDATE seq1 SET name1='100%商事' WHERE num=2"));
    run(QStringLiteral("UPDATE seq1 SET name1='A_B\\C' WHERE num=4"));
    struct Case {
        QString typed;
        std::optional<qint64> found;
    };
    // Each typed string must match as a plain substring. "1%商" and "山_" would match as LIKE
    // patterns but not literally. "\%" finds nothing, so a backslash does not escape the next
    // character.
    const Case cases[] = {
        {QStringLiteral("%"), 2},           // only the name that holds a percent sign
        {QStringLiteral("100%"), 2},
        {QStringLiteral("1%商"), std::nullopt},
        {QStringLiteral("_"), 4},           // only the name that holds an underscore
        {QStringLiteral("A_B"), 4},
        {QStringLiteral("山_"), std::nullopt},  // "山田" no longer matches "山" and any letter
        {QStringLiteral("\\"), 4},          // a backslash (yen sign) is a letter too
        {QStringLiteral("B\\C"), 4},
        {QStringLiteral("\\%"), std::nullopt},
    };
    for (const Case& k : cases)
        EXPECT_EQ(slip::findSlipByName(*gw, k.typed, S::Newest), k.found) << k.typed.toStdString();
    // Directional searches keep the literal matching: Older from 4 finds 2, and Newer from 2 runs
    // past 4, the last slip, and finds nothing.
    EXPECT_EQ(slip::findSlipByName(*gw, QStringLiteral("%"), S::Older, 4), std::optional<qint64>(2));
    EXPECT_EQ(slip::findSlipByName(*gw, QStringLiteral("_"), S::Newer, 1), std::optional<qint64>(4));
    EXPECT_EQ(slip::findSlipByName(*gw, QStringLiteral("%"), S::Newer, 2), std::nullopt);
}

TEST_F(SlipSearchTest, ByNumberAndOldNumberAsValues) {
    ScriptedDialogs none;
    EXPECT_EQ(slip::findSlipByNumber(*gw, QStringLiteral("2")), std::optional<qint64>(2));
    EXPECT_EQ(slip::findSlipByNumber(*gw, QStringLiteral(" 3 ")), std::optional<qint64>(3));
    // A full-width digit is read as the number 4.
    EXPECT_EQ(slip::findSlipByNumber(*gw, QStringLiteral("４")), std::optional<qint64>(4)) << "full-width digits";
    EXPECT_EQ(slip::findSlipByNumber(*gw, QStringLiteral("99")), std::nullopt);
    // Text that is not a plain number finds nothing. The row count at the end shows that none of
    // these searches changed the table.
    EXPECT_EQ(slip::findSlipByNumber(*gw, QStringLiteral("1 OR 1=1")), std::nullopt);
    // Slips 2 and 4 share "A-100", and the search gives 2. "A-1" finds nothing, so the match is
    // exact, not by prefix.
    EXPECT_EQ(slip::findSlipByOldNumber(*gw, QStringLiteral("A-100")), std::optional<qint64>(2));
    EXPECT_EQ(slip::findSlipByOldNumber(*gw, QStringLiteral("A-1")), std::nullopt);
    EXPECT_EQ(slip::findSlipByOldNumber(*gw, QStringLiteral("' OR ''='")), std::nullopt);
    EXPECT_EQ(count(QStringLiteral("seq1")), 4);
}

TEST_F(SlipSearchTest, AFailedQueryFindsNothingAfterTheGatewayNotice) {
    // Renaming the table makes the next slip query fail.
    run(QStringLiteral("ALTER TABLE seq1 RENAME TO seq1_gone"));
    ScriptedDialogs dlg;
    dlg.expect(QStringLiteral("SQL Error(001)"));
    // The failed query still returns nothing rather than a number, after one "SQL Error(001)"
    // notice whose caller tag is empty.
    EXPECT_EQ(slip::findSlipByNumber(*gw, QStringLiteral("2")), std::nullopt);
    EXPECT_EQ(dlg.shown().at(0).callerTag, QString()) << "the panel's messages carry no tag";
}
