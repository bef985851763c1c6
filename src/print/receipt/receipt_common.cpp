// Amount texts, dialogs, frame fills and the receipt button's commands.
#include <cmath>
#include <QFileInfo>

#include "platform/dialogs.h"
#include "platform/keyfile.h"
#include "platform/numfmt.h"
#include "platform/picture.h"
#include "print/receipt/receipt.h"
#include "print/receipt/receipt_internal.h"
#include "print/slip_numbers.h"
#include "slip/calc.h"

namespace receipt {

// Example with HASUU_MODE 2 and SUM_KAZEI 1050: tax is Roundoff(1050 × 0.05 = 52.5), total is
// SUM_GOUKEI plus that tax, and net is SUM_GOUKEI. An unknown rounding mode keeps all three texts
// "0" unless the branch below replaces them.
AmountTexts amountTexts(const SlipPrintData& d, int IKKATU) {
    AmountTexts a;
    const long double K = d.SUM_KAZEI.toLongDouble();
    const Money G = d.SUM_GOUKEI;
    bool formed = true;
    std::int64_t t = 0;
    switch (d.HASUU_MODE) {
    case 0: t = static_cast<std::int64_t>(numfmt::wholePart15(K * 0.05L)); break;
    case 1: t = Ceil_New(K); break;
    case 2: t = Roundoff(K * 0.05L); break;
    default: formed = false; break;
    }
    if (formed) {
        a.tax = numfmt::formatN(Money::fromInt(t), 0);
        a.total = numfmt::formatN(G + Money::fromInt(t), 0);
        a.net = numfmt::formatN(G, 0);
    }
    // It runs after the switch, so for a tax-included or non-taxable slip taxed per slip it
    // overrides whatever the rounding mode gave. For SUM_KAZEI 1050 the tax is the whole part of
    // 1050 − 1050/1.05.
    if ((d.UTIZEI || d.HIKAZEI) && IKKATU != 1) {
        // The tax contained in the taxable total, whatever the rounding mode.
        const auto inner = static_cast<std::int64_t>(numfmt::wholePart15(K - K / 1.05L));
        // A field width of 10 pads on the left, so tax and net come out right-aligned in 10
        // characters while total stays unpadded.
        a.tax = QStringLiteral("%1").arg(numfmt::formatN(Money::fromInt(inner), 0), 10);
        a.total = numfmt::formatN(G, 0);
        a.net = QStringLiteral("%1").arg(numfmt::formatN(G - Money::fromInt(inner), 0), 10);
    }
    return a;
}

bool smallReceiptChosen(const QString& settingsFolder) {
    return keyfile::INI_IN(settingsFolder, QStringLiteral("PRINT.ixi"), QStringLiteral("[領収証小]=")) ==
           QLatin1String("1");
}

void SpeedButton16Click(const ReceiptClick& c) {
    if (c.KEISYOU.isEmpty() || c.KEISYOU == QLatin1String(" ") || c.KEISYOU == QStringLiteral("　"))
        dialogs::DIALOG_CALL(QStringLiteral("確認"), QStringLiteral("敬称がありません。白紙領収証の場合は続けてください。"),
                             QStringLiteral("確認"), QString(), 0);
    // The choice is read from PRINT.ixi at each click. An empty routine makes the click do nothing
    // after the notice.
    const auto& run = smallReceiptChosen(c.settingsFolder) ? c.PRINT_RYOSYUU_S : c.PRINT_RYOSYUU;
    if (run) run();
}

void SpeedButton16MouseUp(MouseButton button, const ReceiptPreviewHooks& h) {
    // It is raised for every button before anything else, so a left mouse-up, or a twin that stops
    // early, leaves PRN_CANCEL raised and no preview opens.
    if (h.setPRN_CANCEL) h.setPRN_CANCEL(true);
    if (button != MouseButton::Right) return;
    const auto& twin = smallReceiptChosen(h.settingsFolder) ? h.PP_PRINT_RYOSYUU_S : h.PP_PRINT_RYOSYUU;
    if (twin) twin();
    // A missing getter counts as cancelled; only a twin that lowered the flag leads on to the
    // preview.
    if (!h.PRN_CANCEL || h.PRN_CANCEL()) return;
    // Held exactly while the preview window is open, so its print button prints a receipt.
    struct Hold {
        const ReceiptPreviewHooks& h;
        explicit Hold(const ReceiptPreviewHooks& hooks) : h(hooks) {
            if (h.setRYOSYUU_PREV) h.setRYOSYUU_PREV(true);
        }
        ~Hold() {
            if (h.setRYOSYUU_PREV) h.setRYOSYUU_PREV(false);
        }
    } hold(h);
    if (h.showPreview) h.showPreview();
}

namespace detail {

bool on(const PrintSettings& s, const QString& key) { return s.value(key) == QLatin1String("1"); }

void fillFrame(Canvas& c, int x1, int y1, int x2, int y2, int radius, Fill fill, const QString& bitmapPath,
               int hatchColor) {
    // Any tile left from an earlier frame is dropped first, so a non-bitmap fill never paints with
    // it.
    c.Brush.Bitmap = QImage();
    if (fill == Fill::Bitmap) {
        const Picture tile = bitmapPath.isEmpty() ? Picture() : Picture::load(bitmapPath);
        // Only a bitmap tiles the frame: a metafile is no bitmap and leaves it white.
        if (!tile.isNull() && !tile.isMetafile()) {
            c.Brush.Style = BrushStyle::Bitmap;
            c.Brush.Bitmap = tile.image();
        } else {
            // Switching to White lets the block below set the solid white brush.
            fill = Fill::White;  // a bitmap that cannot be loaded leaves the frame white
        }
    } else if (fill == Fill::Cross) {
        c.Brush.Style = BrushStyle::DiagCross;
        c.Brush.Color = hatchColor;
    }
    if (fill == Fill::White) {
        c.Brush.Color = 0xFFFFFF;
        c.Brush.Style = BrushStyle::Solid;
    }
    // One filled outline: the pattern stays a pattern (vectors in a PDF or metafile).
    c.RoundRect(x1, y1, x2, y2, radius, radius);
    c.Brush.Color = 0xFFFFFF;
    c.Brush.Style = fill == Fill::Cross ? BrushStyle::Clear : BrushStyle::Solid;
    c.Brush.Bitmap = QImage();  // the tile is released with the frame
}

int figureRoom(int captionEndPx, int rightPx, long double fx) {
    // Example: caption ending at 500, figure ending at 900, fx 0.5 gives 900 − 500 − 10 = 390
    // pixels of room.
    return rightPx - captionEndPx - int(std::trunc(20.0L * fx));
}

void shrinkToFit(Canvas& c, const QString& t, int limitPx) {
    while (c.TextWidth(t) > limitPx && c.Font.Size > 2) c.Font.Size = c.Font.Size - 1;
}

bool confirm(const QString& title, const ReceiptPrintData& d, bool preview) {
    QString msg = title + QStringLiteral("を印刷します。\r\n");
    // DATE_CHECK set means the receipt carries no date, so the message says 日付なし instead of the
    // slip date.
    msg += d.slip.DATE_CHECK ? QStringLiteral("日付なし")
                             : d.slip.DTP1.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral("日付け");
    // The note appears for previews and statement receipts, since both are drawn the way the
    // preview draws them.
    if (preview || d.statement) msg += QStringLiteral("\r\n\r\n模様は実際の印刷と違う場合があります。");
    const int answer = dialogs::DIALOG_CALL(QStringLiteral("確認"), msg, QStringLiteral("はい(Y)"),
                                            QStringLiteral("いいえ(N)"), 0);
    // The grid is repainted whatever the answer, so it is redrawn before a refusal returns.
    if (d.repaint) d.repaint();
    return answer == 6;
}

void takeProviso(ReceiptPrintData& d) {
    // The last proviso is offered as default; a cancelled box hands it back unchanged.
    d.TADASIGAKI = askProviso(d.TADASIGAKI);
    if (d.repaint) d.repaint();
}

QString eraName(const QDate& d) { return slipnum::eraName(d); }
QString eraYear(const QDate& d) { return QString::number(slipnum::eraYear(d)); }

}  // namespace detail
}  // namespace receipt
