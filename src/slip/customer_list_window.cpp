#include "slip/customer_list_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include "controls/grid_painters.h"
#include "controls/grid_view.h"
#include "platform/dialogs.h"
#include "platform/windows.h"

namespace {

const QString kNotFound = QStringLiteral("見つかりませんでした。");

void say(const QString& message) { dialogs::notice(message, slip::kKokyakuTag); }

QAction* addItem(QMenu* menu, const char* name, const char* caption, TFKOKYAKU* w, void (TFKOKYAKU::*f)()) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    QObject::connect(a, &QAction::triggered, w, [w, f] { (w->*f)(); });
    return a;
}

}  // namespace

std::function<QString(QWidget*, const QString&)> TFKOKYAKU::chooseExportFile = [](QWidget* parent,
                                                                                  const QString& suggested) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("顧客リスト出力"), suggested,
                                        QStringLiteral("テキスト (*.txt);;すべてのファイル (*)"));
};

std::function<QRect()> TFKOKYAKU::workArea = [] {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
};

TFKOKYAKU::TFKOKYAKU(store::Database* db, const QString& settingsFolder, const QString& databaseFolder,
                     const QFont& gridFont, int rowHeight, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      list(db, settingsFolder, databaseFolder) {
    setObjectName(QStringLiteral("FKOKYAKU"));
    setWindowTitle(QStringLiteral("顧客一覧"));
    SG_K = &list.SG_K;

    SG_KView = new GridView(this);
    SG_KView->setObjectName(QStringLiteral("SG_K"));
    SG_KView->setGrid(SG_K);
    {
        // The kana key, the count in the name's title, the postcode and the telephone number
        // are shown whole at a larger font: their columns grow from the layout's widths, as
        // far as the work area holds the window. Titles from 顧客名 on stand 4 pixels in.
        using Column = fitwidth::GridColumns::Column;
        using namespace slip::kcol;
        constexpr int kTitleMargins = 6;
        Column kana(Kana, SG_K->colWidth(Kana), {QStringLiteral("ｱｱ")});
        Column name(Name, SG_K->colWidth(Name));
        Column zip(Zip, SG_K->colWidth(Zip));
        Column tel(Tel, SG_K->colWidth(Tel), {}, fitwidth::kLeftAligned);
        zip.heldSample = QStringLiteral("000-0000");
        tel.heldSample = QStringLiteral("00-0000-0000");
        for (Column* c : {&name, &zip, &tel}) c->titleMargins = kTitleMargins;
        // The grid cannot scroll sideways: where the window cannot hold every column at what it
        // must show (long codes, the key, the postcode and the telephone number at a large font
        // on a small screen), the second name and the addresses, free text cut at its edge as
        // ever, give the room, down to half their widths, so that no column ends under the
        // scroll bar and the figures keep their size as far as that room goes.
        Column name2(Name2, SG_K->colWidth(Name2)), add1(Add1, SG_K->colWidth(Add1)), add2(Add2, SG_K->colWidth(Add2));
        for (Column* c : {&name2, &add1, &add2}) {
            c->least = c->layoutWidth / 2;
            c->titleMargins = kTitleMargins;
        }
        columnFit_.setColumns({kana, name, zip, tel, add1, name2, add2});
        columnFit_.setGiveForGrowth(true);
    }
    SG_KView->setFrameShape(QFrame::NoFrame);
    SG_KView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SG_KView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SG_KView->setFixedColor(QColor::fromRgb(kFixedColour));
    SG_KView->setColor(Qt::white);
    SG_KView->setToolTip(QStringLiteral("Enterキーで読込み。右クリックでサブメニュー"));
    SG_KView->OnDrawCell = [this](QPainter& p, const QRect& r, int c, int row, int state) {
        SG_KDrawCell(p, r, c, row, state);
    };
    SG_KView->OnKeyDown = [this](int& key, Qt::KeyboardModifiers mods) { SG_KKeyDown(key, mods); };
    // Whole-row selection: the row that loses or gains the current cell is repainted whole.
    lastPaintedRow_ = SG_K->Row();
    connect(SG_K, &StringGrid::currentChanged, this, [this](int, int row) {
        if (lastPaintedRow_ != row) SG_KView->InvalidateRow(lastPaintedRow_);
        SG_KView->InvalidateRow(row);
        lastPaintedRow_ = row;
    });
    // The first click of a double click has made its row current; the pick takes that row.
    connect(SG_KView, &GridView::cellDoubleClicked, this, [this](int c, int r) {
        if (c >= SG_K->FixedCols() && r >= SG_K->FixedRows()) SG_K->setRow(r);
        SG_KDblClick();
    });
    // Rows are dragged to another place by their code cell; the right button opens the menu.
    connect(SG_KView, &GridView::mousePressed, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers, const QPoint& pos) {
                dragRow_ = -1;
                int c = -1, r = -1;
                if (b == Qt::LeftButton && SG_KView->MouseToCell(pos, &c, &r) && c < SG_K->FixedCols() &&
                    r >= SG_K->FixedRows())
                    dragRow_ = r;
            });
    connect(SG_KView, &GridView::mouseReleased, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers, const QPoint& pos) {
                if (b == Qt::RightButton) {
                    if (QMenu* m = currentPopupMenu()) m->popup(SG_KView->viewport()->mapToGlobal(pos));
                    return;
                }
                const int from = dragRow_;
                dragRow_ = -1;
                int c = -1, r = -1;
                if (b != Qt::LeftButton || from < 0 || !SG_KView->MouseToCell(pos, &c, &r)) return;
                if (r < SG_K->FixedRows() || r == from) return;
                SG_K->moveRowTo(from, r);
                SG_K->setRow(r);
                fitWidthToColumns();
            });

    buildMenus();

    // FormCreate: top left of the screen, the grid at (0, 0), 979 × 485, then the geometry
    // file, then the slip grid's font.
    resize(980, 485);
    move(0, 0);
    SG_KView->setGeometry(0, 0, 979, 485);
    const QRect kept = slip::applyKokyakuIni(list.settingsFolder, QRect(pos(), size()), area());
    windows::placeByFrame(this, kept.topLeft(), kept.size());
    setGridFont(gridFont, rowHeight);
    windows::registerWindow(slip::kKokyakuTag, this);
}

