// The side windows of the slip window: created on first use, then shown and hidden.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>

#include "admin/history_window.h"
#include "admin/item_search_window.h"
#include "app/zepharo.h"
#include "controls/aligned_edits.h"
#include "controls/grid_view.h"
#include "controls/right_release.h"
#include "platform/dialogs.h"
#include "platform/string_grid.h"
#include "print/preview.h"
#include "print/receipt/envelope.h"
#include "print/receipt/envelope_commands.h"
#include "print/receipt/receipt.h"
#include "reports/syuukei2_window.h"
#include "reports/syuukei_window.h"
#include "slip/customer_list_window.h"
#include "slip/fifty_index_window.h"
#include "slip/sales_list_window.h"
#include "slip/customer_list.h"
#include "slip/slip_nav.h"
#include "slip/slip_grid.h"

// Returning null makes QMainWindow show no context menu for its tool bars.
QMenu* TZEPHARO::createPopupMenu() {
    // The main window's menu of tool bars would come up on the right-button press, take the
    // mouse so the release never reaches the button, and could hide the whole tool bar.
    return nullptr;
}

// Each print builds a fresh ReceiptPrintData from the slip at that moment. After printing, keep
// writes the proviso and the A5 choice back, because the receipt code may have changed them.
void TZEPHARO::wireReceipts() {
    // The receipts read the slip like the other layouts, plus the taxation box, the A5 box and
    // the last proviso, which they may change.
    auto data = [this] {
        ReceiptPrintData r;
        r.slip = slipPrintData();
        r.IKKATU = IKKATU->currentIndex();
        r.A5 = A5->isChecked();
        r.TADASIGAKI = TADASIGAKI;
        r.repaint = [this] { slipGrid->SG1View->viewport()->update(); };
        return r;
    };
    // Only the proviso and A5 come back; any other change to the copy is dropped.
    auto keep = [this](const ReceiptPrintData& r) {
        TADASIGAKI = r.TADASIGAKI;
        A5->setChecked(r.A5);
    };
    PRINT_RYOSYUU = [data, keep] {
        auto r = data();
        receipt::PRINT_RYOSYUU(r);
        keep(r);
    };
    PRINT_RYOSYUU_S = [data, keep] {
        auto r = data();
        receipt::PRINT_RYOSYUU_S(r);
        keep(r);
    };
    QToolButton* button = speedButton(QStringLiteral("SpeedButton16"));
    // The right-button action goes through the RightRelease filter instead of a clicked signal.
    // The hooks let the receipt code read and set PRN_CANCEL and RYOSYUU_PREV on this window, and
    // print into PP1 with the same data-then-keep steps as the plain prints.
    button->installEventFilter(new RightRelease(button, [this, data, keep] {
        receipt::ReceiptPreviewHooks h;
        h.settingsFolder = CALL_MYDOC_PATH();
        h.setPRN_CANCEL = [this](bool v) { PRN_CANCEL = v; };
        h.PRN_CANCEL = [this] { return PRN_CANCEL; };
        h.setRYOSYUU_PREV = [this](bool v) { RYOSYUU_PREV = v; };
        h.PP_PRINT_RYOSYUU = [this, data, keep] {
            auto r = data();
            receipt::PP_PRINT_RYOSYUU(r, PP1, &PRN_CANCEL);
            keep(r);
        };
        h.PP_PRINT_RYOSYUU_S = [this, data, keep] {
            auto r = data();
            receipt::PP_PRINT_RYOSYUU_S(r, PP1, &PRN_CANCEL);
            keep(r);
        };
        h.showPreview = [this] { preview::ShowPreview(preview::ROOT, CALL_MYDOC_PATH(), false); };
        receipt::SpeedButton16MouseUp(receipt::MouseButton::Right, h);
    }));
}

// The envelope window record is rebuilt on every use. It holds pointers to PP1, PRN_CANCEL and
// FUUTOU_PREV, so the envelope code reads and writes this window's own fields, and a callback, so
// the slip is read when needed.
void TZEPHARO::wireEnvelopes() {
    auto window = [this] {
        envelope::EnvelopeWindow w;
        w.settingsFolder = CALL_MYDOC_PATH();
        w.slipData = [this] { return slipPrintData(); };
        w.PP1 = &PP1;
        w.PRN_CANCEL = &PRN_CANCEL;
        w.FUUTOU_PREV = &FUUTOU_PREV;
        return w;
    };
    FUUTOU = [this] { ::FUUTOU(slipPrintData(), &PRN_CANCEL); };
    FUUTOU3 = [this] { ::FUUTOU3(slipPrintData(), &PRN_CANCEL); };
    QToolButton* button = speedButton(QStringLiteral("SpeedButton18"));
    // A left click and a right-button release run different envelope commands on the same freshly
    // built record.
    connect(button, &QToolButton::clicked, this, [window] { envelope::SpeedButton18Click(window()); });
    button->installEventFilter(new RightRelease(button, [window] {
        envelope::SpeedButton18MouseUp(window(), Qt::RightButton);
    }));
}

