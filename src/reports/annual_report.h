#pragma once
// 売掛管理表: the annual receivables table printed for a window of three months, drawn from
// the annual grid as it stands (its row order, its year). Landscape, 21 rows per page.
#include <QDate>
#include <QString>
#include <functional>

#include "platform/print_units.h"

class PageTarget;
class StringGrid;
class TPrintPreview;

namespace annual {

// SENTOU_COL: the first printed grid column of the chosen item k (0 = the first fiscal month).
int SENTOU_COL(int k);

struct AnnualReportInput {
    const StringGrid* grid = nullptr;
    int F = 1;            // first printed column
    QString monthLabel;   // the chosen item's text ("6月")
    QDate today;
    QString settingsFolder;
    std::function<void()> beforeDraw;  // pending messages and a repaint of the grid
};

constexpr int kAnnualRowsPerPage = 21;

// Whether a grid row has something to print in the window of columns F+3 … F+15.
bool printable(const StringGrid& g, int row, int F);
void drawAnnualReport(const AnnualReportInput& in, const printunits::PageScale& scale, PageTarget& target);
// INSATU (printer) and INSATU_PV (page store): landscape, the printer set-up dialog (Cancel
// sets PRN_CANCEL), the pages. False when nothing was drawn.
bool INSATU(const AnnualReportInput& in, bool* PRN_CANCEL);
bool INSATU_PV(const AnnualReportInput& in, TPrintPreview& PP1, bool* PRN_CANCEL);

}  // namespace annual
