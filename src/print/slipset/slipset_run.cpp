/*
 * Runs a slip-set print: prepareRun reads the page size and settings once into a SlipSetRun,
 * drawRun loops over pages with an upper slip and, outside A5, a lower one, and advanceKind steps
 * through the ticked kinds and the row groups. drawSlip calls the head and body blocks in a fixed
 * order because each relies on the canvas state the one before left. The kind queue loses one kind
 * per slip; only when it refills to the full list does the group move on by ROWS rows, so every
 * kind prints a group before the next group starts. runSlipSet wraps this in the printer preamble
 * and failure handling for the four entry points.
 */
#include "print/slipset/slipset_run.h"

#include "platform/page_store.h"
#include "platform/print_units.h"
#include "platform/printer_access.h"
#include "print/slipset/slipset_body.h"
#include "print/slipset/slipset_head.h"

namespace slipset {

namespace {

// The grid row at which a group's detail rows stop: R rows on from the group's first row, or
// the grid's last row when it falls inside the group.
int endRowOf(const SlipSetRun& run) {
    const int lastRow = run.d().RowCount() - 1;
    // E.g. GROUP_ROW 1 and ROWS 5: with grid rows up to 3 the end is 3; with more rows it is 6,
    // the first row of the next group.
    if (lastRow >= run.GROUP_ROW && lastRow < run.GROUP_ROW + run.ROWS) return lastRow;
    return run.GROUP_ROW + run.ROWS;
}

}  // namespace

bool isA5Mode(const PrintSettings& s) {
    return s.value(QStringLiteral("[A5縦]=")) == QLatin1String("1") ||
           s.value(QStringLiteral("[A5横]=")) == QLatin1String("1");
}

SlipSetRun prepareRun(const SlipSetInput& in, int rows, bool a5Mode, int width, int height) {
    SlipSetRun r;
    r.data = &in.data;
    r.ROWS = rows;
    r.a5Mode = a5Mode;
    r.A5 = in.A5 || a5Mode;
    r.pageWidth = width;
    r.pageHeight = height;
    // E.g. a page 5756 pixels wide gives X_FACTOR 2; the factors are rounded to float before they
    // are used.
    r.X_FACTOR = float(static_cast<long double>(width) / 2878);
    r.Y_FACTOR = float(static_cast<long double>(height) / (a5Mode ? 2033 : 4066));
    const long double fx = r.X_FACTOR, fy = r.Y_FACTOR;

    // Offset settings become device pixels as value times 14 times the factor, truncated; the
    // window's y offset is negated.
    r.X_ORIGIN = printunits::truncToInt((r.iniInt(QStringLiteral("[5/7xBase]="), 0) * 14) * fx);
    r.windowEnvelope = r.iniSwitch(QStringLiteral("[住所枠窓付き封筒用]="));
    if (r.windowEnvelope) {
        r.WINDOW_DX = printunits::truncToInt((r.iniInt(QStringLiteral("[住所枠x位置]="), 0) * 14) * fx);
        r.WINDOW_DY = printunits::truncToInt((r.iniInt(QStringLiteral("[住所枠y位置]="), 0) * -14) * fy);
        r.WINDOW_TEXT_DY = printunits::truncToInt((r.iniInt(QStringLiteral("[住所文字y位置]="), 0) * 14) * fy);
    }
    // The first group starts at grid row 1.
    r.GROUP_ROW = 1;
    r.GROUP_NO = 1;

    r.NUMBER_PREFIX = r.ini(QStringLiteral("[番号付加]="));
    r.COMPANY_NAME = r.ini(QStringLiteral("[社名]="));
    r.COMPANY_NAME_SIZE = r.iniInt(QStringLiteral("[社名SIZE]="), 15);
    r.BRANCH = r.ini(QStringLiteral("[支店]="));
    r.POSTAL = r.ini(QStringLiteral("[〒]="));
    r.ADDRESS = r.ini(QStringLiteral("[住所]="));
    r.ADDRESS2 = r.ini(QStringLiteral("[住所2]="));
    r.TEL = r.ini(QStringLiteral("[tel]="));
    // The two bank settings are joined by a full-width space even when either is empty.
    r.BANK_LINE1 = r.ini(QStringLiteral("[振込先]=")) + QStringLiteral("　") + r.ini(QStringLiteral("[口座番号]="));
    r.BANK_HOLDER = r.ini(QStringLiteral("[名義]="));
    r.CORNER = r.iniInt(QStringLiteral("[角丸]="), 30);
    r.FRAME_WIDTH = r.iniInt(QStringLiteral("[枠太さ]="), 8);
    r.upperOffset = printunits::truncToInt(r.iniInt(QStringLiteral("[5/7yBase1]="), 0) * fy * 14);
    r.lowerOffset = printunits::truncToInt(r.iniInt(QStringLiteral("[5/7yBase2]="), 0) * fy * 14);
    r.CUT_DY = printunits::truncToInt(r.iniMM(QStringLiteral("[切取位置]=")) * fy * 14);
    const long double shapeMM = r.iniMM(QStringLiteral("[形状幅]="));
    r.SHAPE_WIDTH = printunits::truncToInt(shapeMM * fx * 14);
    r.SHAPE_UNITS = printunits::truncToInt(shapeMM * 14);
    // The name column's right edge moves left by the shape width in logical units.
    r.NAME_RIGHT = 1600 - r.SHAPE_UNITS;

    // KIND_QUEUE starts as the full list; advanceKind compares the two to detect the end of a
    // cycle of kinds.
    r.KIND_LIST = in.data.kinds();
    r.KIND_QUEUE = r.KIND_LIST;
    r.Y_ORIGIN = r.upperOffset;
    return r;
}

// This dotted pen is what the next slip's DrawTitleAndFrame replaces with the frame pen.
void drawMarks(const SlipSetRun& run, Canvas& c) {
    c.Pen.Width = 1;
    c.Pen.Style = PenStyle::Dot;
    c.Pen.Color = 0;
    const long double fx = run.X_FACTOR, fy = run.Y_FACTOR;
    const int H = run.pageHeight;
    if (run.iniSwitch(QStringLiteral("[パンチ穴線]="))) {
        int y;
        // The upper slip's punch mark sits at a quarter of the page height (half in A5 mode), the
        // lower one's at three quarters, each moved by its own setting times 14 times fy.
        if (run.upper())
            y = (run.a5Mode ? H / 2 : H / 4) + printunits::truncToInt(run.iniMM(QStringLiteral("[パンチ穴位置]=")) * fy * 14);
        else
            y = printunits::truncToInt(static_cast<long double>(H) * 3 / 4) +
                printunits::truncToInt(run.iniMM(QStringLiteral("[パンチ穴位置2]=")) * fy * 14);
        c.MoveTo(0, y);
        c.LineTo(printunits::truncToInt(110 * fx), y);
    }
    // Cut marks are short rules at both page edges at logical y 2033 plus CUT_DY; their y ignores
    // Y_ORIGIN, and they appear only on the upper slip without A5.
    if (run.upper() && !run.A5) {
        const int y = printunits::truncToInt(2033 * fy + run.CUT_DY);
        c.MoveTo(run.X(0), y);
        c.LineTo(run.X(200), y);
        c.MoveTo(run.X(2678), y);
        c.LineTo(run.X(2878), y);
    }
}

// E.g. kinds "124": after kind 1 the queue is "24" and the same group continues; after kind 4 it
// empties, refills to "124", equals the list, so GROUP_NO and GROUP_ROW advance and the stop test
// runs on the END_ROW of the slip just drawn.
bool advanceKind(SlipSetRun& run) {
    run.KIND_QUEUE.remove(0, 1);
    if (run.KIND_QUEUE.isEmpty()) run.KIND_QUEUE = run.KIND_LIST;
    if (run.KIND_QUEUE != run.KIND_LIST) return false;
    run.GROUP_NO += 1;
    run.GROUP_ROW += run.ROWS;
    const int lastRow = run.d().RowCount() - 1;
    return run.END_ROW > run.d().LAST_GYO || run.END_ROW > lastRow;
}

void drawSlip(SlipSetRun& run, Canvas& c) {
    DrawTitleAndFrame(run, c);
    DrawNumberAndDate(run, c);
    DrawAddressee(run, c);
    DrawLogoAndFreeTexts(run, c);
    DrawCompanyBlock(run, c);
    DrawLeadSentence(run, c);
    DrawDetailTable(run, c);
    // END_ROW is computed for the group before the rows are drawn.
    run.END_ROW = endRowOf(run);
    DrawDetailRows(run, c);
    DrawTotals(run, c);
    DrawBankBlock(run, c);
    // Only 7-row slips get the order note, and it comes before the marks.
    if (run.sevenRows()) DrawOrderNote(run, c);
    drawMarks(run, c);
}

void drawRun(SlipSetRun& run, PageTarget& target) {
    // A run without a kind would draw nothing but could never end a cycle of kinds.
    if (run.KIND_LIST.isEmpty()) return;
    const long double fy = run.Y_FACTOR;
    // The lower slip starts at logical y 2010 on 7-row runs and 1950 on 5-row runs, plus the lower
    // offset in pixels.
    const int lowerTop = run.sevenRows() ? 2010 : 1950;
    for (;;) {
        // No grid row at or after GROUP_ROW means nothing is left, even on the first pass.
        if (run.d().RowCount() - 1 < run.GROUP_ROW) break;
        Canvas& c = target.pageCanvas();
        // Every page starts with the upper slip and its origin.
        run.lower = false;
        run.Y_ORIGIN = run.upperOffset;
        drawSlip(run, c);
        // A stop after the upper slip leaves the lower half of the page empty.
        if (advanceKind(run)) break;
        if (!run.A5) {
            run.lower = true;
            run.Y_ORIGIN = printunits::truncToInt(lowerTop * fy + run.lowerOffset);
            drawSlip(run, c);
            if (advanceKind(run)) break;
        }
        // A group that ran into the grid's last row leaves no row for another page; a new
        // page would stay blank.
        if (run.d().RowCount() - 1 < run.GROUP_ROW) break;
        target.nextPage();
    }
}

}  // namespace slipset

