#include <gtest/gtest.h>

#include "platform/cp932.h"
#include "platform/kana.h"

TEST(Kana, HiraganaToKatakana) {
    EXPECT_EQ(HIRA_to_KATAKANA("しょくち"), "ショクチ");
    EXPECT_EQ(HIRA_to_KATAKANA("ゔぁゝゞ"), "ヴァヽヾ");
    EXPECT_EQ(HIRA_to_KATAKANA("漢字とABC"), "漢字トABC");
    EXPECT_EQ(HIRA_to_KATAKANA(""), "");
}

TEST(Kana, FullWidthToHalfWidth) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"しょくち", "ｼｮｸﾁ"},
        {"ガギ", "ｶﾞｷﾞ"},
        {"ＡＢＣ１２３", "ABC123"},
        {"ぱぴぷぺぽ", "ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ"},
        {"ヴィーナス", "ｳﾞｨｰﾅｽ"},
        {"がっこう", "ｶﾞｯｺｳ"},
        {"やまだ　たろう", "ﾔﾏﾀﾞ ﾀﾛｳ"},
        {"「カ」、。・", "｢ｶ｣､｡･"},
        {"ｶﾀｶﾅ", "ｶﾀｶﾅ"},
        {"－＋（）！？＃＄％＆＊／：；＜＝＞＠［］＾＿｛｜｝～", "-+()!?#$%&*/:;<=>@[]^_{|}~"},
        {"ａｚＡＺ０９", "azAZ09"},
        {"￥１００", "\\100"},
        {"株式会社ヤマダ", "株式会社ﾔﾏﾀﾞ"},
        {"を ん ゐ ゑ", "ｦ ﾝ ｲ ｴ"},
    };
    for (const auto& c : cases) EXPECT_EQ(ZEN_to_HANKAKU(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(Kana, EveryFullWidthKatakanaHasAHalfWidthForm) {
    // U+30A1 .. U+30F6 all fold into half-width katakana (one or two characters).
    for (char16_t u = 0x30A1; u <= 0x30F6; ++u) {
        const QString half = ZEN_to_HANKAKU(QString(QChar(u)));
        ASSERT_FALSE(half.isEmpty()) << int(u);
        for (QChar c : half) EXPECT_TRUE(c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F) << int(u);
    }
}

TEST(Kana, ResultLimitedTo255BytesWithoutSplittingACharacter) {
    // 200 kanji are 400 bytes: 127 fit (254 bytes), the 128th would not.
    const QString kanji(200, QChar(u'漢'));
    const QString out = ZEN_to_HANKAKU(kanji);
    EXPECT_EQ(out.size(), 127);
    EXPECT_EQ(cp932::byteLength(out), 254);
    // Half-width katakana are one byte each: 255 of them.
    const QString kata(300, QChar(u'カ'));
    EXPECT_EQ(ZEN_to_HANKAKU(kata).size(), 255);
    // A voiced kana becomes two bytes; the cut may fall between them.
    const QString voiced(200, QChar(u'ガ'));
    EXPECT_EQ(ZEN_to_HANKAKU(voiced).size(), 255);
    EXPECT_EQ(HIRA_to_KATAKANA(QString(300, QChar(u'あ'))).size(), 127);
}
