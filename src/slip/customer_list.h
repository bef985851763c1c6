#pragma once
// The customer list without its window: the grid SG_K and how it is laid out, the load of a
// fiscal year's customer table, the searches, the sort by code, the print marks, the delete
// of a customer with its checks, the notice test, the geometry file KOKYAKU.ixi, the text
// export, and the decisions the window takes (which popup menu, which window a pick goes
// to). Nothing here includes a widget header, so all of it is tested without windows.
//
// Every statement runs through the list's own gateway (tag "KOKYAKU") with its values bound;
// the table name of a fiscal year comes from store::kokyakuTable only. Every message goes
// through DIALOG_CALL with the tag "KOKYAKU".
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/geometry_file.h"
#include "platform/string_grid.h"
#include "slip/slip_data.h"
#include "store/gateway.h"

namespace slip {

// The tag the list's dialogs centre over and under which its window is registered.
inline const QString kKokyakuTag = QStringLiteral("KOKYAKU");
// Geometry file of the window in the settings folder.
inline const QString kKokyakuIni = QStringLiteral("KOKYAKU.ixi");

// Columns of SG_K.
namespace kcol {
constexpr int Code = 0;   // kcode
constexpr int Kana = 1;   // first two CP932 bytes of the reading
constexpr int Name = 2;   // kname1
constexpr int Name2 = 3;  // kname2
constexpr int Zip = 4;
constexpr int Add1 = 5;
constexpr int Add2 = 6;
constexpr int Tel = 7;
constexpr int Spare = 8;  // hidden, holds nothing
constexpr int Mark = 9;   // hidden: "1" = marked for the ledger's range print
constexpr int Count = 10;
}  // namespace kcol

constexpr int kKokyakuStartRows = 24;

// 24 rows, 10 columns, one fixed row and column, the titles and widths of the list.
void setUpKokyakuGrid(StringGrid& g);

// The kana key of a reading: its first two bytes in CP932, never half a character (a reading
// that begins with a double-byte character gives that character alone).
QString kanaKey(const QString& furi);
// "###,###" of a row count: "" for 0, "1,234" for 1234.
QString kokyakuCountText(int count);
// Title of column 2 after a load: "顧客名　　　[ " + count + " 件 ]".
QString kokyakuNameTitle(int count);

// ---- the list's state --------------------------------------------------------------------

// What one window of the list keeps besides its controls.
class CustomerList {
public:
    // `db` is the program's connection (DB_CALL); `settingsFolder` the folder of the key
    // files (CALL_MYDOC_PATH); `databaseFolder` the folder of the database file, where
    // KOKYAKU_NOTFY lies.
    CustomerList(store::Database* db, QString settingsFolder, QString databaseFolder);

    StringGrid SG_K{kcol::Count, kKokyakuStartRows};
    store::SqlGateway gw;
    QString settingsFolder;
    QString databaseFolder;
    // Date and time of the last load that reached the database (days since 1899-12-30 with
    // the time as fraction); 0 before the first.
    double loadTime = 0;
    // Prefix of the table last listed ("" for the live table).
    QString shownPrefix;

    // QKYAKU_ITIRAN: empties rows 1 to the last and lists the customers of the table named by
    // the prefix ("" live, "yyyyMMdd_" an archive year) in reading order with one query. With
    // rows, the grid gets their number + 1 rows; without rows or after a failed query it
    // keeps its row count. The title of column 2 shows the count and the current row returns
    // to where it was (the last row when the grid is now shorter). A prefix that names no
    // customer table: "読み込みができませんでした。(Error=67)", the rows stay emptied and title
    // and load time stay as they were. Returns the number of customers listed, or -1 after
    // that error.
    int QKYAKU_ITIRAN(const QString& prefix);

    // Whether KOKYAKU_NOTFY holds a time later than `since` (a missing, empty or unreadable
    // file, or a value of 0 or below, gives false).
    bool KOKYAKU_NTTFY_TIME(double since) const;

    // First day of the fiscal year ("SELECT MAX(date) ... FROM kaisi_date") as a whole day
    // number; 0 after "会計年度を取得できませんでした。..." when it cannot be read.
    qint64 GET_KAISI_DATE();
    // Closing day of the customer; nullopt when the row is missing or the value is no whole
    // number (silent: the delete says why).
    std::optional<int> GET_SIMEBI(const QString& code);

