// Screen customisation of the slip window: colours, column-width presets, the grid's font
// size and fitting the grid to the window.
#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>

#include "admin/parts_grid.h"
#include "admin/parts_window.h"
#include "admin/history_window.h"
#include "admin/item_search_window.h"
#include "app/zepharo.h"
#include "controls/aligned_edits.h"
#include "controls/fit_width.h"
#include "controls/grid_painters.h"
#include "controls/grid_view.h"
#include "controls/sa_num_edit.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"
#include "platform/string_grid.h"
#include "slip/customer_list_window.h"
#include "slip/sales_list_window.h"
#include "slip/settings_files.h"
#include "slip/slip_grid.h"

std::function<std::optional<int>(int)> TZEPHARO::chooseColour = [](int initial) -> std::optional<int> {
    QColorDialog dlg(WinColor(initial));
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return canvas::fromQColor(dlg.selectedColor());
};

namespace {
constexpr int kDefaultFixed = 16744576;
constexpr int kDefaultFixedFont = 16777215;
constexpr int kDefaultStripe = 16700369;
constexpr int kMinFontSize = 9;
constexpr int kMaxFontSize = 21;
}  // namespace

void TZEPHARO::applyGridColours() {
    const slipfiles::ScreenColors& pc = slipfiles::programColors();
    slipgrid::Colors c;
    c.focus = focusColour;
    c.fixed = pc.fixed;
    c.stripe = pc.stripe;
    c.fixedFont = pc.fixedFont;
    for (int i = 0; i < 11; ++i) c.text[size_t(i + 1)] = pc.columnText[size_t(i)];
    slipGrid->setColors(c);
    slipGrid->SG1View->viewport()->update();
}

void TZEPHARO::SpeedButton2Click() {
    const std::optional<int> c = chooseColour(focusColour);
    if (!c) return;
    focusColour = *c;
    slipfiles::programColors().focus = *c;
    applyGridColours();
    slipGrid->GridTakeFocus();
}

void TZEPHARO::SpeedButton15Click() {
    slipfiles::ScreenColors& pc = slipfiles::programColors();
    const std::pair<const char*, int*> steps[] = {
        {"最初に固定セルの色を設定します。", &pc.fixed},
        {"次に固定セルの文字色を設定します。", &pc.fixedFont},
        {"次にストライプの色を設定します。", &pc.stripe},
    };
    for (const auto& [message, colour] : steps) {
        dialogs::notice(QString::fromUtf8(message));
        if (const std::optional<int> c = chooseColour(*colour)) *colour = *c;
        applyGridColours();
    }
    if (dialogs::DIALOG_CALL(QStringLiteral("確認"),
                             QStringLiteral("設定が完了しました。\r\n初期値に戻す場合は\r\n[いいえ]を選択して下さい。"),
                             QStringLiteral("はい(Y)"), QStringLiteral("いいえ(N)")) == 7) {
        pc.fixed = kDefaultFixed;
        pc.fixedFont = kDefaultFixedFont;
        pc.stripe = kDefaultStripe;
    }
    applyGridColours();
    slipGrid->GridTakeFocus();
}

void TZEPHARO::SpeedButton17Click() {
    slipfiles::ScreenColors& pc = slipfiles::programColors();
    for (int col : {2, 4, 5, 6, 7, 8, 9, 10, 11}) {
        dialogs::notice(SG1->cell(col, 0) + QStringLiteral("の色を設定します。"));
        int& colour = pc.columnText[size_t(col - 1)];
        if (const std::optional<int> c = chooseColour(colour)) colour = *c;
        applyGridColours();
    }
    dialogs::notice(QStringLiteral("文字色の設定は終了しました。"));
}

void TZEPHARO::SpeedButton22Click() {
    if (!dialogs::ask(QStringLiteral("セルサイズを既定値に戻します。\r\nよろしいですか？"))) return;
    const bool rui = slipGrid->RUI_MODE;
    slipGrid->RUI_MODE = false;  // column 1 is hidden whatever RUI_MODE says
    slipGrid->ApplyDefaultWidths();
    slipGrid->RUI_MODE = rui;
    NAME1->setFocus();
}

void TZEPHARO::SpeedButton24Click() {
    if (!dialogs::ask(QStringLiteral("部品セルサイズを既定値に戻します。"))) return;
    if (!FBUHIN) SpeedButton23Click();
    // Columns 0 to 8; 金額, 原価計 and 率 keep their widths.
    FBUHIN->applyWidths(partsgrid::defaultWidths(Sunpou->isChecked()).mid(0, 9));
    FBUHIN->setDragMode(true);
    slipGrid->EditP->hide();
    NAME1->setFocus();
}

