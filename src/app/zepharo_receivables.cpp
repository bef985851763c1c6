// The payment and ledger work windows as the slip window opens them, and what the customer
// list hands to them.
#include <QDateEdit>
#include <QLineEdit>
#include <QToolButton>

#include "app/zepharo.h"
#include "reports/syuukei2_window.h"
#include "reports/syuukei_window.h"
#include "statements/seq_window.h"
#include "controls/grid_view.h"
#include "receivables/moto_window.h"
#include "receivables/nyukin_window.h"
#include "receivables/payment_grid.h"
#include "slip/customer_list_window.h"
#include "slip/fifty_index_window.h"
#include "slip/sales_list_window.h"
#include "slip/slip_grid.h"

void TZEPHARO::wireReceivables() {
    connect(speedButton(QStringLiteral("SpeedButton29")), &QToolButton::clicked, this, [this] { SpeedButton29Click(); });
    connect(speedButton(QStringLiteral("SpeedButton14")), &QToolButton::clicked, this, [this] { SpeedButton14Click(); });
}

// MOTO is deleted before a new one is made. On a first press it is null and the delete does
// nothing.
void TZEPHARO::SpeedButton14Click() {
    delete MOTO.data();
    TMOTO::Links l;
    l.db = DB_CALL();
    l.settingsFolder = CALL_MYDOC_PATH();
    l.gridFont = slipGrid->SG1View->font();
    l.nameFontSize = NAME1->font().pointSize();
    // The callbacks reach back into the slip window when the ledger calls them. They report its
    // position and size at that time, not at creation.
    l.mainGeometry = [this] { return QRect(pos(), size()); };
    l.showMainWindow = [this] { show(); };
    l.customerList = [this]() -> TFKOKYAKU* { return FKOKYAKU; };
    // A visible customer list only takes focus. Otherwise customerList() opens one.
    l.openCustomerList = [this] {
        if (FKOKYAKU && FKOKYAKU->isVisible()) {
            FKOKYAKU->focusGrid();
            return;
        }
        customerList();
    };
    l.fiftyIndex = [this] { SpeedButton38Click(); };
    MOTO = new TMOTO(l);
    // Checked before openWorkWindow, so with no fiscal year the slip window never hides.
    if (!MOTO->yearFound()) {
        // No fiscal year: the window closes at once and the slip window stays.
        delete MOTO.data();
        return;
    }
    openWorkWindow(MOTO);
}

// leaveForWorkWindow runs first, then the work window is shown, and only then is the slip window
// hidden.
void TZEPHARO::openWorkWindow(QWidget* w) {
    leaveForWorkWindow();
    w->show();
    hide();
}

void TZEPHARO::SpeedButton29Click() {
    // The window of an earlier press goes first, so that it leaves its registrations to the
    // new one.
    delete NYUKIN.data();
    TNYUKIN::Links l;
    l.db = DB_CALL();
    l.settingsFolder = CALL_MYDOC_PATH();
    l.databaseFolder = databaseFolder();
    l.gridFont = slipGrid->SG1View->font();
    l.rowHeight = SG1->rowHeight();
    l.nameFontSize = NAME1->font().pointSize();
    l.datePickerWidth = DTP1->width();
    l.mainGeometry = [this] { return QRect(pos(), size()); };
    l.showMainWindow = [this] { show(); };
    l.hideCustomerList = [this] {
        if (FKOKYAKU) FKOKYAKU->hide();
    };
    l.customerList = [this] {
        if (FKOKYAKU && FKOKYAKU->isVisible()) {
            FKOKYAKU->focusGrid();
            return;
        }
        customerList();
    };
    // Returns false only when a visible list was given focus. It returns true when a list was just
    // made, and also when one exists but is hidden; the hidden list is then left hidden.
    l.customerListForNote = [this] {
        if (!FKOKYAKU) {
            customerList();
            return true;
        }
        if (FKOKYAKU->isVisible()) {
            FKOKYAKU->focusGrid();
            return false;
        }
        return true;
    };
    // Makes the list if there is none and raises a visible one. A hidden existing list is left as
    // it is.
    l.customerListFromEditor = [this] {
        if (!FKOKYAKU)
            customerList();
        else if (FKOKYAKU->isVisible())
            FKOKYAKU->raise();
    };
    l.fiftyIndex = [this] { SpeedButton38Click(); };
    NYUKIN = new TNYUKIN(l);
    // Closing then hides the window without deleting it. NYUKIN stays valid until the next press
    // or deleteWorkWindows.
    NYUKIN->setAttribute(Qt::WA_DeleteOnClose, false);
    openWorkWindow(NYUKIN);
}

// Adds the two work windows as targets the customer list can hand a choice to. Each target has a
// name, a visibility test and a take callback.
void TZEPHARO::addReceivablesLinks(TFKOKYAKU* list) {
    slip::KokyakuPickTarget nyukin;
    nyukin.name = QStringLiteral("NYUKIN");
    nyukin.visible = [this] { return NYUKIN && NYUKIN->isVisible(); };
    nyukin.take = [this](const QString& code, const QString& name) { NYUKIN->pickCustomer(code, name); };
    slip::KokyakuPickTarget moto;
    moto.name = QStringLiteral("MOTO");
    moto.visible = [this] { return MOTO && MOTO->isVisible(); };
    // The ledger gets the code only, through toLongLong. Text that is not a number gives 0.
    moto.take = [this](const QString& code, const QString&) { MOTO->DATA_YOMIKOMI(code.toLongLong()); };
    list->links.pickTargets << nyukin << moto;
    // ledgerExists holds for a hidden ledger too. ledgerVisible needs it on screen.
    list->links.ledgerExists = [this] { return !MOTO.isNull(); };
    list->links.ledgerVisible = [this] { return MOTO && MOTO->isVisible(); };
    // Does nothing when no ledger exists.
    list->links.ledgerRangePrint = [this] {
        if (MOTO) MOTO->SpeedButton6Click();
    };
}

// Deletes the five work windows. Those never made are null, and deleting them does nothing.
void TZEPHARO::deleteWorkWindows() {
    // The work windows belong to the program, not to a parent widget.
    delete SEQ.data();
    delete NYUKIN.data();
    delete MOTO.data();
    delete SYUUKEI2.data();
    delete SYUUKEI.data();
}
