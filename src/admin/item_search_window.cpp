/*
 * Runs the item-name search window. The constructor builds a grid whose text columns copy the slip
 * grid's widths, along with a cell painter and a three-action menu. QHINMEI_KENSAKU takes the slip
 * editor's text and hands it to search. search replaces any running fill with a new SearchFill
 * over index_ and reads the first screen under a wait cursor; a zero-interval timer then calls
 * fillStep until the fill reports it is done, and fillDone refits the columns. stopFill runs
 * before every new search or release, so no tick reaches a fill that is gone.
 */
#include "admin/item_search_window.h"

#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QTimer>

#include "admin/history.h"
#include "controls/aligned_edits.h"
#include "controls/fit_width.h"
#include "controls/grid_painters.h"
#include "controls/grid_view.h"
#include "platform/string_grid.h"
#include "slip/slip_grid.h"

using namespace itemsearch;

namespace {
const QColor kNavy(0, 0, 128);
const QColor kNumberBlue(128, 128, 255);
// The first screen waits at most this long for its lines; each later slice reads about this long.
constexpr int kFirstSliceMs = 100;
constexpr int kSliceMs = 40;
}  // namespace

// The base window gets its tag, caption, geometry file and fixed grid size; the row count comes
// from how many rows of the slip's row height fit in kGridHeight.
TFKENSAKU::TFKENSAKU(Setup setup, QWidget* parent)
    : SideGridWindow(std::move(setup), {kTag, kCaption, kGeometryFile, 880, 240, kGridWidth, kGridHeight,
                                        gridcolors::clAqua, true},
                     parent) {
    setObjectName(QStringLiteral("FKENSAKU"));
    // Without a linked slip grid the two text columns start at 326 and 210 pixels instead of the
    // slip grid's widths.
    const StringGrid* sg1 = setup_.links.slipGrid ? setup_.links.slipGrid->SG1 : nullptr;
    buildGrid(columnTitles(sidewindow::slipTitles(setup_.links)),
              columnWidths(sg1 ? sg1->colWidth(slipgrid::cHinmei) : 326, sg1 ? sg1->colWidth(slipgrid::cKeijou) : 210),
              history::rowsForHeight(kGridHeight, sidewindow::slipRowHeight(setup_.links), 2));
    // SGS and SGSView are the base window's grid and view under the names the other members use.
    SGS = grid_;
    SGSView = view_;
    // 品名 and 形状・寸法 take the widths of the slip grid's columns.
    fontScaled_ = {colNo, colDate, colTani, colTanka, colGentan, colNum};
    SGSView->setObjectName(QStringLiteral("SGS"));
    SGSView->setToolTip(kHint);
    // Each cell goes through the base paint with a style: navy titles, a blue first column, colNo,
    // colDate, colTani and colNum centred, and colTanka and colGentan drawn as numbers.
    SGSView->OnDrawCell = [this](QPainter& p, const QRect& r, int col, int row, int state) {
        sidewindow::PaintStyle style;
        style.titleText = kNavy;
        style.firstColumnText = kNumberBlue;
        style.centred = {colNo, colDate, colTani, colNum};
        style.numbers = {colTanka, colGentan};
        paint(p, r, col, row, state, style);
    };

    PopupMenu11 = buildMenu();
    MenuItem7 = PopupMenu11->addAction(QStringLiteral("閉じる"));
    N1 = PopupMenu11->addAction(QStringLiteral("伝票に一行読込み"));
    MenuItem8 = PopupMenu11->addAction(QStringLiteral("請求№呼び出し"));
    connect(MenuItem7, &QAction::triggered, this, [this] { MenuItem7Click(); });
    connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    connect(MenuItem8, &QAction::triggered, this, [this] { MenuItem8Click(); });
    // Each press records its position, because the double-click signal carries only the cell and
    // no point to open the menu at.
    connect(SGSView, &GridView::mousePressed, this,
            [this](Qt::MouseButton, Qt::KeyboardModifiers, const QPoint& pos) { mouseDown_ = pos; });
    // A double click opens the menu where the grid was pressed.
    connect(SGSView, &GridView::cellDoubleClicked, this,
            [this](int, int) { PopupMenu11->popup(SGSView->viewport()->mapToGlobal(mouseDown_)); });
    // With a zero interval the timer fires whenever the event loop is idle, so each slice of the
    // fill runs between user events.
    fillTimer_ = new QTimer(this);
    fillTimer_->setInterval(0);
    connect(fillTimer_, &QTimer::timeout, this, [this] { fillStep(); });
    place();
}

