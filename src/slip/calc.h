#pragma once
// Arithmetic of the sales slip: line amounts, line costs and rates of the detail grid, the
// slip totals, the 5 % consumption tax under the slip's tax and rounding modes, the texts of
// the total box and the status bar, the small numeric helpers that windows and print layouts
// share, and the conversion of unit prices from cost prices by a markup rate.
//
// No widgets here: the main window reads its controls into KeisanSettings, calls Keisan on its
// grid and copies KeisanResult into its controls and fields.
#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "platform/money.h"

class StringGrid;

// Columns of the slip grid that the arithmetic reads and writes.
namespace slipcol {
constexpr int NonTaxable = 3;  // "1" excludes the line from the taxable total
constexpr int Quantity = 5;
constexpr int UnitPrice = 7;
constexpr int CostPrice = 8;
constexpr int Amount = 9;   // 金額
constexpr int Cost = 10;    // 原価計
constexpr int Rate = 11;    // 原価率 or 利益率
}  // namespace slipcol

// Rounding modes (`hasuu`).
namespace hasuu {
constexpr std::uint8_t Kirisute = 0;  // 切り捨て: toward zero
constexpr std::uint8_t Kiriage = 1;   // 切り上げ: up (toward minus infinity for a negative quantity)
constexpr std::uint8_t Sisyagonyu = 2;  // 四捨五入: half away from zero
}  // namespace hasuu

// What Keisan reads from the main window besides the grid.
struct KeisanSettings {
    // Tax mode boxes of the slip. Exactly one is meant to be ticked; with none ticked the
    // slip counts as 外税.
    bool SOTOZEI = true;   // 外税伝票: tax added
    bool UTIZEI = false;   // 内税伝票: tax included
    bool HIKAZEI = false;  // 非課税伝票: no tax
    std::uint8_t HASUU_MODE = hasuu::Kirisute;
    bool ZERO_PRINT = false;  // zeros are kept (and a rounded "0" is shown)
    bool RIEKI_MODE = false;  // column 11 and the rate panel show 利益率 instead of 原価率

    // Called at every product of the current row that fails ("桁オーバーです。") while the
    // current cell lies in column 5, 7 or 8, after that cell was emptied. The window empties its numeric
    // editor, beeps and shows the message. When unset, the message is shown here through
    // dialogs::notice.
    std::function<void()> onDigitOverflow;
    // Called once at the end of a recalculation in which lines other than the typed one
    // (`overflowRows`) failed; their cells are left as they are. When unset,
    // onDigitOverflow is called (or the message shown) once instead.
    std::function<void(const QList<int>& overflowRows)> onOtherRowOverflow;
};

struct KeisanResult {
    Money SUM_GOUKEI;   // 金額 total
    Money SUM_KAZEI;    // taxable total
    Money SUM_ZEI;      // tax of the slip
    Money SUM_ZEINUKI;  // total before tax
    Money SUM_GENKA;    // cost total
    QString TOTALKIN;   // text of the total box: "\" + amount + " ", empty for 0
    // Texts of the status bar panels by panel index; Keisan fills 2 to 6 (tax, total, cost
    // total, gross profit, rate) and leaves the others empty.
    std::array<QString, 8> panels;
    int digitOverflows = 0;  // products that failed during this recalculation
    QList<int> overflowRows;  // failed lines other than the one being typed, in row order
};

// Recomputes columns 9 to 11 of every used row, the totals and the texts. Rows after the last
// row that holds anything in columns 1 to 11 are empty and stay untouched, so the cost follows
// the slip's own lines, not the grid's row count.
KeisanResult Keisan(StringGrid& SG1, const KeisanSettings& settings);

// Half away from zero: the whole part of x + 0.5 (x >= 0) or of x - 0.5 (x < 0).
std::int64_t Roundoff(long double x);
// 5 % of x rounded up: ceiling of x * 0.05 for x >= 0, floor for x < 0.
std::int64_t Ceil_New(long double x);

// The numeric-text test: not empty; only digits, "." and "-", the "-" only first.
bool MOJITOKAZU(const QString& text);

// The number the text denotes, else the default.
long double STR_TO_FLOAT_DEF(const QString& text, long double def);

// Rounded product of a quantity text and a price text (line amount / line cost). Empty when
// either text is "-", when a text is not a number or the product leaves the money range (then
// *overflow is set), and under !zeroPrint for a result of "0".
QString KAKEZAN(const QString& quantity, const QString& price, std::uint8_t hasuuMode, bool zeroPrint,
                bool* overflow = nullptr);

// Percentage numerator / denominator x 100 cut after the first decimal; empty for an empty
// text, a denominator "0", a text that is not a number, and results below 0.09 or above 999.9.
QString WARIZAN(const QString& numerator, const QString& denominator);

// The 5 % tax of an amount by the rounding mode; 0 under any other mode value.
Money ZEIKIN2(const Money& amount, std::uint8_t hasuuMode);
// The same with thousands separators and no decimals; "0" under any other mode value.
QString ZEIKIN(const Money& amount, std::uint8_t hasuuMode);
// total + the tax of the taxable base, with thousands separators and no decimals; "0" under
// any other mode value.
QString KOMI(const Money& total, const Money& taxableBase, std::uint8_t hasuuMode);
// The current rounding mode of the slip.
inline std::uint8_t KIRISUTE_CALL(const KeisanSettings& s) { return s.HASUU_MODE; }

// ---- Markup conversion (掛率) -----------------------------------------------------------

struct MarkupRowResult {
    enum Status { Skipped, Converted, Failed } status = Skipped;
    QString unitPrice;  // Converted: the new unit price
    QString error;      // Failed: the message to show
};

// The unit price for a cost price by the markup rate (text of KAKERITU) and the rounding digit
// (text of MARUME: empty = two decimals cut, "0" = whole part, "1".."9" = that many zeros at
// the end unless that falls below the cost). A cost price that is empty or a single blank is
// skipped. `row` only names the line in error messages.
MarkupRowResult markupUnitPrice(const QString& costPrice, const QString& KAKERITU, const QString& MARUME, int row);

// What the markup commands read from the main window.
struct MarkupContext {
    bool windowShown = true;      // N24Click does nothing while the main window is hidden
    bool cellEditorOpen = false;  // N24Click: a cell editor of the grid is open
    QString KAKERITU;             // text of the 掛率 box
    QString MARUME;               // text of the 丸め桁 box
    // KAKERITU_ALL: moves the focus to the customer name box (closing any cell editor)
    // before the rows are converted.
    std::function<void()> closeCellEditors;
};

struct MarkupResult {
    bool recalculated = false;  // Keisan ran: `totals` holds the new totals
    bool setEditFlag = false;   // the slip changed: the window sets EDIT_FLG (and beeps)
    int converted = 0;          // rows whose unit price was written
    KeisanResult totals;
};

// 掛率 on the current row of the grid. Guards and the question go through the message
// dialog. On success the window puts the new unit price into its numeric editor when the
// current column is 7, copies the totals, beeps and sets EDIT_FLG.
MarkupResult N24Click(StringGrid& SG1, const KeisanSettings& settings, const MarkupContext& ctx);

// 掛率一括: every row of the grid.
MarkupResult KAKERITU_ALL(StringGrid& SG1, const KeisanSettings& settings, const MarkupContext& ctx);
