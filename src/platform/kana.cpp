/*
 * Folds kana for readings. `toKatakana` shifts hiragana into the katakana block. `ZEN_to_HANKAKU`
 * then moves full-width ASCII by a fixed offset and maps the rest through a table built once. Both
 * results pass through `limitBytes`, which cuts whole characters at 255 CP932 bytes.
 */
#include "platform/kana.h"

#include <QHash>

#include "platform/cp932.h"

namespace {

constexpr int kMaxBytes = 255;

// Readings go through a 256-byte CP932 buffer: keep at most 255 bytes, whole characters only.
QString limitBytes(const QString& text) {
    // Text that already fits is returned untouched, without the per-character walk.
    if (cp932::byteLength(text) <= kMaxBytes) return text;
    QString out;
    int used = 0;
    int i = 0;
    while (i < text.size()) {
        // A surrogate pair is measured and kept as one unit, so the cut never separates its
        // halves.
        const int w = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, w);
        const int b = cp932::byteLength(ch);
        // The walk stops at the first character that does not fit. Example: with 254 bytes used, a
        // 2-byte character ends the result there, even if a 1-byte one follows.
        if (used + b > kMaxBytes) break;
        out += ch;
        used += b;
        i += w;
    }
    return out;
}

QString toKatakana(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        // The shift is 0x60. U+3042 becomes U+30A2, and U+309D/U+309E become U+30FD/U+30FE.
        if ((u >= 0x3041 && u <= 0x3096) || u == 0x309D || u == 0x309E) c = QChar(char16_t(u + 0x60));
    }
    return out;
}

const QHash<char16_t, QString>& halfWidthTable() {
    // A function-local static is built on the first call only; C++ makes that initialisation run
    // once even across threads.
    static const QHash<char16_t, QString> table = [] {
        QHash<char16_t, QString> t;
        // Full-width katakana U+30A1 .. U+30F6 in code order, with their half-width forms.
        static const char16_t* const full =
            u"ァアィイゥウェエォオカガキギクグケゲコゴサザシジスズセゼソゾタダチヂッツヅテデトド"
            u"ナニヌネノハバパヒビピフブプヘベペホボポマミムメモャヤュユョヨラリルレロヮワヰヱヲンヴヵヶ";
        static const char16_t* const half[] = {
            u"ｧ",  u"ｱ",  u"ｨ",  u"ｲ",  u"ｩ",  u"ｳ",  u"ｪ",  u"ｴ",  u"ｫ",  u"ｵ",  u"ｶ",  u"ｶﾞ", u"ｷ",
            u"ｷﾞ", u"ｸ",  u"ｸﾞ", u"ｹ",  u"ｹﾞ", u"ｺ",  u"ｺﾞ", u"ｻ",  u"ｻﾞ", u"ｼ",  u"ｼﾞ", u"ｽ",  u"ｽﾞ",
            u"ｾ",  u"ｾﾞ", u"ｿ",  u"ｿﾞ", u"ﾀ",  u"ﾀﾞ", u"ﾁ",  u"ﾁﾞ", u"ｯ",  u"ﾂ",  u"ﾂﾞ", u"ﾃ",  u"ﾃﾞ",
            u"ﾄ",  u"ﾄﾞ", u"ﾅ",  u"ﾆ",  u"ﾇ",  u"ﾈ",  u"ﾉ",  u"ﾊ",  u"ﾊﾞ", u"ﾊﾟ", u"ﾋ",  u"ﾋﾞ", u"ﾋﾟ",
            u"ﾌ",  u"ﾌﾞ", u"ﾌﾟ", u"ﾍ",  u"ﾍﾞ", u"ﾍﾟ", u"ﾎ",  u"ﾎﾞ", u"ﾎﾟ", u"ﾏ",  u"ﾐ",  u"ﾑ",  u"ﾒ",
            u"ﾓ",  u"ｬ",  u"ﾔ",  u"ｭ",  u"ﾕ",  u"ｮ",  u"ﾖ",  u"ﾗ",  u"ﾘ",  u"ﾙ",  u"ﾚ",  u"ﾛ",  u"ﾜ",
            u"ﾜ",  u"ｲ",  u"ｴ",  u"ｦ",  u"ﾝ",  u"ｳﾞ", u"ｶ",  u"ｹ"};
        const int n = int(sizeof half / sizeof half[0]);
        // The two lists pair by index, and both hold 86 entries for U+30A1..U+30F6. Kana without a
        // half-width form map to plain ones, for example ヮ to ﾜ and ヵ to ｶ.
        for (int i = 0; i < n && full[i]; ++i) t.insert(full[i], QString::fromUtf16(half[i]));
        t.insert(u'ヷ', QStringLiteral("ﾜﾞ"));
        t.insert(u'ヺ', QStringLiteral("ｦﾞ"));
        t.insert(u'・', QStringLiteral("･"));
        t.insert(u'ー', QStringLiteral("ｰ"));
        t.insert(u'。', QStringLiteral("｡"));
        t.insert(u'「', QStringLiteral("｢"));
        t.insert(u'」', QStringLiteral("｣"));
        t.insert(u'、', QStringLiteral("､"));
        t.insert(u'゛', QStringLiteral("ﾞ"));
        t.insert(u'゜', QStringLiteral("ﾟ"));
        // The ideographic space U+3000 becomes an ASCII space.
        t.insert(u'\u3000', QStringLiteral(" "));
        t.insert(u'￥', QStringLiteral("\\"));
        // The full-width quotes of CP932 are the typographic ones.
        t.insert(u'\u2019', QStringLiteral("'"));
        t.insert(u'\u201D', QStringLiteral("\""));
        return t;
    }();
    return table;
}

}  // namespace

// The katakana shift keeps the length in characters, so the byte limit is applied only afterwards.
QString HIRA_to_KATAKANA(const QString& text) { return limitBytes(toKatakana(text)); }

QString ZEN_to_HANKAKU(const QString& text) {
    // The byte limit applies to the half-width result, which is up to half as long.
    const QString kata = toKatakana(text);
    const auto& table = halfWidthTable();
    QString out;
    // Room is doubled because a voiced kana turns into two characters.
    out.reserve(kata.size() * 2);
    for (QChar c : kata) {
        const char16_t u = c.unicode();
        // Subtracting 0xFEE0 maps U+FF01..U+FF5E onto ASCII 0x21..0x7E, so Ａ (U+FF21) becomes A. ￥
        // lies outside this range and goes through the table.
        if (u >= 0xFF01 && u <= 0xFF5E) {
            out += QChar(char16_t(u - 0xFEE0));
            continue;
        }
        auto it = table.constFind(u);
        if (it != table.constEnd())
            out += it.value();
        else
            out += c;
    }
    return limitBytes(out);
}
