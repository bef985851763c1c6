/*
 * Builds and runs the 50-sound index window: a scrollable panel of kana buttons and search boxes
 * that act on the customer list window and on the slip window. The Links callbacks supply the slip
 * window's geometry, visibility and shown number, the customer list and the slip call-up, and each
 * is checked before use. Kana buttons and Enter in the customer boxes search the customer list
 * through TFKOKYAKU. The slip boxes search seq1 through the slip helpers and hand a found number
 * to callUpSlip. An event filter makes Esc hide the window from any control and turns right clicks
 * on the 次 buttons into backward searches.
 */
#include "slip/fifty_index_window.h"

#include "platform/windows.h"

#include <algorithm>

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>

#include "controls/aligned_edits.h"
#include "platform/dialogs.h"
#include "slip/customer_list.h"
#include "slip/customer_list_window.h"
#include "slip/fifty_index.h"

namespace {

const QString kNotFound = QStringLiteral("見つかりませんでした。");
const QString kNextHint = QStringLiteral("マウス右ボタンクリックで前検索");

// Layout unit in pixels: each kana button is kButton square, and the table sits kMargin in from
// the panel edge.
constexpr int kButton = 30;
constexpr int kMargin = 5;
constexpr int kLabelHeight = 16;
constexpr int kBoxHeight = 24;
constexpr int kGap = 6;

}  // namespace

// Replaceable source of the work area; with no primary screen a 1024x768 area is assumed.
std::function<QRect()> TF50ON::workArea = [] {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
};

