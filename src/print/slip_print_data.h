#pragma once
// What the full-page slip layouts print: the slip as the main window shows it (header fields,
// ticked document kinds, tax and rounding modes, the detail grid, totals of the last
// recalculation, the logo) and the print settings of PRINT.ixi. The main window fills this
// from its controls; the layouts read nothing else.
#include <QDate>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/money.h"
#include "platform/picture.h"

class StringGrid;

// The values of PRINT.ixi, read once per print run. Lookups follow the key-file reader: the
// value after the key on the first line that contains it, at most 200 bytes, untrimmed, ""
// when missing.
class PrintSettings {
public:
    PrintSettings() = default;
    // Reads PRINT.ixi of the settings folder (any case of the name); empty when missing.
    static PrintSettings load(const QString& folder);
    static PrintSettings fromLines(const QStringList& lines);

    QString value(const QString& key) const;
    // Tolerant number readers: empty or non-numeric gives the default.
    int intValue(const QString& key, int def) const;
    double floatValue(const QString& key, double def) const;
    // Sets a key (replacing the first line that holds it, else appending a line).
    void set(const QString& key, const QString& value);
    const QStringList& lines() const { return lines_; }

private:
    QStringList lines_;
};

// Document kinds, in printing order.
namespace slipkind {
constexpr int NOUHIN = 1;   // 納品書
constexpr int SEIKYUU = 2;  // 請求書
constexpr int JURYOU = 3;   // 受領書
constexpr int HIKAE = 4;    // 伝票控
constexpr int HATYUU = 5;   // 発注書 (caption of its box)
constexpr int IRAI = 6;     // 見積依頼書 (caption of its box)
}  // namespace slipkind

struct SlipPrintData {
    // The settings folder: PRINT24.ixi, the margin files.
    QString settingsFolder;
    // PRINT.ixi.
    PrintSettings settings;

    // Header of the slip.
    QString OLD_NUM;  // old slip number; printed instead of the number when set
    QString Bangou;   // slip number
    QDate DTP1;       // slip date
    bool DATE_CHECK = false;  // 日付なし: print without the date digits
    QString YUBIN;
    QString ADD1;
    QString ADD2;
    QString NAME1;
    QString NAME2;
    QString KEISYOU;

    // Ticked document kinds and the captions of the two boxes whose captions are settings.
    bool NOUHIN = false;
    bool SEIKYUU = false;
    bool JURYOU = false;
    bool HIKAE = false;
    bool HATYUU = false;
    bool IRAI = false;
    QString HATYUU_CAPTION = QStringLiteral("発注書");
    QString IRAI_CAPTION = QStringLiteral("見積依頼書");

    // Tax mode (exactly one is meant to be ticked), rounding and options.
    bool SOTOZEI = true;
    bool UTIZEI = false;
    bool HIKAZEI = false;
    std::uint8_t HASUU_MODE = 0;
    bool ZERO_PRINT = false;
    bool Sunpou = false;  // print the shape and size texts

    // Totals of the last recalculation.
    Money SUM_GOUKEI;
    Money SUM_KAZEI;
    Money SUM_ZEI;
    Money SUM_ZEINUKI;
    Money SUM_GENKA;

    // The slip grid: SG1[r] holds the cells of grid row r (row 0 is the title row), so the
    // grid's RowCount is SG1.size() and the lines are rows 1 to RowCount - 1.
    QList<QStringList> SG1;
    int LAST_GYO = 0;  // last used line

    Picture LOGO_PIC;  // null: no logo

    int RowCount() const { return int(SG1.size()); }
    QString cell(int col, int row) const;
    void setGrid(const StringGrid& grid);
    // Digits of the ticked kinds in printing order ("124").
    QString kinds() const;
};