TFKOKYAKU::~TFKOKYAKU() {
    FormDestroy();
    windows::unregisterWindow(slip::kKokyakuTag, this);
}

QRect TFKOKYAKU::area() const { return workArea ? workArea() : QRect(0, 0, 1024, 768); }

void TFKOKYAKU::buildMenus() {
    PopupMenu16 = new QMenu(this);
    PopupMenu16->setObjectName(QStringLiteral("PopupMenu16"));
    addItem(PopupMenu16, "MenuItem3", "閉じる", this, &TFKOKYAKU::MenuItem3Click);
    addItem(PopupMenu16, "N71", "顧客名で並べ替え", this, &TFKOKYAKU::N71Click);
    addItem(PopupMenu16, "N94", "顧客コードで並べ替え", this, &TFKOKYAKU::N94Click);
    addItem(PopupMenu16, "MenuItem6", "顧客削除", this, &TFKOKYAKU::MenuItem6Click);
    addItem(PopupMenu16, "N7", "顧客リスト出力", this, &TFKOKYAKU::N7Click);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    addItem(PopupMenu1, "N4", "閉じる", this, &TFKOKYAKU::N4Click);
    addItem(PopupMenu1, "N2", "全選択", this, &TFKOKYAKU::N2Click);
    addItem(PopupMenu1, "N3", "全選択解除", this, &TFKOKYAKU::N3Click);
    addItem(PopupMenu1, "N1", "範囲印刷開始", this, &TFKOKYAKU::N1Click);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    addItem(PopupMenu2, "N6", "閉じる", this, &TFKOKYAKU::N6Click);
    addItem(PopupMenu2, "N5", "売上一覧顧客", this, &TFKOKYAKU::N5Click);
}