TF50ON::TF50ON(store::Database* db, Links l, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      links(std::move(l)),
      gw(db) {
    setObjectName(QStringLiteral("F50ON"));
    setWindowTitle(QStringLiteral("50音"));
    buildPanel();
    // FormCreate: the window is the panel's size; its top is the slip window's.
    resize(P1->size());
    // Only the vertical position comes from the slip window here; the horizontal one is set at the
    // first activation.
    if (links.slipWindowGeometry) move(x(), links.slipWindowGeometry().top());
}

TF50ON::~TF50ON() = default;  // FormDestroy does nothing

// Falls back to the same 1024x768 area when workArea has been emptied.
QRect TF50ON::area() const { return workArea ? workArea() : QRect(0, 0, 1024, 768); }

// Looks up a kana button by its caption; nullptr when none has it.
QToolButton* TF50ON::kanaButton(const QString& caption) const {
    for (QToolButton* b : kanaButtons)
        if (b->text() == caption) return b;
    return nullptr;
}

void TF50ON::setBoxColour(QWidget* box, const QColor& c) {
    // Colours the text area (Base role) of a box; used for the focus highlight and the disabled
    // grey.
    QPalette p = box->palette();
    p.setColor(QPalette::Base, c);
    box->setPalette(p);
}

void TF50ON::buildPanel() {
    // P1 is created without a parent and is owned by the scroll area once setWidget runs below.
    scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    P1 = new QFrame;
    P1->setObjectName(QStringLiteral("P1"));
    P1->setAutoFillBackground(true);
    QPalette pal = P1->palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(kPanelColour));
    P1->setPalette(pal);

    // The kana table: the first kana of each row red, the others navy.
    const QList<QStringList>& table = slip::kanaTable();
    for (int r = 0; r < table.size(); ++r) {
        for (int c = 0; c < table.at(r).size(); ++c) {
            const QString& kana = table.at(r).at(c);
            if (kana.isEmpty()) continue;
            auto* b = new QToolButton(P1);
            b->setText(kana);
            b->setAutoRaise(true);
            // Cell (r, c) sits at kMargin + c*kButton, kMargin + r*kButton; for example row 2,
            // column 3 is at (95, 65).
            b->setGeometry(kMargin + c * kButton, kMargin + r * kButton, kButton, kButton);
            QPalette bp = b->palette();
            bp.setColor(QPalette::ButtonText, c == 0 ? QColor(255, 0, 0) : QColor(0, 0, 128));
            b->setPalette(bp);
            // Each button passes itself, so one handler serves every kana.
            connect(b, &QToolButton::clicked, this, [this, b] { SpeedButton39Click(b); });
            kanaButtons << b;
        }
    }
    SpeedButton99 = new QToolButton(P1);
    SpeedButton99->setObjectName(QStringLiteral("SpeedButton99"));
    SpeedButton99->setText(QStringLiteral("×"));
    SpeedButton99->setToolTip(QStringLiteral("50音表を閉じます。"));
    SpeedButton99->setAutoRaise(true);
    // The close button takes column 4 of row 9, a cell the kana table leaves empty.
    SpeedButton99->setGeometry(kMargin + 4 * kButton, kMargin + 9 * kButton, kButton, kButton);
    connect(SpeedButton99, &QToolButton::clicked, this, [this] { SpeedButton99Click(); });

    // The search boxes and their labels span the panel, which is as wide as the kana table or
    // the longest label.
    const QStringList labels = {QStringLiteral("名前検索(漢字等部分検索可)"), QStringLiteral("住所検索(部分検索可)"),
                                QStringLiteral("電話番号検索(部分検索可)"), QStringLiteral("顧客コード検索"),
                                QStringLiteral("伝票顧客名検索(部分検索可)"), QStringLiteral("請求伝票№検索")};
    int inner = 5 * kButton;
    // The panel is at least five buttons wide and widens to the longest label plus 4 pixels.
    for (const QString& t : labels) inner = std::max(inner, P1->fontMetrics().horizontalAdvance(t) + 4);
    const int kBoxWidth = inner - kButton;  // a box and its 次 button span the panel
    // Search boxes start below the ten kana rows: 5 + 300 + 6 = 311.
    int y = kMargin + 10 * kButton + kGap;
    auto label = [&](const QString& text) {
        auto* l = new QLabel(text, P1);
        l->setGeometry(kMargin, y, inner, kLabelHeight);
        // Each label pushes y down, so the box that follows sits under it.
        y += kLabelHeight;
    };
    auto next = [&](const char* name, const QString& hint) {
        auto* b = new QToolButton(P1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QStringLiteral("次"));
        b->setToolTip(hint);
        // The 次 button shares the current y of its box, so it must be made before y advances past
        // the box.
        b->setGeometry(kMargin + kBoxWidth + 2, y, kButton - 2, kBoxHeight);
        b->installEventFilter(this);
        return b;
    };
    auto box = [&](TAlignedEdit* e, const char* name, const QString& hint, ImeMode ime, int width) {
        e->setObjectName(QString::fromLatin1(name));
        e->setToolTip(hint);
        e->setImeMode(ime);
        e->setGeometry(kMargin, y, width, kBoxHeight);
        // The filter lets the window catch Esc while the box has focus.
        e->installEventFilter(this);
        // A box turns yellow while entered and white when left.
        connect(e, &TAlignedEdit::entered, this, [this, e] { setBoxColour(e, QColor(255, 255, 0)); });
        connect(e, &TAlignedEdit::exited, this, [this, e] { setBoxColour(e, Qt::white); });
        setBoxColour(e, Qt::white);
    };

    const QString fromTop = QStringLiteral("ENTERキーで先頭から検索");
    label(QStringLiteral("名前検索(漢字等部分検索可)"));
    Edit5 = new TLeftEdit(P1);
    box(Edit5, "Edit5", fromTop, ImeMode::imOpen, kBoxWidth);
    SpeedButton105 = next("SpeedButton105", kNextHint);
    y += kBoxHeight + kGap;

    label(QStringLiteral("住所検索(部分検索可)"));
    Edit6 = new TLeftEdit(P1);
    box(Edit6, "Edit6", fromTop, ImeMode::imOpen, kBoxWidth);
    SpeedButton106 = next("SpeedButton106", kNextHint);
    y += kBoxHeight + kGap;

    label(QStringLiteral("電話番号検索(部分検索可)"));
    Edit7 = new TLeftEdit(P1);
    box(Edit7, "Edit7", QStringLiteral("途中からでも可"), ImeMode::imDisable, kBoxWidth);
    SpeedButton107 = next("SpeedButton107", kNextHint);
    y += kBoxHeight + kGap;

    label(QStringLiteral("顧客コード検索"));
    CenterEdit1 = new TCenterEdit(P1);
    CenterEdit1->setMaxLength(6);
    // The customer-code box has no 次 button; Enter alone searches.
    box(CenterEdit1, "CenterEdit1", QString(), ImeMode::imDisable, kBoxWidth);
    y += kBoxHeight + kGap;

    label(QStringLiteral("伝票顧客名検索(部分検索可)"));
    Edit4 = new TLeftEdit(P1);
    box(Edit4, "Edit4", QString(), ImeMode::imOpen, kBoxWidth);
    SpeedButton104 = next("SpeedButton104", kNextHint);
    y += kBoxHeight + kGap;

    label(QStringLiteral("請求伝票№検索"));
    S_BAN = new TCenterEdit(P1);
    S_BAN->setMaxLength(20);
    box(S_BAN, "S_BAN", QString(), ImeMode::imDisable, kBoxWidth);
    SpeedButton33 = new QToolButton(P1);
    SpeedButton33->setObjectName(QStringLiteral("SpeedButton33"));
    SpeedButton33->setText(QStringLiteral("旧"));
    SpeedButton33->setToolTip(QStringLiteral("旧請求№の検索"));
    // The 旧 button sits where a 次 button would and searches old slip numbers instead.
    SpeedButton33->setGeometry(kMargin + kBoxWidth + 2, y, kButton - 2, kBoxHeight);
    y += kBoxHeight + kMargin;

    // The panel's height is the final y, so every box lies inside it.
    P1->setFixedSize(2 * kMargin + inner, y);
    scroller->setWidget(P1);
    scroller->setGeometry(0, 0, P1->width(), P1->height());

    // Enter goes through each box's OnKeyDown, which can clear the key so the box does not act on
    // it.
    Edit5->OnKeyDown = [this](int& key, Qt::KeyboardModifiers) { Edit5KeyDown(key); };
    Edit6->OnKeyDown = [this](int& key, Qt::KeyboardModifiers) { Edit6KeyDown(key); };
    Edit7->OnKeyDown = [this](int& key, Qt::KeyboardModifiers) { Edit7KeyDown(key); };
    CenterEdit1->OnKeyDown = [this](int& key, Qt::KeyboardModifiers) { CenterEdit1KeyDown(key); };
    Edit4->OnKeyDown = [this](int& key, Qt::KeyboardModifiers) { Edit4KeyDown(key); };
    S_BAN->OnKeyDown = [this](int& key, Qt::KeyboardModifiers) { S_BANKeyDown(key); };
    connect(SpeedButton105, &QToolButton::clicked, this, [this] { SpeedButton105Click(); });
    connect(SpeedButton106, &QToolButton::clicked, this, [this] { SpeedButton106Click(); });
    connect(SpeedButton107, &QToolButton::clicked, this, [this] { SpeedButton107Click(); });
    connect(SpeedButton104, &QToolButton::clicked, this, [this] { SpeedButton104Click(); });
    connect(SpeedButton33, &QToolButton::clicked, this, [this] { SpeedButton33Click(); });
    // Filters on the kana, close and 旧 buttons let Esc hide the window while one of them has
    // focus.
    for (QToolButton* b : kanaButtons) b->installEventFilter(this);
    SpeedButton99->installEventFilter(this);
    SpeedButton33->installEventFilter(this);
}

