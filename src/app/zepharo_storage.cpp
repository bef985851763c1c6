// The slip window's storage commands: save, load, blank, new number, delete, navigation,
// customer registration and the changed-slip check, run on a plain copy of the controls.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

#include "app/zepharo.h"
#include "controls/aligned_edits.h"
#include "controls/compo_string.h"
#include "controls/grid_painters.h"
#include "controls/grid_view.h"
#include "platform/dialogs.h"
#include "controls/sa_num_edit.h"
#include "platform/daynum.h"
#include "platform/string_grid.h"
#include "slip/customer_store.h"
#include "slip/slip_grid.h"
#include "slip/slip_nav.h"
#include "slip/slip_store.h"

void TZEPHARO::toSlipData() {
    slip::SlipData& d = slipData;
    d.Bangou = Bangou->text();
    d.OLD_NUM = OLD_NUM->text();
    d.DTP1 = daynum::fromDate(DTP1->date());
    d.KCODE = KCODE->text();
    d.NAME1 = NAME1->text();
    d.NAME2 = NAME2->text();
    d.FURI = FURI->text();
    d.YUBIN = YUBIN->text();
    d.ADD1 = ADD1->text();
    d.ADD2 = ADD2->text();
    d.KEISYOU = KEISYOU->currentText();
    d.KTANTO = KTANTO->text();
    d.Tel = Tel->text();
    d.FAX = FAX->text();
    d.Tanto = Tanto->currentText();
    d.MAIL = MAIL->text();
    d.SIMEBI = SIMEBI->text();
    d.KZAN = KZAN->Text();
    d.SZAN = SZAN->Text();
    d.KAISIBI = KAISIBI->text();
    d.DTP5 = daynum::fromDate(DTP5->date());
    d.ComboBox1 = ComboBox1->currentIndex() < 0 ? 0 : ComboBox1->currentIndex();
    d.HASUU_MODE = HASUU_MODE;
    d.SOTOZEI = SOTOZEI->isChecked();
    d.UTIZEI = UTIZEI->isChecked();
    d.HIKAZEI = HIKAZEI->isChecked();
    d.IKKATU = IKKATU->currentIndex() < 0 ? 0 : IKKATU->currentIndex();
    d.TOTALKIN = TOTALKIN->text();
    d.SG1 = SG1;
    d.SINKI_FLG = SINKI_FLG;
    d.EDIT_FLG = EDIT_FLG;
    d.HENKAN_MODE = HENKAN_MODE;
    d.YOMI_TEST_FLG = YOMI_TEST_FLG;
    d.ZERO_PRINT = ZERO_PRINT;
    d.RIEKI_MODE = RIEKI_MODE;
    d.SUM_GOUKEI = SUM_GOUKEI;
    d.SUM_KAZEI = SUM_KAZEI;
    d.SUM_ZEI = SUM_ZEI;
    d.SUM_ZEINUKI = SUM_ZEINUKI;
    d.SUM_GENKA = SUM_GENKA;
    d.KAISI_DATE = counters.KAISI_DATE;
}

