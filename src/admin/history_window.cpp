#include "admin/history_window.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "admin/history.h"
#include "admin/history_paint.h"
#include "controls/grid_view.h"
#include "platform/dialogs.h"
#include "platform/string_grid.h"
#include "platform/windows.h"
#include "slip/slip_grid.h"
#include "slip/slip_nav.h"

using namespace history;

namespace {
const QColor kTitleColour(255, 128, 0);
constexpr int kStartWidth = 1000;
constexpr int kStartHeight = 240;
}  // namespace

TFRIREKI::TFRIREKI(Setup setup, QWidget* parent)
    : QWidget(parent, Qt::Window), setup_(std::move(setup)), gw_(setup_.db, kTag) {
    FormCreate();
}

TFRIREKI::~TFRIREKI() {
    if (!creating_) {
        try {
            RIREKI_INI_WRITE();
        } catch (...) {
            // Nothing may stop the window from going away.
        }
    }
    windows::unregisterWindow(kTag, this);
}

QRect TFRIREKI::workArea() const {
    if (!setup_.workArea.isEmpty()) return setup_.workArea;
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

int TFRIREKI::textWidth(const QString& text) const { return QFontMetrics(SGRView->font()).horizontalAdvance(text); }

void TFRIREKI::FormCreate() {
    setWindowTitle(kCaption);
    setObjectName(QStringLiteral("FRIREKI"));
    windows::registerWindow(kTag, this);

    SGR = new StringGrid(kColumns, rowsForHeight(kGridHeight, kRowHeight, 2), this);
    SGR->setFixedRows(1);
    SGR->setFixedCols(1);
    SGR->setRowHeight(kRowHeight);
    const QStringList titles = columnTitles(sidewindow::slipTitles(setup_.links));
    const QList<int> widths = columnWidths();
    for (int c = 0; c < kColumns; ++c) {
        SGR->setCell(c, 0, titles[c]);
        SGR->setColWidth(c, widths[c]);
    }
    for (int r = 1; r < SGR->RowCount(); ++r) SGR->setCell(colNo, r, QString::number(r));

    SGRView = new GridView(this);
    SGRView->setObjectName(QStringLiteral("SGR"));
    SGRView->setFrameStyle(QFrame::Box | QFrame::Plain);
    SGRView->setLineWidth(1);
    SGRView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SGRView->setColSizing(true);
    SGRView->setFixedColor(kTitleColour);
    SGRView->setGrid(SGR);
    SGRView->OnDrawCell = [this](QPainter& p, const QRect& r, int col, int row, int state) {
        SGRDrawCell(p, r, col, row, state);
    };
    SGRView->OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Escape) {
            key = 0;
            if (setup_.links.focusName1) setup_.links.focusName1();
            close();
        }
    };
    // A click selects the whole row.
    connect(SGR, &StringGrid::currentChanged, this, [this](int, int row) {
        if (selectedRow_ >= 0) SGRView->InvalidateRow(selectedRow_);
        selectedRow_ = row;
        SGRView->InvalidateRow(row);
    });
    connect(SGR, &StringGrid::columnWidthChanged, this, [this] { fitWidths(); });
    selectedRow_ = SGR->Row();

    PopupMenu10 = new QMenu(this);
    N10 = PopupMenu10->addAction(QStringLiteral("閉じる"));
    N1 = PopupMenu10->addAction(QStringLiteral("伝票読込み"));
    N55 = PopupMenu10->addAction(QStringLiteral("伝票に一行読込み"));
    connect(N10, &QAction::triggered, this, [this] { N10Click(); });
    connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    connect(N55, &QAction::triggered, this, [this] { N55Click(); });
    SGRView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SGRView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The right button picks the row under it first.
        int col = 0, row = 0;
        if (SGRView->MouseToCell(SGRView->viewport()->mapFrom(SGRView, pos), &col, &row) && row >= 1)
            SGR->setCurrent(std::max(col, 1), row);
        PopupMenu10->popup(SGRView->mapToGlobal(pos));
    });

    const QRect area = workArea();
    sidegeometry::Geometry g;
    g.width = std::min(kStartWidth, area.width());
    g.height = std::min(kStartHeight, area.height());
    g.sgWidth = kGridWidth;
    g.sgHeight = kGridHeight;
    g = sidegeometry::read(setup_.settingsFolder, kGeometryFile, g, area.size());
    move(g.left, g.top);
    resize(g.width, g.height);
    SGRView->setGeometry(0, 0, g.sgWidth, g.sgHeight);
    FONT_SIZE(sidewindow::slipFont(setup_.links), sidewindow::slipRowHeight(setup_.links));
}

