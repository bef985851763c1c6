#include "admin/item_search_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "admin/history.h"
#include "admin/history_paint.h"
#include "admin/item_search.h"
#include "controls/aligned_edits.h"
#include "controls/grid_painters.h"
#include "controls/grid_view.h"
#include "platform/string_grid.h"
#include "platform/windows.h"
#include "slip/slip_grid.h"

using namespace itemsearch;

namespace {
const QColor kNavy(0, 0, 128);
const QColor kNumberBlue(128, 128, 255);
constexpr int kStartWidth = 880;
constexpr int kStartHeight = 240;
}  // namespace

TFKENSAKU::TFKENSAKU(Setup setup, QWidget* parent) : QWidget(parent, Qt::Window), setup_(std::move(setup)) {
    FormCreate();
}

TFKENSAKU::~TFKENSAKU() {
    if (!creating_) {
        try {
            KENSAKU_INI_WRITE();
        } catch (...) {
            // Nothing may stop the window from going away.
        }
    }
    windows::unregisterWindow(kTag, this);
}

QRect TFKENSAKU::workArea() const {
    if (!setup_.workArea.isEmpty()) return setup_.workArea;
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

void TFKENSAKU::FormCreate() {
    setWindowTitle(kCaption);
    setObjectName(QStringLiteral("FKENSAKU"));
    windows::registerWindow(kTag, this);

    const int rowHeight = sidewindow::slipRowHeight(setup_.links);
    SGS = new StringGrid(kColumns, history::rowsForHeight(kGridHeight, rowHeight, 2), this);
    SGS->setFixedRows(1);
    SGS->setFixedCols(1);
    SGS->setRowHeight(rowHeight);
    const QStringList titles = columnTitles(sidewindow::slipTitles(setup_.links));
    const StringGrid* sg1 = setup_.links.slipGrid ? setup_.links.slipGrid->SG1 : nullptr;
    const QList<int> widths = columnWidths(sg1 ? sg1->colWidth(slipgrid::cHinmei) : 326,
                                           sg1 ? sg1->colWidth(slipgrid::cKeijou) : 210);
    for (int c = 0; c < kColumns; ++c) {
        SGS->setCell(c, 0, titles[c]);
        SGS->setColWidth(c, widths[c]);
    }
    for (int r = 1; r < SGS->RowCount(); ++r) SGS->setCell(colNo, r, QString::number(r));

    SGSView = new GridView(this);
    SGSView->setObjectName(QStringLiteral("SGS"));
    SGSView->setFrameStyle(QFrame::Box | QFrame::Plain);
    SGSView->setLineWidth(1);
    SGSView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SGSView->setColSizing(true);
    SGSView->setFixedColor(gridcolors::clAqua);
    SGSView->setToolTip(kHint);
    SGSView->setGrid(SGS);
    SGSView->OnDrawCell = [this](QPainter& p, const QRect& r, int col, int row, int state) {
        SGSDrawCell(p, r, col, row, state);
    };
    SGSView->OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Escape) {
            key = 0;
            if (setup_.links.focusName1) setup_.links.focusName1();
            close();
        }
    };
    connect(SGS, &StringGrid::currentChanged, this, [this](int, int row) {
        if (selectedRow_ >= 0) SGSView->InvalidateRow(selectedRow_);
        selectedRow_ = row;
        SGSView->InvalidateRow(row);
    });
    selectedRow_ = SGS->Row();

    PopupMenu11 = new QMenu(this);
    MenuItem7 = PopupMenu11->addAction(QStringLiteral("閉じる"));
    N1 = PopupMenu11->addAction(QStringLiteral("伝票に一行読込み"));
    MenuItem8 = PopupMenu11->addAction(QStringLiteral("請求№呼び出し"));
    connect(MenuItem7, &QAction::triggered, this, [this] { MenuItem7Click(); });
    connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    connect(MenuItem8, &QAction::triggered, this, [this] { MenuItem8Click(); });
    SGSView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SGSView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        int col = 0, row = 0;
        if (SGSView->MouseToCell(SGSView->viewport()->mapFrom(SGSView, pos), &col, &row) && row >= 1)
            SGS->setCurrent(std::max(col, 1), row);
        PopupMenu11->popup(SGSView->mapToGlobal(pos));
    });
    connect(SGSView, &GridView::mousePressed, this,
            [this](Qt::MouseButton, Qt::KeyboardModifiers, const QPoint& pos) { mouseDown_ = pos; });
    // A double click opens the menu where the grid was pressed.
    connect(SGSView, &GridView::cellDoubleClicked, this,
            [this](int, int) { PopupMenu11->popup(SGSView->viewport()->mapToGlobal(mouseDown_)); });

    const QRect area = workArea();
    sidegeometry::Geometry g;
    g.width = std::min(kStartWidth, area.width());
    g.height = std::min(kStartHeight, area.height());
    g.sgWidth = kGridWidth;
    g.sgHeight = kGridHeight;
    g = sidegeometry::read(setup_.settingsFolder, kGeometryFile, g, area.size());
    move(g.left, g.top);
    resize(g.width, g.height);
    SGSView->setGeometry(0, 0, g.sgWidth, g.sgHeight);
    FONT_SIZE(sidewindow::slipFont(setup_.links), rowHeight);
}

