#pragma once
// The files of the older products: invoice files (*.419, *.321), estimate files (*.qvm,
// *.115), settings files and class and parts lists, read or recognised without widgets; the
// date normalisation of the invoice files; and the copy that never leaves half a file and
// never copies a file onto itself.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace conversion {

enum class OldKind { None, Invoice419, Invoice321, EstimateQvm, Estimate115 };
// The kind of an older file, from the extension of its name alone (exactly ".419", ".321",
// ".qvm" or ".115"); the folders of the path play no part.
OldKind kindOf(const QString& path);
inline bool isInvoice(OldKind k) { return k == OldKind::Invoice419 || k == OldKind::Invoice321; }
inline bool isEstimate(OldKind k) { return k == OldKind::EstimateQvm || k == OldKind::Estimate115; }

// An invoice file's header and its detail-row lines.
struct OldInvoice {
    QString NAME1, ADD1, ADD2, YUBIN, date, NAME2, KEISYOU, Tel, Tanto, OLD_NUM;
    std::optional<int> taxMode;  // 0 外税, 1 内税, 2 非課税; none: the mode stays as it is
    QStringList rows;            // line 14 to the end
};
// An estimate file: its customer name, its tax and rounding modes and its rows, each already
// placed as slip grid columns 0 to 8 (fields 0, 1 and 7 to 13).
struct OldEstimate {
    QString NAME1;
    int taxMode = 0;    // 0 外税, 1 内税, 2 非課税
    int rounding = 0;   // line 18 read as a whole number (non-numeric text counts as 0)
    QList<QStringList> rows;
};

// Reads an older file whole. A file that cannot be read or that is not text (it holds a NUL
// or other control bytes) gives nothing and sets `error` to the message to show. Lines
// missing at the end read as empty.
std::optional<OldInvoice> readInvoice(const QString& path, QString* error = nullptr);
std::optional<OldEstimate> readEstimate(const QString& path, QString* error = nullptr);
// "[ name ] は読み込めませんでした。"
QString unreadableMessage(const QString& path);

// Texts of the modes: "外税", "内税", "非課税"; "切り捨て", "切り上げ", "四捨五入" or "".
QString taxText(int mode);
QString roundingText(int value);

// The date text of an invoice file made readable: with "-" or "/" and a fifth character that
// is not `sep`, every "-" and "/" becomes `sep`; otherwise a text with exactly two "." has its
// dots replaced by `sep`.
QString normaliseDateText(const QString& text, QChar sep = QLatin1Char('/'));
// The normalised text as a date: year, month and day separated by "/"; a year of one or two
// digits lies within 50 years of `today`. Nothing when the text names no valid date.
std::optional<QDate> parseOldDate(const QString& normalised, const QDate& today = QDate::currentDate());

// The settings files of the older product that this program reads under the converted name:
// the .INI files PANTI, 36GYO_YOHAKU, HATTYU, SASIDASI, SEIKYUU, YUBIN, ZEI_TEXT, PAPER,
// _PRINT2 and n_PRINT2, SEL_* and PRINT*; every .PRN file; KEISYOU.LST and TANTO.LST. Any case.
bool isSettingsFile(const QString& fileName);
// The name a settings file is copied under: ".INI" (any case) becomes ".ixi", the rest of the
// name keeps its case.
QString convertedSettingsName(const QString& fileName);
// Files of this program that a conversion never replaces (any case): NETWORK.ixi, SET2.ixi,
// USED_TIME.ixi, PRINT.BAK.
bool isProtectedName(const QString& fileName);
// Class and parts lists: extension ".LST" and a name beginning with "BUMON" or "BUHIN" (any case).
bool isPartsListFile(const QString& fileName);

enum class CopyResult { Copied, SameFile, Failed };
// Copies `source` to `target` through a temporary file beside the target that is renamed
// over it. A target that is the source itself (after links and "..") is never touched.
CopyResult copyFile(const QString& source, const QString& target);
// Whether both paths name the same existing file or folder.
bool sameFile(const QString& a, const QString& b);

}  // namespace conversion