void TZEPHARO::saveWidthPreset(int setting) {
    const QString name = setting == 1 ? QStringLiteral("セル幅設定１") : QStringLiteral("セル幅設定２");
    if (!dialogs::ask(QStringLiteral("現在表示のセル幅設定を") + name + QStringLiteral("に保存します。\r\nよろしいですか？")))
        return;
    QList<int> widths;
    for (int c = 0; c < SG1->ColCount(); ++c) widths << SG1->colWidth(c);
    if (!slipfiles::writeColumnWidths(CALL_MYDOC_PATH(), setting, widths, RUI_MODE)) {
        dialogs::notice(slipfiles::columnWidthFileName(setting) + QStringLiteral(" に書き込めませんでした。"));
        return;
    }
    dialogs::notice(QStringLiteral("登録しました。"));
}

void TZEPHARO::loadWidthPreset(int setting) {
    const QString name = setting == 1 ? QStringLiteral("セル幅設定１") : QStringLiteral("セル幅設定２");
    if (!dialogs::ask(name + QStringLiteral("を読み込みます。\r\nよろしいですか？"))) return;
    QList<int> widths;
    for (int c = 0; c < SG1->ColCount(); ++c) widths << SG1->colWidth(c);
    const slipfiles::ReadStatus st = slipfiles::readColumnWidths(CALL_MYDOC_PATH(), setting, widths, RUI_MODE);
    if (st == slipfiles::ReadStatus::Failed) {
        // An unreadable file stops the load as an error would: nothing changes.
        dialogs::notice(slipfiles::columnWidthFileName(setting) + QStringLiteral(" を読み込めませんでした。"));
        return;
    }
    if (st == slipfiles::ReadStatus::Missing) {
        if (setting == 1)
            dialogs::notice(QStringLiteral("セル幅設定１ファイルがありません。"));
        else
            QApplication::beep();
    } else {
        for (int c = 0; c < widths.size() && c < SG1->ColCount(); ++c) SG1->setColWidth(c, widths[c]);
    }
    // The tick of 形状・寸法 follows column 4; a change runs the box's own behaviour.
    const bool shown = SG1->colWidth(4) > 0;
    if (shown != Sunpou->isChecked()) {
        Sunpou->setChecked(shown);
        slipGrid->SunpouClick(shown);
    }
    NAME1->setFocus();
}

void TZEPHARO::changeFontSize(int step) {
    const int size = slipGrid->SG1View->font().pointSize();
    if (step > 0 && size > kMaxFontSize - 1) {
        dialogs::notice(QStringLiteral("これ以上大きくできません。"));
        return;
    }
    if (step < 0 && size <= kMinFontSize) {
        dialogs::notice(QStringLiteral("これ以上小さくできません。"));
        return;
    }
    QFont f = slipGrid->SG1View->font();
    f.setPointSize(size + step);
    slipGrid->setGridFont(f);
    // The row grows with the font and always holds the text drawn 4 pixels below its top.
    SG1->setRowHeight(std::max(SG1->rowHeight() + step, QFontMetrics(f).height() + 5));
    FONT_SIZE(size + step);
    FRESIZE();
    slipGrid->GridTakeFocus();
}

namespace {
const QString kPhoneNumber = QStringLiteral("000-0000-0000");
const QString kLargeAmount = QStringLiteral("999,999,999");

// The width an editable combo box needs to show `widest` whole in its own font, with its
// frame and arrow.
int comboWidthFor(const QComboBox* box, const QString& widest) {
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.editable = box->isEditable();
    const QFontMetrics fm(box->font());
    return box->style()
        ->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(fm.horizontalAdvance(widest) + 4, fm.height()), box)
        .width();
}
}  // namespace

int TZEPHARO::nameWidth() const { return KEISYOU->x() - 5 - NAME1->x(); }

