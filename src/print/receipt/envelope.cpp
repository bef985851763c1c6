/*
 * Draws envelopes in two layouts and runs them to the printer or into a preview page store.
 * DrawFuutou scales a logical page through PageScale; DrawFuutou3 uses units of device resolution
 * / 254 pixels. Each entry point first asks about a window envelope, then runs its printer set-up
 * (FUUTOU3 variants restore the stored PRINTF choice). Only after the dialog is confirmed does it
 * clear PRN_CANCEL and draw. The recipient is drawn unless it is a window envelope, then the
 * sender block unless "[封筒自社名]=" says 印刷しない. Exceptions go to printjob::FailRun.
 */
#include "print/receipt/envelope.h"

#include <cmath>

#include "platform/dialogs.h"
#include "platform/keyfile.h"
#include "platform/page_store.h"
#include "platform/printer_access.h"

namespace {

const QString kMincho = QStringLiteral("ＭＳ 明朝");
const QString kGothic = QStringLiteral("ＭＳ ゴシック");
const QString kFullSpace = QStringLiteral("　");
constexpr int kBlack = 0;
constexpr int kBlue = 16711680;  // 0xFF0000 as a Windows colour value

// Truncates toward zero, so a negative offset moves toward zero: -2.7 gives -2, 2.7 gives 2.
int tr(long double v) { return int(std::trunc(v)); }

// One line of the sender block: its text key, its key prefix for SIZE/FONT/TOP/LEFT and its
// size default.
struct SenderLine {
    const char16_t* name;  // "社名" → "[社名]=", "[社名SIZE]=", ...
    int sizeDefault;
};

// key(u"社名", "SIZE") gives "[社名SIZE]="; with the default suffix it gives "[社名]=".
QString key(const char16_t* name, const char* suffix = "") {
    return QStringLiteral("[") + QString::fromUtf16(name) + QString::fromLatin1(suffix) + QStringLiteral("]=");
}

// The sender lines below the company name, in printing order.
const SenderLine kFuutouLines[] = {{u"支店", 11}, {u"〒", 11}, {u"住所", 11}, {u"住所2", 11}, {u"tel", 11}};
// These y offsets go with kFuutouLines index by index and are added to the sender block's top.
const int kFuutouOffsets[] = {440, 500, 560, 620, 680};
const SenderLine kFuutou3Lines[] = {{u"支店", 11}, {u"〒", 11},  {u"住所", 11}, {u"住所2", 11},
                                    {u"tel", 11},  {u"fax", 11}};
// Kept as long double fractions (2200/7 ≈ 314.29) so they are truncated only after multiplying by
// ry.
const long double kFuutou3Offsets[] = {2200.0L / 7, 2500.0L / 7, 400.0L, 3100.0L / 7, 3400.0L / 7, 3700.0L / 7};

// The logo never stops an envelope: a missing or undrawable picture is left out silently.
void drawLogo(Canvas& c, int x, int y, const Picture& logo) {
    if (logo.isNull()) return;
    // Any exception from Draw is swallowed so the sender text after the logo is still drawn.
    try {
        c.Draw(x, y, logo);
    } catch (...) {
    }
}

bool senderBlockOff(const PrintSettings& s) {
    return s.value(QStringLiteral("[封筒自社名]=")) == QStringLiteral("印刷しない");
}

// The face of a sender line: its font key when set, else the face in effect.
void faceFrom(Canvas& c, const PrintSettings& s, const QString& fontKey) {
    const QString f = s.value(fontKey);
    // An empty font key keeps the current face, so in the loops one line's FONT setting carries on
    // to the following lines that have none.
    if (!f.isEmpty()) c.Font.Name = f;
}

}  // namespace

