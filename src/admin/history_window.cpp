/*
 * Sets up the customer history window on the shared side-window frame. The constructor builds the
 * grid, its cell painting and a three-item menu, then places the window. FormShow fills the grid
 * from the database on each opening. The menu items act on the grid's current row: one copies its
 * line into the slip, and one calls up its slip through the runSlip link.
 */
#include "admin/history_window.h"

#include <QFontMetrics>
#include <QMenu>

#include "admin/history.h"
#include "controls/grid_view.h"
#include "platform/dialogs.h"
#include "platform/string_grid.h"
#include "slip/slip_grid.h"
#include "slip/slip_nav.h"

using namespace history;

TFRIREKI::TFRIREKI(Setup setup, QWidget* parent)
    : SideGridWindow(std::move(setup), {kTag, kCaption, kGeometryFile, 1000, 240, kGridWidth, kGridHeight,
                                        QColor(255, 128, 0), false},
                     parent) {
    setObjectName(QStringLiteral("FRIREKI"));
    // The titles are built from the slip grid's title row, so shared columns carry the names the
    // slip shows.
    buildGrid(columnTitles(sidewindow::slipTitles(setup_.links)), columnWidths(),
              rowsForHeight(kGridHeight, kRowHeight, 2));
    SGR = grid_;
    SGRView = view_;
    // The number column fits its numbers itself.
    fontScaled_ = {colDate, colNum, colHinmei, colSunpou, colSuuryou, colTani, colTanka, colGentan, colKingaku, colGenka};
    SGRView->setObjectName(QStringLiteral("SGR"));
    SGRView->OnDrawCell = [this](QPainter& p, const QRect& r, int col, int row, int state) {
        sidewindow::PaintStyle style;
        style.titleText = Qt::white;
        style.firstColumnText = Qt::black;
        style.centred = {colNo, colDate, colNum, colTani};
        style.numbers = {colSuuryou, colTanka, colGentan, colKingaku, colGenka, colSpare};
        paint(p, r, col, row, state, style);
    };

    PopupMenu10 = buildMenu();
    N10 = PopupMenu10->addAction(QStringLiteral("閉じる"));
    N1 = PopupMenu10->addAction(QStringLiteral("伝票読込み"));
    N55 = PopupMenu10->addAction(QStringLiteral("伝票に一行読込み"));
    connect(N10, &QAction::triggered, this, [this] { N10Click(); });
    connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    connect(N55, &QAction::triggered, this, [this] { N55Click(); });
    place();
}

int TFRIREKI::textWidth(const QString& text) const { return QFontMetrics(SGRView->font()).horizontalAdvance(text); }

void TFRIREKI::FormShow() {
    const QString code = setup_.links.customerCode ? setup_.links.customerCode() : QString();
    const QString slipSunpou = sidewindow::slipTitles(setup_.links).value(slipgrid::cKeijou);
    // Texts are measured in the grid view's current font through textWidth. The grid is fitted and
    // repainted whether or not the load succeeded, and any notice follows.
    loading_ = true;
    const bool ok = KOKYAKU_RIREKI(*setup_.db, *SGR, code, slipSunpou, [this](const QString& t) { return textWidth(t); });
    loading_ = false;
    fitWidths();
    SGRView->viewport()->update();
    if (!ok) dialogs::notice(QStringLiteral("データの読込みができませんでした。"), kTag);
}

void TFRIREKI::scaleColumns(double factor) {
    SideGridWindow::scaleColumns(factor);
    // What the number column took above its base width stays taken from 品名.
    const int extra = SGR->colWidth(colNo) - kNumberWidth;
    if (extra > 0) SGR->setColWidth(colHinmei, SGR->colWidth(colHinmei) - extra);
}

void TFRIREKI::N55Click() {
    // When lineAt gives no line for the current row, nothing is copied into the slip.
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
