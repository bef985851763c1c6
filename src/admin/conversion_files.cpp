/*
 * Reads and recognises the older products' files without widgets. readOldLines rejects non-text
 * bytes, decodes cp932 and splits the text into lines. The two readers then pick fields by 1-based
 * line number through lineAt, where missing lines read empty. Name helpers classify files by their
 * uppercased extension and base, and the mode helpers turn numbers into texts. Dates are
 * normalised first and then parsed. copyFile refuses a copy onto the source itself, then reads the
 * source whole and hands it to files::writeWhole.
 */
#include "admin/conversion_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/cp932.h"
#include "platform/files.h"
#include "slip/row_line.h"

namespace conversion {

namespace {

// Uses only the file name, so dots in folder names never count. The dot is kept and only the last
// one counts: "a.b.LST" gives ".LST", and a name with no dot gives "".
QString suffixOf(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

// Takes a bare file name: "KEISYOU.LST" gives "KEISYOU".
QString baseOf(const QString& fileName) {
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

// The lines of an older file, or nothing when it cannot be read or holds bytes no text file
// of the older products holds.
std::optional<QStringList> readOldLines(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = unreadableMessage(path);
        return std::nullopt;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error) *error = unreadableMessage(path);
        return std::nullopt;
    }
    // Any byte below 0x20 other than CR, LF and tab rejects the whole file. Bytes of 0x80 and
    // above go on to the cp932 decoding.
    for (const char ch : bytes) {
        const unsigned char b = static_cast<unsigned char>(ch);
        if (b < 0x20 && b != '\r' && b != '\n' && b != '\t') {
            if (error) *error = unreadableMessage(path);
            return std::nullopt;
        }
    }
    // "\r\n" is tried first, so a CRLF is one break. For example, "a\r\nb\r\n" splits into "a",
    // "b" and "".
    QStringList lines = cp932::decode(bytes).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // The line break that ends the last line starts no further line.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Lines are numbered from 1, and any number outside 1 to size reads as "".
QString lineAt(const QStringList& lines, int n) { return n >= 1 && n <= lines.size() ? lines.at(n - 1) : QString(); }

}  // namespace

OldKind kindOf(const QString& path) {
    const QString s = suffixOf(path);
    // The comparison is case-sensitive, so ".QVM" gives None.
    if (s == QLatin1String(".419")) return OldKind::Invoice419;
    if (s == QLatin1String(".321")) return OldKind::Invoice321;
    if (s == QLatin1String(".qvm")) return OldKind::EstimateQvm;
    if (s == QLatin1String(".115")) return OldKind::Estimate115;
    return OldKind::None;
}

QString unreadableMessage(const QString& path) {
    return QStringLiteral("[ ") + QFileInfo(path).fileName() + QStringLiteral(" ] は読み込めませんでした。");
}

std::optional<OldInvoice> readInvoice(const QString& path, QString* error) {
    const OldKind kind = kindOf(path);
    if (!isInvoice(kind)) {
        if (error) *error = unreadableMessage(path);
        return std::nullopt;
    }
    const auto lines = readOldLines(path, error);
    if (!lines) return std::nullopt;
    // A .321 file yields only the name, date, Tel, Tanto and OLD_NUM lines. Address, postcode,
    // NAME2, KEISYOU and tax mode are read only from .419.
    const bool full = kind == OldKind::Invoice419;
    OldInvoice v;
    v.NAME1 = lineAt(*lines, 1);
    if (full) {
        v.ADD1 = lineAt(*lines, 2);
        v.ADD2 = lineAt(*lines, 3);
        v.YUBIN = lineAt(*lines, 4);
    }
    v.date = lineAt(*lines, 5);
    if (full) {
        v.NAME2 = lineAt(*lines, 6);
        v.KEISYOU = lineAt(*lines, 8);
        const QString t = lineAt(*lines, 10);
        // Only "", "0", "1" and "2" set a mode. Any other text, like every .321 file, leaves
        // taxMode empty.
        if (t.isEmpty() || t == QLatin1String("0"))
            v.taxMode = 0;
        else if (t == QLatin1String("1"))
            v.taxMode = 1;
        else if (t == QLatin1String("2"))
            v.taxMode = 2;
    }
    v.Tel = lineAt(*lines, 9);
    v.Tanto = lineAt(*lines, 12);
    v.OLD_NUM = lineAt(*lines, 13);
    // Every line from 14 on is a row; with 13 lines or fewer there are no rows.
    for (int n = 14; n <= lines->size(); ++n) v.rows << lines->at(n - 1);
    return v;
}

std::optional<OldEstimate> readEstimate(const QString& path, QString* error) {
    const OldKind kind = kindOf(path);
    if (!isEstimate(kind)) {
        if (error) *error = unreadableMessage(path);
        return std::nullopt;
    }
    const auto lines = readOldLines(path, error);
    if (!lines) return std::nullopt;
    OldEstimate v;
    v.NAME1 = lineAt(*lines, 1);
    v.taxMode = 0;
    if (lineAt(*lines, 15).trimmed() == QLatin1String("1")) v.taxMode = 1;
    if (lineAt(*lines, 16).trimmed() == QLatin1String("1")) v.taxMode = 2;
    bool ok = false;
    const int r = lineAt(*lines, 18).trimmed().toInt(&ok);
    // Numbers other than 0 to 2 are kept here, and roundingText turns them into "".
    v.rounding = ok ? r : 0;
    const int first = kind == OldKind::Estimate115 ? 28 : 21;
    for (int n = first; n <= lines->size(); ++n) {
        const QStringList f = SplitRowLine(lines->at(n - 1));
        // Short rows are padded with "", so each row has exactly nine columns.
        auto field = [&f](int i) { return i < f.size() ? f.at(i) : QString(); };
        QStringList cols{field(0), field(1)};
        for (int i = 7; i <= 13; ++i) cols << field(i);
        v.rows << cols;
    }
    return v;
}

QString taxText(int mode) {
    switch (mode) {
    case 1: return QStringLiteral("内税");
    case 2: return QStringLiteral("非課税");
    default: return QStringLiteral("外税");
    }
}

QString roundingText(int value) {
    switch (value) {
    case 0: return QStringLiteral("切り捨て");
    case 1: return QStringLiteral("切り上げ");
    case 2: return QStringLiteral("四捨五入");
    default: return QString();
    }
}

QString normaliseDateText(const QString& text, QChar sep) {
    QString s = text;
    const bool hasSeparator = s.contains(QLatin1Char('-')) || s.contains(QLatin1Char('/'));
    // With sep "/", "12-3-4" becomes "12/3/4" because its fifth character is "-". "1234/5-6"
    // already has "/" there and stays unchanged, keeping its "-". "12.3.4" becomes "12/3/4".
    if (hasSeparator && (s.size() < 5 || s.at(4) != sep)) {
        s.replace(QLatin1Char('-'), sep);
        s.replace(QLatin1Char('/'), sep);
    } else if (!hasSeparator && s.count(QLatin1Char('.')) == 2) {
        s.replace(QLatin1Char('.'), sep);
    }
    return s;
}

std::optional<QDate> parseOldDate(const QString& normalised, const QDate& today) {
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,4})/(\\d{1,2})/(\\d{1,2})\\s*$"));
    const auto m = form.match(normalised);
    if (!m.hasMatch()) return std::nullopt;
    const QString ys = m.captured(1);
    // A three-digit year is rejected outright.
    if (ys.size() == 3) return std::nullopt;
    int y = ys.toInt();
    if (ys.size() <= 2) {
        // The century that brings the year closest to today's, as two-digit years were read.
        const int base = today.year() - 50;
        y += (base / 100) * 100;
        if (y < base) y += 100;
    }
    const QDate d(y, m.captured(2).toInt(), m.captured(3).toInt());
    // Rejects impossible values such as month 13 or day 31 in a thirty-day month.
    if (!d.isValid()) return std::nullopt;
    return d;
}