bool TFRIREKI::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) FormActivate();
    return QWidget::event(e);
}

void TFRIREKI::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    FormShow();
    // Some platforms never activate a window shown beside another: the first show counts.
    FormActivate();
}

void TFRIREKI::FormShow() {
    const QString code = setup_.links.customerCode ? setup_.links.customerCode() : QString();
    const QString slipSunpou = sidewindow::slipTitles(setup_.links).value(slipgrid::cKeijou);
    loading_ = true;
    const bool ok = KOKYAKU_RIREKI(gw_, *SGR, code, slipSunpou, [this](const QString& t) { return textWidth(t); });
    loading_ = false;
    fitWidths();
    SGRView->viewport()->update();
    if (!ok) dialogs::notice(QStringLiteral("データの読込みができませんでした。"), kTag);
}

void TFRIREKI::FormActivate() {
    if (!creating_) return;
    creating_ = false;
    const QRect area = workArea();
    if (height() > area.height()) resize(width(), area.height());
    FRESIZE();
    fitWidths();
}

void TFRIREKI::FRESIZE() {
    if (fitting_) return;
    fitting_ = true;
    SGRView->setHorizontalScrollBarPolicy(width() <= workArea().width() ? Qt::ScrollBarAlwaysOff
                                                                        : Qt::ScrollBarAsNeeded);
    SGRView->setGeometry(SGRView->x(), SGRView->y(), std::max(0, width() - 1), height());
    const int need = rowsForHeight(SGRView->height(), SGR->rowHeight(), 1);
    if (SGR->RowCount() < need) SGR->setRowCount(need);
    fitting_ = false;
}

void TFRIREKI::fitWidths() {
    if (creating_ || fittingWidths_ || loading_) return;
    fittingWidths_ = true;
    int w = 0;
    for (int c = 0; c < SGR->ColCount(); ++c)
        if (SGR->colWidth(c) > 0) w += SGR->colWidth(c) + 1;
    w += SGRView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, SGRView) + 2;
    SGRView->resize(w, SGRView->height());
    const int frame = std::max(0, frameGeometry().width() - width());
    const int windowWidth = std::min(w + 1, workArea().width() - frame);
    if (windowWidth != width()) resize(windowWidth, height());
    fittingWidths_ = false;
}

void TFRIREKI::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (!creating_) FRESIZE();
}

void TFRIREKI::closeEvent(QCloseEvent* e) {
    if (!creating_) RIREKI_INI_WRITE();
    e->accept();
}

sidegeometry::Geometry TFRIREKI::currentGeometry() const {
    return {y(), x(), width(), height(), SGRView->width(), SGRView->height()};
}

void TFRIREKI::RIREKI_INI_WRITE() {
    if (written_) return;
    written_ = true;
    sidegeometry::writeIfChanged(setup_.settingsFolder, kGeometryFile, currentGeometry());
}

void TFRIREKI::FONT_SIZE(const QFont& font, int rowHeight) {
    QFont f = SGRView->font();
    if (font.pointSize() > 0) f.setPointSize(font.pointSize());
    SGRView->setFont(f);
    if (rowHeight > 0) SGR->setRowHeight(rowHeight);
    if (!creating_) FRESIZE();
}

void TFRIREKI::N55Click() {
    const auto line = lineAt(*SGR, SGR->Row());
    if (!line) return;
    sidewindow::copyLineIntoSlip(setup_.links, *line);
}

void TFRIREKI::N1Click() {
    const auto number = slipNumberAt(*SGR, SGR->Row());
    if (!number || !setup_.links.runSlip) return;
    const qint64 n = *number;
    // The slip on screen is offered for saving first; when that save is refused or fails
    // the slip stays and nothing is loaded.
    setup_.links.runSlip([n](slip::SlipContext& c) { return slip::callUpSlip(c, n); });
}

void TFRIREKI::SGRDrawCell(QPainter& p, const QRect& rect, int col, int row, int state) {
    sidewindow::PaintStyle style;
    style.titleText = Qt::white;
    style.firstColumnText = Qt::black;
    style.centred = {colNo, colDate, colNum, colTani};
    style.numbers = {colSuuryou, colTanka, colGentan, colKingaku, colGenka, colSpare};
    style.maxDecimals = setup_.links.slipGrid ? setup_.links.slipGrid->PaintDecimals() : 2;
    sidewindow::paintCell(p, rect, *SGR, col, row, state & GridView::csFixed, row == SGR->Row() && row >= 1, style);
}