void TZEPHARO::FONT_SIZE(int size) {
    const int header = std::min(size, 11);
    const QList<QWidget*> fields = {KCODE, NAME1, NAME2, Bangou, OLD_NUM, DTP1,    FURI,     MAIL,
                                    YUBIN, ADD1,  ADD2,  KEISYOU, Tel,    FAX,     KTANTO,   Tanto,
                                    KAKERITU, MARUME, IKKATU, ComboBox1, SIMEBI, KZAN, SZAN, KAISIBI};
    for (QWidget* w : fields) {
        QFont f = w->font();
        f.setPointSize(header);
        w->setFont(f);
    }
    DTP1->resize(size <= 9 ? 113 : size <= 10 ? 125 : 137, DTP1->height());
    // 旧№ and its box follow the date box, up to the document-kind boxes at 476.
    if (auto* oldNum = findChild<QLabel*>(QStringLiteral("oldNumCaption"))) {
        const int captionWidth = std::max(36, oldNum->fontMetrics().horizontalAdvance(oldNum->text()) + 4);
        oldNum->setGeometry(DTP1->geometry().right() + 3, oldNum->y(), captionWidth, oldNum->height());
        const int x = oldNum->geometry().right() + 5;
        OLD_NUM->setGeometry(x, OLD_NUM->y(), std::min(60, 476 - x), OLD_NUM->height());
    }
    // The honorific box keeps its right edge before the layout group and shows "御中" whole at
    // the header's size: where its 50 pixels are too narrow it grows to the left and the name
    // field gives way.
    const int honorificRight = KEISYOU->geometry().right();
    const int honorific = std::max(50, comboWidthFor(KEISYOU, QStringLiteral("御中")));
    KEISYOU->setGeometry(honorificRight + 1 - honorific, KEISYOU->y(), honorific, KEISYOU->height());
    NAME1->resize(nameWidth(), NAME1->height());
    // The date of the opening balance is shown whole: the box grows where its width is too
    // narrow for the header's size, its date button beside it.
    fitwidth::fitField(KAISIBI, header == 9 ? 73 : 88, fitwidth::kWidestDate);
    KAISIBI->resize(KAISIBI->width(), SZAN->height());
    // A telephone number is shown whole: the FAX box grows to the left, its caption before it.
    const int faxRight = FAX->geometry().right();
    fitwidth::fitField(FAX, 115, kPhoneNumber);
    FAX->move(faxRight + 1 - FAX->width(), FAX->y());
    if (auto* faxCaption = findChild<QLabel*>(QStringLiteral("faxCaption"))) {
        const int width = std::min(35, FAX->x() - 5 - (Tel->geometry().right() + 4));
        faxCaption->setGeometry(FAX->x() - 5 - width, faxCaption->y(), width, faxCaption->height());
    }
    IKKATU->resize(102, IKKATU->height());
    ComboBox1->resize(83, ComboBox1->height());
    // The balances hold at the header's size the amounts they hold at the default one.
    KZAN->resize(fitwidth::heldAtDefault(83, KZAN->font(), kLargeAmount), KZAN->height());
    SZAN->resize(fitwidth::heldAtDefault(83, SZAN->font(), kLargeAmount), SZAN->height());
    DTP5->setGeometry(KAISIBI->x() + KAISIBI->width(), KAISIBI->y(), DTP5->width(), KAISIBI->height());
    if (salesList) salesList->FONT_SIZE(size, SG1->rowHeight());
    if (FRIREKI) FRIREKI->FONT_SIZE(slipGrid->SG1View->font(), SG1->rowHeight());
    if (FKENSAKU) FKENSAKU->FONT_SIZE(slipGrid->SG1View->font(), SG1->rowHeight());
    // The customer list fits its number column to the new font itself.
    if (FKOKYAKU) FKOKYAKU->setGridFont(slipGrid->SG1View->font(), SG1->rowHeight());
    if (FBUHIN) FBUHIN->setGridFont(slipGrid->SG1View->font(), SG1->rowHeight());
}

// The grid shows as many rows as its height allows; a grid without rows to spare gets ten
// more (their number cells stay empty until the next blank slip).
void TZEPHARO::FRESIZE() {
    if (SYOKAI_FLG || !isVisible() || fitting_) return;
    fitting_ = true;
    slipGrid->EditP->hide();
    slipGrid->NumP->hide();
    const int pitch = SG1->rowHeight() + 1;
    const int rows = pitch > 0 ? slipGrid->SG1View->height() / pitch : 0;
    if (SG1->RowCount() <= rows + 2) {
        for (int i = 0; i < 10; ++i) slipGrid->AddRow();
    }
    fitting_ = false;
}

void TZEPHARO::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    FRESIZE();
}

void TZEPHARO::wireCustomisation() {
    auto click = [this](const char* name, void (TZEPHARO::*handler)()) {
        if (QToolButton* b = speedButtons.value(QString::fromLatin1(name)))
            connect(b, &QToolButton::clicked, this, handler);
    };
    click("SpeedButton2", &TZEPHARO::SpeedButton2Click);
    click("SpeedButton15", &TZEPHARO::SpeedButton15Click);
    click("SpeedButton17", &TZEPHARO::SpeedButton17Click);
    click("SpeedButton22", &TZEPHARO::SpeedButton22Click);
    click("SpeedButton24", &TZEPHARO::SpeedButton24Click);
    auto item = [this](const char* name, std::function<void()> f) {
        if (QAction* a = slipGrid->menuAction(QString::fromLatin1(name))) connect(a, &QAction::triggered, this, std::move(f));
    };
    for (const char* n : {"gridWidthSave1", "editWidthSave1"}) item(n, [this] { saveWidthPreset(1); });
    for (const char* n : {"gridWidthSave2", "editWidthSave2"}) item(n, [this] { saveWidthPreset(2); });
    for (const char* n : {"gridWidthLoad1", "editWidthLoad1"}) item(n, [this] { loadWidthPreset(1); });
    for (const char* n : {"gridWidthLoad2", "editWidthLoad2"}) item(n, [this] { loadWidthPreset(2); });
    for (const char* n : {"gridWidthDefault", "editWidthDefault"}) item(n, [this] { SpeedButton22Click(); });
    item("editFontBigger", [this] { changeFontSize(+1); });
    item("editFontSmaller", [this] { changeFontSize(-1); });
}