// On first activation the window fits its width and puts the keyboard focus in the grid.
void TFKENSAKU::firstActivation() {
    fitWidths();
    SGSView->setFocus();
}

void TFKENSAKU::QHINMEI_KENSAKU() {
    SlipGrid* g = setup_.links.slipGrid;
    if (!g) return;
    if (g->Edit1->text().isEmpty()) {
        // The last result stays; when the rows were let go while hidden, they are found again.
        if (released_ && !lastText_.isEmpty()) search(lastText_, lastWithSunpou_);
        return;
    }
    // A selection in the editor narrows the search to that part; withSunpou is true unless the
    // slip grid reports -1 as the width of its cKeijou column.
    search(g->Edit1->hasSelectedText() ? g->Edit1->selectedText() : g->Edit1->text(),
           g->SG1->colWidth(slipgrid::cKeijou) != -1);
}

void TFKENSAKU::search(const QString& text, bool withSunpou) {
    SlipGrid* g = setup_.links.slipGrid;
    // Any fill of an earlier search is stopped first, so its timer cannot step a fill that is
    // about to be replaced.
    stopFill();
    lastText_ = text;
    lastWithSunpou_ = withSunpou;
    // The rows are filled again, so a later opening with an empty editor keeps them instead of
    // searching again.
    released_ = false;
    SGSView->setFixedColor(gridcolors::clAqua);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    loading_ = true;
    // The fill gets the index, the database, the grid, the text and the slip grid's two column
    // widths; g comes from the only caller, QHINMEI_KENSAKU, which has already checked it.
    fill_ = std::make_unique<itemsearch::SearchFill>(index_, *setup_.db, *SGS, text, withSunpou,
                                                     g->SG1->colWidth(slipgrid::cHinmei),
                                                     g->SG1->colWidth(slipgrid::cKeijou));
    // The first screen: as many lines as the grid shows.
    fill_->step(history::rowsForHeight(SGSView->height(), SGS->rowHeight(), 1), kFirstSliceMs);
    loading_ = false;
    // The columns are fitted to the first screen's texts before the grid is redrawn.
    fitGrid();
    SGSView->viewport()->update();
    QApplication::restoreOverrideCursor();
    // A search whose lines all fit in the first screen ends here; otherwise a busy cursor stays on
    // this window while the timer reads the rest.
    if (fill_->finished()) {
        fill_.reset();
    } else {
        setCursor(Qt::BusyCursor);
        fillTimer_->start();
    }
    // Pending events are handled before the call returns, so the updated viewport gets a chance to
    // paint.
    QCoreApplication::processEvents();
}

// The two text columns go back to the slip grid's widths before fitTextColumns grows them, so
// repeated fits do not widen them again each time.
void TFKENSAKU::fitGrid() {
    const SlipGrid* g = setup_.links.slipGrid;
    if (g) {
        SGS->setColWidth(colHinmei, g->SG1->colWidth(slipgrid::cHinmei));
        SGS->setColWidth(colSunpou, g->SG1->colWidth(slipgrid::cKeijou));
    }
    fitTextColumns();
    // The view takes the width of all its columns and keeps its height.
    SGSView->resize(resultGridWidth(*SGS), SGSView->height());
    // The window widens to hold every column, as it does whenever a width changes.
    fitWidths();
}

void TFKENSAKU::fillStep() {
    // A timer tick that arrives after the fill is gone only stops the timer.
    if (!fill_) {
        fillTimer_->stop();
        return;
    }
    // Each tick reads fillSliceLines stored lines, or with 0 as many as kSliceMs allows; a true
    // result from step ends the fill.
    if (fill_->step(0, kSliceMs, fillSliceLines)) fillDone();
}

void TFKENSAKU::fillDone() {
    // Stopping the timer and dropping the fill makes filling() false.
    fillTimer_->stop();
    fill_.reset();
    unsetCursor();
    // Texts wider than those of the first screen may have come.
    fitGrid();
}

// Zero for both limits reads every remaining line in one call under a wait cursor; the fill then
// ends as it would after a timer tick.
void TFKENSAKU::finishFill() {
    if (!fill_) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    fill_->step(0, 0);
    QApplication::restoreOverrideCursor();
    fillDone();
}

