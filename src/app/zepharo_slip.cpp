// The slip on screen: recalculation and the totals it shows.
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "app/zepharo.h"
#include "controls/grid_painters.h"
#include "controls/sa_num_edit.h"
#include "platform/dialogs.h"
#include "slip/slip_grid.h"
#include "slip/calc.h"

namespace {
KeisanSettings settingsOf(const TZEPHARO& w) {
    KeisanSettings s;
    s.SOTOZEI = w.SOTOZEI->isChecked();
    s.UTIZEI = w.UTIZEI->isChecked();
    s.HIKAZEI = w.HIKAZEI->isChecked();
    s.HASUU_MODE = std::uint8_t(w.HASUU_MODE);
    s.ZERO_PRINT = w.ZERO_PRINT;
    s.RIEKI_MODE = w.RIEKI_MODE;
    return s;
}
}  // namespace

void TZEPHARO::showTotals(const KeisanResult& r) {
    SUM_GOUKEI = r.SUM_GOUKEI;
    SUM_KAZEI = r.SUM_KAZEI;
    SUM_ZEI = r.SUM_ZEI;
    SUM_ZEINUKI = r.SUM_ZEINUKI;
    SUM_GENKA = r.SUM_GENKA;
    // The yen sign is kept as a backslash in texts and shown as "¥" on screen.
    TOTALKIN->setText(ScreenText(r.TOTALKIN));
    for (int i = 2; i <= 6 && i < statusPanels.size(); ++i) statusPanels[i]->setText(r.panels[size_t(i)]);
}

// 掛率 on the current row (all rows with `allRows`): the unit price from the cost price by
// the markup rate.
void TZEPHARO::markup(bool allRows) {
    MarkupContext ctx;
    ctx.windowShown = isVisible();
    ctx.cellEditorOpen = slipGrid->EditP->isVisible() || slipGrid->NumP->isVisible();
    ctx.KAKERITU = KAKERITU->Text();
    ctx.MARUME = MARUME->Text();
    ctx.closeCellEditors = [this] { NAME1->setFocus(); };
    const KeisanSettings s = settingsOf(*this);
    const MarkupResult r = allRows ? KAKERITU_ALL(*SG1, s, ctx) : N24Click(*SG1, s, ctx);
    if (r.recalculated) showTotals(r.totals);
    if (!allRows && r.converted > 0 && SG1->Col() == 7 && slipGrid->NumP->isVisible())
        slipGrid->NumEdit1->setText(SG1->cell(7, SG1->Row()));
    if (r.setEditFlag) {
        QApplication::beep();
        EDIT_FLG = true;
    }
}

// A product left the money range: the numeric editor is emptied with its cell (the
// recalculation empties the current cell only when the failing line is the typed one).
void TZEPHARO::digitOverflow() {
    if (slipGrid->NumP->isVisible() && SG1->cell(SG1->Col(), SG1->Row()).isEmpty())
        slipGrid->NumEdit1->setText(QString());
    QApplication::beep();
    dialogs::notice(QStringLiteral("桁オーバーです。"));
}

void TZEPHARO::Keisan() {
    KeisanSettings s = settingsOf(*this);
    s.onDigitOverflow = [this] { digitOverflow(); };
    // Lines other than the typed one that overflow are told once, not at every keystroke;
    // the message comes again when those lines change.
    QString overflowing;
    s.onOtherRowOverflow = [this, &overflowing](const QList<int>& rows) {
        for (int r : rows)
            overflowing += QString::number(r) + u':' + SG1->cell(5, r) + u',' + SG1->cell(7, r) + u',' +
                           SG1->cell(8, r) + u';';
        if (overflowing == overflowTold_) return;
        QApplication::beep();
        dialogs::notice(QStringLiteral("桁オーバーです。"));
    };
    showTotals(::Keisan(*SG1, s));
    overflowTold_ = overflowing;
}
