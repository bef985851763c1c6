/*
 * Maps each key of a print-settings file to a window control and converts between file lines and
 * control values. makeTable builds the rows in writing order through small builders that fix each
 * kind's range, load fall-back and clear value, and keyTable caches them. load reads the file's
 * lines, converts each key through loadOne, then overlays values from older single-purpose files
 * in the folder and from older key names. cleared applies each row's clear value. lines and bytes
 * walk the same table to write every row. Alias rows are skipped by load and clear but are still
 * written, from the control they name.
 */
#include "admin/print_settings_file.h"

#include <QFileInfo>
#include <cmath>

#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/keyfile.h"
#include "platform/print_units.h"

namespace printset {

namespace {

using K = Kind;
// As a clear value, nullptr makes cleared() skip the row, so the control keeps whatever it held.
constexpr const char* kKept = nullptr;

// lo carries the byte limit and hi stays 0, so no numeric clamp ever applies; clearing empties the
// box unless another clear value is given.
KeyDef text(const char* key, const char* control, int bytes, const char* clear = "") {
    return {key, K::Text, control, bytes, 0, "", clear};
}
KeyDef num(const char* key, const char* control, int lo, int hi, const char* load, const char* clear) {
    return {key, K::Number, control, lo, hi, load, clear};
}
// A millimetre offset: -5000..5000, loaded as 0 when missing or not a whole number, cleared to "0"
// by default.
KeyDef mm(const char* key, const char* control, const char* clear = "0") {
    return num(key, control, -5000, 5000, "0", clear);
}
// A position offset limited to -300..300.
KeyDef pos(const char* key, const char* control, const char* load, const char* clear) {
    return num(key, control, -300, 300, load, clear);
}
// A point size limited to 1..100.
KeyDef pt(const char* key, const char* control, const char* load, const char* clear) {
    return num(key, control, 1, 100, load, clear);
}
// The loadDefault doubles as the fall-back when the file holds text that is not a number.
KeyDef colour(const char* key, const char* control, const char* value, const char* clear) {
    return {key, K::Colour, control, 0, 0, value, clear};
}
KeyDef face(const char* key, const char* control) { return {key, K::Face, control, 0, 0, "", ""}; }
// Clearing keeps the row, and loading skips it; lines() writes it with the named control's value,
// e.g. "[TEXT2FONT]=" carries TXT1_FONT.
KeyDef alias(const char* key, const char* control) { return {key, K::Alias, control, 0, 0, "", kKept}; }
KeyDef flag(const char* key, const char* control, const char* clear) {
    return {key, K::Flag, control, 0, 0, "", clear};
}
// loadOne does not consult the "0" load default for this kind: unreadable text loads as 0 tenths.
KeyDef tenths(const char* key, const char* control, const char* clear) {
    return {key, K::Tenths, control, -300, 300, "0", clear};
}
// on and off are the exact texts written for the ticked and unticked states; the kind decides how
// a read text maps back.
KeyDef pair(const char* key, const char* control, Kind k, const char* on, const char* off, const char* clear) {
    return {key, k, control, 0, 0, "", clear, on, off};
}

// Row order is writing order. Some controls appear under several keys through alias rows
// (TXT1_FONT, UBIN_FONT, RYOSYUU_IRO), so "[領収証色]=" is written twice, the second time by its alias
// row.
QList<KeyDef> makeTable() {
    return {
        text("[設定名]=", "SET_NAME", 100),
        text("[TEXT1]=", "TEXT1", 100),
        mm("[TEXT1LEFT]=", "TEXT1_LEFT"),
        mm("[TEXT1TOP]=", "TEXT1_UP"),
        pt("[TEXT1SIZE]=", "CenterEdit1", "6", "9"),
        face("[TEXT1FONT]=", "TXT1_FONT"),
        text("[TEXT2]=", "TEXT2", 100),
        mm("[TEXT2LEFT]=", "TEXT2_LEFT"),
        mm("[TEXT2TOP]=", "TEXT2_UP"),
        pt("[TEXT2SIZE]=", "CenterEdit2", "6", "9"),
        alias("[TEXT2FONT]=", "TXT1_FONT"),
        text("[社名]=", "K_NAME", 100),
        mm("[社名LEFT]=", "nameLeft"),
        mm("[社名TOP]=", "nameUp"),
        pt("[社名SIZE]=", "CenterEdit3", "15", "15"),
        face("[社名FONT]=", "K_NAME_FONT"),
        text("[支店]=", "siten", 100),
        mm("[支店LEFT]=", "sitenLeft"),
        mm("[支店TOP]=", "sitenUp"),
        pt("[支店SIZE]=", "CenterEdit4", "9", "9"),
        face("[支店FONT]=", "SITEN_FONT"),
        text("[〒]=", "ubin", 100),
        mm("[〒LEFT]=", "ubinLeft"),
        mm("[〒TOP]=", "ubinUp"),
        pt("[〒SIZE]=", "CenterEdit5", "9", "9"),
        face("[〒FONT]=", "UBIN_FONT"),
        text("[住所]=", "add1", 100),
        mm("[住所LEFT]=", "addLeft"),
        mm("[住所TOP]=", "addUp"),
        pt("[住所SIZE]=", "CenterEdit6", "9", "9"),
        alias("[住所FONT]=", "UBIN_FONT"),
        text("[住所2]=", "add2", 100),
        mm("[住所2LEFT]=", "add2Left"),
        mm("[住所2TOP]=", "add2Up"),
        pt("[住所2SIZE]=", "CenterEdit7", "9", "9"),
        alias("[住所2FONT]=", "UBIN_FONT"),
        text("[tel]=", "tel", 100),
        mm("[telLEFT]=", "telLeft"),
        mm("[telTOP]=", "telUp"),
        pt("[telSIZE]=", "CenterEdit8", "9", "9"),
        alias("[telFONT]=", "UBIN_FONT"),
        text("[fax]=", "fax", 100),
        mm("[faxLEFT]=", "faxLeft"),
        mm("[faxTOP]=", "faxUp"),
        pt("[faxSIZE]=", "CenterEdit9", "9", "9"),
        alias("[faxFONT]=", "UBIN_FONT"),
        tenths("[切取位置]=", "CenterEdit14", kKept),
        colour("[請求書色]=", "SEQ_IRO", "8388608", "8388608"),
        colour("[納品書色]=", "NOHIN_IRO", "32768", "32768"),
        colour("[受領書色]=", "JURYO_IRO", "4227327", "4227327"),
        colour("[伝票控色]=", "HIKAE_IRO", "0", "0"),
        colour("[発注書色]=", "CYUMON_IRO", "8388608", "8388608"),
        colour("[見積依頼書色]=", "IRAI_IRO", "32768", "32768"),
        colour("[領収証色]=", "RYOSYUU_IRO", "16711680", "16711680"),
        colour("[領収証控色]=", "RYOSYUU_H_IRO", "32768", "32768"),
        colour("[請求明細書色]=", "MEISAI_IRO", "8388608", "8388608"),
        colour("[請求明細控色]=", "MEISAI_H_IRO", "0", "0"),
        {"[ロゴ]=", K::File, "LOGO_NAME", 0, 0, "", ""},
        mm("[ロゴLEFT]=", "LOGO_LEFT"),
        mm("[ロゴTOP]=", "LOGO_UP"),
        text("[品名の変更]=", "HINMEI", 100),
        text("[形状]=", "SUNPOU", 50),
        mm("[形状幅]=", "CenterEdit10"),
        mm("[形状幅2]=", "CenterEdit11"),
        mm("[5/7xBase]=", "MIGI"),
        mm("[5/7yBase1]=", "CenterEdit24"),
        mm("[5/7yBase2]=", "CenterEdit35", kKept),
        mm("[24/36xBase]=", "CenterEdit22"),
        mm("[24/36yBase]=", "CenterEdit25"),
        mm("[明細xBase]=", "CenterEdit23"),
        mm("[明細yBase]=", "CenterEdit26"),
        mm("[領収証xBase]=", "CenterEdit17", kKept),
        mm("[領収証yBase1]=", "CenterEdit18", kKept),
        mm("[領収証yBase2]=", "CenterEdit12", kKept),
        num("[枠太さ]=", "KIN_WAKU", 0, 20, "30", "30"),
        num("[角丸]=", "MARU", 0, 300, "30", "30"),
        pair("[住所枠印刷]=", "JUSYO_WAKU_CHK", K::PairUnlessOff, "有り", "無し", "1"),
        pair("[住所枠窓付き封筒用]=", "MADO_CHK", K::PairIfOn, "1", "0", ""),
        pos("[住所枠x位置]=", "CenterEdit27", "4", "0"),
        pos("[明細請求書住所枠x位置]=", "CenterEdit31", "6", kKept),
        pos("[住所枠y位置]=", "CenterEdit28", "-5", kKept),
        pos("[住所文字y位置]=", "CenterEdit29", "-3", "0"),
        pair("[ゼロ印字]=", "ZERO_CHK", K::PairIfOn, "1", "0", ""),
        pair("[年号印刷]=", "HEISEI", K::PairUnlessOff, "0", "1", ""),
        pair("[封筒自社名]=", "JISYA_CHK", K::PairUnlessOff, "印刷する", "印刷しない", ""),
        pos("[封筒宛先x位置]=", "CenterEdit19", "0", "0"),
        pos("[封筒宛先y位置]=", "CenterEdit32", "0", kKept),
        pos("[封筒自社名x位置]=", "CenterEdit33", "0", kKept),
        pos("[封筒自社名y位置]=", "CenterEdit34", "0", kKept),
        colour("[封筒自社名色]=", "JISYA_COLOR", "16711680", "16711680"),
        flag("[パンチ穴線]=", "PANCH_CHK", "1"),
        tenths("[パンチ穴位置]=", "CenterEdit15", "0"),
        tenths("[パンチ穴位置2]=", "CenterEdit20", kKept),
        tenths("[パンチ穴位置3]=", "CenterEdit21", kKept),
        colour("[DATA色]=", "DATA_IRO", "0", "0"),
        face("[固定文字ﾌｫﾝﾄFONT]=", "KOTEI_FONT"),
        {"[固定fontSize]=", K::Size, "KOTEI_SIZE", 1, 100, "", ""},
        face("[ﾃﾞｰﾀ文字ﾌｫﾝﾄFONT]=", "DATA_FONT"),
        {"[ﾃﾞｰﾀ文字ﾌｫﾝﾄSIZE]=", K::Size, "DATA_SIZE", 1, 100, "", ""},
        face("[ﾃﾞｰﾀ数値ﾌｫﾝﾄFONT]=", "SUUTI_FONT"),
        {"[ﾃﾞｰﾀ数値ﾌｫﾝﾄSIZE]=", K::Size, "SUUTI_SIZE", 1, 100, "", ""},
        colour("[伝票小計色]=", "SYOKEI_IRO", "16711680", kKept),
        pt("[顧客名SIZE]=", "CenterEdit30", "9", kKept),
        text("[振込先]=", "KINYUU", 100),
        text("[口座番号]=", "KOUZA", 100),
        text("[名義]=", "MEIGI", 100),
        text("[振込先2]=", "KINYUU2", 100),
        text("[口座番号2]=", "KOUZA2", 100),
        text("[名義2]=", "MEIGI2", 100),
        num("[s領収証y位置]=", "CenterEdit16", 0, 300, "0", "0"),
        flag("[領収証小]=", "SMALL_RYO_CHK", ""),
        flag("[クロス模様]=", "CROSS_CHK", ""),
        flag("[領収証控え模様なし]=", "RYO_HIKAE_CHK", "1"),
        colour("[模様色]=", "RYO_COLOR", "16777196", "16777196"),
        alias("[領収証色]=", "RYOSYUU_IRO"),
        {"[領収証BMP]=", K::File, "MOYOU_FILE", 0, 0, "", kKept},
        text("[数量]=", "KAZU_TXT", 20),
        text("[単位]=", "TANI_TXT", 20),
        text("[単価]=", "TANKA_TXT", 20),
        text("[金額]=", "KIN_TXT", 20),
        text("[納品書]=", "NOHIN_TXT", 20),
        text("[請求書]=", "SEQ_TXT", 20),
        text("[受領書]=", "JURYO_TXT", 20),
        text("[伝票控]=", "HIKAE_TXT", 20),
        text("[注文書]=", "CYUMON_TXT", 20),
        text("[見積依頼書]=", "IRAI_TXT", 36),
        text("[合計明細請求書]=", "MEISAI_TXT", 36, kKept),
        text("[合計明細請求書控え]=", "MEISAI_H_TXT", 36, kKept),
        flag("[内税表示]=", "UTI_HYOUJI_CHK", "1"),
        flag("[かっこ]=", "KATKO_CHK", "1"),
        flag("[下記]=", "KAKI_CHK", ""),
        flag("[下記明細]=", "KAKI_MEI_CHK", kKept),
        flag("[A5縦]=", "A5_TATE_CHK", ""),
        flag("[A5横]=", "A5_YOKO_CHK", ""),
        flag("[利益率]=", "RIEKI_CHK", ""),
        flag("[書式２号]=", "SYOSIKI2", kKept),
        flag("[自動フォルダチェンジ]=", "FORDA_CHG", kKept),
        flag("[封筒長形３号]=", "SANGOU", kKept),
        flag("[合計印刷]=", "GOKEI_PRN_CHK", kKept),
        text("[番号付加]=", "FUKA", 20, kKept),
        pair("[コンバートボタン表示]=", "CONV_CHK", K::PairIfOn, "1", "0", kKept),
        flag("[お買い上げ]=", "OKAIAGE", kKept),
        flag("[JUSYOTOKOKYAKU2]=", "JUSYOTOKOKYAKU2", kKept),
        flag("[NOT_DENPYOU_KEI]=", "NOT_DENPYOU_KEI", kKept),
        flag("[DENPYOU_KEI_GYO_PLUS]=", "DENPYOU_KEI_GYO_PLUS", kKept),
        flag("[RUI_CHK]=", "RUI_CHK", kKept),
    };
}

// Every key and control literal here is UTF-8 source text.
QString s(const char* t) { return QString::fromUtf8(t); }

// A number as the window's box would hold it: the fall-back for anything that is not a
// whole number, then limited to the box's range.
QString boxNumber(const QString& text, const KeyDef& d) {
    // Two-level fall-back: e.g. "abc" with loadDefault "6" gives 6; if the default itself is not a
    // number, 0.
    int v = printunits::toIntDef(text, printunits::toIntDef(s(d.loadDefault), 0));
    // Rows whose range is empty (lo == hi) pass through unclamped; e.g. "250" on a 1..100 row
    // becomes 100.
    if (d.hi > d.lo) v = std::clamp(v, d.lo, d.hi);
    return QString::number(v);
}

// raw is the file's text for the key, and found tells whether the key was present. designDefaults
// passes empty and false, which yields each kind's fall-back.
QString loadOne(const KeyDef& d, const QString& raw, bool found) {
    switch (d.kind) {
        case K::Text:
        case K::Face:
        case K::File: return raw;
        case K::Number: return boxNumber(raw, d);
        // E.g. "1.5" gives 15, while "99" gives 990, clamped to 300.
        case K::Tenths: return QString::number(std::clamp(tenthsOf(raw, 0), -300, 300));
        case K::Colour: return QString::number(printunits::toIntDef(raw, printunits::toIntDef(s(d.loadDefault), 0)));
        case K::Size: {
            bool ok = false;
            const int v = raw.trimmed().toInt(&ok);
            // An empty or non-numeric size stays empty rather than taking a fall-back; "150"
            // becomes "100".
            return ok ? QString::number(std::clamp(v, d.lo, d.hi)) : QString();
        }
        // Only the exact text "1" ticks; a missing key or any other text leaves the flag off.
        case K::Flag: return raw == QLatin1String("1") ? QStringLiteral("1") : QString();
        // Ticked only when the file holds the on text exactly; a missing key is unticked.
        case K::PairIfOn: return raw == s(d.on) ? QStringLiteral("1") : QString();
        // A missing key loads ticked; only the exact off text unticks. E.g. "[住所枠印刷]=無し" gives "",
        // and any other text gives "1".
        case K::PairUnlessOff: return found && raw == s(d.off) ? QString() : QStringLiteral("1");
        case K::Alias: return {};
    }
    return {};
}

// Reads one key from another file in the settings folder rather than from the loaded file.
QString older(const QString& folder, const QString& file, const char* key) {
    return keyfile::INI_IN(folder, file, s(key));
}
bool olderExists(const QString& folder, const char* file) { return files::exists(folder, s(file)); }

}  // namespace

// Built-in texts substituted when a title control is empty; their order matches slipTitles'
// control lists.
const char* const kDefaultColumnTitles[4] = {"数量", "単位", "単価", "金額"};
const char* const kDefaultCaptions[6] = {"納品書", "請求書", "受領書", "伝票控", "発注書", "見積依頼書"};

const QList<KeyDef>& keyTable() {
    // Built once on first call and kept for the program's life, so the pointers that findControl
    // returns stay valid.
    static const QList<KeyDef> table = makeTable();
    return table;
}

// Alias rows are skipped so the owning row answers, e.g. "TXT1_FONT" yields the [TEXT1FONT] face
// row; the first match wins.
const KeyDef* findControl(const QString& control) {
    for (const KeyDef& d : keyTable())
        if (d.kind != K::Alias && s(d.control) == control) return &d;
    return nullptr;
}

// E.g. CenterEdit1 holds "6", MADO_CHK holds "", JUSYO_WAKU_CHK holds "1" and SEQ_IRO holds
// "8388608".
Values designDefaults() {
    Values v;
    for (const KeyDef& d : keyTable()) {
        if (d.kind == K::Alias) continue;
        v.insert(s(d.control), loadOne(d, QString(), false));
    }
    return v;
}

// The sign is taken apart from the digits because -5 / 10 is 0 and would lose it: -5 gives "-0.5",
// -23 gives "-2.3", and 150 gives "15".
QString tenthsText(int t) {
    const QString sign = t < 0 ? QStringLiteral("-") : QString();
    const int a = std::abs(t);
    return a % 10 == 0 ? sign + QString::number(a / 10) : sign + QString::number(a / 10) + '.' + QString::number(a % 10);
}

int tenthsOf(const QString& text, int fallback) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Non-finite and very large values fall back before the int conversion, which keeps the
    // product inside int range.
    if (!ok || !std::isfinite(v) || std::abs(v) > 1e8) return fallback;
    // Decimal text such as "2.3" is not exact in binary: a hair of tolerance keeps it 23.
    const double t = v * 10.0;
    // Cut toward zero: "-1.55" gives -15.5, then ceil(-15.500000001) = -15; "2.3" gives 22.999…,
    // which the tolerance floors to 23.
    return int(t < 0 ? std::ceil(t - 1e-9) : std::floor(t + 1e-9));
}

