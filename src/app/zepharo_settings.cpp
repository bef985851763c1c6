// The slip window's own settings files: copying the controls into the file structs and back.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>

#include "app/zepharo.h"
#include "platform/windows.h"
#include "platform/string_grid.h"
#include "controls/sa_num_edit.h"
#include "slip/settings_files.h"
#include "slip/slip_grid.h"

namespace {
// The screen's available geometry. A widget with no screen gets 1024×768 at the origin.
QRect workArea(const QWidget* w) {
    if (const QScreen* s = w->screen()) return s->availableGeometry();
    return QRect(0, 0, 1024, 768);
}
}  // namespace

void TZEPHARO::readWindowSettings() {
    // Begins from the current controls, so SET2_YOMIKOMI gets them as its starting values.
    slipfiles::Set2Settings s = collectSet2();
    slipfiles::SET2_YOMIKOMI(MYDOC_PATH, s, workArea(this));
    slipfiles::programColors() = s.colors;
    focusColour = s.colors.focus;
    // An index outside PRN_S_items leaves the selection unchanged.
    if (s.PRN_S >= 0 && s.PRN_S < PRN_S_items.size()) setPRN_S_index(s.PRN_S);
    Sunpou->setChecked(s.Sunpou);
    KAKERITU->setText(s.KAKERITU);
    slipGrid->AUTO_MODE = s.AUTO_MODE;
    slipGrid->INS_MODE = s.INS_MODE;
    MARUME->setText(s.MARUME);
    // An invalid saved rectangle leaves the window where it is.
    if (s.window.isValid()) windows::placeByFrame(this, s.window.topLeft(), s.window.size());
    // Function keys: the file names the menu item (by index) that carries each key.
    for (QAction* a : MainMenu1)
        if (a->data().toInt() >= 1) a->setShortcut(QKeySequence());
    // Key numbers start at 1: key 3 gives F3. A menu index outside MainMenu1 is skipped. Shortcuts
    // were cleared only on actions whose data is 1 or more.
    for (const auto& b : s.functionKeys)
        if (b.menuIndex >= 0 && b.menuIndex < MainMenu1.size())
            MainMenu1[b.menuIndex]->setShortcut(QKeySequence(Qt::Key_F1 + (b.key - 1)));
    // At most 12 hints, limited further by the size of fkeyBar.
    for (int i = 0; i < 12 && i < fkeyBar.size(); ++i) fkeyBar[i]->setToolTip(s.hints[size_t(i)]);

    slipfiles::SeikyuuSettings k = collectSeikyuu();
    // Filled the same way from the current controls. Exactly one tax button is then ticked, with
    // UTIZEI first, then HIKAZEI, then SOTOZEI.
    slipfiles::SEIKYUU_YOMIKOMI(MYDOC_PATH, k);
    NOUHIN->setChecked(k.NOUHIN);
    SEIKYUU->setChecked(k.SEIKYUU);
    JURYOU->setChecked(k.JURYOU);
    HIKAE->setChecked(k.HIKAE);
    (k.UTIZEI ? UTIZEI : k.HIKAZEI ? HIKAZEI : SOTOZEI)->setChecked(true);
    NIGOU->setChecked(k.NIGOU);
    A5->setChecked(k.A5);
    // An index at or past count is ignored. A negative one clears the selection (-1).
    if (k.KEISYOU < KEISYOU->count()) KEISYOU->setCurrentIndex(k.KEISYOU < 0 ? -1 : k.KEISYOU);
}

slipfiles::Set2Settings TZEPHARO::collectSet2() const {
    slipfiles::Set2Settings s;
    // No selection is saved as 0.
    s.PRN_S = PRN_S_index() < 0 ? 0 : PRN_S_index();
    s.Sunpou = Sunpou->isChecked();
    s.colors = slipfiles::programColors();
    s.colors.focus = focusColour;
    // True only when fkeyBar has a second entry and it is visible.
    s.keyBarFileLabelVisible = fkeyBar.size() > 1 && fkeyBar[1]->isVisible();
    s.KAKERITU = KAKERITU->Text();
    s.MARUME = MARUME->Text();
    s.AUTO_MODE = slipGrid->AUTO_MODE;
    s.INS_MODE = slipGrid->INS_MODE;
    s.window = QRect(pos(), size());  // the frame's position, the client's size
    // Keeps only shortcuts that are a single F1 to F12 key with no modifier. F5 on menu item 7 is
    // saved as {5, 7}, the pair readWindowSettings turns back into F5.
    for (int i = 0; i < MainMenu1.size(); ++i) {
        const QKeySequence k = MainMenu1[i]->shortcut();
        if (k.count() == 1) {
            const int key = k[0].key();
            if (k[0].keyboardModifiers() == Qt::NoModifier && key >= Qt::Key_F1 && key <= Qt::Key_F12)
                s.functionKeys.append({key - Qt::Key_F1 + 1, i});
        }
    }
    // Hints are taken for at most 12 keys, as readWindowSettings restores them.
    for (int i = 0; i < 12 && i < fkeyBar.size(); ++i) s.hints[size_t(i)] = fkeyBar[i]->toolTip();
    return s;
}

// The same fields SEIKYUU_YOMIKOMI reads back in readWindowSettings.
slipfiles::SeikyuuSettings TZEPHARO::collectSeikyuu() const {
    slipfiles::SeikyuuSettings k;
    k.NOUHIN = NOUHIN->isChecked();
    k.SEIKYUU = SEIKYUU->isChecked();
    k.JURYOU = JURYOU->isChecked();
    k.HIKAE = HIKAE->isChecked();
    k.UTIZEI = UTIZEI->isChecked();
    k.HIKAZEI = HIKAZEI->isChecked();
    k.SOTOZEI = SOTOZEI->isChecked();
    k.NIGOU = NIGOU->isChecked();
    k.KEISYOU = KEISYOU->currentIndex();
    k.A5 = A5->isChecked();
    return k;
}

void TZEPHARO::applyStartupColumnWidths() {
    QList<int> widths;
    for (int c = 0; c < SG1->ColCount(); ++c) widths << SG1->colWidth(c);
    // The current widths are passed as starting values. Only as many as SG1 has columns are
    // applied.
    widths = slipfiles::SET_SG1_COL_WIDTH(MYDOC_PATH, widths, RUI_MODE);
    for (int c = 0; c < widths.size() && c < SG1->ColCount(); ++c) SG1->setColWidth(c, widths[c]);
}
