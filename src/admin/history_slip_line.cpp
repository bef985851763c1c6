/*
 * Gives the side windows the slip grid's title row, font and row height, or an empty list, a
 * default font and history::kRowHeight when no slip grid is linked. It also writes one stored line
 * into a new row of the slip.
 */
#include "admin/history_slip_line.h"

#include <QCoreApplication>

#include "controls/grid_view.h"
#include "slip/slip_grid.h"

namespace sidewindow {

QStringList slipTitles(const SlipLinks& l) {
    return l.slipGrid ? l.slipGrid->SG1->rowCells(0) : QStringList();
}

QFont slipFont(const SlipLinks& l) { return l.slipGrid ? l.slipGrid->SG1View->font() : QFont(); }

int slipRowHeight(const SlipLinks& l) { return l.slipGrid ? l.slipGrid->SG1->rowHeight() : history::kRowHeight; }

void copyLineIntoSlip(const SlipLinks& l, const history::SlipLine& line) {
    SlipGrid* g = l.slipGrid;
    if (!g) return;
    g->INS_SG1();
    if (l.focusName1) l.focusName1();
    QCoreApplication::processEvents();
    StringGrid* sg = g->SG1;
    const int row = sg->Row();
    sg->setCell(slipgrid::cHinmei, row, line.hinmei);
    sg->setCell(slipgrid::cKeijou, row, line.sunpou);
    sg->setCell(slipgrid::cTani, row, line.tani);
    sg->setCell(slipgrid::cTanka, row, line.tanka);
    sg->setCell(slipgrid::cGentanka, row, line.gentan);
    g->markEdited();
    if (l.keisan) l.keisan();
    // Only the five cells above are written, so the cursor is left on 数量 for the quantity, which
    // the line does not fill in.
    sg->setCol(slipgrid::cSuuryou);
    g->GridTakeFocus();
}

}  // namespace sidewindow
