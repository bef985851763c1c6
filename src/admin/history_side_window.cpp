/*
 * Provides a top-level window holding one StringGrid shown in a GridView, set up from a Setup and
 * a Form so that the history and search windows can share it. Construction only registers the
 * window. The owner must then call buildGrid before place or buildMenu, since both use the view.
 * While creating_ is set, resize fitting and geometry writes are skipped; the first activation
 * clears it, caps the height, fits the rows and calls firstActivation. Geometry is written at most
 * once, at close or destruction. A hide by the program releases the rows.
 */
#include "admin/history_side_window.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "admin/history.h"
#include "controls/grid_view.h"
#include "platform/string_grid.h"
#include "platform/windows.h"
#include "slip/slip_grid.h"

SideGridWindow::SideGridWindow(Setup setup, Form form, QWidget* parent)
    : QWidget(parent, Qt::Window), setup_(std::move(setup)), form_(std::move(form)) {
    setWindowTitle(form_.caption);
    windows::registerWindow(form_.tag, this);
}

// A window that was never activated writes nothing. Everything is caught because an exception
// leaving a destructor ends the program.
SideGridWindow::~SideGridWindow() {
    if (!creating_) {
        try {
            writeGeometryOnce();
        } catch (...) {
            // Nothing may stop the window from going away.
        }
    }
    windows::unregisterWindow(form_.tag, this);
}

// A non-empty work area from the setup takes precedence over the screen's. Without any screen,
// 1024 by 768 is assumed.
QRect SideGridWindow::workArea() const {
    if (!setup_.workArea.isEmpty()) return setup_.workArea;
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

void SideGridWindow::buildGrid(const QStringList& titles, const QList<int>& widths, int rows) {
    baseWidths_ = widths;
    grid_ = new StringGrid(int(titles.size()), rows, this);
    grid_->setFixedRows(1);
    grid_->setFixedCols(1);
    grid_->setRowHeight(sidewindow::slipRowHeight(setup_.links));
    for (int c = 0; c < titles.size(); ++c) {
        grid_->setCell(c, 0, titles[c]);
        grid_->setColWidth(c, widths.value(c));
    }
    // Data rows are numbered from 1 in the fixed column.
    for (int r = 1; r < grid_->RowCount(); ++r) grid_->setCell(0, r, QString::number(r));

    view_ = new GridView(this);
    view_->setFrameStyle(QFrame::Box | QFrame::Plain);
    view_->setLineWidth(1);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view_->setColSizing(true);
    view_->setFixedColor(form_.titleColour);
    view_->setGrid(grid_);
    // Setting key to 0 keeps the view from acting on Escape as well. Focus goes to name1 before
    // the window closes.
    view_->OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Escape) {
            key = 0;
            if (setup_.links.focusName1) setup_.links.focusName1();
            close();
        }
    };
    // The whole current row is drawn selected.
    connect(grid_, &StringGrid::currentChanged, this, [this](int, int row) {
        // Both the old and the new row are repainted so that the frame moves; -1 means no row was
        // framed yet.
        if (selectedRow_ >= 0) view_->InvalidateRow(selectedRow_);
        selectedRow_ = row;
        view_->InvalidateRow(row);
    });
    selectedRow_ = grid_->Row();
    connect(grid_, &StringGrid::columnWidthChanged, this, [this] { fitWidths(); });
}

QMenu* SideGridWindow::buildMenu() {
    menu_ = new QMenu(this);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The right button picks the row under it first.
        int col = 0, row = 0;
        // A click on the title row picks nothing, but the menu still opens. The column is at least
        // 1 so the fixed column never becomes current.
        if (view_->MouseToCell(view_->viewport()->mapFrom(view_, pos), &col, &row) && row >= 1)
            grid_->setCurrent(std::max(col, 1), row);
        menu_->popup(view_->mapToGlobal(pos));
    });
    return menu_;
}

void SideGridWindow::place() {
    const QRect area = workArea();
    sidegeometry::Geometry g;
    // The start size is capped at the work area, and the file's values are then applied over it.
    g.width = std::min(form_.startWidth, area.width());
    g.height = std::min(form_.startHeight, area.height());
    g.sgWidth = form_.gridWidth;
    g.sgHeight = form_.gridHeight;
    g = sidegeometry::read(setup_.settingsFolder, form_.geometryFile, g, area.size());
    move(g.left, g.top);
    resize(g.width, g.height);
    view_->setGeometry(0, 0, g.sgWidth, g.sgHeight);
    FONT_SIZE(sidewindow::slipFont(setup_.links), sidewindow::slipRowHeight(setup_.links));
}

bool SideGridWindow::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) FormActivate();
    return QWidget::event(e);
}

void SideGridWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // FormActivate does its work only once, because it clears creating_ on the first call.
    FormShow();
    // Some platforms never activate a window shown beside another: the first show counts.
    FormActivate();
}