// Starts from current, so controls outside the table keep their values; the table pass then sets
// every table control, and the lettered overrides below run after it and win.
Values load(const QString& folder, const QString& name, const Values& current) {
    const QStringList fileLines = files::readLines(files::resolve(folder, name));
    // found, when given, reports whether the key occurs at all, which separates a missing key from
    // an empty value.
    auto get = [&](const char* key, bool* found = nullptr) { return keyfile::valueIn(fileLines, s(key), found); };
    Values v = current;
    for (const KeyDef& d : keyTable()) {
        if (d.kind == K::Alias) continue;
        bool found = false;
        const QString raw = get(d.key, &found);
        v.insert(s(d.control), loadOne(d, raw, found));
    }
    auto setNum = [&](const char* control, int value) { v.insert(s(control), QString::number(value)); };
    auto toInt0 = [](const QString& t) { return printunits::toIntDef(t, 0); };

    // (c) the shape widths of an older file
    if (olderExists(folder, "KEIJO.PRN")) {
        // Widths from KEIJO.PRN replace those of the loaded file.
        setNum("CenterEdit10", toInt0(older(folder, QStringLiteral("KEIJO.PRN"), "[形状幅]=")));
        setNum("CenterEdit11", toInt0(older(folder, QStringLiteral("KEIJO.PRN"), "[形状幅2]=")));
    }
    // (d), (k) window envelopes
    if (olderExists(folder, "MADO.ixi")) {
        // While MADO.ixi exists, the envelope tick and MIGI = 2 are forced whatever the loaded
        // file says.
        setNum("MIGI", 2);
        v.insert(QStringLiteral("MADO_CHK"), QStringLiteral("1"));
    }
    // (e), (f), (h) the older slip positions of the loaded file
    const QString first = get("[1枚目位置]=");
    const QString second = get("[2枚目位置]=");
    // Each older position replaces the new key's value only when the older key holds text.
    if (!first.isEmpty()) setNum("CenterEdit24", toInt0(first));
    if (!second.isEmpty()) setNum("CenterEdit35", toInt0(second));
    // Where the newer key is absent the base follows the first slip position; if that is empty
    // too, the base becomes 0.
    if (get("[24/36yBase]=").isEmpty()) setNum("CenterEdit25", toInt0(first));
    if (get("[明細yBase]=").isEmpty()) setNum("CenterEdit26", toInt0(first));
    // (g), (i)
    if (olderExists(folder, "24GYO_YOHAKU.ixi")) setNum("CenterEdit22", 2);
    if (olderExists(folder, "MEISAI_YOHAKU.ixi"))
        setNum("CenterEdit23", toInt0(older(folder, QStringLiteral("MEISAI_YOHAKU.ixi"), "[明細余白調整値]=")));
    // (l) the older names of the second bank account
    const std::pair<const char*, const char*> bank[] = {
        {"[振込先TOP]=", "KINYUU2"}, {"[口座番号TOP]=", "KOUZA2"}, {"[名義TOP]=", "MEIGI2"}};
    const char* current2[] = {"[振込先2]=", "[口座番号2]=", "[名義2]="};
    // The current key wins; when it is empty, the older "TOP" name fills the second account's
    // control.
    for (int i = 0; i < 3; ++i) {
        const QString now = get(current2[i]);
        v.insert(s(bank[i].second), now.isEmpty() ? get(bank[i].first) : now);
    }
    // (m), (n), (o) the older small-receipt files
    if (olderExists(folder, "RSMALL.PRN")) {
        // Clamped to the same 0..300 range as the CenterEdit16 row.
        setNum("CenterEdit16", std::clamp(toInt0(older(folder, QStringLiteral("RSMALL.PRN"), "[垂直位置]=")), 0, 300));
        // The small receipt's own file also held its pattern colour.
        bool ok = false;
        const int c = older(folder, QStringLiteral("RSMALL.PRN"), "[模様色]=").trimmed().toInt(&ok);
        // Only a whole number replaces the colour; otherwise the value loaded from the file stays.
        if (ok) setNum("RYO_COLOR", c);
    }
    // Mere presence of these files forces the ticks, overriding flags absent from the loaded file.
    if (olderExists(folder, "MOYOU.PRN")) v.insert(QStringLiteral("CROSS_CHK"), QStringLiteral("1"));
    if (olderExists(folder, "RHIKAE.PRN")) v.insert(QStringLiteral("RYO_HIKAE_CHK"), QStringLiteral("1"));
    // (p) an empty subtotal colour is blue; any other text that is no number is black
    const QString sub = get("[伝票小計色]=");
    // Replaces the table pass's fall-back: an empty value gives 16711680, while "abc" gives 0.
    setNum("SYOKEI_IRO", sub.isEmpty() ? 16711680 : printunits::toIntDef(sub, 0));
    return v;
}