// The timer always stops; the busy cursor set by search is cleared only when a fill existed.
void TFKENSAKU::stopFill() {
    fillTimer_->stop();
    if (!fill_) return;
    fill_.reset();
    unsetCursor();
}

// After the base class scales the columns, the two text columns return to the slip grid's widths
// and are refitted; while the window is being created, or without a slip grid, only the base
// scaling happens.
void TFKENSAKU::scaleColumns(double factor) {
    SideGridWindow::scaleColumns(factor);
    const SlipGrid* g = setup_.links.slipGrid;
    if (creating() || !g) return;
    SGS->setColWidth(colHinmei, g->SG1->colWidth(slipgrid::cHinmei));
    SGS->setColWidth(colSunpou, g->SG1->colWidth(slipgrid::cKeijou));
    fitTextColumns();
}

void TFKENSAKU::fitTextColumns() {
    const auto* hits = dynamic_cast<const itemsearch::Hits*>(SGS->rowSource());
    // Nothing grows unless the grid's rows come from a Hits source with at least one line.
    if (!hits || hits->size() == 0) return;
    const QFontMetrics fm(SGSView->font());
    const auto widest = hits->widestTexts([&fm](const QString& t) { return fm.horizontalAdvance(ScreenText(t)); });
    const int cols[2] = {colHinmei, colSunpou};
    // Each need is the widest screen text plus the left-aligned margin from fitwidth.
    const int need[2] = {widest.first + fitwidth::kLeftAligned, widest.second + fitwidth::kLeftAligned};
    // At most what the column held at the default font, grown as the fixed columns grow.
    const double factor = double(std::max(kBaseFontSize, SGSView->font().pointSize())) / kBaseFontSize;
    int grow[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const int base = SGS->colWidth(cols[i]);
        // A column of width 0 or less never grows.
        if (base > 0) grow[i] = std::max(0, std::min(need[i], int(base * factor + 0.5)) - base);
    }
    // The room the work area leaves beside the columns, their grid lines, the scroll bar and
    // the frame: a very long name does not push the other columns out of sight.
    int columns = 0;
    // Each visible column counts its width plus one pixel for its grid line.
    for (int c = 0; c < SGS->ColCount(); ++c)
        if (SGS->colWidth(c) > 0) columns += SGS->colWidth(c) + 1;
    const int bar = SGSView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, SGSView);
    const int frame = std::max(0, frameGeometry().width() - width());
    const int room = workArea().width() - frame - (columns + bar + 3);
    // When the columns already overflow the work area, room is negative and is passed on as it is;
    // only a positive share widens its column.
    const QList<int> given = fitwidth::shareRoom({grow[0], grow[1]}, room);
    for (int i = 0; i < 2; ++i)
        if (given[i] > 0) SGS->setColWidth(cols[i], SGS->colWidth(cols[i]) + given[i]);
}

// The fill stops before the base releases the rows and the index drops its texts; released_ makes
// the next opening with an empty editor search lastText_ again.
void TFKENSAKU::releaseList() {
    stopFill();
    SideGridWindow::releaseList();
    index_.release();
    released_ = true;
}

void TFKENSAKU::N1Click() {
    const int row = SGS->Row();
    // Row 0, rows at or beyond RowCount and rows with an empty date cell copy nothing; otherwise
    // five cells of the row go to the slip.
    if (row < 1 || row >= SGS->RowCount() || SGS->cell(colDate, row).isEmpty()) return;
    sidewindow::copyLineIntoSlip(setup_.links, {SGS->cell(colHinmei, row), SGS->cell(colSunpou, row),
                                                SGS->cell(colTani, row), SGS->cell(colTanka, row),
                                                SGS->cell(colGentan, row)});
}

void TFKENSAKU::MenuItem8Click() {
    // With no slip number in colNum of the current row, or no runSlip hook, nothing happens; the
    // number is captured by value into the lambda runSlip receives.
    const auto number = history::slipNumberAt(*SGS, SGS->Row(), colNum);
    if (!number || !setup_.links.runSlip) return;
    const qint64 n = *number;
    setup_.links.runSlip([n](slip::SlipContext& c) { return itemsearch::MenuItem8Click(c, n); });
}
