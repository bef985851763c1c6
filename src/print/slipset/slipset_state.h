#pragma once
// The state of one slip-set print run (5-row or 7-row slips, two to an A4 page or one to an
// A5 page): the page geometry, the values of PRINT.ixi that a run reads once, the kind and row
// group of the slip being drawn, and the sums the detail rows hand to the totals. Every block
// of a slip reads it; only the run itself and the detail rows (sums, end row) change it.
//
// Geometry: logical units of 1/14 mm from the slip's origin; a logical point (x, y) lands on
// device x = Trunc(X_FACTOR * x + X_ORIGIN), device y = Trunc(Y_FACTOR * y + Y_ORIGIN), the sum
// formed in floating point and cut toward zero once.
#include <QString>
#include <functional>

#include "platform/money.h"
#include "print/slip_print_data.h"

// What a slip-set run reads from the main window: the slip as the full-page layouts see it,
// plus the "Ａ5用紙" box.
struct SlipSetInput {
    SlipPrintData data;
    // The A5 box ("Ａ5用紙") as it stands when the run starts.
    bool A5 = false;
    // Called when the run ticks the A5 box (A5 mode); the window ticks its check box.
    std::function<void()> tickA5;
};

struct SlipSetRun {
    // --- the slip and its settings ---
    const SlipPrintData* data = nullptr;
    const SlipPrintData& d() const { return *data; }
    const PrintSettings& s() const { return data->settings; }

    // --- layout ---
    int ROWS = 5;             // detail rows per slip: 5 (PRINTA4) or 7 (PRINT7)
    bool sevenRows() const { return ROWS == 7; }
    bool a5Mode = false;      // "[A5縦]=" or "[A5横]=" is "1"
    bool A5 = false;          // the A5 box during the run (ticked in A5 mode): one slip a page
    bool lower = false;       // the slip being drawn is the lower slip of an A4 page
    bool upper() const { return !lower; }

    // --- geometry (device pixels unless said otherwise) ---
    int pageWidth = 0;
    int pageHeight = 0;
    float X_FACTOR = 1.0f;
    float Y_FACTOR = 1.0f;
    int X_ORIGIN = 0;
    int Y_ORIGIN = 0;
    bool windowEnvelope = false;  // "[住所枠窓付き封筒用]=" is "1"
    int WINDOW_DX = 0;
    int WINDOW_DY = 0;
    int WINDOW_TEXT_DY = 0;
    int CUT_DY = 0;
    int SHAPE_WIDTH = 0;          // width of the shape column, device pixels
    int SHAPE_UNITS = 0;          // Trunc([形状幅] × 14), logical units
    int NAME_RIGHT = 1600;        // right edge of the item-name column: 1600 − SHAPE_UNITS
    int upperOffset = 0;          // Y_ORIGIN of the upper slip
    int lowerOffset = 0;          // [5/7yBase2] part of the lower slip's Y_ORIGIN

    // --- values read once per run ---
    QString NUMBER_PREFIX;        // "[番号付加]="
    QString COMPANY_NAME;         // "[社名]="
    int COMPANY_NAME_SIZE = 15;   // "[社名SIZE]="
    QString BRANCH;               // "[支店]="
    QString POSTAL;               // "[〒]="
    QString ADDRESS;              // "[住所]="
    QString ADDRESS2;             // "[住所2]="
    QString TEL;                  // "[tel]="
    QString BANK_LINE1;           // "[振込先]=" + "　" + "[口座番号]="
    QString BANK_HOLDER;          // "[名義]="
    int CORNER = 30;              // "[角丸]=", device pixels
    int FRAME_WIDTH = 8;          // "[枠太さ]=", device pixels

    // --- kinds and row groups ---
    QString KIND_LIST;
    QString KIND_QUEUE;
    int GROUP_ROW = 1;
    int GROUP_NO = 1;
    int KIND_COLOUR = 0;
    // SlipKind of the slip being drawn: the first digit of KIND_QUEUE (0 when empty).
    int kind() const;

    // --- handed from the detail rows to the totals and the stop test ---
    Money SLIP_SUM;
    Money SLIP_SUM_KAZEI;
    Money SLIP_SUM_GENKA_KAZEI;
    int END_ROW = 1;  // grid row at which the detail rows of the slip stopped

    // --- coordinates ---
    // Device x of logical x, with extra device pixels added inside the truncation.
    int X(long double x, long double addDevice = 0) const;
    int Y(long double y, long double addDevice = 0) const;
    // Logical length to device pixels, no origin.
    int W(long double w) const;
    int H(long double h) const;

    // --- PRINT.ixi, read at the point of use ---
    QString ini(const QString& key) const { return s().value(key); }
    // Switch: on only when the value is exactly "1".
    bool iniSwitch(const QString& key) const { return ini(key) == QLatin1String("1"); }
    // Whole number (size, colour, whole millimetres): missing or not a whole number = def.
    int iniInt(const QString& key, int def) const;
    // Millimetres with decimals: missing or not a number = 0.
    long double iniMM(const QString& key) const;

    // Colour of a kind: its colour key, else the kind's default (0x00BBGGRR).
    int kindColour(int kind) const;
    // Default colour of a kind.
    static int defaultKindColour(int kind);
    // Title of a kind: its caption key when not empty, else the default caption.
    QString kindTitle(int kind) const;
    // Fixed-text face key.
    static QString fixedFaceKey() { return QStringLiteral("[固定文字ﾌｫﾝﾄFONT]="); }
};

// Whole-number conversion of a settings value: a whole decimal number (sign allowed), anything
// else (empty, blanks around, a fraction, text) gives def.
int slipsetInt(const QString& text, int def);