void TZEPHARO::fromSlipData() {
    const slip::SlipData& d = slipData;
    // A box is rewritten only when its text changed: rewriting resets its caret and any
    // input-method composition in it.
    auto put = [](QLineEdit* e, const QString& text) {
        if (e->text() != text) e->setText(text);
    };
    auto putCombo = [](QComboBox* b, const QString& text) {
        if (b->currentText() != text) b->setEditText(text);
    };
    put(Bangou, d.Bangou);
    put(OLD_NUM, d.OLD_NUM);
    DTP1->setDate(daynum::toDate(d.DTP1));
    put(KCODE, d.KCODE);
    put(NAME1, d.NAME1);
    put(NAME2, d.NAME2);
    put(FURI, d.FURI);
    put(YUBIN, d.YUBIN);
    put(ADD1, d.ADD1);
    put(ADD2, d.ADD2);
    putCombo(KEISYOU, d.KEISYOU);
    put(KTANTO, d.KTANTO);
    put(Tel, d.Tel);
    put(FAX, d.FAX);
    putCombo(Tanto, d.Tanto);
    put(MAIL, d.MAIL.isEmpty() && !MAIL->hasFocus() ? slip::kMailPlaceholder : d.MAIL);
    put(SIMEBI, d.SIMEBI);
    KZAN->setText(d.KZAN);
    SZAN->setText(d.SZAN);
    put(KAISIBI, d.KAISIBI);
    if (d.DTP5 != 0) DTP5->setDate(daynum::toDate(d.DTP5));
    ComboBox1->setCurrentIndex(d.ComboBox1);
    HASUU_MODE = d.HASUU_MODE;
    // Exactly one tax mode: checking one unchecks the others.
    (d.UTIZEI ? UTIZEI : d.HIKAZEI ? HIKAZEI : SOTOZEI)->setChecked(true);
    IKKATU->setCurrentIndex(d.IKKATU);
    TOTALKIN->setText(ScreenText(d.TOTALKIN));
    SINKI_FLG = d.SINKI_FLG;
    EDIT_FLG = d.EDIT_FLG;
    YOMI_TEST_FLG = d.YOMI_TEST_FLG;
    SUM_GOUKEI = d.SUM_GOUKEI;
    SUM_KAZEI = d.SUM_KAZEI;
    SUM_ZEI = d.SUM_ZEI;
    SUM_ZEINUKI = d.SUM_ZEINUKI;
    SUM_GENKA = d.SUM_GENKA;
    for (int i = 2; i <= 6 && i < statusPanels.size(); ++i) statusPanels[i]->setText(d.lastKeisan.panels[size_t(i)]);
    counters.KAISI_DATE = d.KAISI_DATE;
}

bool TZEPHARO::runSlip(const std::function<bool(slip::SlipContext&)>& command) {
    // An editor over the grid may still hold its last keystroke; the cells are current
    // because every change is copied at once.
    toSlipData();
    slipCtx.gw = &gw_;
    slipCtx.data = &slipData;
    slipCtx.databaseFolder = databaseFolder();
    slipCtx.settingsFolder = CALL_MYDOC_PATH();
    const bool ok = command(slipCtx);
    fromSlipData();
    return ok;
}

