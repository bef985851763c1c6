#pragma once
// Receipts of the slip window: the receipt with its copy (one A4 sheet cut in two, or two A5
// pages) and the small receipt (counterfoil and receipt proper at the top of an A4 sheet),
// each as a printer routine and a preview twin that records into the window's page store, and
// the receipt button's preview command.
//
// The layouts read the slip as the main window shows it (SlipPrintData) plus the few values
// of the slip window that the list-style slips do not need; they never touch the database.
#include <QString>
#include <functional>
#include <optional>

#include "platform/canvas.h"
#include "platform/print_units.h"
#include "print/slip_print_data.h"

class TPrintPreview;

// A receipt for a billing statement: the statement window's values take the place of the
// slip's. Both routines then behave as the preview routine does (the note in the
// confirmation, no colour switch, no printer-choice file written); the date is slip.DTP1 and
// slip.DATE_CHECK, the company data slip.settings.
struct StatementReceiptValues {
    QString addressee;      // receipt half; empty prints none
    QString copyAddressee;  // copy half
    QString amount;         // between "￥" and ".-"; empty prints no amount line
    enum class Breakdown { None, NonTaxable, Taxed };
    Breakdown breakdown = Breakdown::None;
    QString net, tax, total;  // breakdown figures ("" or "0": that line left out)
    // The number of a half, asked after its amount line; -2 ends the run (the job is aborted,
    // nothing stays recorded).
    std::function<qint64(bool copyHalf)> number;
};

// What a receipt needs of the slip window beyond SlipPrintData.
struct ReceiptPrintData {
    // Header fields, totals (SUM_GOUKEI, SUM_KAZEI), tax mode, rounding, logo, PRINT.ixi and the
    // settings folder.
    SlipPrintData slip;
    // Item index of the taxation box IKKATU: 0 伝票毎課税, 1 一括課税.
    int IKKATU = 0;
    // The Ａ5用紙 box. In: ticked puts the copy on page 2. Out: ticked by an A5-mode receipt;
    // the window sets its box from it afterwards.
    bool A5 = false;
    // The last proviso. In: the default of the proviso box. Out: the box's result.
    QString TADASIGAKI;
    // Repaints the slip grid after each dialog (may be empty).
    std::function<void()> repaint;
    // Set for a statement receipt.
    std::optional<StatementReceiptValues> statement;
};

namespace receipt {

// The three amount texts of a receipt.
struct AmountTexts {
    QString total = QStringLiteral("0");  // amount received
    QString net = QStringLiteral("0");    // amount before tax
    QString tax = QStringLiteral("0");    // consumption tax
};

// Tax added on top by the rounding mode (5 % of SUM_KAZEI); for a tax-included or non-taxable
// slip taxed per slip (IKKATU not 1) the tax contained in SUM_KAZEI instead, the tax and net
// texts then padded with blanks to 10 characters.
AmountTexts amountTexts(const SlipPrintData& d, int IKKATU);

// The proviso box ("但し書き", "但し書き入力してください。", default text); returns the
// default when cancelled. Replaceable for tests; returns the previous function.
using ProvisoInput = std::function<QString(const QString& defaultText)>;
ProvisoInput setProvisoInput(ProvisoInput f);
QString askProviso(const QString& defaultText);

// How a run is drawn: printer or preview (the few differences of the twins).
struct DrawOptions {
    bool preview = false;
    // Unprintable top margin of the printer, device pixels (the small receipt's frame allows
    // for it).
    int topOffset = 0;
};

// The receipt with its copy: page 1, and page 2 when d.A5 is ticked. `scale` maps the logical
// page (2878 × 4066, or × 2033 in A5 mode) onto the printable area; origins are set here.
void DrawReceipt(const ReceiptPrintData& d, const printunits::PageScale& scale, PageTarget& target);
// The small receipt: one page on the A4 logical page.
void DrawSmallReceipt(const ReceiptPrintData& d, const printunits::PageScale& scale, PageTarget& target,
                      const DrawOptions& o);

// The receipt with its copy on the printer: confirmation, proviso, printer choice (PRINT7.ixi
// in A5 mode), set-up dialog, choice file rewritten, pages. A failure aborts the job, restores
// the cursor and is reported. true when printed.
bool PRINT_RYOSYUU(ReceiptPrintData& d);
// The preview twin: the same dialogs (the confirmation adds the note on the fill pattern),
// no colour switch, no choice file written, pages recorded into PP1. *PRN_CANCEL is cleared
// once the set-up dialog is confirmed. true when recorded.
bool PP_PRINT_RYOSYUU(ReceiptPrintData& d, TPrintPreview& PP1, bool* PRN_CANCEL = nullptr);

// The small receipt on the printer (PRINT24.ixi read before and rewritten after the dialog).
bool PRINT_RYOSYUU_S(ReceiptPrintData& d);
// Its preview twin.
bool PP_PRINT_RYOSYUU_S(ReceiptPrintData& d, TPrintPreview& PP1, bool* PRN_CANCEL = nullptr);

// "[領収証小]=" of PRINT.ixi in the settings folder is "1" (read afresh).
bool smallReceiptChosen(const QString& settingsFolder);

// Left click of the receipt button: the notice for a missing honorific (blank receipt), then
// the small or the normal receipt by "[領収証小]=".
struct ReceiptClick {
    QString settingsFolder;
    QString KEISYOU;
    std::function<void()> PRINT_RYOSYUU;
    std::function<void()> PRINT_RYOSYUU_S;
};
void SpeedButton16Click(const ReceiptClick& c);

enum class MouseButton { Left, Right, Middle };

// What the receipt button's preview command works with: the window's flags, its preview
// twins and the preview window.
struct ReceiptPreviewHooks {
    QString settingsFolder;
    std::function<void(bool)> setPRN_CANCEL;
    std::function<bool()> PRN_CANCEL;
    std::function<void(bool)> setRYOSYUU_PREV;
    std::function<void()> PP_PRINT_RYOSYUU;
    std::function<void()> PP_PRINT_RYOSYUU_S;
    // Shows the preview window modally (returns when it is closed).
    std::function<void()> showPreview;
};

// Mouse-up of the receipt button: raises PRN_CANCEL; on the right button runs the preview twin
// chosen by "[領収証小]=" and, when it lowered PRN_CANCEL, shows the preview with RYOSYUU_PREV
// held raised until the window closes (also when it fails).
void SpeedButton16MouseUp(MouseButton button, const ReceiptPreviewHooks& h);

}  // namespace receipt