namespace envelope {

bool AskWindowEnvelope(const SlipPrintData& data) {
    // The question is asked only when both the name and the first address line are blank;
    // otherwise it is a normal envelope.
    if (!data.NAME1.isEmpty() || !data.ADD1.isEmpty()) return false;
    return dialogs::DIALOG_CALL(QStringLiteral("確認"),
                                QStringLiteral("窓付き封筒ですか？\r\n\r\n\r\n通常の封筒の場合は「いいえ」を選択"),
                                QStringLiteral("はい(Y)"), QStringLiteral("いいえ(N)"), 0) == 6;
}

void SpreadText(Canvas& c, int x, int y, const QString& text, int targetWidth) {
    const QStringList chars = canvas::characters(text);
    const int n = int(chars.size());
    const int width = c.TextWidth(text);
    // With fewer than two characters, or text already as wide as the target, nothing is spread.
    if (n < 2 || width >= targetWidth) {
        c.TextOut(x, y, text);
        return;
    }
    // Integer division drops the remainder: width 100, target 131, 4 characters gives gap 10,
    // ending one pixel short.
    const int gap = (targetWidth - width) / (n - 1);
    int a = 0;
    for (const QString& ch : chars) {
        c.TextOut(x + a, y, ch);
        a = a + c.TextWidth(ch) + gap;
    }
}

void DrawFuutou(const SlipPrintData& d, const printunits::PageScale& scale, bool windowEnvelope, Canvas& c) {
    const PrintSettings& s = d.settings;
    const long double fx = scale.fx();
    const long double fy = scale.fy();

    c.Font.Name = kMincho;
    c.Font.Size = 14;
    c.Font.Bold = false;
    c.Font.Color = kBlack;

    if (!windowEnvelope) {
        // Settings are in steps of 14 logical units, with x shifted by -56: an x setting of 4
        // gives 0, a setting of 2 gives -28·fx.
        const int ox = tr((s.intValue(QStringLiteral("[封筒宛先x位置]="), 0) * 14 - 56) * fx);
        const int oy = tr(s.intValue(QStringLiteral("[封筒宛先y位置]="), 0) * 14 * fy);
        auto line = [&](int x, int y, const QString& t) { c.TextOut(tr(x * fx + ox), tr(y * fy + oy), t); };
        if (!d.YUBIN.isEmpty()) line(850, 1410, QStringLiteral("〒") + d.YUBIN);
        line(850, 1500, d.ADD1);
        line(900, 1600, d.ADD2);
        // A one-line name sits at y 1680 with the honorific; with NAME2 the name takes two lines
        // (1720 and 1840), and the honorific follows NAME2.
        if (d.NAME2.isEmpty()) {
            if (!d.NAME1.isEmpty()) line(850, 1680, d.NAME1 + kFullSpace + d.KEISYOU);
        } else {
            line(850, 1720, d.NAME1);
            line(900, 1840, d.NAME2 + kFullSpace + d.KEISYOU);
        }
    }

    // The recipient is already drawn, so switching off the sender block leaves only the recipient.
    if (senderBlockOff(s)) return;

    const int SX = s.intValue(QStringLiteral("[封筒自社名x位置]="), 0);
    const int SY = s.intValue(QStringLiteral("[封筒自社名y位置]="), 0);
    // A window envelope moves the sender block from logical x 770 to 350.
    const int sx = tr(((windowEnvelope ? 350 : 770) + SX * 14) * fx);
    // Both terms are truncated separately before adding, so each rounds toward zero on its own.
    const int sy = tr(SY * 14 * fy) + tr(1960 * fy);

    const int L = s.intValue(QStringLiteral("[ロゴLEFT]="), 0);
    const int T = s.intValue(QStringLiteral("[ロゴTOP]="), 0);
    drawLogo(c, sx + tr((L * 14 + 1700) * fx), tr((T * 14 + 200) * fy + sy), d.LOGO_PIC);

    auto senderText = [&](const char16_t* name, int k) {
        const int left = s.intValue(key(name, "LEFT"), 0);
        const int top = s.intValue(key(name, "TOP"), 0);
        c.TextOut(sx + tr((left * 14 + 1700) * fx), tr(sy + (top * 14 + k) * fy), s.value(key(name)));
    };

    // The colour, blue when unset, is not reset in the loop below, so every sender line shares the
    // company name's colour.
    c.Font.Color = s.intValue(QStringLiteral("[封筒自社名色]="), kBlue);
    c.Font.Size = s.intValue(QStringLiteral("[社名SIZE]="), 15);
    c.Font.Bold = true;
    // The company name keeps the Mincho face set above unless "[社名FONT]=" names one; the lines
    // below start from Gothic.
    faceFrom(c, s, QStringLiteral("[社名FONT]="));
    senderText(u"社名", 360);

    c.Font.Bold = false;
    c.Font.Name = kGothic;
    for (int i = 0; i < 5; ++i) {
        const SenderLine& l = kFuutouLines[i];
        c.Font.Size = s.intValue(key(l.name, "SIZE"), l.sizeDefault);
        faceFrom(c, s, key(l.name, "FONT"));
        senderText(l.name, kFuutouOffsets[i]);
    }
}

void DrawFuutou3(const SlipPrintData& d, double rxD, double ryD, bool windowEnvelope, Canvas& c) {
    const PrintSettings& s = d.settings;
    const long double rx = rxD;
    const long double ry = ryD;

    // Tenths-scale offsets of 10 units per setting step; the -40 shift is truncated separately
    // before being added.
    const int bx = tr(s.intValue(QStringLiteral("[封筒宛先x位置]="), 0) * 10 * rx + tr(-40 * rx));
    const int dy = tr(s.intValue(QStringLiteral("[封筒宛先y位置]="), 0) * 10 * ry);

    c.Font.Name = kMincho;
    c.Font.Size = 14;
    c.Font.Bold = false;
    c.Font.Color = kBlack;

    if (!windowEnvelope) {
        const int x400 = tr(400 * rx + bx);
        const int x450 = tr(450 * rx + bx);
        const int step = tr(20 * ry);
        const QString postcode = QStringLiteral("〒") + d.YUBIN;
        if (!d.YUBIN.isEmpty()) c.TextOut(x400, tr(200 * ry + dy), postcode);
        // The first address line keeps its place below the postcode line, printed or not.
        int h = c.TextHeight(postcode) + tr(200 * ry) + step;
        c.TextOut(x400, dy + h, d.ADD1);
        h += c.TextHeight(d.ADD1) + step;
        c.TextOut(x450, dy + h, d.ADD2);
        // With NAME2, the lines go ADD2, NAME1 at x400, then NAME2 and the honorific at the
        // indented x450.
        if (!d.NAME2.isEmpty()) {
            h += c.TextHeight(d.ADD2) + step;
            c.TextOut(x400, dy + h, d.NAME1);
            h += c.TextHeight(d.NAME1) + step;
            c.TextOut(x450, dy + h, d.NAME2 + kFullSpace + d.KEISYOU);
        } else if (!d.NAME1.isEmpty()) {
            h += c.TextHeight(d.ADD2) + step;
            c.TextOut(x400, dy + h, d.NAME1 + kFullSpace + d.KEISYOU);
        }
    }

    if (senderBlockOff(s)) return;

    const int SX = s.intValue(QStringLiteral("[封筒自社名x位置]="), 0);
    const int SY = s.intValue(QStringLiteral("[封筒自社名y位置]="), 0);
    // A window envelope starts the sender block at 300 instead of 550 units.
    const int sx = tr(SX * 10 * rx + bx) + tr((windowEnvelope ? 300 : 550) * rx);
    const int sy = tr(SY * 10 * ry) + tr(450 * ry);
    // About 1214.29 units, the common x offset of the logo, the free texts and the sender lines.
    const long double blockX = 8500.0L / 7;

    const int L = s.intValue(QStringLiteral("[ロゴLEFT]="), 0);
    const int T = s.intValue(QStringLiteral("[ロゴTOP]="), 0);
    drawLogo(c, sx + tr(blockX * rx) + tr(L * 10 * rx), tr(1000.0L / 7 * ry + tr(T * 10 * ry) + sy), d.LOGO_PIC);

    const int colour = s.intValue(QStringLiteral("[封筒自社名色]="), kBlue);

    // Free texts.
    c.Font.Name = kGothic;
    c.Font.Color = colour;
    c.Font.Bold = false;
    // Both free texts are measured and drawn in TEXT1's size and face; TEXT2 has no font keys of
    // its own.
    c.Font.Size = s.intValue(QStringLiteral("[TEXT1SIZE]="), 6);
    faceFrom(c, s, QStringLiteral("[TEXT1FONT]="));
    const QString t1 = s.value(QStringLiteral("[TEXT1]="));
    const QString t2 = s.value(QStringLiteral("[TEXT2]="));
    const int x1 = sx + tr((s.intValue(QStringLiteral("[TEXT1LEFT]="), 0) * 10 + blockX) * rx);
    const int y1 = sy + tr((s.intValue(QStringLiteral("[TEXT1TOP]="), 0) * 10 + 200) * ry);
    const int x2 = sx + tr((s.intValue(QStringLiteral("[TEXT2LEFT]="), 0) * 10 + blockX) * rx);
    const int y2 = sy + tr((s.intValue(QStringLiteral("[TEXT2TOP]="), 0) * 10 + 1600.0L / 7) * ry);
    const int w1 = c.TextWidth(t1);
    const int w2 = c.TextWidth(t2);
    // When both are present and their widths differ, the shorter is spread to the longer's width:
    // w1 = 80, w2 = 120 spreads TEXT1 over 120.
    if (!t1.isEmpty() && !t2.isEmpty() && w1 != w2) {
        if (w1 < w2) {
            envelope::SpreadText(c, x1, y1, t1, w2);
            c.TextOut(x2, y2, t2);
        } else {
            c.TextOut(x1, y1, t1);
            envelope::SpreadText(c, x2, y2, t2, w1);
        }
    } else {
        if (!t1.isEmpty()) c.TextOut(x1, y1, t1);
        if (!t2.isEmpty()) c.TextOut(x2, y2, t2);
    }

    auto senderText = [&](const char16_t* name, long double k) {
        const int left = s.intValue(key(name, "LEFT"), 0);
        const int top = s.intValue(key(name, "TOP"), 0);
        c.TextOut(sx + tr(blockX * rx) + tr(left * 10 * rx), tr(k * ry + tr(top * 10 * ry) + sy), s.value(key(name)));
    };

    // Unlike DrawFuutou, the company name here defaults to Gothic.
    c.Font.Name = kGothic;
    c.Font.Size = s.intValue(QStringLiteral("[社名SIZE]="), 15);
    c.Font.Bold = true;
    faceFrom(c, s, QStringLiteral("[社名FONT]="));
    senderText(u"社名", 1800.0L / 7);

    c.Font.Bold = false;
    c.Font.Name = kGothic;
    // Six lines, fax included, against five in DrawFuutou.
    for (int i = 0; i < 6; ++i) {
        const SenderLine& l = kFuutou3Lines[i];
        c.Font.Size = s.intValue(key(l.name, "SIZE"), l.sizeDefault);
        faceFrom(c, s, key(l.name, "FONT"));
        senderText(l.name, kFuutou3Offsets[i]);
    }
}

}  // namespace envelope