QMenu* TFKOKYAKU::currentPopupMenu() const {
    switch (attachedMenu) {
    case slip::KokyakuMenu::Slip: return PopupMenu16;
    case slip::KokyakuMenu::Ledger: return PopupMenu1;
    case slip::KokyakuMenu::Aggregation: return PopupMenu2;
    case slip::KokyakuMenu::None: break;
    }
    return nullptr;
}

void TFKOKYAKU::setGridFont(const QFont& font, int rowHeight) {
    SG_KView->setFont(font);
    if (rowHeight > 0) SG_K->setRowHeight(rowHeight);
    if (!firstActivation_) fitWidthToColumns();
}

// ---------------------------------------------------------------- operations

int TFKOKYAKU::QKYAKU_ITIRAN(const QString& prefix) {
    const int n = list.QKYAKU_ITIRAN(prefix);
    if (!firstActivation_) fitWidthToColumns();
    repaintGrid();
    return n;
}

void TFKOKYAKU::FRESIZE() {
    SG_KView->setGeometry(0, 0, qMax(0, width() - 1), height());
    const int perRow = SG_K->rowHeight() + 1;
    const int rows = SG_KView->height() / (perRow > 0 ? perRow : 1) + 1;
    if (rows >= SG_K->RowCount()) SG_K->setRowCount(rows);
}

void TFKOKYAKU::focusGrid() {
    if (!isVisible()) show();
    raise();
    activateWindow();
    SG_KView->raise();
    SG_KView->show();
    SG_KView->setFocus(Qt::OtherFocusReason);
}

void TFKOKYAKU::showRow(int col, int row, int ahead) {
    SG_K->setCurrent(col, slip::lookAheadRow(*SG_K, row, ahead));
    SG_K->setCurrent(col, row);
    focusGrid();
}

void TFKOKYAKU::K_SERCH(StringGrid* grid, int col, const QString& text, int start) {
    if (!grid) return;
    const int hit = slip::findForward(*grid, col, text, start);
    if (hit < 0) {
        say(kNotFound);
        return;
    }
    if (grid == SG_K) {
        showRow(col, hit, 15);
    } else {
        grid->setCurrent(col, slip::lookAheadRow(*grid, hit, 15));
        grid->setCurrent(col, hit);
    }
}

void TFKOKYAKU::K_SERCH_GYAKU(StringGrid* grid, int col, const QString& text, int start) {
    if (!grid) return;
    if (start <= 1) {
        say(QStringLiteral("これ以上見つかりませんでした。"));
        return;
    }
    const int hit = slip::findBackward(*grid, col, text, start - 1);
    if (hit < 0) {
        say(kNotFound);
        return;
    }
    if (grid == SG_K) {
        showRow(col, hit, 15);
    } else {
        grid->setCurrent(col, slip::lookAheadRow(*grid, hit, 15));
        grid->setCurrent(col, hit);
    }
}

bool TFKOKYAKU::SORT_NUMERIC(StringGrid* grid, int col) {
    if (!grid) return false;
    const bool ok = slip::SORT_NUMERIC(*grid, col);
    if (ok && grid == SG_K) fitWidthToColumns();
    repaintGrid();
    return ok;
}

void TFKOKYAKU::KOKYAKU_INI_WRITE() {
    if (iniWritten_) return;
    iniWritten_ = true;
    slip::KokyakuGeometry g;
    // The same rectangle the constructor applies, so that a window not moved keeps its place.
    const QRect r(pos(), size());  // the frame's position, the client's size
    g.top = r.top();
    g.left = r.left();
    g.width = r.width();
    g.height = r.height();
    g.sgWidth = SG_KView->width();
    g.sgHeight = SG_KView->height();
    slip::writeKokyakuIni(list.settingsFolder, g);
}

void TFKOKYAKU::repaintGrid() { SG_KView->viewport()->update(); }

