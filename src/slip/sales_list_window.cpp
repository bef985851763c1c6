#include "slip/sales_list_window.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QHideEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <exception>

#include "controls/grid_painters.h"
#include "controls/grid_view.h"
#include "platform/dialogs.h"
#include "platform/string_grid.h"
#include "platform/windows.h"

using namespace saleslist;

namespace {

const QColor kFixedColor(0, 0, 191);
const QColor kStripe(233, 243, 243);

// Size of the window before its geometry file is read.
constexpr int kStartWidth = 980;
constexpr int kStartHeight = 400;

}  // namespace

TFURIAGE::TFURIAGE(Setup setup, QWidget* parent)
    : QWidget(parent, Qt::Window), setup_(std::move(setup)), gw_(setup_.db, kTag) {
    FormCreate();
}

TFURIAGE::~TFURIAGE() {
    FormDestroy();
    windows::unregisterWindow(kTag, this);
}

QRect TFURIAGE::workArea() const {
    if (!setup_.workArea.isEmpty()) return setup_.workArea;
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

void TFURIAGE::FormCreate() {
    setWindowTitle(QStringLiteral("売上一覧"));
    setObjectName(QStringLiteral("FURIAGE"));
    windows::registerWindow(kTag, this);
    firstActivation_ = true;

    SGG = new StringGrid(kColumns, kCreateRows, this);
    SGG->setFixedRows(1);
    SGG->setFixedCols(1);
    const QStringList titles = columnTitles(false);
    for (int c = 0; c < kColumns; ++c) SGG->setCell(c, 0, titles[c]);
    numberRows(*SGG);

    SGGView = new GridView(this);
    SGGView->setObjectName(QStringLiteral("SGG"));
    SGGView->setFrameStyle(QFrame::Box | QFrame::Plain);
    SGGView->setLineWidth(1);
    SGGView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SGGView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SGGView->setColSizing(true);
    SGGView->setFixedColor(kFixedColor);
    SGGView->setGrid(SGG);
    SGGView->OnDrawCell = [this](QPainter& p, const QRect& r, int col, int row, int state) {
        SGGDrawCell(p, r, col, row, state);
    };
    SGGView->OnKeyDown = [this](int& key, Qt::KeyboardModifiers mods) { SGGKeyDown(key, mods); };
    connect(SGGView, &GridView::cellDoubleClicked, this, [this](int col, int row) {
        // The row double-clicked is the row called up, whatever was current before.
        if (row >= SGG->FixedRows()) SGG->setCurrent(std::max(col, SGG->FixedCols()), row);
        SGGDblClick();
    });
    // The whole current row is drawn selected.
    connect(SGG, &StringGrid::currentChanged, this, [this](int, int row) {
        if (selectedRow_ >= 0) SGGView->InvalidateRow(selectedRow_);
        selectedRow_ = row;
        SGGView->InvalidateRow(row);
    });
    connect(SGG, &StringGrid::columnWidthChanged, this, [this] { fitWidths(); });
    selectedRow_ = SGG->Row();

    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("閉じる"));
    N2 = PopupMenu1->addAction(QStringLiteral("旧№表示のON/OFF"));
    connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    connect(N2, &QAction::triggered, this, [this] { N2Click(); });
    SGGView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SGGView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(SGGView->mapToGlobal(pos)); });

    if (setup_.fontSize > 0) {
        QFont f = font();
        f.setPointSize(setup_.fontSize);
        SGGView->setFont(f);
    }
    if (setup_.rowHeight > 0) SGG->setRowHeight(setup_.rowHeight);

    // The window starts at the top left of the screen; the geometry file moves it.
    const QRect area = workArea();
    Geometry g;
    g.width = std::min(kStartWidth, area.width());
    g.height = std::min(kStartHeight, area.height());
    g = readGeometry(setup_.settingsFolder, g, area.size());
    const QList<int> widths = creationWidths(g.oldNumHidden);
    for (int c = 0; c < kColumns; ++c) SGG->setColWidth(c, widths[c]);
    // The date and the amounts the columns hold at the default font are shown whole at any
    // (fitWidths() fits them). Where the screen cannot hold them beside the others, the
    // address, free text cut at its edge as ever, gives them room, down to half its width.
    const QList<int> layout = creationWidths(false);
    fitwidth::GridColumns::Column address(colAddr, layout[colAddr]);
    address.least = layout[colAddr] / 2;
    columnFit_.setColumns({{colDate, layout[colDate], {fitwidth::kWidestDate}},
                           {colAmount, layout[colAmount],
                            {fitwidth::widestFigure(layout[colAmount], SGGView->font(), fitwidth::kRightAligned)},
                            fitwidth::kRightAligned},
                           address});
    columnFit_.setGiveForGrowth(true);
    move(g.left, g.top);
    resize(g.width, g.height);
    SGGView->setGeometry(0, 0, g.sgWidth, g.sgHeight);

    name2_ = readName2Switch(setup_.settingsFolder);
}