bool TFKENSAKU::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) FormActivate();
    return QWidget::event(e);
}

void TFKENSAKU::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    FormShow();
    FormActivate();
}

void TFKENSAKU::FormActivate() {
    if (!creating_) return;
    creating_ = false;
    const QRect area = workArea();
    if (height() > area.height()) resize(width(), area.height());
    FRESIZE();
    SGSView->setFocus();
}

void TFKENSAKU::QHINMEI_KENSAKU() {
    SlipGrid* g = setup_.links.slipGrid;
    if (!g || g->Edit1->text().isEmpty()) return;
    const QString text = g->Edit1->hasSelectedText() ? g->Edit1->selectedText() : g->Edit1->text();
    SGSView->setFixedColor(gridcolors::clAqua);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool withSunpou = g->SG1->colWidth(slipgrid::cKeijou) != -1;
    itemsearch::QHINMEI_KENSAKU(index_, *setup_.db, *SGS, text, withSunpou, g->SG1->colWidth(slipgrid::cHinmei),
                                g->SG1->colWidth(slipgrid::cKeijou));
    SGSView->resize(resultGridWidth(*SGS), SGSView->height());
    SGSView->viewport()->update();
    QApplication::restoreOverrideCursor();
    QCoreApplication::processEvents();
}

void TFKENSAKU::FRESIZE() {
    if (fitting_) return;
    fitting_ = true;
    SGSView->setHorizontalScrollBarPolicy(width() <= workArea().width() ? Qt::ScrollBarAlwaysOff
                                                                        : Qt::ScrollBarAsNeeded);
    SGSView->setGeometry(SGSView->x(), SGSView->y(), std::max(0, width() - 1), height());
    const int need = history::rowsForHeight(SGSView->height(), SGS->rowHeight(), 1);
    if (SGS->RowCount() < need) {
        const int from = SGS->RowCount();
        SGS->setRowCount(need);
        for (int r = from; r < need; ++r) SGS->setCell(colNo, r, QString::number(r));
    }
    fitting_ = false;
}

void TFKENSAKU::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (!creating_) FRESIZE();
}

void TFKENSAKU::closeEvent(QCloseEvent* e) {
    if (!creating_) KENSAKU_INI_WRITE();
    e->accept();
}

sidegeometry::Geometry TFKENSAKU::currentGeometry() const {
    return {y(), x(), width(), height(), SGSView->width(), SGSView->height()};
}

void TFKENSAKU::KENSAKU_INI_WRITE() {
    if (written_) return;
    written_ = true;
    sidegeometry::writeIfChanged(setup_.settingsFolder, kGeometryFile, currentGeometry());
}

void TFKENSAKU::FONT_SIZE(const QFont& font, int rowHeight) {
    QFont f = SGSView->font();
    if (font.pointSize() > 0) f.setPointSize(font.pointSize());
    SGSView->setFont(f);
    if (rowHeight > 0) SGS->setRowHeight(rowHeight);
    if (!creating_) FRESIZE();
}

void TFKENSAKU::N1Click() {
    const int row = SGS->Row();
    if (row < 1 || row >= SGS->RowCount() || SGS->cell(colDate, row).isEmpty()) return;
    sidewindow::copyLineIntoSlip(setup_.links, {SGS->cell(colHinmei, row), SGS->cell(colSunpou, row),
                                                SGS->cell(colTani, row), SGS->cell(colTanka, row),
                                                SGS->cell(colGentan, row)});
}

void TFKENSAKU::MenuItem8Click() {
    const auto number = history::slipNumberAt(*SGS, SGS->Row(), colNum);
    if (!number || !setup_.links.runSlip) return;
    const qint64 n = *number;
    setup_.links.runSlip([n](slip::SlipContext& c) { return itemsearch::MenuItem8Click(c, n); });
}

void TFKENSAKU::SGSDrawCell(QPainter& p, const QRect& rect, int col, int row, int state) {
    sidewindow::PaintStyle style;
    style.titleText = kNavy;
    style.firstColumnText = kNumberBlue;
    style.centred = {colNo, colDate, colTani, colNum};
    style.numbers = {colTanka, colGentan};
    style.maxDecimals = setup_.links.slipGrid ? setup_.links.slipGrid->PaintDecimals() : 2;
    sidewindow::paintCell(p, rect, *SGS, col, row, state & GridView::csFixed, row == SGS->Row() && row >= 1, style);
}
