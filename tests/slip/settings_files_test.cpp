/*
 * Tests the reading and writing of the slip program's settings files. These are SET2.ixi (layout,
 * colours, window, function keys, hints), SEIKYUU.ixi (print and tax choices), the start-up column
 * widths taken from SET2.ixi and the SEL_WIDTH presets, plus the integer readers and the shared
 * colour set. Files on disk are cp932 text with CR LF after every line. Tests compare raw bytes
 * with crlfText of the expected lines, or feed UTF-8 literals through split into the apply*
 * functions. readSet2 starts from formState, so each test shows which values a file replaces,
 * which take a default and which the form keeps.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <limits>

#include "platform/cp932.h"
#include "slip/settings_files.h"
#include "temp_folder.h"

using namespace slipfiles;
using testsupport::TempFolder;

namespace {

// Writes the bytes with no encoding or line-end conversion, so a test can plant a file under any
// name; a failed ASSERT here returns only from this helper.
void writeRaw(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An unopenable file gives an empty array, so a missing file shows up as a mismatch in the
// caller's comparison.
QByteArray readRaw(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Expected on-disk form: every line, the last one included, is encoded and followed by CR LF, e.g.
// {"a", "b"} gives "a\r\nb\r\n".
QByteArray crlfText(const QStringList& lines) {
    QByteArray out;
    for (const QString& l : lines) out += cp932::encode(l) + "\r\n";
    return out;
}

// The literals carry no trailing "\n", so "a\nb" gives exactly two lines and no empty last one.
QStringList split(const QByteArray& utf8) { return QString::fromUtf8(utf8).split(QStringLiteral("\n")); }

// Only its size bounds the window readers: heights above 1040 and widths above 1920 fall back to
// these.
const QRect kWorkArea(0, 0, 1920, 1040);

// The slip window as designed, before SET2.ixi is read.
Set2Settings formState() {
    Set2Settings s;
    s.PRN_S = 0;
    s.Sunpou = true;
    s.KAKERITU = QStringLiteral("0.8");
    s.MARUME = QStringLiteral("9");
    // This 1000 × 739 size is what absent geometry keys keep, e.g. a missing file yields QRect(0,
    // 0, 1000, 739).
    s.window = QRect(120, 80, 1000, 739);
    s.AUTO_MODE = true;
    s.INS_MODE = false;
    s.colors.focus = 1;
    for (int i = 0; i < 12; ++i) s.hints[size_t(i)] = QStringLiteral("form hint %1").arg(i + 7);
    return s;
}

// The result is copied out only when asked for, so tests that check values alone can omit it.
Set2Settings readSet2(const QByteArray& utf8File, Set2ReadResult* result = nullptr) {
    Set2Settings s = formState();
    const Set2ReadResult r = applySet2Lines(split(utf8File), s, kWorkArea);
    if (result) *result = r;
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// SET2.ixi

TEST(Set2File, WritesEveryLineInOrderByteExact) {
    // Writes every kind of value, checks the exact bytes, reads them back into the form and writes
    // again to show the round trip is stable.
    TempFolder t;
    Set2Settings s;
    s.PRN_S = 2;
    s.Sunpou = false;
    s.colors.focus = 65535;
    s.colors.fixed = 16744576;
    s.colors.stripe = 16700369;
    s.colors.fixedFont = 16777215;
    // Distinct values per column make a swapped line order visible: [文字1] must read 0 and [文字11]
    // 10000.
    for (int i = 0; i < 11; ++i) s.colors.columnText[size_t(i)] = i * 1000;
    s.colors.fixed2 = clBtnFace;
    s.colors.stripe2 = 15658734;
    s.colors.fixedFont2 = 255;
    s.colors.colorBar = 65280;
    s.keyBarFileLabelVisible = true;
    s.KAKERITU = QStringLiteral("1.25");
    s.MARUME = QStringLiteral("-1");
    s.window = QRect(-4, 12, 1024, 739);
    s.AUTO_MODE = true;
    s.INS_MODE = false;
    // Menu order, not key order.
    const int menuKeys[12] = {5, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12};
    for (int i = 0; i < 12; ++i) s.functionKeys.append({menuKeys[i], i + 10});
    for (int i = 0; i < 12; ++i) s.hints[size_t(i)] = QStringLiteral("ヒント%1 ﾌｧｲﾙ").arg(i + 7);
    s.hints[11] = QStringLiteral("終了");

    ASSERT_TRUE(SET2_KAKIDASI(t.path(), s));
    const QStringList expected = split(
        "[種別]=2\n[寸法]=0\n[色]=65535\n[固定]=16744576\n[縞]=16700369\n[固定Font]=16777215\n"
        "[文字1]=0\n[文字2]=1000\n[文字3]=2000\n[文字4]=3000\n[文字5]=4000\n[文字6]=5000\n[文字7]=6000\n"
        "[文字8]=7000\n[文字9]=8000\n[文字10]=9000\n[文字11]=10000\n[キー]=1\n[掛率]=1.25\n[丸め]=-1\n"
        "[Top]=12\n[Left]=-4\n[Height]=739\n[Width]=1024\n[固定2]=-16777201\n[縞2]=15658734\n"
        "[固定Font2]=255\n[color_bar]=65280\n[Pin]=1\n[INS_MODE]=0\n"
        "[F5]=10\n[F1]=11\n[F2]=12\n[F3]=13\n[F4]=14\n[F6]=15\n[F7]=16\n[F8]=17\n[F9]=18\n[F10]=19\n"
        "[F11]=20\n[F12]=21\n"
        "[ST7_HINT]=ヒント7 ﾌｧｲﾙ\n[ST8_HINT]=ヒント8 ﾌｧｲﾙ\n[ST9_HINT]=ヒント9 ﾌｧｲﾙ\n[ST10_HINT]=ヒント10 ﾌｧｲﾙ\n"
        "[ST11_HINT]=ヒント11 ﾌｧｲﾙ\n[ST12_HINT]=ヒント12 ﾌｧｲﾙ\n[ST13_HINT]=ヒント13 ﾌｧｲﾙ\n"
        "[ST14_HINT]=ヒント14 ﾌｧｲﾙ\n[ST15_HINT]=ヒント15 ﾌｧｲﾙ\n[ST16_HINT]=ヒント16 ﾌｧｲﾙ\n"
        "[ST17_HINT]=ヒント17 ﾌｧｲﾙ\n[ST18_HINT]=終了");
    // Thirty fixed lines, twelve bound function keys and twelve hints: 30 + 12 + 12 = 54.
    ASSERT_EQ(expected.size(), 54);
    const QByteArray bytes = readRaw(t.file("SET2.ixi"));
    EXPECT_EQ(bytes, crlfText(expected));
    // Shift-JIS on disk: "[種別]=2" CR LF, and the half-width kana as single bytes.
    EXPECT_TRUE(bytes.startsWith(QByteArray::fromHex("5b8eed95ca5d3d320d0a")));
    EXPECT_TRUE(bytes.contains(QByteArray::fromHex("cca7b2d9")));

    // Read back into the designed form: every value returns, function keys in key order.
    Set2Settings back = formState();
    const Set2ReadResult r = SET2_YOMIKOMI(t.path(), back, kWorkArea);
    EXPECT_EQ(r.status, ReadStatus::Read);
    EXPECT_TRUE(r.badColorKeys.isEmpty());
    Set2Settings want = s;
    want.keyBarFileLabelVisible = formState().keyBarFileLabelVisible;  // written, never read
    want.functionKeys.clear();
    // Reading yields bindings sorted by key number, so the wanted list walks keys 1 to 12 and
    // picks each binding from the menu-ordered list.
    for (int k = 1; k <= 12; ++k) {
        for (const FunctionKeyBinding& b : s.functionKeys)
            if (b.key == k) want.functionKeys.append(b);
    }
    EXPECT_EQ(back.colors, want.colors);
    EXPECT_EQ(back.window, want.window);
    EXPECT_EQ(back.functionKeys, want.functionKeys);
    EXPECT_EQ(back, want);

    // Writing what was read gives the same bytes again (up to the key order of the F lines
    // and the unread "[キー]=").
    back.keyBarFileLabelVisible = true;
    // Restoring the menu order makes the F lines come out as in the first write, so the bytes must
    // match.
    back.functionKeys = s.functionKeys;
    ASSERT_TRUE(SET2_KAKIDASI(t.path(), back));
    EXPECT_EQ(readRaw(t.file("SET2.ixi")), bytes);
}

TEST(Set2File, OnlyBoundFunctionKeysAreWritten) {
    Set2Settings s;
    s.functionKeys = {{9, 4}, {2, 0}};
    // With two bound keys the list is 30 + 2 + 12 = 44: the F lines sit at 30 and 31 in the order
    // given, the hints at 32 to 43.
    const QStringList lines = set2Lines(s);
    ASSERT_EQ(lines.size(), 44);
    EXPECT_EQ(lines[29], QStringLiteral("[INS_MODE]=1"));
    EXPECT_EQ(lines[30], QStringLiteral("[F9]=4"));
    EXPECT_EQ(lines[31], QStringLiteral("[F2]=0"));
    EXPECT_EQ(lines[32], QStringLiteral("[ST7_HINT]="));
    EXPECT_EQ(lines[43], QStringLiteral("[ST18_HINT]="));

    // "abc" reads as 0 and "123456" is cut to five characters, 12345; the result comes back sorted
    // by key: 2, 3, 4, 9.
    const Set2Settings back = readSet2("[F9]=4\n[F2]=0\n[F3]=abc\n[F4]=123456");
    const QList<FunctionKeyBinding> want{{2, 0}, {3, 0}, {4, 12345}, {9, 4}};
    EXPECT_EQ(back.functionKeys, want);
}

TEST(Set2File, MissingFileGivesDefaultsAndKeepsTheForm) {
    TempFolder t;
    // The stripe colour and the binding are set so the test can see that a missing file resets the
    // colours and clears the keys.
    Set2Settings s = formState();
    s.colors.stripe = 7;
    s.functionKeys = {{1, 1}};
    const Set2ReadResult r = SET2_YOMIKOMI(t.path(), s, kWorkArea);
    EXPECT_EQ(r.status, ReadStatus::Missing);
    EXPECT_EQ(s.colors, ScreenColors{});
    EXPECT_EQ(s.colors.focus, 65535);
    EXPECT_EQ(s.colors.fixed, 16744576);
    EXPECT_EQ(s.colors.stripe, 16700369);
    EXPECT_EQ(s.colors.fixedFont, 16777215);
    for (int c : s.colors.columnText) EXPECT_EQ(c, 0);
    EXPECT_EQ(s.colors.fixed2, clBtnFace);
    EXPECT_EQ(s.colors.stripe2, 15658734);
    EXPECT_EQ(s.colors.fixedFont2, 0);
    EXPECT_EQ(s.colors.colorBar, 65280);
    EXPECT_EQ(s.MARUME, QStringLiteral("0"));
    EXPECT_FALSE(s.AUTO_MODE);
    EXPECT_TRUE(s.INS_MODE);
    // Top 0, left 0, in the form's size.
    EXPECT_EQ(s.window, QRect(0, 0, 1000, 739));
    // What the defaults do not name stays as the form has it.
    EXPECT_EQ(s.PRN_S, 0);
    EXPECT_TRUE(s.Sunpou);
    EXPECT_EQ(s.KAKERITU, QStringLiteral("0.8"));
    EXPECT_EQ(s.hints, formState().hints);
    EXPECT_TRUE(s.functionKeys.isEmpty());
}

// readSet2 starts from formState, whose markup rate is already "0.8", so that check shows only
// that the file did not change it.
TEST(Set2File, MissingKeysInAnExistingFile) {
    // Only the colour of the focus is given: every other value as without a file.
    const Set2Settings s = readSet2("[色]=255");
    ScreenColors want;
    want.focus = 255;
    EXPECT_EQ(s.colors, want);
    EXPECT_EQ(s.MARUME, QStringLiteral("0"));
    EXPECT_EQ(s.KAKERITU, QStringLiteral("0.8"));
    EXPECT_EQ(s.window, QRect(0, 0, 1000, 739));
    EXPECT_FALSE(s.AUTO_MODE);
    EXPECT_TRUE(s.INS_MODE);
}

TEST(Set2File, LastMatchingLineWins) {
    // Every key appears twice; each value read is the second, and F1 ends as a single binding, not
    // two.
    const Set2Settings s = readSet2(
        "[色]=255\n[掛率]=1.2\n[種別]=3\n[ST9_HINT]=first\n[Top]=5\n[F1]=2\n"
        "[色]=128\n[掛率]=0.7\n[種別]=1\n[ST9_HINT]=second\n[Top]=6\n[F1]=3");
    EXPECT_EQ(s.colors.focus, 128);
    EXPECT_EQ(s.KAKERITU, QStringLiteral("0.7"));
    EXPECT_EQ(s.PRN_S, 1);
    EXPECT_EQ(s.hints[2], QStringLiteral("second"));
    EXPECT_EQ(s.window.top(), 6);
    EXPECT_EQ(s.functionKeys, (QList<FunctionKeyBinding>{{1, 3}}));

    // A later "0" for the layout leaves the form's ５行, as a lone "0" would.
    EXPECT_EQ(readSet2("[種別]=2\n[種別]=0").PRN_S, 0);
    // A later "1" for 寸法 after a "0" keeps the box ticked.
    EXPECT_TRUE(readSet2("[寸法]=0\n[寸法]=1").Sunpou);
    // Whichever 寸法 line comes last decides the box, in both directions.
    EXPECT_FALSE(readSet2("[寸法]=1\n[寸法]=0").Sunpou);
}

TEST(Set2File, MarkupRateComesBackAsTheBoxHoldsIt) {
    // The markup rate keeps at most seven characters: "123.456789" is cut to "123.456", while
    // "-123.45" already fits.
    struct Case {
        const char* line;
        const char* expected;
    } cases[] = {
        {"[掛率]=123.45", "123.45"},
        {"[掛率]=-123.45", "-123.45"},
        {"[掛率]=1.25", "1.25"},
        {"[掛率]=123.456789", "123.456"},  // beyond what the box holds is cut
    };
    for (const Case& c : cases) EXPECT_EQ(readSet2(QByteArray(c.line)).KAKERITU, QString::fromUtf8(c.expected)) << c.line;
    // The rounding digit keeps its five characters.
    EXPECT_EQ(readSet2("[丸め]=12345678").MARUME, QStringLiteral("12345"));
    // Written and read back whole.
    TempFolder t;
    // A round trip through a real file with a different work area, to show the cut does not touch
    // a value that fits.
    Set2Settings s;
    s.KAKERITU = QStringLiteral("123.45");
    ASSERT_TRUE(SET2_KAKIDASI(t.path(), s));
    Set2Settings back;
    SET2_YOMIKOMI(t.path(), back, QRect(0, 0, 1024, 768));
    EXPECT_EQ(back.KAKERITU, QStringLiteral("123.45"));
}

TEST(Set2File, KeyIsFoundAnywhereAndValueFollowsTheFirstEquals) {
    EXPECT_EQ(readSet2("  [縞]=4242").colors.stripe, 4242);
    EXPECT_EQ(readSet2("note [掛率]=1.1").KAKERITU, QStringLiteral("1.1"));
    // The value begins after the line's first "=", wherever the key stands.
    EXPECT_EQ(readSet2("x=1.5[掛率]=2").KAKERITU, QStringLiteral("1.5[掛率]"));
    // A hint keeps every "=" after its own.
    EXPECT_EQ(readSet2("[ST12_HINT]=a=b==c").hints[5], QStringLiteral("a=b==c"));
}

TEST(Set2File, LayoutAndSizeBoxRules) {
    // The layout cases behave as if one character is read: "23" gives 2, and anything other than 0
    // to 3, including "", gives 0.
    struct Case {
        const char* value;
        int PRN_S;
    } layout[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 0}, {"x", 0}, {"", 0}, {"23", 2}, {"-1", 0}};
    for (const Case& c : layout) {
        const QByteArray file = QByteArray("[種別]=") + c.value;
        EXPECT_EQ(readSet2(file.constData()).PRN_S, c.PRN_S) << c.value;
    }
    struct Flag {
        const char* value;
        bool ticked;
    } sunpou[] = {{"0", false}, {"1", true}, {"", true}, {"01", false}, {"x", true}};
    // Only a value starting with "0" unticks the box: "01" unticks, while "" and "x" leave it
    // ticked.
    for (const Flag& c : sunpou) {
        const QByteArray file = QByteArray("[寸法]=") + c.value;
        EXPECT_EQ(readSet2(file.constData()).Sunpou, c.ticked) << c.value;
    }
}

TEST(Set2File, ValuesAreCutToTheirLengths) {
    // One file mixes values longer than their limits; the 400-character hint shows that hints are
    // not cut.
    const Set2Settings s = readSet2(
        "[掛率]=1.2345678\n[丸め]=1234567\n[Pin]=1\n[INS_MODE]=00\n"
        "[固定]=000000000000000000001234\n[ST18_HINT]=" +
        QByteArray(400, 'h'));
    EXPECT_EQ(s.KAKERITU, QStringLiteral("1.23456"));  // seven: what the markup box can hold
    EXPECT_EQ(s.MARUME, QStringLiteral("12345"));
    EXPECT_TRUE(s.AUTO_MODE);
    EXPECT_TRUE(s.INS_MODE);  // "00" is not "0"
    // The colour reads 20 characters, all of them zeros here, so the trailing 1234 never counts.
    EXPECT_EQ(s.colors.fixed, 0);  // only the 20 zeros count
    EXPECT_EQ(s.hints[11], QString(400, QLatin1Char('h')));

    // Pin and INS_MODE read 10 characters.
    EXPECT_FALSE(readSet2("[Pin]=11").AUTO_MODE);
    EXPECT_FALSE(readSet2("[Pin]=0").AUTO_MODE);
    EXPECT_TRUE(readSet2("[Pin]=1").AUTO_MODE);
    EXPECT_FALSE(readSet2("[INS_MODE]=0").INS_MODE);
    EXPECT_TRUE(readSet2("[INS_MODE]=").INS_MODE);
    // Geometry reads 4 characters: 12345 → 1234.
    EXPECT_EQ(readSet2("[Height]=12345").window.height(), 1040);  // 1234 > 1040
    EXPECT_EQ(readSet2("[Width]=12345").window.width(), 1234);
    // MARUME from the file replaces the form's text; missing, it is "0".
    EXPECT_EQ(readSet2("[丸め]=").MARUME, QString());
}

TEST(Set2File, PartsFixedColourSilverIsButtonFace) {
    // Silver and the written button-face value both read as clBtnFace for this key; one more than
    // silver stays as it is.
    EXPECT_EQ(readSet2("[固定2]=12632256").colors.fixed2, clBtnFace);
    EXPECT_EQ(readSet2("[固定2]=-16777201").colors.fixed2, clBtnFace);
    EXPECT_EQ(readSet2("[固定2]=12632257").colors.fixed2, 12632257);
    // Other keys keep silver as silver.
    EXPECT_EQ(readSet2("[縞2]=12632256").colors.stripe2, clSilver);
}

TEST(Set2File, ColourThatIsNoIntegerIsPassedOverAndReported) {
    Set2ReadResult r;
    // "abc", "" and "12.5" are no integers and are skipped, while " 255" passes because a leading
    // space is accepted.
    Set2Settings s = readSet2("[縞]=abc\n[文字3]=\n[固定Font2]=12.5\n[color_bar]= 255", &r);
    EXPECT_EQ(r.status, ReadStatus::Read);
    EXPECT_EQ(s.colors.stripe, 16700369);
    EXPECT_EQ(s.colors.columnText[2], 0);
    EXPECT_EQ(s.colors.fixedFont2, 0);
    EXPECT_EQ(s.colors.colorBar, 255);
    // Each bad key is reported with its "=" in file order, and the colours keep their defaults.
    EXPECT_EQ(r.badColorKeys,
              (QStringList{QStringLiteral("[縞]="), QStringLiteral("[文字3]="), QStringLiteral("[固定Font2]=")}));

    // A bad later line leaves the good earlier one.
    s = readSet2("[色]=123\n[色]=x", &r);
    // The bad second line is skipped, so the first line's 123 stays, yet the key is still
    // reported.
    EXPECT_EQ(s.colors.focus, 123);
    EXPECT_EQ(r.badColorKeys, QStringList{QStringLiteral("[色]=")});
}

TEST(Set2File, WindowRectRules) {
    // The current position 50, 60 never reaches a result: an absent or rejected top or left gives
    // 0, while absent sizes keep 1000 × 739.
    const QRect current(50, 60, 1000, 739);
    struct Case {
        std::optional<QString> top, left, height, width;
        QRect want;
    };
    const std::optional<QString> none;
    auto v = [](const char* s) { return std::optional<QString>(QString::fromUtf8(s)); };
    // Top is kept within −739 … 739 and left within −1000 … 1000, else 0; a height that is empty,
    // ≤ 0 or above 1040 becomes 1040, and an empty or too wide width becomes 1920.
    const Case cases[] = {
        {none, none, none, none, QRect(0, 0, 1000, 739)},
        {v("900"), none, none, none, QRect(0, 0, 1000, 739)},     // 900 > 739 high
        {v("739"), none, none, none, QRect(0, 739, 1000, 739)},
        {v("-700"), none, none, none, QRect(0, -700, 1000, 739)},
        {v("-740"), none, none, none, QRect(0, 0, 1000, 739)},
        {v(""), none, none, none, QRect(0, 0, 1000, 739)},
        {v("ab"), none, none, none, QRect(0, 0, 1000, 739)},
        {none, v("1000"), none, none, QRect(1000, 0, 1000, 739)},
        {none, v("1001"), none, none, QRect(0, 0, 1000, 739)},    // wider than the window
        {none, v("-20"), none, none, QRect(-20, 0, 1000, 739)},
        {none, none, v(""), none, QRect(0, 0, 1000, 1040)},       // empty: work-area height
        {none, none, v("800"), none, QRect(0, 0, 1000, 800)},
        {none, none, v("1040"), none, QRect(0, 0, 1000, 1040)},
        {none, none, v("1041"), none, QRect(0, 0, 1000, 1040)},
        {none, none, v("-5"), none, QRect(0, 0, 1000, 1040)},     // no window to see
        {none, none, v("0"), none, QRect(0, 0, 1000, 1040)},
        {none, none, none, v(""), QRect(0, 0, 1920, 739)},
        {none, none, none, v("1900"), QRect(0, 0, 1900, 739)},
        {none, none, none, v("2000"), QRect(0, 0, 1920, 739)},
        // Top is measured against the window's height before the stored height applies.
        {v("800"), none, v("1000"), none, QRect(0, 0, 1000, 1000)},
        {v("700"), v("900"), v("1000"), v("1200"), QRect(900, 700, 1200, 1000)},
    };
    for (const Case& c : cases) {
        StoredGeometry g{c.top, c.left, c.height, c.width};
        EXPECT_EQ(SET2_WINDOW_RECT(g, current, kWorkArea), c.want)
            << c.top.value_or("-").toStdString() << " " << c.left.value_or("-").toStdString() << " "
            << c.height.value_or("-").toStdString() << " " << c.width.value_or("-").toStdString();
    }
    // Only the size of the work area counts.
    EXPECT_EQ(SET2_WINDOW_RECT({none, none, v(""), v("")}, current, QRect(1920, 30, 1280, 994)), QRect(0, 0, 1280, 994));
}

TEST(Set2File, StoredTopBeyondTheWindowHeightFromTheFile) {
    TempFolder t;
    // Top 900 exceeds the form's 739 height before the empty height turns into 1040, so top falls
    // back to 0; left 30 and width 1280 are kept.
    writeRaw(t.file("SET2.ixi"), crlfText({QStringLiteral("[Top]=900"), QStringLiteral("[Left]=30"),
                                           QStringLiteral("[Height]="), QStringLiteral("[Width]=1280")}));
    Set2Settings s = formState();
    SET2_YOMIKOMI(t.path(), s, kWorkArea);
    EXPECT_EQ(s.window, QRect(30, 0, 1280, 1040));
}

TEST(Set2File, HintSurvivesAnyLengthAndLineBreaksDoNotSplitTheFile) {
    TempFolder t;
    Set2Settings s;
    s.hints[0] = QString(1000, QChar(0x3042));  // あ × 1000
    s.hints[1] = QStringLiteral("ｶﾅ混じり\\100 = 1+1");
    // A hint is written as one line: its CR LF becomes two spaces, so it cannot split the file
    // into an extra setting.
    s.hints[2] = QStringLiteral("two\r\nlines");
    ASSERT_TRUE(SET2_KAKIDASI(t.path(), s));
    Set2Settings back;
    SET2_YOMIKOMI(t.path(), back, kWorkArea);
    EXPECT_EQ(back.hints[0], s.hints[0]);
    EXPECT_EQ(back.hints[1], s.hints[1]);
    EXPECT_EQ(back.hints[2], QStringLiteral("two  lines"));
    // No bound keys: 30 fixed lines plus 12 hints.
    EXPECT_EQ(set2Lines(s).size(), 42);
}

TEST(Set2File, WriteKeepsTheCaseOfAnExistingFile) {
    TempFolder t;
    // The writer goes into the existing set2.IXI, whatever its case, instead of adding SET2.ixi
    // beside it, and the reader then finds that file.
    writeRaw(t.file("set2.IXI"), "[色]=1\r\n");
    ASSERT_TRUE(SET2_KAKIDASI(t.path(), Set2Settings{}));
    EXPECT_FALSE(QFile::exists(t.file("SET2.ixi")));
    EXPECT_TRUE(readRaw(t.file("set2.IXI")).startsWith(cp932::encode(QStringLiteral("[種別]=0\r\n"))));
    Set2Settings s = formState();
    EXPECT_EQ(SET2_YOMIKOMI(t.path(), s, kWorkArea).status, ReadStatus::Read);
}

TEST(Set2File, WriteFailsIntoAMissingFolder) {
    TempFolder t;
    // A folder that does not exist makes the write report false; it is not created.
    EXPECT_FALSE(SET2_KAKIDASI(t.file("no/such/folder"), Set2Settings{}));
}

// ---------------------------------------------------------------------------------------
// SEIKYUU.ixi

TEST(SeikyuuFile, WritesTenLinesByteExactAndReadsThemBack) {
    // Ten lines in a fixed order, each checkbox written as 0 or 1 and the honorific as its index.
    TempFolder t;
    SeikyuuSettings s;
    s.NOUHIN = true;
    s.JURYOU = true;
    s.HIKAZEI = true;
    s.NIGOU = true;
    s.KEISYOU = 2;
    s.A5 = true;
    ASSERT_TRUE(SEIKYUU_KAKIDASI(t.path(), s));
    const QByteArray bytes = readRaw(t.file("SEIKYUU.ixi"));
    EXPECT_EQ(bytes, crlfText(split("[納品書]=1\n[請求書]=0\n[受領書]=1\n[伝票控]=0\n[内税]=0\n[非課税]=1\n"
                                    "[外税]=0\n[2号]=1\n[敬称]=2\n[A5]=1")));
    EXPECT_TRUE(bytes.contains(QByteArray::fromHex("5b8c688fcc5d3d320d0a")));  // "[敬称]=2" CR LF

    SeikyuuSettings back;
    EXPECT_EQ(SEIKYUU_YOMIKOMI(t.path(), back), ReadStatus::Read);
    EXPECT_EQ(back, s);

    // Nothing selected and nothing ticked.
    SeikyuuSettings empty;
    // Default settings write the honorific as −1; back2 starts at 1 to show the file's −1 replaces
    // it.
    empty.SOTOZEI = true;
    ASSERT_TRUE(SEIKYUU_KAKIDASI(t.path(), empty));
    EXPECT_EQ(readRaw(t.file("SEIKYUU.ixi")),
              crlfText(split("[納品書]=0\n[請求書]=0\n[受領書]=0\n[伝票控]=0\n[内税]=0\n[非課税]=0\n"
                             "[外税]=1\n[2号]=0\n[敬称]=-1\n[A5]=0")));
    SeikyuuSettings back2;
    back2.KEISYOU = 1;
    SEIKYUU_YOMIKOMI(t.path(), back2);
    EXPECT_EQ(back2, empty);
}

TEST(SeikyuuFile, TaxModeSelection) {
    // The three tax choices act as one radio group: the last "=1" line selects, "=0" lines select
    // nothing, and with no selection 外税 is chosen.
    struct Case {
        const char* file;
        bool uti, hika, soto;
    } cases[] = {
        {"[内税]=1", true, false, false},
        {"[非課税]=1", false, true, false},
        {"[外税]=1", false, false, true},
        // No tax button selected by the file: 外税.
        {"[内税]=0\n[非課税]=0\n[外税]=0", false, false, true},
        {"[納品書]=1", false, false, true},
        // Radio buttons: the last selected line wins.
        {"[内税]=1\n[非課税]=1", false, true, false},
        {"[外税]=1\n[内税]=1\n[外税]=0", true, false, false},
    };
    for (const Case& c : cases) {
        SeikyuuSettings s;
        applySeikyuuLines(split(c.file), s);
        EXPECT_EQ(s.UTIZEI, c.uti) << c.file;
        EXPECT_EQ(s.HIKAZEI, c.hika) << c.file;
        EXPECT_EQ(s.SOTOZEI, c.soto) << c.file;
    }
}

TEST(SeikyuuFile, MissingFileSelectsSotozeiOnly) {
    TempFolder t;
    SeikyuuSettings s;
    // A missing file selects 外税 and leaves the honorific, and all else, as the form had it.
    s.KEISYOU = 1;  // the form's selection stays
    EXPECT_EQ(SEIKYUU_YOMIKOMI(t.path(), s), ReadStatus::Missing);
    SeikyuuSettings want;
    want.SOTOZEI = true;
    want.KEISYOU = 1;
    EXPECT_EQ(s, want);
}

TEST(SeikyuuFile, ZeroLinesNeverUntick) {
    // A "=0" line never clears a ticked box or the selected tax button, and since 内税 stays
    // selected 外税 is not forced on.
    SeikyuuSettings s;
    s.NOUHIN = s.SEIKYUU = s.JURYOU = s.HIKAE = s.NIGOU = s.A5 = true;
    s.UTIZEI = true;
    applySeikyuuLines(split("[納品書]=0\n[請求書]=0\n[受領書]=0\n[伝票控]=0\n[内税]=0\n[2号]=0\n[A5]=0"), s);
    EXPECT_TRUE(s.NOUHIN && s.SEIKYUU && s.JURYOU && s.HIKAE && s.NIGOU && s.A5);
    EXPECT_TRUE(s.UTIZEI);
    EXPECT_FALSE(s.SOTOZEI);
}

TEST(SeikyuuFile, HonorificIndex) {
    // The index reads three characters after the "=": "1234" gives 123; a value with no integer,
    // or empty, gives 0; with no such line the form's 7 stays.
    struct Case {
        const char* file;
        int index;
    } cases[] = {{"[敬称]=2", 2},   {"[敬称]=-1", -1}, {"[敬称]=abc", 0}, {"[敬称]=", 0},
                 {"[敬称]=1234", 123}, {"[敬称]=0", 0},  {"[敬称]= 1", 1},   {"[納品書]=1", 7}};
    for (const Case& c : cases) {
        SeikyuuSettings s;
        s.KEISYOU = 7;
        applySeikyuuLines(split(c.file), s);
        EXPECT_EQ(s.KEISYOU, c.index) << c.file;
    }
}

TEST(SeikyuuFile, FirstMatchingKeyOfALineActs) {
    // Only one key acts per line, and it is chosen by the reader's own key order, not by position:
    // on the second line [A5] wins over [2号] although it stands later.
    SeikyuuSettings s;
    applySeikyuuLines(split("[納品書]=1 [請求書]=1\n[2号]=1 [A5]=1\n[外税]=1[敬称]=2"), s);
    EXPECT_TRUE(s.NOUHIN);
    EXPECT_FALSE(s.SEIKYUU);
    EXPECT_TRUE(s.A5);
    EXPECT_FALSE(s.NIGOU);
    EXPECT_TRUE(s.SOTOZEI);
    EXPECT_EQ(s.KEISYOU, -1);
    // The honorific's 3 characters follow the line's first "=".
    applySeikyuuLines(split("[敬称]=1 [A5]=1"), s);
    // Here the three characters are "1 [", which is no integer, so 0, as with "abc".
    EXPECT_EQ(s.KEISYOU, 0);
}

// ---------------------------------------------------------------------------------------
// Start-up column widths

namespace {
// Start widths for the twelve grid columns, −1 meaning hidden; only columns 0 and 3 pass through
// the start-up rules unchanged.
QList<int> grid(int col4) { return {30, 5, 100, 7, col4, 1, 1, 1, 1, 1, 1, 1}; }
}  // namespace

TEST(StartupColumnWidths, DefaultsWithoutKeys) {
    EXPECT_EQ(SET_SG1_COL_WIDTH(grid(100), true, {}), (QList<int>{30, 20, 326, 7, 210, 50, 40, 60, 60, 70, 70, 39}));
    EXPECT_EQ(SET_SG1_COL_WIDTH(grid(100), false, {}), (QList<int>{30, -1, 326, 7, 210, 50, 40, 60, 60, 70, 70, 39}));
    // Column 4 hidden: the name column takes its room and column 4 stays hidden.
    EXPECT_EQ(SET_SG1_COL_WIDTH(grid(-1), true, {}), (QList<int>{30, 20, 537, 7, -1, 50, 40, 60, 60, 70, 70, 39}));
}

TEST(StartupColumnWidths, KeysReadWithTheFirstLineRule) {
    // Unlike SET2 values, the first of two [SG1_2_WIDTH] lines counts. "abc" and "44 " (trailing
    // space) keep the defaults 210 and 40, and key N sets column N.
    const QStringList lines = split(
        "[SG1_1_WIDTH]=25\n[SG1_2_WIDTH]=300\n[SG1_2_WIDTH]=400\n[SG1_4_WIDTH]=abc\n[SG1_5_WIDTH]=55\n"
        "[SG1_6_WIDTH]=44 \n[SG1_7_WIDTH]=-1\n[SG1_11_WIDTH]=12");
    EXPECT_EQ(SET_SG1_COL_WIDTH(grid(100), true, lines), (QList<int>{30, 25, 300, 7, 210, 55, 40, -1, 60, 70, 70, 12}));
    // Column 1 is hidden whatever the key says when categories are off.
    EXPECT_EQ(SET_SG1_COL_WIDTH(grid(-1), false, lines), (QList<int>{30, -1, 300, 7, -1, 55, 40, -1, 60, 70, 70, 12}));
}

TEST(StartupColumnWidths, FromTheSettingsFolder) {
    TempFolder t;
    // No SET2.ixi in the folder: the defaults, as with no keys.
    EXPECT_EQ(SET_SG1_COL_WIDTH(t.path(), grid(100), true), (QList<int>{30, 20, 326, 7, 210, 50, 40, 60, 60, 70, 70, 39}));
    writeRaw(t.file("SET2.ixi"), "[SG1_9_WIDTH]=99\r\n");
    EXPECT_EQ(SET_SG1_COL_WIDTH(t.path(), grid(100), true)[9], 99);
    // The writer of SET2.ixi never writes these keys, so a written file gives the defaults.
    ASSERT_TRUE(SET2_KAKIDASI(t.path(), Set2Settings{}));
    EXPECT_EQ(SET_SG1_COL_WIDTH(t.path(), grid(100), true), (QList<int>{30, 20, 326, 7, 210, 50, 40, 60, 60, 70, 70, 39}));
}

// ---------------------------------------------------------------------------------------
// Column-width presets SEL_WIDTH1.ixi / SEL_WIDTH2.ixi

TEST(ColumnWidthFiles, WritesTenLinesByteExact) {
    TempFolder t;
    // Columns 0 and 3 are not written; the other ten go out in the order shown, and without
    // categories the category width is written as −1.
    const QList<int> w{30, 22, 301, 7, -1, 51, 41, 61, 62, 71, 72, 38};
    ASSERT_TRUE(writeColumnWidths(t.path(), 1, w, true));
    ASSERT_TRUE(writeColumnWidths(t.path(), 2, w, false));
    const QByteArray one = readRaw(t.file("SEL_WIDTH1.ixi"));
    EXPECT_EQ(one, crlfText(split("[分類幅]=22\n[品名幅]=301\n[寸法幅]=-1\n[数量幅]=51\n[単位幅]=41\n"
                                  "[単価幅]=61\n[原単価幅]=62\n[金額幅]=71\n[原価計幅]=72\n[原価率幅]=38")));
    EXPECT_TRUE(one.startsWith(QByteArray::fromHex("5b95aa97de959d5d3d32320d0a")));
    EXPECT_EQ(readRaw(t.file("SEL_WIDTH2.ixi")),
              crlfText(split("[分類幅]=-1\n[品名幅]=301\n[寸法幅]=-1\n[数量幅]=51\n[単位幅]=41\n"
                             "[単価幅]=61\n[原単価幅]=62\n[金額幅]=71\n[原価計幅]=72\n[原価率幅]=38")));
    EXPECT_EQ(columnWidthFileName(1), QStringLiteral("SEL_WIDTH1.ixi"));
    EXPECT_EQ(columnWidthFileName(2), QStringLiteral("SEL_WIDTH2.ixi"));
}

TEST(ColumnWidthFiles, ReadBackWithoutCategories) {
    TempFolder t;
    const QList<int> w{30, -1, 301, 7, 200, 51, 41, 61, 62, 71, 72, 38};
    ASSERT_TRUE(writeColumnWidths(t.path(), 2, w, false));
    // Reading writes the ten stored columns over the 5s and leaves columns 0 and 3 as they were,
    // so the whole list equals what was written.
    QList<int> back{30, 5, 5, 7, 5, 5, 5, 5, 5, 5, 5, 5};
    EXPECT_EQ(readColumnWidths(t.path(), 2, back, false), ReadStatus::Read);
    EXPECT_EQ(back, w);
}

TEST(ColumnWidthFiles, CategoryWidthIsAddedToTheNameColumn) {
    // With categories the stored category width, plus 1, widens the name column on reading.
    TempFolder t;
    const QList<int> w{30, 22, 301, 7, 200, 51, 41, 61, 62, 71, 72, 38};
    ASSERT_TRUE(writeColumnWidths(t.path(), 1, w, true));
    QList<int> back = grid(100);
    readColumnWidths(t.path(), 1, back, true);
    // The name column is widened by the category width plus one: 301 + 22 + 1 = 324.
    EXPECT_EQ(back, (QList<int>{30, 22, 324, 7, 200, 51, 41, 61, 62, 71, 72, 38}));
    // Read with categories off: column 1 hidden, the name column still widened.
    back = grid(100);
    readColumnWidths(t.path(), 1, back, false);
    EXPECT_EQ(back[1], -1);
    EXPECT_EQ(back[2], 324);
    // The category width counts only once it has been read.
    EXPECT_EQ(applyColumnWidthLines(split("[品名幅]=300\n[分類幅]=20"), grid(100), true)[2], 300);
}

TEST(ColumnWidthFiles, ReadingRules) {
    const QList<int> start = grid(100);
    struct Case {
        const char* file;
        bool rui;
        int col;
        int want;
    } cases[] = {
        {"[分類幅]=abc", true, 1, 20},     {"[分類幅]=abc", true, 2, 100},  // category width 0
        {"[分類幅]=25", false, 1, -1},     {"[品名幅]=x", true, 2, 305},
        {"[品名幅]=1234", true, 2, 123},   {"[品名幅]=", true, 2, 100},     // empty: no change
        {"[寸法幅]=-1", true, 4, -1},      {"[寸法幅]=?", true, 4, 210},
        {"[数量幅]=a", true, 5, 50},       {"[単位幅]=a", true, 6, 40},
        {"[単価幅]=a", true, 7, 60},       {"[原単価幅]=a", true, 8, 60},
        {"[金額幅]=a", true, 9, 70},       {"[原価計幅]=a", true, 10, 70},
        {"[原価率幅]=a", true, 11, 39},    {"[原価率幅]=45", true, 11, 45},
        {"[金額幅]=80\n[金額幅]=90", true, 9, 90},
    };
    for (const Case& c : cases)
        EXPECT_EQ(applyColumnWidthLines(split(c.file), start, c.rui)[c.col], c.want) << c.file;
}

TEST(ColumnWidthFiles, MissingFileChangesNothing) {
    TempFolder t;
    // Without the file the list is left as passed in.
    QList<int> w = grid(100);
    EXPECT_EQ(readColumnWidths(t.path(), 1, w, true), ReadStatus::Missing);
    EXPECT_EQ(w, grid(100));
}

// ---------------------------------------------------------------------------------------
// Number readers

TEST(KeyFileNumbers, StrictAndDefaultIntegers) {
    struct Case {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"123", 123},          {" 12", 12},           {"12 ", std::nullopt}, {"", std::nullopt},
        {"-", std::nullopt},   {"+7", 7},             {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483647", 2147483647},                   {"2147483648", std::nullopt},
        {"-16777201", -16777201},                     {"$FF", 255},          {"0x10", 16},
        {"$FF00000F", -16777201},                     {"1.5", std::nullopt}, {"１２", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(strictInt(QString::fromUtf8(c.text)), c.value) << c.text;
        // intDef gives its default exactly where strictInt gives nothing.
        EXPECT_EQ(intDef(QString::fromUtf8(c.text), -99), c.value.value_or(-99)) << c.text;
    }
}

TEST(ProgramColors, OneSharedInstance) {
    // The same object comes back on each call, so a change through one reference is seen by the
    // next caller; the saved value is put back so other tests see the usual colours.
    ScreenColors& a = programColors();
    const ScreenColors saved = a;
    a.focus = 42;
    EXPECT_EQ(programColors().focus, 42);
    a = saved;
}
