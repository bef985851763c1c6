// The slip on screen: recalculation and the totals it shows.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "app/zepharo.h"
#include "controls/grid_painters.h"
#include "slip/calc.h"

void TZEPHARO::Keisan() {
    KeisanSettings s;
    s.SOTOZEI = SOTOZEI->isChecked();
    s.UTIZEI = UTIZEI->isChecked();
    s.HIKAZEI = HIKAZEI->isChecked();
    s.HASUU_MODE = std::uint8_t(ComboBox1->currentIndex() < 0 ? 0 : ComboBox1->currentIndex());
    s.ZERO_PRINT = ZERO_PRINT;
    s.RIEKI_MODE = RIEKI_MODE;
    const KeisanResult r = ::Keisan(*SG1, s);
    SUM_GOUKEI = r.SUM_GOUKEI;
    SUM_KAZEI = r.SUM_KAZEI;
    SUM_ZEI = r.SUM_ZEI;
    SUM_ZEINUKI = r.SUM_ZEINUKI;
    SUM_GENKA = r.SUM_GENKA;
    // The yen sign is kept as a backslash in texts and shown as "¥" on screen.
    TOTALKIN->setText(ScreenText(r.TOTALKIN));
    for (int i = 2; i <= 6 && i < statusPanels.size(); ++i) statusPanels[i]->setText(r.panels[size_t(i)]);
}
