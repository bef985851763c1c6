#pragma once
// The aggregation window's reports, drawn from its grids as they stand: 売上一覧表 from the
// sales or per-person list (SG1) and 商品別売上集計表 from the item totals (SGH). Landscape,
// 31 grid rows per page, one printer routine and one preview twin each.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/print_units.h"

class PageTarget;
class StringGrid;
class TPrintPreview;

namespace sales {

enum class ReportKind { Sales, Items };

struct ReportInput {
    const StringGrid* grid = nullptr;  // SG1 (sales) or SGH (items)
    QDate from, to;                    // the window's date pickers
    QDate today;
    QStringList slipTitles;  // titles of the main slip grid's columns 0 to 11
    bool shapeShown = true;  // the main slip grid shows its 形状・寸法 column
    QString settingsFolder;  // PRINT.ixi is read at every run
    // Runs once the printer dialog was confirmed, before drawing (the window lets pending
    // messages run and repaints its grid).
    std::function<void()> beforeDraw;
};

constexpr int kRowsPerPage = 31;

// Draws every page of the report onto the target.
void drawReport(ReportKind kind, const ReportInput& in, const printunits::PageScale& scale, PageTarget& target);

// The printer routines (URIAGE_INSATU, HIN_INSATU) and their preview twins (…_PRV): landscape,
// the printer set-up dialog (Cancel sets PRN_CANCEL and ends), colour where the printer has
// it, then the pages. False when nothing was drawn.
bool printReport(ReportKind kind, const ReportInput& in, bool* PRN_CANCEL);
bool previewReport(ReportKind kind, const ReportInput& in, TPrintPreview& PP1, bool* PRN_CANCEL);

}  // namespace sales
