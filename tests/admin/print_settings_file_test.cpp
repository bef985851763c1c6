// The print settings file: writing order and bytes, the load fall-backs and rules, the
// older files, clearing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "admin/print_settings_file.h"
#include "platform/cp932.h"
#include "temp_folder.h"

using namespace printset;
using testsupport::TempFolder;

namespace {

// Writes each string as cp932 bytes ending in CR LF, the same form `bytes()` produces. An empty
// list leaves an empty file, which the later tests use where only the file's being in the folder
// is tested.
void put(const TempFolder& t, const QString& name, const QStringList& lines) {
    QFile f(t.file(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (const QString& l : lines) f.write(cp932::encode(l) + "\r\n");
}

// Starts from the design defaults and sets every Flag, PairIfOn and PairUnlessOff control to "1".
// All 146 key lines are then written.
Values allTicked() {
    Values v = designDefaults();
    for (const KeyDef& d : keyTable())
        if (d.kind == Kind::Flag || d.kind == Kind::PairIfOn || d.kind == Kind::PairUnlessOff)
            v.insert(QString::fromUtf8(d.control), QStringLiteral("1"));
    return v;
}

// The same kinds of controls are set to empty text instead. With this input `lines()` gives 126
// lines, 20 fewer than with everything ticked.
Values allUnticked() {
    Values v = designDefaults();
    for (const KeyDef& d : keyTable())
        if (d.kind == Kind::Flag || d.kind == Kind::PairIfOn || d.kind == Kind::PairUnlessOff)
            v.insert(QString::fromUtf8(d.control), QString());
    return v;
}

}  // namespace

// With all ticked, one line per key-table entry comes out, so the receipt colour key, listed
// twice, is written at indices 53 and 114. With all unticked, the count drops to 126.
TEST(PrintSettingsFile, LineCountsAndTheRepeatedReceiptColour) {
    EXPECT_EQ(keyTable().size(), 146);
    EXPECT_EQ(lines(allUnticked()).size(), 126);
    const QStringList on = lines(allTicked());
    ASSERT_EQ(on.size(), 146);
    EXPECT_EQ(on[53], "[領収証色]=16711680");
    EXPECT_EQ(on[114], "[領収証色]=16711680");
    EXPECT_EQ(on.filter(QStringLiteral("[領収証色]=")).size(), 2);
}

TEST(PrintSettingsFile, DesignDefaultsWrittenLineByLine) {
    // The design defaults also give 126 lines, the same count as `allUnticked()`.
    const QStringList l = lines(designDefaults());
    // Flags ticked by default in the window design: none but the pairs.
    const struct {
        int line;
        const char* text;
    } cases[] = {
        {1, "[設定名]="},        {5, "[TEXT1SIZE]=6"},     {10, "[TEXT2SIZE]=6"},    {11, "[TEXT2FONT]="},
        {15, "[社名SIZE]=15"},   {20, "[支店SIZE]=9"},     {47, "[切取位置]=0"},     {48, "[請求書色]=8388608"},
        {50, "[受領書色]=4227327"}, {75, "[枠太さ]=20"},   {76, "[角丸]=30"},        {77, "[住所枠印刷]=有り"},
        {78, "[住所枠窓付き封筒用]=0"}, {79, "[住所枠x位置]=4"}, {80, "[明細請求書住所枠x位置]=6"},
        {81, "[住所枠y位置]=-5"}, {82, "[住所文字y位置]=-3"}, {83, "[ゼロ印字]=0"}, {84, "[年号印刷]=0"},
        {85, "[封筒自社名]=印刷する"}, {90, "[封筒自社名色]=16711680"}, {102, "[固定fontSize]="},
        {107, "[伝票小計色]=16711680"}, {108, "[顧客名SIZE]=9"}, {119, "[模様色]=16777196"},
        {126, "[コンバートボタン表示]=0"},
    };
    ASSERT_EQ(l.size(), 126);
    // Up to line 90 no flag line is left out, so the lines keep their numbers.
    for (const auto& c : cases) {
        // Numbers are one-based, hence `c.line - 1`. Beyond 90 an optional line may be left out
        // and shift the rest, so only presence is checked.
        if (c.line <= 90)
            EXPECT_EQ(l[c.line - 1], QString::fromUtf8(c.text)) << c.line;
        else
            EXPECT_TRUE(l.contains(QString::fromUtf8(c.text))) << c.line;
    }
}

TEST(PrintSettingsFile, BytesAreCp932WithCrLf) {
    // The company name tests non-ASCII encoding. CenterEdit14 and CenterEdit15 hold tenths, so 12
    // must come out as "1.2" and -23 as "-2.3".
    Values v = allUnticked();
    v.insert(QStringLiteral("K_NAME"), QStringLiteral("株式会社テスト"));
    v.insert(QStringLiteral("CenterEdit14"), QStringLiteral("12"));
    v.insert(QStringLiteral("CenterEdit15"), QStringLiteral("-23"));
    const QByteArray b = bytes(v);
    EXPECT_TRUE(b.startsWith(QByteArray("[\x90\xdd\x92\xe8\x96\xbc]=\r\n[TEXT1]=\r\n")));
    EXPECT_TRUE(b.contains(QByteArray("[\x8e\xd0\x96\xbc]=\x8a\x94\x8e\xae\x89\xef\x8e\xd0\x83\x65\x83\x58\x83\x67\r\n")));
    EXPECT_TRUE(b.contains(cp932::encode(QStringLiteral("[切取位置]=1.2\r\n"))));
    EXPECT_TRUE(b.contains(cp932::encode(QStringLiteral("[パンチ穴位置]=-2.3\r\n"))));
    // The last five lines show that blank values are still written as "[key]=" and that the file
    // ends with a CR LF.
    EXPECT_TRUE(b.endsWith(cp932::encode(QStringLiteral("[見積依頼書]=\r\n[合計明細請求書]=\r\n[合計明細請求書控え]=\r\n[番号付加]=\r\n[コンバートボタン表示]=0\r\n"))));
}

TEST(PrintSettingsFile, TenthsTextAndReading) {
    const struct {
        const char* text;
        int tenths;
        const char* written;
    } cases[] = {
        {"1.25", 12, "1.2"}, {"-2.3", -23, "-2.3"}, {"0", 0, "0"}, {"1.5", 15, "1.5"}, {"2", 20, "2"},
        {"-0.5", -5, "-0.5"}, {"abc", 0, "0"}, {"", 0, "0"}, {"30", 300, "30"}, {"0.7", 7, "0.7"},
    };
    // `tenthsOf` keeps one decimal without rounding: "1.25" gives 12. With 0 passed as the second
    // argument, "abc" and "" both read as 0. `tenthsText` drops a zero tenth: 20 gives "2" and 300
    // gives "30".
    for (const auto& c : cases) {
        EXPECT_EQ(tenthsOf(QString::fromUtf8(c.text), 0), c.tenths) << c.text;
        EXPECT_EQ(tenthsText(c.tenths), QString::fromUtf8(c.written)) << c.text;
    }
}

TEST(PrintSettingsFile, LoadingOnlyACompanyNameShowsTheFallBacks) {
    TempFolder t;
    put(t, "PRINT.ixi", {QStringLiteral("[社名]=テスト商会")});
    Values start = allTicked();
    start.insert(QStringLiteral("KIN_WAKU"), QStringLiteral("3"));
    // Loading starts from all-ticked values with KIN_WAKU 3. Keys missing from the file do not
    // keep those start values: KIN_WAKU becomes 20, and each listed flag becomes the value shown
    // below.
    const Values v = load(t.slashed(), QStringLiteral("PRINT.ixi"), start);
    const std::pair<const char*, const char*> cases[] = {
        {"K_NAME", "テスト商会"}, {"CenterEdit1", "6"}, {"CenterEdit2", "6"}, {"CenterEdit3", "15"},
        {"CenterEdit4", "9"}, {"CenterEdit9", "9"}, {"SEQ_IRO", "8388608"}, {"NOHIN_IRO", "32768"},
        {"JURYO_IRO", "4227327"}, {"RYOSYUU_IRO", "16711680"}, {"RYO_COLOR", "16777196"},
        {"HEISEI", "1"}, {"JUSYO_WAKU_CHK", "1"}, {"JISYA_CHK", "1"}, {"KIN_WAKU", "20"}, {"MARU", "30"},
        {"CenterEdit27", "4"}, {"CenterEdit31", "6"}, {"CenterEdit28", "-5"}, {"CenterEdit29", "-3"},
        // Every flag absent from the file is off, whatever the window showed before.
        {"PANCH_CHK", ""}, {"RIEKI_CHK", ""}, {"RUI_CHK", ""}, {"MADO_CHK", ""}, {"CONV_CHK", ""},
        {"SANGOU", ""}, {"KAKI_MEI_CHK", ""}, {"ZERO_CHK", ""}, {"SYOKEI_IRO", "16711680"},
        {"KOTEI_SIZE", ""}, {"CenterEdit14", "0"},
    };
    for (const auto& [control, value] : cases) EXPECT_EQ(v.value(QString::fromUtf8(control)), QString::fromUtf8(value)) << control;
}

TEST(PrintSettingsFile, ValuesAreLimitedAndConverted) {
    TempFolder t;
    // Each line tests one way of reading a bad or edge value: a cut to one decimal, a bound, an
    // unreadable number, an unreadable colour, or word-valued flags.
    put(t, "PRINT.ixi",
        {QStringLiteral("[切取位置]=1.25"), QStringLiteral("[パンチ穴位置]=-2.3"), QStringLiteral("[枠太さ]=50"),
         QStringLiteral("[角丸]=x"), QStringLiteral("[TEXT1LEFT]=9999"), QStringLiteral("[住所枠x位置]=-301"),
         QStringLiteral("[伝票小計色]=blue"), QStringLiteral("[請求書色]=abc"), QStringLiteral("[年号印刷]=1"),
         QStringLiteral("[住所枠印刷]=無し"), QStringLiteral("[封筒自社名]=印刷しない"), QStringLiteral("[ゼロ印字]=1"),
         QStringLiteral("[ﾃﾞｰﾀ数値ﾌｫﾝﾄSIZE]=11"), QStringLiteral("[ﾃﾞｰﾀ文字ﾌｫﾝﾄSIZE]=big")});
    const Values v = load(t.slashed(), QStringLiteral("PRINT.ixi"), designDefaults());
    const std::pair<const char*, const char*> cases[] = {
        {"CenterEdit14", "12"}, {"CenterEdit15", "-23"}, {"KIN_WAKU", "20"}, {"MARU", "30"}, {"TEXT1_LEFT", "5000"},
        {"CenterEdit27", "-300"}, {"SYOKEI_IRO", "0"}, {"SEQ_IRO", "8388608"}, {"HEISEI", ""},
        {"JUSYO_WAKU_CHK", ""}, {"JISYA_CHK", ""}, {"ZERO_CHK", "1"}, {"SUUTI_SIZE", "11"}, {"DATA_SIZE", ""},
    };
    for (const auto& [control, value] : cases) EXPECT_EQ(v.value(QString::fromUtf8(control)), QString::fromUtf8(value)) << control;
    // Writing the loaded values back gives the same text for the converted keys, except "1.25",
    // which is saved as "1.2".
    const QStringList l = lines(v);
    EXPECT_TRUE(l.contains("[切取位置]=1.2"));
    EXPECT_TRUE(l.contains("[パンチ穴位置]=-2.3"));
    EXPECT_TRUE(l.contains("[枠太さ]=20"));
    EXPECT_TRUE(l.contains("[年号印刷]=1"));
    EXPECT_TRUE(l.contains("[住所枠印刷]=無し"));
}

TEST(PrintSettingsFile, OlderSlipPositions) {
    TempFolder t;
    put(t, "A.ixi", {QStringLiteral("[1枚目位置]=7")});
    put(t, "B.ixi", {QStringLiteral("[1枚目位置]=7"), QStringLiteral("[5/7yBase1]=3"), QStringLiteral("[24/36yBase]=4"),
                     QStringLiteral("[2枚目位置]=8")});
    // A.ixi has only the first slip position, 7, and it is copied into CenterEdit24 to
    // CenterEdit26.
    const Values a = load(t.slashed(), QStringLiteral("A.ixi"), designDefaults());
    EXPECT_EQ(a.value("CenterEdit24"), "7");
    EXPECT_EQ(a.value("CenterEdit25"), "7");
    EXPECT_EQ(a.value("CenterEdit26"), "7");
    // In B.ixi, "[24/36yBase]=4" sets CenterEdit25 to 4. CenterEdit24 and CenterEdit26 stay at 7
    // even though "[5/7yBase1]=3" is present, and the second slip position fills CenterEdit35.
    const Values b = load(t.slashed(), QStringLiteral("B.ixi"), designDefaults());
    EXPECT_EQ(b.value("CenterEdit24"), "7");
    EXPECT_EQ(b.value("CenterEdit25"), "4");
    EXPECT_EQ(b.value("CenterEdit26"), "7");
    EXPECT_EQ(b.value("CenterEdit35"), "8");
}

TEST(PrintSettingsFile, OlderFilesForceTheirValues) {
    TempFolder t;
    // The values here are overridden by the side files written next.
    put(t, "PRINT.ixi", {QStringLiteral("[5/7xBase]=9"), QStringLiteral("[住所枠窓付き封筒用]=0"),
                         QStringLiteral("[形状幅]=5"), QStringLiteral("[s領収証y位置]=3"), QStringLiteral("[模様色]=55"),
                         QStringLiteral("[振込先TOP]=旧銀行"), QStringLiteral("[口座番号TOP]=旧口座"),
                         QStringLiteral("[名義2]=新名義"), QStringLiteral("[名義TOP]=旧名義")});
    put(t, "mado.ixi", {});
    put(t, "KEIJO.PRN", {QStringLiteral("[形状幅]=12"), QStringLiteral("[形状幅2]=13")});
    put(t, "24GYO_YOHAKU.ixi", {});
    put(t, "MEISAI_YOHAKU.ixi", {QStringLiteral("[明細余白調整値]=6")});
    put(t, "RSMALL.PRN", {QStringLiteral("[垂直位置]=21"), QStringLiteral("[模様色]=255")});
    put(t, "MOYOU.PRN", {});
    put(t, "RHIKAE.PRN", {});
    // KEIJO.PRN's 12 and 13 win over the 5 in PRINT.ixi. RSMALL.PRN's 255 wins over 55. MADO_CHK
    // is "1" although PRINT.ixi says 0 and mado.ixi is empty.
    const Values v = load(t.slashed(), QStringLiteral("PRINT.ixi"), designDefaults());
    const std::pair<const char*, const char*> cases[] = {
        {"MIGI", "2"}, {"MADO_CHK", "1"}, {"CenterEdit10", "12"}, {"CenterEdit11", "13"}, {"CenterEdit22", "2"},
        {"CenterEdit23", "6"}, {"CenterEdit16", "21"}, {"RYO_COLOR", "255"}, {"CROSS_CHK", "1"},
        {"RYO_HIKAE_CHK", "1"}, {"KINYUU2", "旧銀行"}, {"KOUZA2", "旧口座"}, {"MEIGI2", "新名義"},
    };
    for (const auto& [control, value] : cases) EXPECT_EQ(v.value(QString::fromUtf8(control)), QString::fromUtf8(value)) << control;
    // Clearing sets the address frame's height to 0 while the window-envelope file is there.
    Values c = v;
    c.insert(QStringLiteral("CenterEdit28"), QStringLiteral("-5"));
    // `cleared()` looks at the folder when it runs. With mado.ixi present the -5 becomes 0; once
    // the file is deleted, the -5 is kept.
    EXPECT_EQ(cleared(t.slashed(), c).value("CenterEdit28"), "0");
    QFile::remove(t.file("mado.ixi"));
    EXPECT_EQ(cleared(t.slashed(), c).value("CenterEdit28"), "-5");
}

TEST(PrintSettingsFile, ClearValuesAndKeptControls) {
    TempFolder t;
    // The input has every flag ticked and the text and number controls set to "x" or "7", so the
    // test shows which values `cleared()` replaces and which it keeps.
    Values v = allTicked();
    for (const char* c : {"K_NAME", "MEISAI_TXT", "FUKA", "MOYOU_FILE"}) v.insert(QString::fromUtf8(c), QStringLiteral("x"));
    for (const char* c : {"CenterEdit14", "CenterEdit35", "CenterEdit17", "CenterEdit32", "CenterEdit1", "KIN_WAKU"})
        v.insert(QString::fromUtf8(c), QStringLiteral("7"));
    // K_NAME is emptied, but MEISAI_TXT, FUKA, MOYOU_FILE and four CenterEdit positions are kept.
    // CenterEdit1 becomes 9, not the 6 that `load()` uses, and KIN_WAKU becomes 20. The flags end
    // in a fixed pattern, whatever was ticked before.
    const Values c = cleared(t.slashed(), v);
    const std::pair<const char*, const char*> cases[] = {
        {"K_NAME", ""}, {"MEISAI_TXT", "x"}, {"FUKA", "x"}, {"MOYOU_FILE", "x"}, {"CenterEdit14", "7"},
        {"CenterEdit35", "7"}, {"CenterEdit17", "7"}, {"CenterEdit32", "7"}, {"CenterEdit1", "9"}, {"KIN_WAKU", "20"},
        {"PANCH_CHK", "1"}, {"RYO_HIKAE_CHK", "1"}, {"UTI_HYOUJI_CHK", "1"}, {"KATKO_CHK", "1"},
        {"JUSYO_WAKU_CHK", "1"}, {"HEISEI", ""}, {"JISYA_CHK", ""}, {"MADO_CHK", ""}, {"ZERO_CHK", ""},
        {"RIEKI_CHK", ""}, {"KAKI_MEI_CHK", "1"}, {"RUI_CHK", "1"}, {"CONV_CHK", "1"}, {"SANGOU", "1"},
    };
    for (const auto& [control, value] : cases) EXPECT_EQ(c.value(QString::fromUtf8(control)), QString::fromUtf8(value)) << control;
}
