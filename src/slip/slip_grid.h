#pragma once
// The slip grid SG1 of the main window: twelve columns of plain text cells, never edited in
// place. A text editor (Edit1 in the panel EditP) or a numeric editor (NumEdit1 in the panel
// NumP) lies over the current cell and copies every change into the cell at once. This widget
// holds the cells, the grid on screen, both editors, their key and mouse rules and the cell
// painting. Recalculation and the other windows it calls are reached through the callbacks.
#include <QColor>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

#include "platform/string_grid.h"

class GridView;
class QFrame;
class QPainter;
class TLeftEdit;
class TSaNumEdit;

namespace slipgrid {

constexpr int kColCount = 12;
constexpr int kStartRows = 31;  // title row + 30 lines
constexpr int kRowHeight = 20;
constexpr int kPageRows = 23;   // Page Up / Page Down in the editors

// The columns.
enum Col {
    cNo = 0, cRui = 1, cHinmei = 2, cHikazei = 3, cKeijou = 4, cSuuryou = 5, cTani = 6,
    cTanka = 7, cGentanka = 8, cKingaku = 9, cGenkakei = 10, cRitu = 11,
};

inline bool IsTextEditCol(int col) { return col == 1 || col == 2 || col == 3 || col == 4 || col == 6; }
inline bool IsNumEditCol(int col) { return col == 5 || col == 7 || col == 8; }
inline bool IsNumberCol(int col) { return col == 5 || col == 7 || col == 8 || col == 9 || col == 10; }

// Colours of the grid, as the Windows colour values kept in SET2.ixi.
struct Colors {
    qint64 focus = 65535;         // "[色]="  editors and their panels
    qint64 fixed = 16744576;      // "[固定]=" fixed cells
    qint64 stripe = 16700369;     // "[縞]="  even rows
    qint64 fixedFont = 16777215;  // "[固定Font]=" text of fixed cells
    std::array<qint64, kColCount> text{};  // "[文字1]=".."[文字11]=" at 1..11 (black)
};

// Titles that PRINT.ixi may change; an empty value keeps the built-in title.
struct Titles {
    QString hinmei;   // "[品名の変更]="
    QString keijou;   // "[形状]="
    QString suuryou;  // "[数量]="
    QString tani;     // "[単位]="
    QString tanka;    // "[単価]="
    QString kingaku;  // "[金額]="
};
Titles ReadTitles(const QString& settingsFolder);

// How one cell is painted: the decision without the pixels.
struct CellLook {
    enum Kind { Fixed, Right, Center, Left, Percent };
    Kind kind = Left;
    QColor background;
    QColor textColor;
    QString text;             // as drawn (separators, percentage)
    bool unreadable = false;  // a number or rate cell whose text is not a number
};
// `current`: the cell is the grid's current cell. `maxDecimals`: 2 or 3, the decimal setting
// of the numeric editor, which every number cell follows.
CellLook LookOf(const StringGrid& grid, int col, int row, bool current, const Colors& colors, int maxDecimals);

// Empties a number cell (columns 5, 7, 8, 9, 10) or the rate (11) when its text cannot be read
// as a number, with the cells derived from it: quantity empties 金額 and 原価計, unit price
// 金額, unit cost 原価計. Returns 0 when the cell is readable or empty, 1 when number cells
// were emptied (the slip needs recalculating), 2 when only the rate was emptied.
int EmptyUnreadable(StringGrid& grid, int col, int row);

}  // namespace slipgrid

class SlipGrid : public QWidget {
    Q_OBJECT
public:
    explicit SlipGrid(QWidget* parent = nullptr);
    ~SlipGrid() override;

    // The cells (owned) and the controls over them.
    StringGrid* SG1 = nullptr;
    GridView* SG1View = nullptr;
    QFrame* EditP = nullptr;
    TLeftEdit* Edit1 = nullptr;
    QFrame* NumP = nullptr;
    TSaNumEdit* NumEdit1 = nullptr;