void TFURIAGE::FormDestroy() {
    if (firstActivation_) return;
    try {
        URIAGE_INI_WRITE();
    } catch (...) {
        // Nothing may stop the window from going away.
    }
}

bool TFURIAGE::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) FormActivate();
    return QWidget::event(e);
}

void TFURIAGE::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Some platforms never activate a window that is shown beside another: the first show
    // counts as the first activation.
    FormActivate();
    if (stale_) QDATA_ITIRAN();
    if (keptRow_ >= SGG->FixedRows() && keptRow_ < SGG->RowCount()) SGG->setRow(keptRow_);
    keptRow_ = -1;
}

void TFURIAGE::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // A list nobody sees gives its rows back and reads them again when it is next shown (a
    // window only minimised keeps them).
    if (e->spontaneous() || firstActivation_ || !SGG->rowSource()) return;
    keptRow_ = SGG->Row();
    SGG->setRowSource(nullptr);
    SGG->setRowCount(SGG->FixedRows() + 1);
    stale_ = true;
}

void TFURIAGE::reloadSoon() {
    if (firstActivation_) return;  // the first activation loads it anyway
    stale_ = true;
    if (reloadPosted_) return;
    reloadPosted_ = true;
    QTimer::singleShot(0, this, [this] {
        reloadPosted_ = false;
        if (stale_ && isVisible()) QDATA_ITIRAN();
    });
}

void TFURIAGE::FormActivate() {
    if (!firstActivation_) return;
    firstActivation_ = false;
    QDATA_ITIRAN();
    const QRect area = workArea();
    if (height() > area.height() || width() > area.width())
        resize(std::min(width(), area.width()), std::min(height(), area.height()));
    FRESIZE();
    fitWidths();
    SGG->setRow(1);
    SGGView->setFocus();
}

int TFURIAGE::textWidth(const QString& text) const { return QFontMetrics(SGGView->font()).horizontalAdvance(text); }

LoadStatus TFURIAGE::QDATA_ITIRAN() {
    stale_ = false;
    LoadOptions o;
    o.name2 = name2_;
    o.customerMode = setup_.customerMode;
    if (o.customerMode && setup_.customerCode) o.customerCode = setup_.customerCode();
    SGGView->setFixedColor(kFixedColor);
    // The widths pass through their load-time values: the window is fitted once, at the end.
    loading_ = true;
    const LoadStatus s = saleslist::QDATA_ITIRAN(gw_, *SGG, o, [this] { FRESIZE(); },
                                                 [this](const QString& t) { return textWidth(t); });
    loading_ = false;
    fitWidths();
    return s;
}

void TFURIAGE::FRESIZE() {
    if (firstActivation_ || !isVisible() || fitting_) return;
    fitting_ = true;
    const RowFit f = fitRows(height(), SGG->rowHeight(), SGG->RowCount());
    SGGView->setGeometry(SGGView->x(), 0, SGGView->width(), f.gridHeight);
    if (f.addRows) {
        const int from = SGG->RowCount();
        SGG->setRowCount(from + kAddRows);
        for (int r = from; r < SGG->RowCount(); ++r) SGG->setCell(colNo, r, QString::number(r));
        // A longer number that no longer fits widens the number column.
        const int need = textWidth(QString::number(SGG->RowCount() - 1));
        if (need > SGG->colWidth(colNo)) {
            const int w0 = need + kWidthPadding;
            SGG->setColWidth(colName, SGG->colWidth(colName) - (w0 - SGG->colWidth(colNo)));
            SGG->setColWidth(colNo, w0);
        }
    }
    fitting_ = false;
}

void TFURIAGE::fitWidths() {
    if (firstActivation_ || fittingWidths_ || loading_) return;
    fittingWidths_ = true;
    const int bar = SGGView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, SGGView);
    const int frame = std::max(0, frameGeometry().width() - width());
    // The grid has no horizontal scroll bar: its columns grow only as far as the work area
    // holds the window.
    columnFit_.fit(*SGG, SGGView->font(),
                   workArea().width() - frame - 1 - (fittedGridWidth(*SGG, bar) - columnFit_.grownBy(*SGG)));
    const int gridWidth = fittedGridWidth(*SGG, bar);
    SGGView->resize(gridWidth, SGGView->height());
    const int w = std::min(gridWidth + 1, workArea().width() - frame);
    if (w != width()) resize(w, height());
    fittingWidths_ = false;
}

void TFURIAGE::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    FRESIZE();
}

void TFURIAGE::closeEvent(QCloseEvent* e) {
    if (!firstActivation_) URIAGE_INI_WRITE();
    e->accept();
}

void TFURIAGE::FormClose() { close(); }

bool TFURIAGE::oldNumHidden() const { return SGG->colWidth(colOldNum) < 0; }

Geometry TFURIAGE::currentGeometry() const {
    Geometry g;
    g.top = y();
    g.left = x();
    g.width = width();
    g.height = height();
    g.sgWidth = SGGView->width();
    g.sgHeight = SGGView->height();
    g.oldNumHidden = oldNumHidden();
    return g;
}