namespace {

// Colour on where the printer can print it; the settings are applied in any case.
void colourSwitch(PrinterAccess& P) {
    // Colour is set only when the driver reports support; ApplySettings runs either way.
    if (P.SupportedSettings() & PrinterAccess::kSupportsColor) P.SetColor(true);
    P.ApplySettings();
}

// Landscape and the set-up dialog; false on Cancel.
bool standardPreamble(PrinterAccess& P, const SlipPrintData& data) {
    printjob::Preamble pre;
    pre.choice = nullptr;
    pre.landscape = true;
    // FUUTOU runs colourSwitch before this preamble; FUUTOU_PP leaves colour untouched.
    pre.colourSwitch = false;
    return printjob::RunPreamble(P, data.settingsFolder, pre);
}

// The remembered 長形3号 choice, each step on its own (a stale entry is ignored), the
// orientation touched only for a stored landscape; then the set-up dialog and, once it is
// confirmed, PRINTF.ixi rewritten. false on Cancel; throws when the file could not be written
// and `reportWriteFailure` is set.
bool long3Preamble(PrinterAccess& P, const SlipPrintData& data, bool reportWriteFailure) {
    const QString& folder = data.settingsFolder;
    const ChoiceFile& f = choicefile::PRINTF;
    const auto read = [&](const QString& k) { return keyfile::INI_IN(folder, f.file, k); };
    try {
        // A missing or unreadable entry becomes -1, and each setter has its own try, so one
        // failure does not stop the other steps.
        P.SetIndex(printunits::toIntDef(read(f.printerKey), -1));
    } catch (const std::exception&) {
    }
    try {
        P.SetPaperSizeIndex(printunits::toIntDef(read(f.paperKey), -1));
    } catch (const std::exception&) {
    }
    try {
        // Only "1" sets landscape; any other value leaves the current orientation.
        if (read(f.orientKey) == QLatin1String("1")) P.SetOrientation(true);
    } catch (const std::exception&) {
    }
    P.ApplySettings();
    if (!printer::ExecuteSetupDialog(P)) return false;
    // PRINTF.ixi is written only after the dialog is confirmed; the preview variant passes false,
    // so a failed write is ignored there.
    if (!choicefile::Write(P, folder, f) && reportWriteFailure)
        throw PrinterError(QStringLiteral("%1 に書き込めませんでした。").arg(f.file));
    return true;
}

// Device resolution divided by 254; a resolution of 600 gives about 2.36 pixels per unit.
double pixelsPerTenthX(PrinterAccess& P) { return P.Resolution().x() / 254.0; }
double pixelsPerTenthY(PrinterAccess& P) { return P.Resolution().y() / 254.0; }

}  // namespace