    // Window state the grid reads (owned by the main window, mirrored here).
    bool RUI_MODE = false;    // category column shown
    bool RIEKI_MODE = false;  // rate column is 利益率
    bool AUTO_MODE = false;   // after 原単価 the parts window takes over
    bool EDIT_FLG = false;    // changed since loaded, saved or blanked

    // Callbacks into the rest of the program.
    std::function<void()> onRecalc;                    // Keisan
    std::function<void(const QString&)> onItemSearch;  // Alt in 品名 / 形状・寸法
    std::function<void()> onAutoParts;                 // AUTO_MODE: show parts window, focus SG2
    std::function<void()> onCloseParts;                // 形状・寸法 ticked or unticked

    // ---- layout
    // 12 columns, one fixed row and column, row height 20, 31 rows numbered 1 to 30, the
    // titles and the start-up widths.
    void SetupGrid();
    void ApplyTitles(const slipgrid::Titles& titles);
    // Start-up widths: 類 20 or hidden, 品名 326/537, 形状・寸法 210/hidden (by Sunpou), ...
    void ApplyDefaultWidths();
    void setRuiMode(bool on);
    void setRiekiMode(bool on);
    bool Sunpou() const { return sunpou_; }
    void setSunpou(bool ticked) { sunpou_ = ticked; }  // the check box state only
    // The check box 形状・寸法 clicked: widths of 品名 and 形状・寸法, parts window closed.
    void SunpouClick(bool ticked);

    const slipgrid::Colors& colors() const { return colors_; }
    void setColors(const slipgrid::Colors& c);
    void setGridFont(const QFont& f);

    // After the window's first activation the grid's width follows its columns.
    void setWidthFitting(bool on);
    int FittedWidth() const;
    void FitGridWidth();

    // ---- editors
    // Open the text or numeric editor on the current cell (the arguments are ignored).
    void INP_EDIT(int col = 0, int row = 0);
    void INP_NUMERIC(int col = 0, int row = 0);
    // The editor that belongs to the current cell's column, if any, opened and focused.
    void OpenEditorForCurrent();
    // The grid takes the focus; the editor of the current cell then opens over it.
    void GridTakeFocus();
    // The decimals every number cell is painted with: the numeric editor's setting.
    int PaintDecimals() const;
    bool EditorMode() const { return editorMode_; }

    // Marks the slip changed (EDIT_FLG) and emits edited(). Row operations call it too.
    void markEdited();
    // Adds one row at the end, numbered with its index.
    void AddRow();

    // Wheel turn over the window: `over` is the widget under the mouse. A turn over a combo
    // box does nothing; over a grid, an editor or a panel it moves the current row. Returns
    // true: the turn never scrolls a control by itself.
    bool FormMouseWheel(QWidget* over, int angleDelta);
    void MouseWheelRow(int angleDelta);

    // ---- event handlers
    void Edit1Change();
    void Edit1KeyDown(int& key, Qt::KeyboardModifiers mods);
    void Edit1KeyUp(int& key, Qt::KeyboardModifiers mods);
    void Edit1Exit();
    void NumEdit1Change();
    void NumEdit1KeyDown(int& key, Qt::KeyboardModifiers mods);
    void NumEdit1Exit();
    void SG1KeyDown(int& key, Qt::KeyboardModifiers mods);
    bool SG1SelectCell(int col, int row);
    void SG1MouseUp();
    void SG1DrawCell(QPainter& p, const QRect& rect, int col, int row, int state);

signals:
    void edited();  // every change the grid's editors make to the cells

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placePanel(QFrame* panel, QWidget* editor);
    void setCellFromEditor(int col, int row, const QString& text);
    void moveTo(int col, int row);
    void queueRecalc();
    void recalc();
    void onColumnWidthChanged(int col, int width);
    void onCurrentChanged();
    void onTopLeftChanged();
    void applyFocusColor();

    slipgrid::Colors colors_;
    bool sunpou_ = true;
    bool editorMode_ = true;
    bool widthFitting_ = false;
    bool suppressFocusOpen_ = false;
    bool recalcQueued_ = false;
    bool lastKeyUp_ = false;
};
