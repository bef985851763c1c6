#pragma once
// The billing statement on paper: page 1 with the letterhead, the period box, the seal boxes,
// the amounts block and 31 rows of the statement grid; 41 rows on every later page; every
// statement page followed by its copy page (控). Drawn on the logical page of 2878 × 4066
// units through the page scale, the same for the printer and the preview.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

#include "platform/canvas.h"
#include "platform/money.h"
#include "platform/print_units.h"
#include "store/records.h"

class TPrintPreview;

namespace statements {

class StatementCore;

// Everything a printed statement reads, taken from the window as the last computation left it.
struct StatementPrintData {
    QString settingsFolder;
    QList<QStringList> rows;     // SG0, row 0 the captions
    std::array<Money, 6> KIN{};  // the amount boxes (a text that is not a number is 0)
    QString ZEISYORI;
    bool CUSTOM_DATE = false, KURI_CHK = false;
    bool CheckBox1 = false;  // 支払日なし
    bool DATE_CHECK = false;  // 発行日なし
    qint64 KIKAN_BEGIN = 0, KIKAN_END = 0, DTP5 = 0, DTP6 = 0;
    store::KyakuRec kyaku;
    bool Sunpou = true;  // the slip window's 形状・寸法 box
    QString number;      // the statement number
    bool preview = false;
};
StatementPrintData printDataOf(const StatementCore& c, bool Sunpou);

// The last used row (END_GYO) and the page total: 1 up to 31 rows, then one page per 41.
int lastUsedRow(const QList<QStringList>& rows);
int pageTotal(int lastUsed);

// The period text: "yyyy年M月d日～yyyy年M月d日", or the era form "gge年M月d日".
QString periodText(qint64 first, qint64 last, bool era);
QString dateText(qint64 day, bool era);

// Texts of the amounts block: "%10.n" padded or "▲" and the absolute value; the tax cell of a
// 内税 statement in parentheses; the total after "\".
QString amountText(const Money& v);
QString innerTaxText(const Money& v);
QString totalText(const Money& v);

// Draws every page; nextPage() between pages.
void DrawStatement(const StatementPrintData& d, const printunits::PageScale& scale, PageTarget& target);

}  // namespace statements