Values cleared(const QString& folder, const Values& current) {
    Values v = current;
    for (const KeyDef& d : keyTable()) {
        if (d.kind == K::Alias || d.clearValue == nullptr) continue;
        QString c = s(d.clearValue);
        if (d.kind == K::Number) c = boxNumber(c, d);
        v.insert(s(d.control), c);
    }
    // While MADO.ixi exists, this kept row is still reset, to 0.
    if (olderExists(folder, "MADO.ixi")) v.insert(QStringLiteral("CenterEdit28"), QStringLiteral("0"));
    return v;
}

// Every row is written, aliases included, except unticked flags, which produce no line at all.
QStringList lines(const Values& v) {
    QStringList out;
    for (const KeyDef& d : keyTable()) {
        const QString key = s(d.key);
        const QString value = v.value(s(d.control));
        switch (d.kind) {
            case K::Flag:
                if (value == QLatin1String("1")) out << key + QStringLiteral("1");
                break;
            case K::PairIfOn:
            // E.g. JUSYO_WAKU_CHK "1" writes "[住所枠印刷]=有り" and anything else writes "無し"; for
            // HEISEI the ticked text is "0".
            case K::PairUnlessOff: out << key + s(value == QLatin1String("1") ? d.on : d.off); break;
            // 15 tenths is written as "1.5"; a value that is not a number is written as "0".
            case K::Tenths: out << key + tenthsText(printunits::toIntDef(value, 0)); break;
            // The value is written as held; a control absent from v writes the key with nothing
            // after it.
            default: out << key + value; break;
        }
    }
    return out;
}