    // 顧客削除 of one customer: the refusals, the question, the check that no slip and no
    // payment of the customer is dated on or after the fiscal-year start, then the delete. True when the row was deleted; the
    // window then reloads and repositions.
    bool deleteCustomer(const QString& code, const QString& name);
};

// ---- searches ----------------------------------------------------------------------------

// Row of the first cell at or after `fromRow` (to the last row) whose text in `col`
// contains `text`; -1 when none.
int findForward(const StringGrid& g, int col, const QString& text, int fromRow);
// The same from `fromRow` down to row 1.
int findBackward(const StringGrid& g, int col, const QString& text, int fromRow);
// Row of the first row from 1 whose kana key, folded to half-width katakana, begins with the
// key (so ｶ also finds readings beginning ｶﾞ, and readings stored in full width or hiragana
// are found); -1 when none.
int findKana(const StringGrid& g, const QString& halfWidthKey);
// The text a search box searches the list for: one line, control characters removed.
QString listSearchText(const QString& typed);

// Where the current row goes before it settles on a hit, so that rows below the hit show:
// `hit + ahead` when that row comes before the last row, else the hit itself.
int lookAheadRow(const StringGrid& g, int hit, int ahead);

// ---- sort and marks ------------------------------------------------------------------------

// SORT_NUMERIC: the rows whose cell in `col` is a whole number above 0 in ascending order of
// it (equal values keep their order), moved whole into rows 1 onward; the rows below are
// emptied and the others dropped. When no row has such a value: "エラーが発生しました。\r\n
// 処理を中止します。" and the grid stays as it was; false.
bool SORT_NUMERIC(StringGrid& g, int col);

// 全選択 / 全選択解除: column 9 of every row but the title row.
void setAllMarks(StringGrid& g, bool marked);
// Space in the list while the ledger is shown: toggles the mark of the current row and moves
// to the next row when there is one.
void toggleMarkAndAdvance(StringGrid& g);
// Rows marked for the ledger's range print.
int markedCount(const StringGrid& g);

// ---- the window's decisions ----------------------------------------------------------------

enum class KokyakuMenu { None, Slip, Ledger, Aggregation };
// The popup menu attached when the window is shown, by the windows that exist.
KokyakuMenu chooseKokyakuMenu(bool slipWindowVisible, bool ledgerExists, bool statementExists,
                              bool aggregationExists, KokyakuMenu current);

// A window that takes a picked customer. The first target whose `visible` answers true acts;
// without a code it acts only when `withoutCode` (the slip window, which asks first).
struct KokyakuPickTarget {
    QString name;
    std::function<bool()> visible;
    bool withoutCode = false;
    std::function<void(const QString& code, const QString& name)> take;
};
// Index of the target that acted, -1 when none did.
int pickCustomer(const QList<KokyakuPickTarget>& targets, const QString& code, const QString& name);

// The slip window's part of the pick: while it shows a customer name, the question
// "顧客データを読み込みます。\r\n\r\n既存のデータは上書きされます。" first (anything but yes ends
// it, false); then to_ZEPHARO (nothing for an empty code). True when not stopped.
bool pickIntoSlip(SlipContext& c, const QString& code);
// After a delete: the slip window forgets the customer code when it shows the deleted one.
void forgetDeletedCustomer(SlipData& d, const QString& code);
// The payment window's part: code into column 1, name into column 2 of its grid's current
// row; the current column becomes 3, or 1 for the sundry customer.
void pickIntoPaymentGrid(StringGrid& sg1, const QString& code, const QString& name);
// The annual table's part: the row from 2 whose column 1 is the code becomes current (true);
// none: "見つかりませんでした。" (false).
bool pickIntoAnnualGrid(StringGrid& sg1, const QString& code);

// ---- geometry file -------------------------------------------------------------------------

using KokyakuGeometry = geometryfile::Geometry;
// Where the window goes: `start` with KOKYAKU.ixi applied ("[TOP]=" below 0 → 0; "[WIDTH]="
// over 50, at most the work-area width; "[LEFT]=" below 0 → 0 and moved left so that the
// window ends inside the work area; "[HEIGHT]=" over 50, and above the work-area height that
// height with top 0). Keys without a whole number leave their value as it was.
QRect applyKokyakuIni(const QString& settingsFolder, const QRect& start, const QRect& workArea);
// The six lines of the file in their order.
QStringList kokyakuIniLines(const KokyakuGeometry& g);
// Rewrites KOKYAKU.ixi when any of the six values differs from the file's; true when the
// file holds the values afterwards.
bool writeKokyakuIni(const QString& settingsFolder, const KokyakuGeometry& g);

// ---- 顧客リスト出力 -------------------------------------------------------------------------

inline const QString kExportQuestion = QStringLiteral("顧客リストをテキスト(TAB区切り)ファイルに出力します。");
// The lines of the export: a title line, then one line per listed customer (rows with a
// code), fields code, name, name 2, postcode, address, address 2, telephone,
// separated by TAB (TAB, CR and LF inside a field become blanks).
QStringList exportLines(const StringGrid& g);
// Writes them as CP932 text with CR LF; false when the file cannot be written.
bool writeExport(const QString& path, const StringGrid& g);

}  // namespace slip