bool TFURIAGE::URIAGE_INI_WRITE() {
    bool ok = true;
    saleslist::URIAGE_INI_WRITE(setup_.settingsFolder, currentGeometry(), &ok);
    return ok;
}

void TFURIAGE::N2Click() {
    if (oldNumHidden()) {
        resize(width() + kOldNumWidth, height());
        SGGView->resize(SGGView->width() + kOldNumWidth, SGGView->height());
        SGG->setColWidth(colOldNum, kOldNumWidth);
    } else {
        SGG->setColWidth(colOldNum, -1);
        resize(width() - kOldNumWidth, height());
    }
    fitWidths();
}

void TFURIAGE::FONT_SIZE(int pointSize, int rowHeight) {
    if (pointSize > 0) {
        QFont f = SGGView->font();
        f.setPointSize(pointSize);
        SGGView->setFont(f);
    }
    if (rowHeight > 0) SGG->setRowHeight(rowHeight);
    fitWidths();
    FRESIZE();
}

void TFURIAGE::SGGDblClick() {
    const auto number = slipNumberAt(*SGG, SGG->Row());
    if (!number || !setup_.runSlip) return;
    const qint64 n = *number;
    setup_.runSlip([n](slip::SlipContext& c) { return callUpListedSlip(c, n); });
}

void TFURIAGE::SGGKeyDown(int& key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        key = 0;
        SGGDblClick();
    } else if (key == Qt::Key_Escape) {
        key = 0;
        FormClose();
    }
}

void TFURIAGE::SGGDrawCell(QPainter& p, const QRect& rect, int col, int row, int state) {
    const QString& text = SGG->cell(col, row);
    if (state & GridView::csFixed) {
        p.setBrush(kFixedColor);
        p.setPen(gridcolors::clWhite);
        CENTERYOSE(p, rect, text);
        return;
    }
    const QColor background = row % 2 == 0 ? kStripe : gridcolors::clWhite;
    p.fillRect(rect, background);
    if (row == SGG->Row()) SelectedRowBox(p, rect);
    p.setPen(gridcolors::clBlack);
    // Slip numbers, dates and amounts that their column cannot show whole at the grid's size
    // (a screen too narrow for every column) are drawn whole at a smaller one: a figure cut at
    // its start reads as another figure. Titles and row numbers: CENTERYOSE does the same.
    const QFont gridFont = p.font();
    switch (col) {
        case colAmount: {
            bool ok = true;
            const QString shown = STR_COMMA(text, 2, &ok);
            if (!ok) {
                // Text that is no number is not kept.
                SGG->setCell(col, row, QString());
                return;
            }
            MigiyoseText(p, rect, shown);
            break;
        }
        case colDate:
        case colNum:
        case colOldNum:
            CenterYoseText(p, rect, text);
            break;
        default:
            DrawTextAt(p, rect, QPoint(rect.x() + 2, rect.y() + 4), text);
            break;
    }
    p.setFont(gridFont);
}

// ---------------------------------------------------------------- launcher

SalesListLauncher::SalesListLauncher(QWidget* owner, SetupFactory factory)
    : owner_(owner), factory_(std::move(factory)) {}

SalesListLauncher::~SalesListLauncher() {
    for (const QPointer<TFURIAGE>& w : all_) delete w.data();
}

TFURIAGE* SalesListLauncher::create(bool customerMode) {
    auto* w = new TFURIAGE(factory_(customerMode), owner_);
    current_ = w;
    all_.emplace_back(w);
    // Windows replaced in the reference stay alive, hidden; forget those already gone.
    std::erase_if(all_, [](const QPointer<TFURIAGE>& p) { return p.isNull(); });
    return w;
}

void SalesListLauncher::SpeedButton45Click() {
    TFURIAGE* w = FURIAGE();
    if (w && w->isVisible()) {
        w->SGGView->setFocus();
        return;
    }
    if (w) {
        w->show();
        w->FRESIZE();
        return;
    }
    create(false)->show();
}

void SalesListLauncher::SpeedButton45RightClick(const QString& kcode) {
    if (kcode.isEmpty()) {
        dialogs::notice(QStringLiteral("顧客コードの指定がありません。"));
        return;
    }
    TFURIAGE* w = FURIAGE();
    if (w && w->isVisible()) {
        w->FormClose();
        return;
    }
    create(true)->show();
}

void SalesListLauncher::close() {
    if (TFURIAGE* w = FURIAGE()) w->FormClose();
}

void SalesListLauncher::reload() {
    if (TFURIAGE* w = FURIAGE(); w && w->activated()) w->reloadSoon();
}

void SalesListLauncher::FONT_SIZE(int pointSize, int rowHeight) {
    if (TFURIAGE* w = FURIAGE()) w->FONT_SIZE(pointSize, rowHeight);
}
