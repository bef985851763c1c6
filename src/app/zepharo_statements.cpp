// The statement window: created anew by 請求 and shown while this window stays hidden.
#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>

#include "app/zepharo.h"
#include "controls/grid_view.h"
#include "platform/string_grid.h"
#include "slip/customer_list.h"
#include "slip/customer_list_window.h"
#include "slip/sales_list_window.h"
#include "slip/slip_grid.h"
#include "statements/seq_window.h"

// Looks up the statement button by name, so the tool bar that creates it must already be built
// when this runs; a click opens a fresh statement window through SpeedButton111Click.
void TZEPHARO::wireStatements() {
    connect(speedButton(QStringLiteral("SpeedButton111")), &QToolButton::clicked, this, [this] { SpeedButton111Click(); });
}

// Gives the customer list a place to send picks meant for the statement window. It counts as
// visible only while this slip window is hidden and a statement window exists and is shown. A
// picked code goes to SEQ_CALL, and the statement grid then takes the focus and repaints; the
// second string is ignored.
slip::KokyakuPickTarget TZEPHARO::statementPickTarget() {
    slip::KokyakuPickTarget t;
    t.name = QStringLiteral("SEQ");
    t.visible = [this] { return !isVisible() && SEQ && SEQ->isVisible(); };
    t.take = [this](const QString& code, const QString&) {
        if (!SEQ) return;
        SEQ->SEQ_CALL(code);
        SEQ->SG0View->setFocus();
        SEQ->SG0View->viewport()->update();
    };
    return t;
}

// Side windows are put away first. A new statement window is then built from the links each time,
// and one that reports it was not created is deleted, leaving this window shown. Otherwise the
// previous statement window is scheduled for deletion and this window hides until the closed link
// shows it again.
void TZEPHARO::SpeedButton111Click() {
    leaveForWorkWindow();
    TSEQ::Links l;
    l.db = DB_CALL();
    l.settingsFolder = CALL_MYDOC_PATH();
    l.gridFont = slipGrid->SG1View->font();
    l.rowHeight = SG1->rowHeight();
    l.nameFontSize = NAME1->font().pointSize();
    l.mainGeometry = QRect(pos(), size());
    l.closed = [this] { show(); };
    l.openCustomerList = [this] {
        TFKOKYAKU* list = customerList();
        list->show();
        list->raise();
    };
    l.openFiftyIndex = [this] { SpeedButton38Click(); };
    l.reloadCustomerList = [this](const QString& prefix) {
        if (FKOKYAKU) FKOKYAKU->QKYAKU_ITIRAN(prefix);
    };
    l.hideCustomerList = [this] {
        if (FKOKYAKU) FKOKYAKU->hide();
    };
    l.Sunpou = [this] { return Sunpou->isChecked(); };
    l.A5 = [this] { return A5->isChecked(); };
    l.setA5 = [this](bool on) { A5->setChecked(on); };
    l.RYOSYUU_PREV = [this] { return RYOSYUU_PREV; };
    l.setRYOSYUU_PREV = [this](bool on) { RYOSYUU_PREV = on; };
    auto* w = new TSEQ(l, nullptr);
    if (!w->created()) {
        delete w;
        return;
    }
    // Other windows reach only the newest statement window.
    if (SEQ) SEQ->deleteLater();
    SEQ = w;
    w->show();
    hide();
}