void TZEPHARO::wireSideWindows() {
    // The launcher gets a factory and builds the sales list's setup only when it needs one. The
    // customer code is a callback read at use. Edits go through runSlip, so they work on the same
    // slip copy and controls as the buttons here.
    salesList = std::make_unique<SalesListLauncher>(this, [this](bool customerMode) {
        TFURIAGE::Setup s;
        s.db = DB_CALL();
        s.settingsFolder = CALL_MYDOC_PATH();
        s.fontSize = slipGrid->SG1View->font().pointSize();
        s.rowHeight = SG1->rowHeight();
        s.customerMode = customerMode;
        s.customerCode = [this] { return KCODE->text(); };
        s.runSlip = [this](const std::function<bool(slip::SlipContext&)>& f) { return runSlip(f); };
        return s;
    });
    QToolButton* uriage = speedButton(QStringLiteral("SpeedButton45"));
    connect(uriage, &QToolButton::clicked, this, [this] { salesList->SpeedButton45Click(); });
    // The right-button action opens the list for the customer code shown at that moment.
    uriage->installEventFilter(new RightRelease(uriage, [this] { salesList->SpeedButton45RightClick(KCODE->text()); }));
    connect(speedButton(QStringLiteral("SpeedButton25")), &QToolButton::clicked, this, [this] { SpeedButton25Click(); });
    connect(speedButton(QStringLiteral("SpeedButton38")), &QToolButton::clicked, this, [this] { SpeedButton38Click(); });
    // Does nothing until the customer list has been created; after that it reloads with an empty
    // prefix and resizes the list.
    slipCtx.hooks.reloadCustomerList = [this] {
        if (!FKOKYAKU) return;
        FKOKYAKU->QKYAKU_ITIRAN(QString());
        FKOKYAKU->FRESIZE();
    };
    connect(speedButton(QStringLiteral("SpeedButton31")), &QToolButton::clicked, this, [this] { SpeedButton31Click(); });
    // The search text the grid passes is ignored; the search window starts from the slip itself.
    slipGrid->onItemSearch = [this](const QString&) { openItemSearch(); };
    slipCtx.hooks.closeHistoryWindow = [this] {
        if (FRIREKI) FRIREKI->close();
    };
    slipCtx.hooks.closeSalesList = [this] { salesList->close(); };
    slipCtx.hooks.reloadSalesList = [this] { salesList->reload(); };
}

// Creates the customer list on first call and shows it. Later calls show and resize it again only
// when it is hidden; a visible list comes back unchanged.
TFKOKYAKU* TZEPHARO::customerList() {
    if (!FKOKYAKU) {
        FKOKYAKU = new TFKOKYAKU(DB_CALL(), CALL_MYDOC_PATH(), databaseFolder(), slipGrid->SG1View->font(),
                                 SG1->rowHeight(), this);
        TFKOKYAKU::Links& l = FKOKYAKU->links;
        // The main slip target moves the picked customer into the slip through runSlip. The grid
        // takes the focus only when pickIntoSlip succeeds.
        slip::KokyakuPickTarget main;
        main.name = QStringLiteral("ZEPHARO");
        main.visible = [this] { return isVisible(); };
        main.withoutCode = true;
        main.take = [this](const QString& code, const QString&) {
            if (runSlip([code](slip::SlipContext& c) { return slip::pickIntoSlip(c, code); })) slipGrid->GridTakeFocus();
        };
        // Pick targets are listed in this order: slip, statements, then, after
        // addReceivablesLinks, the annual table and the aggregation window.
        l.pickTargets = {main, statementPickTarget()};
        addReceivablesLinks(FKOKYAKU);
        slip::KokyakuPickTarget annualTable;
        annualTable.name = QStringLiteral("SYUUKEI");
        annualTable.visible = [this] { return SYUUKEI && SYUUKEI->isVisible(); };
        annualTable.take = [this](const QString& code, const QString&) {
            // An empty code, or one that pickIntoAnnualGrid rejects, leaves the annual grid
            // unchanged; otherwise the chosen cell is scrolled into view.
            if (code.isEmpty() || !slip::pickIntoAnnualGrid(*SYUUKEI->SG1, code)) return;
            SYUUKEI->SG1View->MakeVisible(SYUUKEI->SG1->Col(), SYUUKEI->SG1->Row());
            SYUUKEI->SG1View->setFocus();
        };
        slip::KokyakuPickTarget aggregation;
        aggregation.name = QStringLiteral("SYUUKEI2");
        aggregation.visible = [this] { return SYUUKEI2 && SYUUKEI2->isVisible(); };
        aggregation.take = [this](const QString& code, const QString&) {
            SYUUKEI2->SYUUKEI_CALL(code);
            SYUUKEI2->SG1View->setFocus();
        };
        l.aggregationExists = [this] { return !SYUUKEI2.isNull(); };
        l.aggregationSalesList = [this](const QString& code) {
            if (!SYUUKEI2) return;
            SYUUKEI2->URI_BTN->setChecked(true);
            SYUUKEI2->URI_ITIRAN(code);
        };
        l.pickTargets << annualTable << aggregation;
        l.slipWindowVisible = [this] { return isVisible(); };
        l.statementExists = [this] { return !SEQ.isNull(); };
        // The deletion goes through runSlip, so forgetDeletedCustomer works on slipData and the
        // controls are refreshed after it.
        l.customerDeleted = [this](const QString& code) {
            runSlip([code](slip::SlipContext& c) {
                slip::forgetDeletedCustomer(c.d(), code);
                return true;
            });
        };
        FKOKYAKU->show();
        return FKOKYAKU;
    }
    if (!FKOKYAKU->isVisible()) {
        FKOKYAKU->show();
        FKOKYAKU->FRESIZE();
    }
    return FKOKYAKU;
}