void SideGridWindow::FormActivate() {
    if (!creating_) return;
    creating_ = false;
    const QRect area = workArea();
    if (height() > area.height()) resize(width(), area.height());
    FRESIZE();
    firstActivation();
}

// A re-entry while fitting returns at once. A 191-pixel view with 20-pixel rows needs 191 / 21 + 1
// = 10 rows; rows are only added here, never removed.
void SideGridWindow::FRESIZE() {
    if (fitting_) return;
    fitting_ = true;
    // The window widens to its columns; only where the work area stops it do the columns need
    // the bar.
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The view is kept one pixel narrower than the window and as high as it.
    view_->setGeometry(view_->x(), view_->y(), std::max(0, width() - 1), height());
    const int need = history::rowsForHeight(view_->height(), grid_->rowHeight(), 1);
    if (grid_->RowCount() < need) {
        const int from = grid_->RowCount();
        grid_->setRowCount(need);
        if (form_.numberNewRows)
            for (int r = from; r < need; ++r) grid_->setCell(0, r, QString::number(r));
    }
    fitting_ = false;
}

void SideGridWindow::fitWidths() {
    // Skipped while the window is being created, while fitting widths and while loading.
    if (creating() || fittingWidths_ || loading_) return;
    fittingWidths_ = true;
    int w = 0;
    // Each visible column counts its width plus one pixel of grid line. With the history widths,
    // 949 pixels over 11 columns give 960, and the last column's -1 is skipped. The scroll bar and
    // 2 pixels are then added.
    for (int c = 0; c < grid_->ColCount(); ++c)
        if (grid_->colWidth(c) > 0) w += grid_->colWidth(c) + 1;
    w += view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_) + 2;
    // The frame is the width of the window decoration, so the window's outer width stays inside
    // the work area.
    const int frame = std::max(0, frameGeometry().width() - width());
    const int windowWidth = std::min(w + 1, workArea().width() - frame);
    // Within a window the work area holds back, the grid keeps to the window and scrolls.
    view_->resize(std::min(w, windowWidth - 1), view_->height());
    if (windowWidth != width()) resize(windowWidth, height());
    fittingWidths_ = false;
}

// Dropping the row source first keeps the grid from reading lines that are being let go. FRESIZE
// then refills empty rows up to the view's height.
void SideGridWindow::releaseList() {
    grid_->setRowSource(nullptr);
    grid_->setRowCount(1);
    FRESIZE();
}

void SideGridWindow::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // Closed or hidden by the program, not merely minimised with its owner.
    if (!e->spontaneous()) releaseList();
}

void SideGridWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (!creating_) FRESIZE();
}

void SideGridWindow::closeEvent(QCloseEvent* e) {
    if (!creating_) writeGeometryOnce();
    e->accept();
}

sidegeometry::Geometry SideGridWindow::currentGeometry() const {
    // The order is top, left, width, height, then the grid's two sizes.
    return {y(), x(), width(), height(), view_->width(), view_->height()};
}

// Both closeEvent and the destructor come here; written_ keeps the file from being written twice.
void SideGridWindow::writeGeometryOnce() {
    if (written_) return;
    written_ = true;
    sidegeometry::writeIfChanged(setup_.settingsFolder, form_.geometryFile, currentGeometry());
}

void SideGridWindow::FONT_SIZE(const QFont& font, int rowHeight) {
    QFont f = view_->font();
    // Only the point size is taken from the slip's font; the view keeps its own family.
    if (font.pointSize() > 0) f.setPointSize(font.pointSize());
    view_->setFont(f);
    // Columns of a fixed width grow with a larger font, so that the texts they were made for
    // still fit.
    scaleColumns(double(std::max(kBaseFontSize, f.pointSize())) / kBaseFontSize);
    if (rowHeight > 0) grid_->setRowHeight(rowHeight);
    if (!creating_) FRESIZE();
}

void SideGridWindow::scaleColumns(double factor) {
    // Widths are computed from baseWidths_ each time, so repeated font changes do not compound. A
    // column made at 60 with a factor of 1.5 becomes 90.
    for (int c : fontScaled_)
        if (baseWidths_.value(c) > 0) grid_->setColWidth(c, int(baseWidths_[c] * factor + 0.5));
}

void SideGridWindow::paint(QPainter& p, const QRect& rect, int col, int row, int state,
                           sidewindow::PaintStyle style) {
    // Decimals follow the slip grid at every paint, or 2 without one. Only the current data row is
    // drawn as selected.
    style.maxDecimals = setup_.links.slipGrid ? setup_.links.slipGrid->PaintDecimals() : 2;
    sidewindow::paintCell(p, rect, *grid_, col, row, state & GridView::csFixed, row == grid_->Row() && row >= 1, style);
}