// ---------------------------------------------------------------- events

bool TF50ON::event(QEvent* e) {
    // Every activation re-checks whether the slip boxes may be used; only the first also places
    // the window.
    if (e->type() == QEvent::WindowActivate) FormActivate();
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        hide();
        return true;
    }
    if (e->type() == QEvent::Resize && scroller) {
        // A panel cut short by the work area scrolls; otherwise it shows no scroll bar.
        scroller->setVerticalScrollBarPolicy(height() < P1->height() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        scroller->setGeometry(rect());
    }
    return QWidget::event(e);
}

void TF50ON::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The first activation places the panel before it is seen.
    if (firstActivation_) FormActivate();
}

bool TF50ON::eventFilter(QObject* o, QEvent* e) {
    // The panel sees keys before its controls: Esc hides it from wherever the focus is.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        hide();
        return true;
    }
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
        // A right release on a 次 button searches backwards; on any other watched control it is
        // passed on.
        if (o == SpeedButton105) SpeedButton105MouseUp();
        else if (o == SpeedButton106) SpeedButton106MouseUp();
        else if (o == SpeedButton107) SpeedButton107MouseUp();
        else if (o == SpeedButton104) SpeedButton104MouseUp();
        else return QWidget::eventFilter(o, e);
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void TF50ON::FormActivate() {
    if (firstActivation_) {
        firstActivation_ = false;
        if (links.slipWindowGeometry) {
            // The scroll bar width is what fiftyIndexFirstPlace adds when the panel must scroll.
            const int arrow = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
            const QRect r = slip::fiftyIndexFirstPlace(QRect(pos(), size()), links.slipWindowGeometry(), area(), arrow);
            // The place is applied to the outer frame through placeByFrame.
            windows::placeByFrame(this, r.topLeft(), r.size());
        }
    }
    const bool shown = slipShown();
    // The slip-name and slip-number boxes are enabled and white only while the slip window is
    // visible; otherwise they are disabled and grey.
    for (QWidget* w : {static_cast<QWidget*>(Edit4), static_cast<QWidget*>(S_BAN)}) {
        w->setEnabled(shown);
        setBoxColour(w, shown ? QColor(Qt::white) : QColor(192, 192, 192));
    }
}

// False when the visibility callback is missing.
bool TF50ON::slipShown() const { return links.slipWindowVisible && links.slipWindowVisible(); }