// Column 0 as wide as the first code and the window as wide as the columns it shows.
void TFKOKYAKU::fitWidthToColumns() {
    const QFontMetrics fm(SG_KView->font());
    SG_K->setColWidth(slip::kcol::Code, fm.horizontalAdvance(SG_K->cell(slip::kcol::Code, 1)) + 20);
    auto columns = [this] {
        int w = 0;
        for (int c = 0; c < SG_K->ColCount(); ++c)
            if (SG_K->colWidth(c) >= 0) w += SG_K->colWidth(c) + 1;
        return w + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, SG_KView) + 2;
    };
    // The window's frame is part of what the work area holds.
    const int frame = qMax(0, frameGeometry().width() - width());
    columnFit_.fit(*SG_K, SG_KView->font(), area().width() - frame - 1 - (columns() - columnFit_.grownBy(*SG_K)));
    const int w = columns();
    const int windowWidth = qMin(w + 1, area().width() - frame);
    if (windowWidth != width()) resize(windowWidth, height());
    FRESIZE();
}

// ---------------------------------------------------------------- events

bool TFKOKYAKU::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) FormActivate();
    return QWidget::event(e);
}

void TFKOKYAKU::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    FormShow();
    // A caller that shows the list and then loads another year must find the first load
    // (of the current year) already done, or that load would replace its year.
    if (firstActivation_) FormActivate();
}

void TFKOKYAKU::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    FormResize();
}

void TFKOKYAKU::closeEvent(QCloseEvent* e) {
    FormClose();
    e->accept();  // hidden, not destroyed
}

void TFKOKYAKU::FormActivate() {
    if (firstActivation_) {
        firstActivation_ = false;
        list.QKYAKU_ITIRAN(QString());
        const QRect wa = area();
        if (height() > wa.height() || width() > wa.width())
            resize(qMin(width(), wa.width()), qMin(height(), wa.height()));
        FRESIZE();
        SG_K->setRow(1);
        fitWidthToColumns();
        SG_KView->setFocus(Qt::OtherFocusReason);
        repaintGrid();
        return;
    }
    if (list.KOKYAKU_NTTFY_TIME(list.loadTime)) {
        list.QKYAKU_ITIRAN(QString());
        fitWidthToColumns();
        FRESIZE();
        repaintGrid();
    }
}

void TFKOKYAKU::FormShow() {
    auto yes = [](const std::function<bool()>& f) { return f && f(); };
    attachedMenu = slip::chooseKokyakuMenu(yes(links.slipWindowVisible), yes(links.ledgerExists),
                                           yes(links.statementExists), yes(links.aggregationExists), attachedMenu);
}

void TFKOKYAKU::FormClose() {
    if (!firstActivation_) KOKYAKU_INI_WRITE();
}

void TFKOKYAKU::FormDestroy() {
    if (firstActivation_) return;
    try {
        KOKYAKU_INI_WRITE();
    } catch (...) {
    }
}