QByteArray bytes(const Values& v) {
    QByteArray out;
    // Each line is encoded to CP932 and followed by CR LF, the last line included.
    for (const QString& l : lines(v)) out += cp932::encode(l) + "\r\n";
    return out;
}

const QStringList& olderFiles() {
    static const QStringList names = {
        QStringLiteral("MADO.ixi"),  QStringLiteral("24GYO_YOHAKU.ixi"), QStringLiteral("MEISAI_YOHAKU.ixi"),
        QStringLiteral("KEIJO.PRN"), QStringLiteral("SEIKYUU.ixi"),      QStringLiteral("ZERO.PRN"),
        QStringLiteral("RSMALL.PRN"), QStringLiteral("MOYOU.PRN"),       QStringLiteral("RHIKAE.PRN")};
    return names;
}

// Values are copied as held; empty entries are left for the caller to replace with the kDefault
// texts.
SlipTitles slipTitles(const Values& v) {
    SlipTitles t;
    const char* cols[4] = {"KAZU_TXT", "TANI_TXT", "TANKA_TXT", "KIN_TXT"};
    const char* caps[6] = {"NOHIN_TXT", "SEQ_TXT", "JURYO_TXT", "HIKAE_TXT", "CYUMON_TXT", "IRAI_TXT"};
    for (int i = 0; i < 4; ++i) t.columns[i] = v.value(s(cols[i]));
    for (int i = 0; i < 6; ++i) t.captions[i] = v.value(s(caps[i]));
    return t;
}

}  // namespace printset
