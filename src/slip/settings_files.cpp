/*
 * Reads and writes the slip window's key files, whose lines have the form "[key]=value", moving
 * values between the settings structs and the files in a folder. Each reader calls readFile, which
 * resolves the path, tells a missing file from an unreadable one and takes its lines; an apply
 * function then parses those lines onto a struct that holds the form's state. Each writer builds
 * its lines and hands them to writeFile. SET2 lines are first gathered per key by collectValues,
 * and lastValue or readColor take the last match after cutting it to a fixed length. All numbers
 * go through strictInt or intDef.
 */
#include "slip/settings_files.h"

#include <QFileInfo>
#include <QHash>
#include <cstdlib>

#include "platform/files.h"
#include "platform/keyfile.h"

namespace slipfiles {

namespace {

// These names are joined to the caller's folder by files::resolve before any read or write.
const QString kSet2File = QStringLiteral("SET2.ixi");
const QString kSeikyuuFile = QStringLiteral("SEIKYUU.ixi");

// Each read value is cut to this many characters with left() before it is compared or converted;
// with kCutFlag, "[種別]=23" is read as "2".
constexpr int kCutFlag = 1;
constexpr int kCutColor = 20;
constexpr int kCutShort = 5;
// The markup box holds a sign, three integer digits, the point and two decimals: a rate such
// as "123.45" must survive a close and a new start whole.
constexpr int kCutMarkup = 7;
constexpr int kCutGeometry = 4;
constexpr int kCutMode = 10;

// Booleans are written as "1" or "0", and the readers compare against exactly these texts.
QString flag(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

// A value written on one line must not break the file into two lines.
QString oneLine(QString v) {
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v;
}

// The text after the first "=" of the line.
QString afterEquals(const QString& line) {
    // Only the first "=" splits the line, so a value may itself hold "="; a line without "=" gives
    // an empty value.
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

QString columnTextKey(int column) { return QStringLiteral("[文字%1]=").arg(column); }
QString functionKeyKey(int key) { return QStringLiteral("[F%1]=").arg(key); }
// Index 0 gives "[ST7_HINT]=" and index 11 gives "[ST18_HINT]=", which match the key-bar labels
// StaticText7 … StaticText18.
QString hintKey(int index) { return QStringLiteral("[ST%1_HINT]=").arg(index + 7); }

// The colour fields in file order, with their keys.
struct ColorField {
    QString key;
    int ScreenColors::*field = nullptr;  // null for the column text colours
    int column = 0;                      // 1 … 11 for the column text colours
};

// Four named colours come first, then "[文字1]=" … "[文字11]="; set2Lines writes them in this order
// right after "[寸法]=".
QList<ColorField> leadingColorFields() {
    QList<ColorField> f{{QStringLiteral("[色]="), &ScreenColors::focus, 0},
                        {QStringLiteral("[固定]="), &ScreenColors::fixed, 0},
                        {QStringLiteral("[縞]="), &ScreenColors::stripe, 0},
                        {QStringLiteral("[固定Font]="), &ScreenColors::fixedFont, 0}};
    for (int c = 1; c <= 11; ++c) f.append({columnTextKey(c), nullptr, c});
    return f;
}

QList<ColorField> partsColorFields() {
    return {{QStringLiteral("[固定2]="), &ScreenColors::fixed2, 0},
            {QStringLiteral("[縞2]="), &ScreenColors::stripe2, 0},
            {QStringLiteral("[固定Font2]="), &ScreenColors::fixedFont2, 0},
            {QStringLiteral("[color_bar]="), &ScreenColors::colorBar, 0}};
}

// A null field means a column text colour, so column must then lie in 1 … 11 to index columnText.
int& colorRef(ScreenColors& c, const ColorField& f) { return f.field ? c.*(f.field) : c.columnText[f.column - 1]; }
int colorOf(const ScreenColors& c, const ColorField& f) { return f.field ? c.*(f.field) : c.columnText[f.column - 1]; }

// Every key SET2_YOMIKOMI looks for ("[キー]=" is written but not read back).
QStringList set2ReadKeys() {
    QStringList keys{QStringLiteral("[種別]="), QStringLiteral("[寸法]=")};
    for (const ColorField& f : leadingColorFields()) keys << f.key;
    keys << QStringLiteral("[掛率]=") << QStringLiteral("[丸め]=") << QStringLiteral("[Top]=") << QStringLiteral("[Left]=")
         << QStringLiteral("[Height]=") << QStringLiteral("[Width]=");
    for (const ColorField& f : partsColorFields()) keys << f.key;
    keys << QStringLiteral("[Pin]=") << QStringLiteral("[INS_MODE]=");
    for (int k = 1; k <= 12; ++k) keys << functionKeyKey(k);
    for (int i = 0; i < 12; ++i) keys << hintKey(i);
    return keys;
}

// For each key, the values of every line that contains it, in file order.
QHash<QString, QStringList> collectValues(const QStringList& lines, const QStringList& keys) {
    // Every line is tested against every key by substring anywhere in the line, not only at its
    // start; a key that no line holds gets no entry at all.
    QHash<QString, QStringList> values;
    for (const QString& line : lines)
        for (const QString& key : keys)
            if (line.contains(key)) values[key].append(afterEquals(line));
    return values;
}

// Gives nullopt when no line held the key. A cut of 0 keeps the whole value, which the hints use;
// with kCutShort, "[丸め]=123456" gives "12345".
std::optional<QString> lastValue(const QHash<QString, QStringList>& values, const QString& key, int cut) {
    const auto it = values.constFind(key);
    if (it == values.constEnd() || it->isEmpty()) return std::nullopt;
    return cut > 0 ? it->last().left(cut) : it->last();
}

// The colour of the last line whose value converts; false when some line did not convert
// (that line is passed over).
bool readColor(const QHash<QString, QStringList>& values, const QString& key, int& color) {
    // Each line's value is cut to kCutColor characters and converted. Every good line overwrites
    // color, so the last good line wins, while a bad line leaves color alone and clears allGood.
    // An absent key returns true and keeps the default set before.
    const auto it = values.constFind(key);
    if (it == values.constEnd()) return true;
    bool allGood = true;
    for (const QString& raw : *it) {
        if (const auto v = strictInt(raw.left(kCutColor)))
            color = *v;
        else
            allGood = false;
    }
    return allGood;
}

// padded takes its list by value, and a list longer than kSlipColumns is kept whole.
QList<int> padded(QList<int> widths) {
    // A short list gets hidden columns rather than reading past its end.
    while (widths.size() < kSlipColumns) widths.append(-1);
    return widths;
}

bool writeFile(const QString& folder, const QString& name, const QStringList& lines) {
    return files::writeLines(files::resolve(folder, name), lines);
}

ReadStatus readFile(const QString& folder, const QString& name, QStringList& lines) {
    const QString path = files::resolve(folder, name);
    // Anything that is not a regular file, including a folder of that name, counts as missing.
    if (!QFileInfo(path).isFile()) return ReadStatus::Missing;
    bool ok = false;
    lines = files::readLines(path, &ok);
    return ok ? ReadStatus::Read : ReadStatus::Failed;
}

}  // namespace

// A function-local static, made on the first call with the ScreenColors defaults and shared by
// every caller after that.
ScreenColors& programColors() {
    static ScreenColors colors;
    return colors;
}

// Accepts only spaces (not tabs) before the sign, and nothing after the digits. For example, "
// -12" gives -12, "$FF00000F" gives the same int as clBtnFace, and "0x" alone, "+" alone or "12 "
// gives nullopt.
std::optional<int> strictInt(const QString& text) {
    const int n = int(text.size());
    int i = 0;
    while (i < n && text[i] == QLatin1Char(' ')) ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0') && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    if (i >= n) return std::nullopt;
    // Hex values cover the whole 32 bits (system colours have the top bits set).
    const unsigned long long limit = base == 16 ? 0xFFFFFFFFull : negative ? 2147483648ull : 2147483647ull;
    unsigned long long v = 0;
    for (; i < n; ++i) {
        const QChar c = text[i];
        int d;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d = c.unicode() - '0';
        else if (base == 16 && c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            d = c.unicode() - 'a' + 10;
        else if (base == 16 && c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            d = c.unicode() - 'A' + 10;
        else
            return std::nullopt;
        v = v * unsigned(base) + unsigned(d);
        if (v > limit) return std::nullopt;
    }
    if (base == 16) {
        // A hex value is taken as its 32 bits, so "$FFFFFFFF" gives -1; a minus sign negates
        // modulo 2^32, so "-$1" also gives -1.
        const int bits = int(quint32(v));
        return negative ? int(0u - quint32(bits)) : bits;
    }
    return negative ? int(-static_cast<long long>(v)) : int(v);
}

int intDef(const QString& text, int def) {
    const auto v = strictInt(text);
    return v ? *v : def;
}

// Top is compared with the current height, not the stored one, because the size is applied only
// after the position. Example: with a current height of 600 and a work-area height of 1040, Top
// "700" and Height "9999" give top 0 (700 > 600) and height 1040 (9999 > 1040). A Top that is no
// number converts to 0.
QRect SET2_WINDOW_RECT(const StoredGeometry& stored, const QRect& current, const QRect& workArea) {
    int top = 0, left = 0;
    int height = current.height(), width = current.width();
    if (stored.Top) {
        const int v = intDef(*stored.Top, 0);
        top = stored.Top->isEmpty() || std::abs(v) > height ? 0 : v;
    }
    if (stored.Left) {
        const int v = intDef(*stored.Left, 0);
        left = stored.Left->isEmpty() || std::abs(v) > width ? 0 : v;
    }
    auto size = [](const std::optional<QString>& value, int current, int available) {
        // An absent key keeps the current size; a text that is no number converts to 0 and so
        // gives the work-area size.
        if (!value) return current;
        const int v = intDef(*value, 0);
        if (value->isEmpty() || v <= 0 || v > available) return available;
        return v;
    };
    height = size(stored.Height, height, workArea.height());
    width = size(stored.Width, width, workArea.width());
    return QRect(left, top, width, height);
}

Set2ReadResult applySet2Lines(const QStringList& lines, Set2Settings& s, const QRect& workArea) {
    Set2ReadResult result;
    result.status = ReadStatus::Read;

    // Only these fields are reset. PRN_S, Sunpou, KAKERITU, the hints and keyBarFileLabelVisible
    // keep the form's values unless a line sets them.
    s.colors = ScreenColors{};
    s.MARUME = QStringLiteral("0");
    s.AUTO_MODE = false;
    s.INS_MODE = true;
    s.functionKeys.clear();

    const QHash<QString, QStringList> values = collectValues(lines, set2ReadKeys());

    if (const auto v = lastValue(values, QStringLiteral("[種別]="), kCutFlag)) {
        // Only "1", "2" or "3" change the layout; "0" or any other text leaves PRN_S as the form
        // had it.
        if (*v == QLatin1String("1") || *v == QLatin1String("2") || *v == QLatin1String("3")) s.PRN_S = v->toInt();
    }
    if (const auto v = lastValue(values, QStringLiteral("[寸法]="), kCutFlag)) {
        // The file can only clear Sunpou; "1" leaves it as it was.
        if (*v == QLatin1String("0")) s.Sunpou = false;
    }

    QList<ColorField> colorFields = leadingColorFields();
    colorFields += partsColorFields();
    // The colours were reset above, so a key that no line names ends at its default; a key with a
    // failed line is listed once in badColorKeys.
    for (const ColorField& f : colorFields)
        if (!readColor(values, f.key, colorRef(s.colors, f))) result.badColorKeys << f.key;
    // Older files hold silver where the button face is meant.
    if (s.colors.fixed2 == clSilver) s.colors.fixed2 = clBtnFace;

    if (const auto v = lastValue(values, QStringLiteral("[掛率]="), kCutMarkup)) s.KAKERITU = *v;
    if (const auto v = lastValue(values, QStringLiteral("[丸め]="), kCutShort)) s.MARUME = *v;

    // Geometry values are cut to 4 characters, so "12345" is read as "1234" before
    // SET2_WINDOW_RECT sizes the window against s.window.
    StoredGeometry g;
    g.Top = lastValue(values, QStringLiteral("[Top]="), kCutGeometry);
    g.Left = lastValue(values, QStringLiteral("[Left]="), kCutGeometry);
    g.Height = lastValue(values, QStringLiteral("[Height]="), kCutGeometry);
    g.Width = lastValue(values, QStringLiteral("[Width]="), kCutGeometry);
    s.window = SET2_WINDOW_RECT(g, s.window, workArea);

    // Pin is set only by exactly "1", while INS_MODE stays set unless its value is exactly "0".
    if (const auto v = lastValue(values, QStringLiteral("[Pin]="), kCutMode)) s.AUTO_MODE = *v == QLatin1String("1");
    if (const auto v = lastValue(values, QStringLiteral("[INS_MODE]="), kCutMode)) s.INS_MODE = *v != QLatin1String("0");

    // functionKeys was cleared above, so the result is in key order with each key once, taken from
    // its last line; a value that is no number binds menu index 0.
    for (int k = 1; k <= 12; ++k)
        if (const auto v = lastValue(values, functionKeyKey(k), kCutShort)) s.functionKeys.append({k, intDef(*v, 0)});

    for (int i = 0; i < 12; ++i)
        if (const auto v = lastValue(values, hintKey(i), 0)) s.hints[size_t(i)] = *v;

    return result;
}

Set2ReadResult SET2_YOMIKOMI(const QString& folder, Set2Settings& s, const QRect& workArea) {
    QStringList lines;
    const ReadStatus status = readFile(folder, kSet2File, lines);
    if (status == ReadStatus::Read) return applySet2Lines(lines, s, workArea);
    // Missing or unreadable: the defaults alone.
    Set2ReadResult result = applySet2Lines({}, s, workArea);
    result.status = status;
    return result;
}

QStringList set2Lines(const Set2Settings& s) {
    QStringList out;
    out << QStringLiteral("[種別]=") + QString::number(s.PRN_S);
    out << QStringLiteral("[寸法]=") + flag(s.Sunpou);
    for (const ColorField& f : leadingColorFields()) out << f.key + QString::number(colorOf(s.colors, f));
    out << QStringLiteral("[キー]=") + flag(s.keyBarFileLabelVisible);
    // oneLine keeps free text from splitting its line, which would otherwise make the reader see
    // the second half as a line of its own.
    out << QStringLiteral("[掛率]=") + oneLine(s.KAKERITU);
    out << QStringLiteral("[丸め]=") + oneLine(s.MARUME);
    out << QStringLiteral("[Top]=") + QString::number(s.window.top());
    out << QStringLiteral("[Left]=") + QString::number(s.window.left());
    out << QStringLiteral("[Height]=") + QString::number(s.window.height());
    out << QStringLiteral("[Width]=") + QString::number(s.window.width());
    for (const ColorField& f : partsColorFields()) out << f.key + QString::number(colorOf(s.colors, f));
    out << QStringLiteral("[Pin]=") + flag(s.AUTO_MODE);
    out << QStringLiteral("[INS_MODE]=") + flag(s.INS_MODE);
    for (const FunctionKeyBinding& b : s.functionKeys)
        if (b.key >= 1 && b.key <= 12) out << functionKeyKey(b.key) + QString::number(b.menuIndex);
    for (int i = 0; i < 12; ++i) out << hintKey(i) + oneLine(s.hints[size_t(i)]);
    return out;
}

bool SET2_KAKIDASI(const QString& folder, const Set2Settings& s) { return writeFile(folder, kSet2File, set2Lines(s)); }

// For each line, the else-if chain takes only the first key, in this order, that the line
// contains, so one line sets at most one field. "[納品書]=0" matches nothing and leaves the box as it
// was. "[敬称]=2" gives 2, "[敬称]=abc" gives 0, and "[敬称]=1234" is cut to "123".
void applySeikyuuLines(const QStringList& lines, SeikyuuSettings& s) {
    auto selectTax = [&s](bool SeikyuuSettings::*which) {
        s.UTIZEI = s.HIKAZEI = s.SOTOZEI = false;
        s.*which = true;
    };
    for (const QString& line : lines) {
        if (line.contains(QStringLiteral("[納品書]=1")))
            s.NOUHIN = true;
        else if (line.contains(QStringLiteral("[請求書]=1")))
            s.SEIKYUU = true;
        else if (line.contains(QStringLiteral("[受領書]=1")))
            s.JURYOU = true;
        else if (line.contains(QStringLiteral("[伝票控]=1")))
            s.HIKAE = true;
        else if (line.contains(QStringLiteral("[内税]=1")))
            selectTax(&SeikyuuSettings::UTIZEI);
        else if (line.contains(QStringLiteral("[非課税]=1")))
            selectTax(&SeikyuuSettings::HIKAZEI);
        else if (line.contains(QStringLiteral("[外税]=1")))
            selectTax(&SeikyuuSettings::SOTOZEI);
        else if (line.contains(QStringLiteral("[敬称]=")))
            s.KEISYOU = intDef(afterEquals(line).left(3), 0);
        else if (line.contains(QStringLiteral("[A5]=1")))
            s.A5 = true;
        else if (line.contains(QStringLiteral("[2号]=1")))
            s.NIGOU = true;
    }
    // A slip always has a tax mode; with none chosen it is 外税.
    if (!s.UTIZEI && !s.HIKAZEI && !s.SOTOZEI) s.SOTOZEI = true;
}

ReadStatus SEIKYUU_YOMIKOMI(const QString& folder, SeikyuuSettings& s) {
    QStringList lines;
    const ReadStatus status = readFile(folder, kSeikyuuFile, lines);
    // An unread file still goes through applySeikyuuLines with no lines, so the 外税 default is
    // still applied.
    applySeikyuuLines(status == ReadStatus::Read ? lines : QStringList(), s);
    return status;
}

QStringList seikyuuLines(const SeikyuuSettings& s) {
    // applySeikyuuLines matches each line by its key, so reading back does not depend on this
    // order.
    return {QStringLiteral("[納品書]=") + flag(s.NOUHIN), QStringLiteral("[請求書]=") + flag(s.SEIKYUU),
            QStringLiteral("[受領書]=") + flag(s.JURYOU),  QStringLiteral("[伝票控]=") + flag(s.HIKAE),
            QStringLiteral("[内税]=") + flag(s.UTIZEI),    QStringLiteral("[非課税]=") + flag(s.HIKAZEI),
            QStringLiteral("[外税]=") + flag(s.SOTOZEI),   QStringLiteral("[2号]=") + flag(s.NIGOU),
            QStringLiteral("[敬称]=") + QString::number(s.KEISYOU), QStringLiteral("[A5]=") + flag(s.A5)};
}

bool SEIKYUU_KAKIDASI(const QString& folder, const SeikyuuSettings& s) {
    return writeFile(folder, kSeikyuuFile, seikyuuLines(s));
}

// Column 4's visibility comes from the incoming widths, and "[SG1_4_WIDTH]=" is read only when
// column 4 is shown; indexes 0 and 3 are never changed. Example: ruiMode false, w[4] at -1 and no
// keys give w[1] -1, w[2] 537 and w[4] -1.
QList<int> SET_SG1_COL_WIDTH(const QList<int>& widths, bool ruiMode, const QStringList& set2FileLines) {
    QList<int> w = padded(widths);
    auto width = [&set2FileLines](int column, int def) {
        return intDef(keyfile::valueIn(set2FileLines, QStringLiteral("[SG1_%1_WIDTH]=").arg(column)), def);
    };
    w[1] = ruiMode ? width(1, 20) : -1;
    if (w[4] < 0) {
        w[2] = width(2, 537);
    } else {
        w[2] = width(2, 326);
        w[4] = width(4, 210);
    }
    // defaults[c − 5] gives column 5 the width 50 through column 11 the width 39; a key whose
    // value is no number also falls back to it.
    const int defaults[] = {50, 40, 60, 60, 70, 70, 39};
    for (int c = 5; c <= 11; ++c) w[c] = width(c, defaults[c - 5]);
    return w;
}

QList<int> SET_SG1_COL_WIDTH(const QString& folder, const QList<int>& widths, bool ruiMode) {
    QStringList lines;
    // The read status is ignored; a missing file leaves lines empty, so every column takes its
    // default.
    readFile(folder, kSet2File, lines);
    return SET_SG1_COL_WIDTH(widths, ruiMode, lines);
}

namespace {

// Keys of a width setting after "[分類幅]=" and "[品名幅]=", with their columns and defaults.
struct WidthKey {
    const char* key;
    int column;
    int def;
};
// Columns 4 … 11, in the order they are written after "[品名幅]="; indexes 0 and 3 have no width key.
const WidthKey kOtherWidthKeys[] = {{"[寸法幅]=", 4, 210},  {"[数量幅]=", 5, 50},    {"[単位幅]=", 6, 40},
                                    {"[単価幅]=", 7, 60},   {"[原単価幅]=", 8, 60},  {"[金額幅]=", 9, 70},
                                    {"[原価計幅]=", 10, 70}, {"[原価率幅]=", 11, 39}};

}  // namespace

// Any setting other than 2, including 0 and 3, gives file 1.
QString columnWidthFileName(int setting) { return QStringLiteral("SEL_WIDTH%1.ixi").arg(setting == 2 ? 2 : 1); }

QStringList columnWidthLines(const QList<int>& widths, bool ruiMode) {
    const QList<int> w = padded(widths);
    QStringList out;
    // Outside ruiMode the line holds -1, whatever w[1] is.
    out << (ruiMode ? QStringLiteral("[分類幅]=") + QString::number(w[1]) : QStringLiteral("[分類幅]=-1"));
    out << QStringLiteral("[品名幅]=") + QString::number(w[2]);
    for (const WidthKey& k : kOtherWidthKeys) out << QString::fromUtf8(k.key) + QString::number(w[k.column]);
    return out;
}

bool writeColumnWidths(const QString& folder, int setting, const QList<int>& widths, bool ruiMode) {
    return writeFile(folder, columnWidthFileName(setting), columnWidthLines(widths, ruiMode));
}

// The category width affects only "[品名幅]=" lines that come after its own line, and it is
// remembered even when column 1 is hidden. For example, "[分類幅]=40" then "[品名幅]=300" gives column 2
// a width of 300 + 40 + 1 = 341, while the reverse order gives 300. Values are cut to 3
// characters, so "1200" reads as 120.
QList<int> applyColumnWidthLines(const QStringList& lines, const QList<int>& widths, bool ruiMode) {
    QList<int> w = padded(widths);
    int categoryWidth = 0;
    const QString categoryKey = QStringLiteral("[分類幅]=");
    const QString nameKey = QStringLiteral("[品名幅]=");
    for (const QString& line : lines) {
        const QString v = afterEquals(line).left(3);
        // The empty check runs before any key test, so "[品名幅]=" with nothing after it leaves
        // column 2 and the category width alone.
        if (v.isEmpty()) continue;
        if (line.contains(categoryKey)) {
            w[1] = ruiMode ? intDef(v, 20) : -1;
            categoryWidth = intDef(v, 0);
        }
        if (line.contains(nameKey)) {
            w[2] = intDef(v, 305);
            if (categoryWidth > 0) w[2] += categoryWidth + 1;
        }
        for (const WidthKey& k : kOtherWidthKeys)
            if (line.contains(QString::fromUtf8(k.key))) w[k.column] = intDef(v, k.def);
    }
    return w;
}

ReadStatus readColumnWidths(const QString& folder, int setting, QList<int>& widths, bool ruiMode) {
    QStringList lines;
    const ReadStatus status = readFile(folder, columnWidthFileName(setting), lines);
    // Only a file that was read changes widths; Missing and Failed leave them as the caller had
    // them.
    if (status == ReadStatus::Read) widths = applyColumnWidthLines(lines, widths, ruiMode);
    return status;
}

}  // namespace slipfiles