bool FUUTOU(const SlipPrintData& data, bool* PRN_CANCEL) {
    PrinterAccess& P = printer::current();
    try {
        colourSwitch(P);
        const bool mado = envelope::AskWindowEnvelope(data);
        if (!standardPreamble(P, data)) return false;
        const printunits::PageScale scale(P.PageWidth(), P.PageHeight(), envelope::kLogicalWidth,
                                          envelope::kLogicalHeight);
        // Cleared only after the set-up dialog is confirmed; on Cancel the function returns false
        // and the flag keeps its value.
        if (PRN_CANCEL) *PRN_CANCEL = false;
        printjob::PrintPages(P, [&](PageTarget& t) { envelope::DrawFuutou(data, scale, mado, t.pageCanvas()); });
        return true;
    } catch (const std::exception& e) {
        return printjob::FailRun(e);
    }
}

bool FUUTOU_PP(const SlipPrintData& data, TPrintPreview& PP1, bool* PRN_CANCEL) {
    PrinterAccess& P = printer::current();
    try {
        const bool mado = envelope::AskWindowEnvelope(data);
        if (!standardPreamble(P, data)) return false;
        // The busy cursor is shown only while recording for the preview.
        printer::ShowBusyCursor();
        const printunits::PageScale scale(P.PageWidth(), P.PageHeight(), envelope::kLogicalWidth,
                                          envelope::kLogicalHeight);
        if (PRN_CANCEL) *PRN_CANCEL = false;
        printjob::RecordPages(PP1, [&](PageTarget& t) { envelope::DrawFuutou(data, scale, mado, t.pageCanvas()); });
        return true;
    } catch (const std::exception& e) {
        // FailRun gets the page store and the flag in the preview variants, unlike the printing
        // variants.
        return printjob::FailRun(e, &PP1, PRN_CANCEL);
    }
}