// A list already shown only gets the focus on its grid; otherwise customerList creates it or shows
// it again.
void TZEPHARO::SpeedButton25Click() {
    if (FKOKYAKU && FKOKYAKU->isVisible()) {
        FKOKYAKU->SG_KView->setFocus();
        return;
    }
    customerList();
}

// A visible index is only raised. Otherwise it is created once, then shown with the focus on
// S_BAN. A slip it calls up goes through runSlip like the storage commands.
void TZEPHARO::SpeedButton38Click() {
    if (F50ON && F50ON->isVisible()) {
        F50ON->raise();
        return;
    }
    if (!F50ON) {
        TF50ON::Links l;
        l.customerList = [this] { return customerList(); };
        l.slipWindowVisible = [this] { return isVisible(); };
        l.slipWindowGeometry = [this] { return frameGeometry(); };
        l.shownSlipNumber = [this] { return Bangou->text(); };
        l.callUpSlip = [this](qint64 n) { return runSlip([n](slip::SlipContext& c) { return slip::callUpSlip(c, n); }); };
        F50ON = new TF50ON(DB_CALL(), l, this);
    }
    F50ON->show();
    F50ON->S_BAN->setFocus();
}

namespace {
// Links shared by the history and item-search windows: they can recalculate, run slip commands and
// read the customer code of this window.
sidewindow::SlipLinks slipLinks(TZEPHARO* w) {
    sidewindow::SlipLinks l;
    l.slipGrid = w->slipGrid;
    l.focusName1 = [w] { w->NAME1->setFocus(); };
    l.keisan = [w] { w->Keisan(); };
    l.runSlip = [w](const std::function<bool(slip::SlipContext&)>& f) { return w->runSlip(f); };
    l.customerCode = [w] { return w->KCODE->text(); };
    return l;
}
}  // namespace

// With no customer code, only a notice appears and nothing opens. A visible history window reloads
// through FormShow and is raised; otherwise it is created once and shown.
void TZEPHARO::SpeedButton31Click() {
    if (KCODE->text().isEmpty()) {
        dialogs::notice(QStringLiteral("顧客コードの指定がありません。"));
        return;
    }
    if (FRIREKI && FRIREKI->isVisible()) {
        FRIREKI->FormShow();
        FRIREKI->raise();
        return;
    }
    if (!FRIREKI) FRIREKI = new TFRIREKI({DB_CALL(), CALL_MYDOC_PATH(), slipLinks(this), QRect()}, this);
    // Showing the window loads the history.
    FRIREKI->show();
}

// Follows the same rule as the history window, but without the customer-code check.
void TZEPHARO::openItemSearch() {
    if (FKENSAKU && FKENSAKU->isVisible()) {
        FKENSAKU->FormShow();
        FKENSAKU->raise();
        return;
    }
    if (!FKENSAKU) FKENSAKU = new TFKENSAKU({DB_CALL(), CALL_MYDOC_PATH(), slipLinks(this), QRect()}, this);
    // Showing the window searches.
    FKENSAKU->show();
}

void TZEPHARO::closeHistoryAndSearch() {
    if (FRIREKI) FRIREKI->close();
    if (FKENSAKU) FKENSAKU->close();
}

// Runs before a work window replaces this one. The customer list is only hidden, so its state is
// kept, while the sales list, history and search windows are closed.
void TZEPHARO::leaveForWorkWindow() {
    if (FKOKYAKU) FKOKYAKU->hide();
    if (salesList) salesList->close();
    closeHistoryAndSearch();
}
