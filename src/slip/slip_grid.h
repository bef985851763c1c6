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
class QAction;
class QDrag;
class QFrame;
class QMenu;
class QMimeData;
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
    // Closes any open editor without writing it anywhere (a slip loaded or blanked): the
    // focus goes away first (onFocusAway), then the panels are hidden.
    void CloseEditors() { closeEditors(); }
    // The cell the open editor was opened on; what the editor writes goes there.
    int EditorCol() const { return editCol_; }
    int EditorRow() const { return editRow_; }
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

    // ---- row operations, clipboard, numbering, drag and drop (slip_rows_*.cpp)
    // Every operation that changes cells marks the slip changed (markEdited).
    bool INS_MODE = false;  // a dropped part is inserted at the drop row (set by the parts window)
    // The parts window: whether it exists and is shown, and bringing it to the front.
    std::function<bool()> partsVisible;
    std::function<void()> onRaiseParts;
    // The customer name takes the focus (closes the open editor); without it the editors
    // are simply closed.
    std::function<void()> onFocusAway;
    std::function<void()> onBeep;  // default: the platform's beep
    // Runs a drag out of the grid and returns when it ends; tests replace it.
    static std::function<Qt::DropAction(QDrag*)> execDrag;

    QMenu* PopupMenu1 = nullptr;  // the grid's menu
    QMenu* PopupMenu5 = nullptr;  // the editors' menu
    // An item of either menu by its object name ("N5", "N59", "gridWidthSave1", ...).
    QAction* menuAction(const QString& name) const;

    // Empty row at the current row (行挿入); a visible editor follows. No recalculation.
    void INS_SG1();
    // Empty row at `row`, numbered; no editor work (the parts window's copy of a part).
    void SG1_INSERT(int row);
    // Current row deleted without a question (行削除), recalculated, editor follows.
    void DEL_SG1();
    // A visible editor reopened on the current cell so that it shows the cell's text.
    void ReopenEditor();

    void N5Click();    // 行複写 (grid)
    void N16Click();   // 行複写 (editor)
    void N6Click();    // 行貼り付け (grid)
    void N15Click();   // 行貼り付け (editor)
    void N2Click();    // 行挿入 (grid)
    void N13Click();   // 行挿入 (editor): then one row down
    void N1Click();    // 行削除 (grid)
    void N14Click();   // 行削除 (editor)
    void N7Click();    // セルコピー
    void N9Click();    // セル貼り付け
    void N12Click();   // セル削除
    void N59Click();   // 非課税マークの ON / OFF
    void N40Click();   // ドラッグモード
    void SpeedButton61Click();  // 番号付け
    void SpeedButton62Click();  // ｲﾝﾃﾞﾝﾄ
    void SpeedButton63Click();  // ｲﾝﾃﾞﾝﾄ削除

    // Drag mode: the grid drags rows out instead of selecting cells.
    bool DragMode() const { return dragMode_; }
    void setDragMode(bool on) { dragMode_ = on; }
    // A row moved by its number cell from `from` to `to`, as the mouse does it.
    void MoveRow(int from, int to);
    void SG1RowMoved(int from, int to);
    void SG1StartDrag();
    void SG1EndDrag();
    bool SG1DragOver(const QMimeData* data) const;
    // A drop at a point of the grid's viewport.
    void SG1DragDrop(const QPoint& pos, const QMimeData* data);
    // The part's cells (a parts-grid row, 12 columns) copied into the slip at drop row `row`.
    void DRAG_DROP(const QStringList& partCells, int row);
    void DRAG_DROP(const StringGrid& partsGrid, int row);  // the parts grid's current row
    void Edit1MouseDown(const QPoint& pos);
    void Edit1MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, const QPoint& pos);

signals:
    void edited();  // every change to the cells: typing, row operations, moves and drops

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placePanel(QFrame* panel, QWidget* editor);
    void fitNumPanel();
    void setCellFromEditor(int col, int row, const QString& text);
    void moveTo(int col, int row);
    void queueRecalc();
    void recalc();
    void onColumnWidthChanged(int col, int width);
    void onCurrentChanged();
    void onTopLeftChanged();
    void applyFocusColor();
    void buildRowMenus();
    void beep();
    void closeEditors();
    void runEditAction(int what);
    bool rowsViewportEvent(QEvent* event);
    void rowsEditEvent(QEvent* event);
    void startRowDrag();
    int rowAtY(int y) const;

    slipgrid::Colors colors_;
    bool sunpou_ = true;
    bool editorMode_ = true;
    bool widthFitting_ = false;
    bool suppressFocusOpen_ = false;
    bool recalcQueued_ = false;
    bool lastKeyUp_ = false;
    int editCol_ = -1;  // cell of the open editor
    int editRow_ = -1;
    // Row operations and drags.
    bool dragMode_ = false;
    bool dragPressed_ = false;  // left button pressed on the grid in drag mode
    int moveFrom_ = -1;         // row whose number cell was pressed
    bool moving_ = false;       // that press has left its row
    QPoint pressPos_;
    QPoint editPress_;
};