namespace {

enum class Target { Printer, Preview };

// Returns false when no kind is ticked, when the preamble declines (such as Cancel in the set-up
// dialog) or when an exception is caught; true once the pages went to the printer or the page
// store.
bool runSlipSet(const SlipSetInput& in, int rows, Target target, TPrintPreview* PP1, bool* PRN_CANCEL) {
    // Every caller refuses a slip without a ticked kind; without one there is nothing to print.
    if (in.data.kinds().isEmpty()) return false;
    PrinterAccess& P = printer::current();
    try {
        const PrintSettings& s = in.data.settings;
        const bool a5Mode = slipset::isA5Mode(s);
        printjob::Preamble pre;
        // A5 mode remembers its choice in PRINT7, other runs in PRINT24; the colour switch applies
        // to printing only.
        pre.choice = a5Mode ? &choicefile::PRINT7 : &choicefile::PRINT24;
        // Landscape only for "[A5縦]="; the A4 mode is always portrait.
        pre.landscape = s.value(QStringLiteral("[A5縦]=")) == QLatin1String("1");
        pre.colourSwitch = target == Target::Printer;
        pre.reportWriteFailure = true;
        pre.busyCursorAfterOk = true;
        if (!printjob::RunPreamble(P, in.data.settingsFolder, pre)) return false;

        const int width = P.PageWidth();
        const int height = P.PageHeight();
        // The A5 tick callback runs only in A5 mode and only when one is given; PRN_CANCEL is
        // cleared only after the preamble succeeded.
        if (a5Mode && in.tickA5) in.tickA5();
        if (PRN_CANCEL) *PRN_CANCEL = false;
        SlipSetRun run = slipset::prepareRun(in, rows, a5Mode, width, height);

        if (target == Target::Printer)
            printjob::PrintPages(P, [&](PageTarget& t) { slipset::drawRun(run, t); });
        else
            printjob::RecordPages(*PP1, [&](PageTarget& t) { slipset::drawRun(run, t); });
        return true;
    } catch (const std::exception& e) {
        // A preview aborts its page store and sets PRN_CANCEL; both targets report the failure.
        if (PP1) PP1->Abort();
        if (target == Target::Preview && PRN_CANCEL) *PRN_CANCEL = true;
        printjob::ReportFailure(e);
        return false;
    }
}

}  // namespace

// The A4 routines draw 5-row slips, the PRINT7 pair 7-row slips.
bool PRINTA4(const SlipSetInput& in, bool* PRN_CANCEL) { return runSlipSet(in, 5, Target::Printer, nullptr, PRN_CANCEL); }
bool PRINT7(const SlipSetInput& in, bool* PRN_CANCEL) { return runSlipSet(in, 7, Target::Printer, nullptr, PRN_CANCEL); }
bool PP_PRINTA4(const SlipSetInput& in, TPrintPreview& PP1, bool* PRN_CANCEL) {
    return runSlipSet(in, 5, Target::Preview, &PP1, PRN_CANCEL);
}
bool PP_PRINT7(const SlipSetInput& in, TPrintPreview& PP1, bool* PRN_CANCEL) {
    return runSlipSet(in, 7, Target::Preview, &PP1, PRN_CANCEL);
}