void TFKOKYAKU::SG_KDrawCell(QPainter& p, const QRect& rect, int col, int row, int state) {
    const QString& text = SG_K->cell(col, row);
    if (state & GridView::csFixed) {
        p.setBrush(QColor::fromRgb(kFixedColour));
        p.setPen(gridcolors::clBlack);
        if (col < SG_K->FixedCols() || (row < SG_K->FixedRows() && col <= slip::kcol::Kana)) {
            CENTERYOSE(p, rect, text);
        } else {
            // A title the window cannot give the room (the name's with its count on a small
            // screen at a large font) is drawn whole at a smaller size.
            p.fillRect(rect, p.brush());
            const QFont gridFont = p.font();
            FitFontToWidth(p, rect.width() - 4 - fitwidth::kLeftAligned / 2, text);
            DrawTextAt(p, rect, QPoint(rect.x() + 4, rect.y() + 4), text);
            p.setFont(gridFont);
        }
        return;
    }
    QColor back = row % 2 == 0 ? QColor::fromRgb(kStripeColour) : SG_KView->Color();
    if (SG_K->cell(slip::kcol::Mark, row) == QStringLiteral("1")) back = gridcolors::clAqua;
    p.fillRect(rect, back);
    if (row == SG_K->Row()) SelectedRowBox(p, rect);
    p.setPen(gridcolors::clBlack);
    const bool centred = col == slip::kcol::Kana || col == slip::kcol::Zip;
    // The key, the postcode and the telephone number are shown whole, smaller where the window
    // cannot give their column the room; names and addresses are cut at the edge as ever.
    const QFont gridFont = p.font();
    int width = p.fontMetrics().horizontalAdvance(text);
    if (centred)
        width = FitFontToWidth(p, rect.width() - fitwidth::kCentred, text);
    else if (col == slip::kcol::Tel)
        FitFontToWidth(p, rect.width() - fitwidth::kLeftAligned, text);
    const QPoint at = centred ? CenterYosePos(rect, width) : QPoint(rect.x() + 2, rect.y() + 4);
    DrawTextAt(p, rect, at, text);
    p.setFont(gridFont);
}

void TFKOKYAKU::SG_KDblClick() {
    const int r = SG_K->Row();
    slip::pickCustomer(links.pickTargets, SG_K->cell(slip::kcol::Code, r), SG_K->cell(slip::kcol::Name, r));
}

void TFKOKYAKU::SG_KKeyDown(int& key, Qt::KeyboardModifiers) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        key = 0;
        SG_KDblClick();
        return;
    case Qt::Key_Escape:
        key = 0;
        hide();
        return;
    case Qt::Key_Space:
        if (links.ledgerExists && links.ledgerExists() && links.ledgerVisible && links.ledgerVisible()) {
            key = 0;
            slip::toggleMarkAndAdvance(*SG_K);
            repaintGrid();
        }
        return;
    default: return;
    }
}

// ---------------------------------------------------------------- menu commands

void TFKOKYAKU::N71Click() {
    QKYAKU_ITIRAN(QString());
    FRESIZE();
}

void TFKOKYAKU::N94Click() { SORT_NUMERIC(SG_K, slip::kcol::Code); }

void TFKOKYAKU::MenuItem6Click() {
    const int old = SG_K->Row();
    const QString code = SG_K->cell(slip::kcol::Code, old);
    if (!list.deleteCustomer(code, SG_K->cell(slip::kcol::Name, old))) return;
    QKYAKU_ITIRAN(QString());
    SG_K->setCol(slip::kcol::Name);
    showRow(slip::kcol::Name, qMin(old, SG_K->RowCount() - 1), 11);
    if (links.customerDeleted) links.customerDeleted(code);
}

void TFKOKYAKU::N7Click() {
    if (!dialogs::ask(slip::kExportQuestion, slip::kKokyakuTag)) return;
    const QString suggested = QDir(list.settingsFolder).filePath(QStringLiteral("顧客リスト.txt"));
    const QString path = chooseExportFile ? chooseExportFile(this, suggested) : suggested;
    if (path.isEmpty()) return;
    if (slip::writeExport(path, *SG_K))
        say(QStringLiteral("顧客リストを出力しました。\r\n\r\n") + QDir::toNativeSeparators(path));
    else
        say(QStringLiteral("顧客リストを出力できませんでした。\r\n\r\n") + QDir::toNativeSeparators(path));
}

void TFKOKYAKU::N2Click() {
    slip::setAllMarks(*SG_K, true);
    repaintGrid();
}

void TFKOKYAKU::N3Click() {
    slip::setAllMarks(*SG_K, false);
    repaintGrid();
}

void TFKOKYAKU::N1Click() {
    if (links.ledgerRangePrint) links.ledgerRangePrint();
}

void TFKOKYAKU::N5Click() {
    const QString code = SG_K->cell(slip::kcol::Code, SG_K->Row());
    if (!code.isEmpty() && links.aggregationSalesList) links.aggregationSalesList(code);
}