bool isSettingsFile(const QString& fileName) {
    const QString upper = fileName.toUpper();
    const QString ext = suffixOf(upper);
    const QString base = baseOf(upper);
    if (upper == QLatin1String("KEISYOU.LST") || upper == QLatin1String("TANTO.LST")) return true;
    // Any .PRN file with a non-empty base qualifies; a file named only ".PRN" does not.
    if (ext == QLatin1String(".PRN")) return !base.isEmpty();
    if (ext != QLatin1String(".INI")) return false;
    static const QStringList known{QStringLiteral("PANTI"),   QStringLiteral("36GYO_YOHAKU"), QStringLiteral("HATTYU"),
                                   QStringLiteral("SASIDASI"), QStringLiteral("SEIKYUU"),     QStringLiteral("YUBIN"),
                                   QStringLiteral("ZEI_TEXT"), QStringLiteral("PAPER"),       QStringLiteral("_PRINT2")};
    if (known.contains(base)) return true;
    // Covers n_PRINT2: any eight-character base ending in "_PRINT2", such as "3_PRINT2".
    if (base.size() == 8 && base.mid(1) == QLatin1String("_PRINT2")) return true;
    return base.startsWith(QLatin1String("SEL_")) || base.startsWith(QLatin1String("PRINT"));
}

QString convertedSettingsName(const QString& fileName) {
    // "setup.Ini" becomes "setup.ixi". Only the extension is changed, and it is always lowercase.
    if (suffixOf(fileName).toUpper() == QLatin1String(".INI")) return baseOf(fileName) + QStringLiteral(".ixi");
    return fileName;
}

bool isProtectedName(const QString& fileName) {
    static const QStringList names{QStringLiteral("NETWORK.IXI"), QStringLiteral("SET2.IXI"),
                                   QStringLiteral("USED_TIME.IXI"), QStringLiteral("PRINT.BAK")};
    // Compared uppercased, so "Set2.ixi" is protected as well.
    return names.contains(fileName.toUpper());
}

bool isPartsListFile(const QString& fileName) {
    const QString upper = fileName.toUpper();
    return suffixOf(upper) == QLatin1String(".LST") &&
           (upper.startsWith(QLatin1String("BUMON")) || upper.startsWith(QLatin1String("BUHIN")));
}

bool sameFile(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    // A path that does not exist has an empty canonical path, so a target not yet created never
    // counts as the same file.
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

CopyResult copyFile(const QString& source, const QString& target) {
    // Checked before opening, so a file is never written onto itself.
    if (sameFile(source, target)) return CopyResult::SameFile;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return CopyResult::Failed;
    const QByteArray bytes = in.readAll();
    // A read error returns before anything is written, leaving the target untouched.
    if (in.error() != QFileDevice::NoError) return CopyResult::Failed;
    return files::writeWhole(target, bytes) ? CopyResult::Copied : CopyResult::Failed;
}

}  // namespace conversion