// ---------------------------------------------------------------- kana and customer searches

TFKOKYAKU* TF50ON::readyList() { return links.customerList ? links.customerList() : nullptr; }

void TF50ON::SpeedButton39Click(QToolButton* button) {
    // The caption is turned into the half-width key before searching.
    if (button) AIUEO(slip::kanaButtonKey(button->text()));
}

void TF50ON::AIUEO(const QString& key) {
    TFKOKYAKU* list = readyList();
    if (!list) return;
    // A hit brings that row into view in the name column; a miss puts the cursor at row 1, focuses
    // the grid and shows the not-found notice.
    const int hit = slip::findKana(*list->SG_K, key);
    if (hit >= 0) {
        list->showRow(slip::kcol::Name, hit, 11);
        return;
    }
    list->SG_K->setCurrent(slip::kcol::Name, 1);
    list->focusGrid();
    dialogs::notice(kNotFound);
}

void TF50ON::listSearchKey(int& key, TAlignedEdit* box, int col) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    // Enter is consumed even when nothing is searched, so the box never handles it itself.
    key = 0;
    TFKOKYAKU* list = readyList();
    if (!list || box->text().isEmpty()) return;
    // The search starts from row 1 of the customer grid.
    list->K_SERCH(list->SG_K, col, slip::listSearchText(box->text()), 1);
}

void TF50ON::CenterEdit1KeyDown(int& key) { listSearchKey(key, CenterEdit1, slip::kcol::Code); }

void TF50ON::listSearchNext(TAlignedEdit* box, int col) {
    if (box->text().isEmpty()) return;
    TFKOKYAKU* list = readyList();
    if (!list) return;
    const int row = list->SG_K->Row();
    // A forward search resumes below the current row; on the last row nothing happens.
    if (row < list->SG_K->RowCount() - 1) list->K_SERCH(list->SG_K, col, slip::listSearchText(box->text()), row + 1);
}

void TF50ON::listSearchPrevious(TAlignedEdit* box, int col) {
    if (box->text().isEmpty()) return;
    TFKOKYAKU* list = readyList();
    if (!list) return;
    const int row = list->SG_K->Row();
    // A backward search passes the current row itself and does nothing at row 1 or above.
    if (row > 1) list->K_SERCH_GYAKU(list->SG_K, col, slip::listSearchText(box->text()), row);
}

// ---------------------------------------------------------------- slip searches

void TF50ON::loadFound(const std::optional<qint64>& number) {
    // A failed or empty search shows the not-found notice; a found number goes to callUpSlip when
    // that link is set.
    if (!number) {
        dialogs::notice(kNotFound);
        return;
    }
    if (links.callUpSlip) links.callUpSlip(*number);
}

void TF50ON::Edit4KeyDown(int& key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    key = 0;
    // Enter searches the newest matching slip, only while the slip window is visible.
    if (!slipShown() || Edit4->text().isEmpty()) return;
    loadFound(slip::findSlipByName(gw, Edit4->text(), slip::SlipNameSearch::Newest));
}

void TF50ON::SpeedButton104Click() {
    // A left click steps to the next older match from the shown slip; isEnabled is checked because
    // the button itself stays enabled.
    if (!slipShown() || !Edit4->isEnabled() || Edit4->text().isEmpty()) return;
    const auto shown = slip::shownSlipNumber(links.shownSlipNumber ? links.shownSlipNumber() : QString());
    // Without a shown slip number there is no slip to step from.
    if (!shown) return;
    loadFound(slip::findSlipByName(gw, Edit4->text(), slip::SlipNameSearch::Older, *shown));
}

void TF50ON::SpeedButton104MouseUp() {
    if (!slipShown() || !Edit4->isEnabled() || Edit4->text().isEmpty()) return;
    const auto shown = slip::shownSlipNumber(links.shownSlipNumber ? links.shownSlipNumber() : QString());
    if (!shown) return;
    // A right click steps to the next newer match from the shown slip.
    loadFound(slip::findSlipByName(gw, Edit4->text(), slip::SlipNameSearch::Newer, *shown));
}

void TF50ON::S_BANKeyDown(int& key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    key = 0;
    if (!slipShown() || S_BAN->text().isEmpty()) return;
    // Enter looks up the exact slip number, full-width digits included.
    loadFound(slip::findSlipByNumber(gw, S_BAN->text()));
}

void TF50ON::SpeedButton33Click() {
    if (!slipShown() || !S_BAN->isEnabled() || S_BAN->text().isEmpty()) return;
    // The 旧 button searches the old number; the lowest slip number wins when several share it.
    loadFound(slip::findSlipByOldNumber(gw, S_BAN->text()));
}