bool FUUTOU3(const SlipPrintData& data, bool* PRN_CANCEL) {
    PrinterAccess& P = printer::current();
    try {
        colourSwitch(P);
        const bool mado = envelope::AskWindowEnvelope(data);
        // Here a failed PRINTF.ixi write throws after the dialog is confirmed; it is caught below
        // and handed to FailRun, so nothing is printed.
        if (!long3Preamble(P, data, true)) return false;
        const double rx = pixelsPerTenthX(P);
        const double ry = pixelsPerTenthY(P);
        if (PRN_CANCEL) *PRN_CANCEL = false;
        printjob::PrintPages(P, [&](PageTarget& t) { envelope::DrawFuutou3(data, rx, ry, mado, t.pageCanvas()); });
        return true;
    } catch (const std::exception& e) {
        return printjob::FailRun(e);
    }
}

bool FUUTOU3_PP(const SlipPrintData& data, TPrintPreview& PP1, bool* PRN_CANCEL) {
    PrinterAccess& P = printer::current();
    try {
        const bool mado = envelope::AskWindowEnvelope(data);
        if (!long3Preamble(P, data, false)) return false;
        printer::ShowBusyCursor();
        const double rx = pixelsPerTenthX(P);
        const double ry = pixelsPerTenthY(P);
        if (PRN_CANCEL) *PRN_CANCEL = false;
        printjob::RecordPages(PP1, [&](PageTarget& t) { envelope::DrawFuutou3(data, rx, ry, mado, t.pageCanvas()); });
        return true;
    } catch (const std::exception& e) {
        return printjob::FailRun(e, &PP1, PRN_CANCEL);
    }
}