void TZEPHARO::wireStorage() {
    slip::SlipHooks& h = slipCtx.hooks;
    h.refresh = [this] { fromSlipData(); };
    // A slip loaded or blanked takes the focus to the name; an open cell editor is closed
    // without writing, even when the window is not active and no focus change arrives.
    h.focusName1 = [this] { slipGrid->CloseEditors(); };
    h.windowShown = [this] { return isVisible(); };
    h.scrollGridTop = [this] {
        slipGrid->SG1View->setTopRow(1);
        SG1->setCurrent(2, 1);
    };
    h.blankRowCount = [this] {
        const int rowHeight = SG1->rowHeight() > 0 ? SG1->rowHeight() : 20;
        return slipGrid->SG1View->height() / rowHeight + 10;
    };
    h.digitOverflow = [this] { digitOverflow(); };
    h.beep = [] { QApplication::beep(); };
    h.busyCursor = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    h.pumpMessages = [] { QCoreApplication::processEvents(); };

    saveSlip = [this] { return runSlip([](slip::SlipContext& c) { return slip::SpeedButton5Click(c); }); };
    blankSlip = [this] { runSlip([](slip::SlipContext& c) { return slip::SpeedButton11Click(c, false); }); };
    checkChangedSlip = [this] { return runSlip([](slip::SlipContext& c) { return slip::leaveSlip(c); }); };

    auto on = [this](const char* name, std::function<bool(slip::SlipContext&)> f) {
        QToolButton* b = speedButtons.value(QString::fromLatin1(name));
        if (b) connect(b, &QToolButton::clicked, this, [this, f] { runSlip(f); });
    };
    on("SpeedButton11", [](slip::SlipContext& c) { return slip::SpeedButton11Click(c, true); });
    on("SpeedButton40", [](slip::SlipContext& c) { return slip::SpeedButton40Click(c); });
    on("SpeedButton41", [](slip::SlipContext& c) { return slip::SpeedButton41Click(c); });
    on("SpeedButton42", [](slip::SlipContext& c) { return slip::SpeedButton42Click(c); });
    on("SpeedButton43", [](slip::SlipContext& c) { return slip::SpeedButton43Click(c); });
    on("SpeedButton44", [](slip::SlipContext& c) { return slip::SpeedButton44Click(c); });
    on("SpeedButton12", [](slip::SlipContext& c) {
        slip::SpeedButton12Click(c);
        return true;
    });
    on("SpeedButton50", [](slip::SlipContext& c) { return slip::SpeedButton50Click(c); });

    // Tax and rounding boxes bound to the customer.
    auto click = [this](QRadioButton* r, void (*f)(slip::SlipContext&)) {
        connect(r, &QRadioButton::clicked, this, [this, f] {
            runSlip([f](slip::SlipContext& c) {
                f(c);
                return true;
            });
        });
    };
    click(SOTOZEI, slip::SOTOZEIClick);
    click(UTIZEI, slip::RadioButton1Click);
    click(HIKAZEI, slip::HIKAZEIClick);
    connect(ComboBox1, qOverload<int>(&QComboBox::activated), this, [this] {
        runSlip([](slip::SlipContext& c) {
            slip::ComboBox1CloseUp(c);
            return true;
        });
    });
    connect(IKKATU, qOverload<int>(&QComboBox::activated), this, [this] {
        runSlip([](slip::SlipContext& c) {
            slip::IKKATUCloseUp(c);
            return true;
        });
    });
    connect(DTP5, &QDateEdit::editingFinished, this, [this] {
        runSlip([](slip::SlipContext& c) {
            slip::DTP5CloseUp(c);
            return true;
        });
    });

    // The customer code's own menu.
    auto* menu17 = new QMenu(this);
    connect(menu17->addAction(QStringLiteral("顧客新規登録に変換する")), &QAction::triggered, this, [this] {
        runSlip([](slip::SlipContext& c) {
            slip::N93Click(c);
            return true;
        });
    });
    connect(menu17->addAction(QStringLiteral("『 諸口 』を作成する")), &QAction::triggered, this, [this] {
        runSlip([](slip::SlipContext& c) {
            slip::N96Click(c);
            return true;
        });
    });
    KCODE->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(KCODE, &QWidget::customContextMenuRequested, this, [this, menu17](const QPoint& p) { menu17->popup(KCODE->mapToGlobal(p)); });

    // Only digits and the allowed marks reach the closing day and the balance date.
    SIMEBI->OnKeyPress = [](QChar& ch) {
        if (!slip::SIMEBIKeyAllowed(ch)) ch = QChar(0);
    };
    KAISIBI->OnKeyPress = [](QChar& ch) {
        if (!slip::KAISIBIKeyAllowed(ch)) ch = QChar(0);
    };

    // The reading typed through the input method fills the reading box. It arrives while the
    // name box is still inside the input method's event: only the reading box is written,
    // since rewriting the name box there resets the input method and loses keys.
    auto* compo = new TCompoString(this);
    compo->setControl(NAME1);
    compo->OnCompositionStr = [this](TCompoString*, const QString& reading) {
        const QString furi = slip::readingAppended(KCODE->text(), FURI->text(), reading);
        if (furi != FURI->text()) FURI->setText(furi);
    };
    compo->OnCompositionStrWithdrawn = [this](TCompoString*, const QString& reading) {
        const QString furi = slip::readingWithdrawn(KCODE->text(), FURI->text(), reading);
        if (furi != FURI->text()) FURI->setText(furi);
    };
}
