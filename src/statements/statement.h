#pragma once
// The statement window's computation without widgets: one customer, one month (or an own date
// range) of a fiscal year, its billing period, detail rows in the grid SG0, the six amounts and
// the fiscal-year switches. The window TSEQ holds the controls; it copies the user's inputs
// into the fields below as they change and shows the fields after every operation.
//
// Every computation goes through SEQ_CALL: customer read, period, grid fill, period sums,
// carried-forward balance. A computation that fails anywhere leaves the amounts empty and
// `complete` false, so nothing half-computed is ever printed.
#include <QString>
#include <array>
#include <functional>

#include "platform/money.h"
#include "statements/periods.h"
#include "store/gateway.h"
#include "store/records.h"

class StringGrid;

namespace statements {

// Columns of the statement grid.
namespace seqcol {
constexpr int No = 0, Date = 1, Slip = 2, Marker = 3, Name = 4, Size = 5, Qty = 6, Unit = 7, Price = 8,
              Cost = 9, Amount = 10, CostTotal = 11, Rate = 12, Hidden = 13;
constexpr int Count = 14;
}  // namespace seqcol

// Markers of the row kinds in column 3.
inline const QString kTaxRowMarker = QStringLiteral("999998");
inline const QString kTotalRowMarker = QStringLiteral("9999999");
inline const QString kTotalRowText = QStringLiteral("-　伝　票　計　-");
inline const QString kCarriedRowText = QStringLiteral("繰　越　額");

// The 5 % tax of a lump-sum period total by the customer's rounding mode: 0 切り捨て,
// 1 切り上げ, any other value 四捨五入 (half away from zero).
Money lumpSumTax(const Money& taxable, std::uint8_t hasuu);

// The text of a tax row's name cell by the slip's tax mode ("0", "1", other) and tax; empty
// for a non-taxable slip of a customer whose own tax mode is 2.
QString taxRowText(const QString& slipZeisyori, const QString& zei, std::uint8_t customerZeisyori);

class StatementCore {
public:
    // `db`: the program's connection; `settingsFolder`: where PRINT.ixi and the state files
    // lie; `SG0`: the statement grid (not owned).
    StatementCore(store::Database* db, const QString& settingsFolder, StringGrid* SG0);

    store::SqlGateway gw;
    QString MYDOC_PATH;
    StringGrid* SG0;

    // ---- what the window shows ------------------------------------------------------------
    QString KCODE, KNAME, SIME, SZAN, ZEISYORI, CenterEdit2;
    std::array<QString, 6> KIN;  // KIN_1 .. KIN_6, plain decimal texts
    QString DATE1, DATE2;
    QString BEGIN_TXT, END_TXT;

    // ---- the user's choices -----------------------------------------------------------------
    int SEL_MONTH = 1;  // 0 when no month button is down
    bool KURI_CHK = false;
    bool CUSTOM_DATE = false;
    qint64 DTP1 = 0, DTP2 = 0;
    bool CheckBox1 = false;  // 支払日なし
    qint64 DTP5 = 0;         // payment date
    bool DATE_CHECK = false;  // 発行日なし
    qint64 DTP6 = 0;          // issue date

    // ---- the fiscal year ------------------------------------------------------------------
    qint64 DTP_BEGIN = 0, DTP_END = 0;
    int NENDO_OFFSET = 0;
    QString NENDO_PREFIX;
    bool archivedYear() const { return NENDO_OFFSET != 0; }

    // ---- results of the last computation ------------------------------------------------------
    store::KyakuRec kyaku;  // the statement customer record
    qint64 KIKAN_BEGIN = 0, KIKAN_END = 0;
    std::array<Period, 12> KIKAN_TABLE{};
    // The amounts as money values (valid while `complete`).
    std::array<Money, 6> amounts{};
    // True only while the boxes show a whole computation of the customer in KCODE.
    bool complete = false;

    // The customer list is reloaded from the shown year's table ("" the current one).
    std::function<void(const QString& prefix)> reloadCustomerList;
    // Beeps of the year switches.
    std::function<void()> beep;

    // ---- operations ---------------------------------------------------------------------------
    // Reads the fiscal year from kaisi_date; false (after the notice) when it has none.
    bool readFiscalYear();
    // The statement of one customer code.
    void SEQ_CALL(const QString& code);
    bool GET_KOKYAKU_READ_Rec(const QString& code, bool show);
    void KIKAN_MONTH();
    bool DATA_to_SG0(qint64 code);
    bool KIKAN_KINGAKU(qint64 code);
    bool QKEISAN(qint64 code, int j);
    // Position of SEL_MONTH in the fiscal year, 1 .. 12.
    int monthPosition() const;
    bool carriedForward() const { return !KURI_CHK && !CUSTOM_DATE; }

    // Window actions that change what is computed.
    void clearAmounts();
    void SG_CLEAR();                  // data cells from column 1, row 1
    void monthChosen(int month);      // a month button
    void setKuriChk(bool on);         // 繰越OFF (runs its handler on a change only)
    void customDateToggled(bool on);  // 任意の日付を使う released with the mouse
    // Year switches; `visibleRows` sizes the reset grid (grid height div row height + 2).
    bool previousYear(int visibleRows);
    bool nextYear(int visibleRows);
    // Switch to the archived year whose first day reads `yearText` ("yyyy/MM/dd"). False after
    // its notice, or silently (with *silentError) when the text holds no year.
    bool NENDO_HENKOU(const QString& yearText, bool* silentError = nullptr);

    // ---- state files --------------------------------------------------------------------------
    // 前回データ: restores SEQ.SET and computes the saved customer.
    void SET_READ();
    // SEQ2.SET at the first activation: 繰越OFF and 支払日なし.
    void SET_READ2();
    bool SET_HOZON() const;
    bool SET_HOZON2() const;

private:
    // Runs a query through the gateway and takes its rows; nullopt unless it yielded rows.
    std::optional<store::SqlTable> rowsOf(const QString& sql, const QVariantList& params, int* result = nullptr);
    // Runs `f`, which changes cells but not the row count, with the grid's signals held, then
    // tells the view once.
    void withGridQuiet(const std::function<void()>& f);
    void switchYear(int offset, const QString& prefix);
    void resetGrid(int rows);
    QString printKey(const QString& key) const;
};

}  // namespace statements
