// The command surface of the slip window: tool bar, hidden shortcut menu, function-key bar,
// popup menus, the print and receipt dispatchers and the behaviour of the header fields.
#include <algorithm>

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QRadioButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "platform/windows.h"
#include "app/zepharo.h"
#include "controls/aligned_edits.h"
#include "controls/ime_mode.h"
#include "controls/sa_num_edit.h"
#include "platform/cp932.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/keyfile.h"
#include "platform/string_grid.h"
#include "controls/grid_view.h"
#include "print/preview_senders.h"
#include "slip/customer_store.h"
#include "slip/slip_grid.h"

const char* const TZEPHARO::kWebSite = "https://www.example.com/zepharo/";
// Static and replaceable. By default it hands the URL to QDesktopServices and returns whether that
// succeeded. The settings window receives this same function.
std::function<bool(const QUrl&)> TZEPHARO::openUrl = [](const QUrl& u) { return QDesktopServices::openUrl(u); };

namespace {

// Shown in MAIL while it is empty. updateMailColour greys it and enterMail removes it.
const QString kMailPlaceholder = QStringLiteral("メールアドレス");

// Unpacks an int with red in the lowest byte, then green, then blue. For example, 0x0080FF gives
// red 255, green 128 and blue 0.
QColor winColour(int v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

// Both the Base and Button roles are set, so that edit boxes and button-like boxes both take the
// colour.
void setBackground(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Button, c);
    w->setPalette(p);
}

// Only an empty text, one half-width space or one full-width space counts as blank; any longer
// text counts as an honorific.
bool blankHonorific(const QString& t) {
    return t.isEmpty() || t == QStringLiteral(" ") || t == QStringLiteral("　");
}

}  // namespace

// A linear search by object name; returns nullptr when nothing matches.
QAction* TZEPHARO::menuItem(const QString& name) const {
    for (QAction* a : MainMenu1)
        if (a->objectName() == name) return a;
    return nullptr;
}

// The buttons are created in table order and registered in speedButtons by object name.
// SpeedButton3 and SpeedButton23 are connected in wireAdmin, so this must run first.
void TZEPHARO::buildToolBar() {
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    struct Def {
        const char* name;
        const char* caption;
        QStyle::StandardPixmap icon;
    };
    const Def defs[] = {
        {"SpeedButton4", "終了", QStyle::SP_DialogCloseButton},
        {"SpeedButton3", "変換", QStyle::SP_BrowserReload},
        {"SpeedButton5", "伝票登録", QStyle::SP_DialogSaveButton},
        {"SpeedButton6", "印刷", QStyle::SP_FileDialogDetailedView},
        {"SpeedButton11", "白紙", QStyle::SP_FileIcon},
        {"SpeedButton40", "先頭", QStyle::SP_MediaSkipBackward},
        {"SpeedButton41", "前", QStyle::SP_MediaSeekBackward},
        {"SpeedButton42", "次", QStyle::SP_MediaSeekForward},
        {"SpeedButton43", "最後", QStyle::SP_MediaSkipForward},
        {"SpeedButton44", "削除", QStyle::SP_TrashIcon},
        {"SpeedButton1", "設定", QStyle::SP_FileDialogContentsView},
        {"SpeedButton16", "領収証", QStyle::SP_FileDialogListView},
        {"SpeedButton18", "封筒", QStyle::SP_DirIcon},
        {"SpeedButton14", "元帳", QStyle::SP_FileDialogInfoView},
        {"SpeedButton111", "請求", QStyle::SP_DialogApplyButton},
        {"SpeedButton13", "年間", QStyle::SP_FileDialogStart},
        {"SpeedButton45", "売上", QStyle::SP_FileDialogBack},
        {"SpeedButton29", "入金", QStyle::SP_DialogYesButton},
        {"SpeedButton19", "集計", QStyle::SP_FileDialogNewFolder},
        {"SpeedButton30", "ﾌﾟﾚﾋﾞｭｰ", QStyle::SP_FileDialogToParent},
        {"SpeedButton23", "部品", QStyle::SP_DirOpenIcon},
        {"SpeedButton25", "顧客", QStyle::SP_DirHomeIcon},
        {"SpeedButton38", "50音", QStyle::SP_ArrowRight},
        {"SpeedButton26", "説明", QStyle::SP_DialogHelpButton},
        {"SpeedButton28", "WWW", QStyle::SP_DriveNetIcon},
    };
    for (const Def& d : defs) {
        auto* b = new QToolButton(ToolBar1);
        if (QString::fromLatin1(d.name) == QLatin1String("SpeedButton18"))
            b->setToolTip(QStringLiteral("封筒にあて先を印字します。右クリックでプレビュー"));
        if (QString::fromLatin1(d.name) == QLatin1String("SpeedButton16"))
            b->setToolTip(QStringLiteral("領収証を印刷します。右クリックでプレビュー"));
        b->setObjectName(QString::fromLatin1(d.name));
        b->setText(QString::fromUtf8(d.caption));
        b->setIcon(style()->standardIcon(d.icon));
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // Each button only as wide as its caption or picture needs, so that all of them fit
        // the window's default width instead of some hiding behind the overflow arrow.
        const int content = std::max(ToolBar1->iconSize().width(), b->fontMetrics().horizontalAdvance(b->text()));
        // Example: with a 24-pixel icon and a 40-pixel caption, content is 40, and the width is
        // the smaller of the size hint and 48.
        b->setFixedWidth(std::min(b->sizeHint().width(), content + 8));
        ToolBar1->addWidget(b);
        speedButtons.insert(b->objectName(), b);
    }
    auto on = [this](const char* name, std::function<void()> f) {
        connect(speedButtons.value(QString::fromLatin1(name)), &QToolButton::clicked, this, std::move(f));
    };
    on("SpeedButton4", [this] { close(); });
    on("SpeedButton5", [this] {
        if (saveSlip) saveSlip();
    });
    on("SpeedButton6", [this] { SpeedButton6Click(); });
    on("SpeedButton16", [this] { SpeedButton16Click(); });
    on("SpeedButton26", [this] { SpeedButton26Click(); });
    on("SpeedButton28", [this] { SpeedButton28Click(); });
    on("SpeedButton30", [this] { SpeedButton30Click(); });
    on("SpeedButton1", [this] {
        if (openSettingsWindow) openSettingsWindow();
    });
}

// Each action is added to the window with a window-wide shortcut and appended to MainMenu1. The
// tag is the function-key slot (1 to 12) for the F entries and 0 for the Ctrl entries. MENU_ITEM
// finds actions by that tag. The F entries start with no key.
void TZEPHARO::buildMainMenu() {
    // Every item is invisible; only its shortcut works, and only while the window is shown.
    struct Def {
        const char* name;
        const char* caption;
        int tag;
        QList<QKeySequence> keys;
        std::function<void()> run;
    };
    auto save = [this] {
        if (saveSlip) saveSlip();
    };
    auto print = [this] { SpeedButton6Click(); };
    auto blank = [this] { blankSlipAsked(); };
    auto insertRow = [this] {
        if (rowInsert) rowInsert();
    };
    // Like insertRow, but this one also sets EDIT_FLG; the F8 entry uses it.
    auto insertRowMarked = [this] {
        if (rowInsert) rowInsert();
        EDIT_FLG = true;
    };
    auto deleteRow = [this] {
        QApplication::beep();
        if (rowDelete) rowDelete();
    };
    auto deleteRowMarked = [this] {
        QApplication::beep();
        if (rowDelete) rowDelete();
        EDIT_FLG = true;
    };
    auto markup = [this] {
        if (markupCurrentRow) markupCurrentRow();
    };
    auto settings = [this] {
        if (openSettingsWindow) openSettingsWindow();
    };
    auto quit = [this] { close(); };
    auto parts = [this] { SpeedButton23Click(); };
    auto nothing = [] {};
    // Any one of these three key codes runs the markup command.
    const QKeySequence ctrlYen[] = {QKeySequence(Qt::CTRL | Qt::Key_yen), QKeySequence(Qt::CTRL | Qt::Key_Backslash),
                                    QKeySequence(Qt::CTRL | Qt::Key_Bar)};
    const Def defs[] = {
        {"Exit1", "終了", 0, {QKeySequence(Qt::CTRL | Qt::Key_1)}, quit},
        {"File1", "ファイル", 0, {QKeySequence(Qt::CTRL | Qt::Key_2)}, nothing},
        {"Post1", "登録", 0, {QKeySequence(Qt::CTRL | Qt::Key_3)}, save},
        {"N17", "印刷", 0, {QKeySequence(Qt::CTRL | Qt::Key_4)}, print},
        {"N8", "部品", 0, {QKeySequence(Qt::CTRL | Qt::Key_5)}, parts},
        {"key1", "key", 0, {}, nothing},
        {"N18", "白紙", 0, {QKeySequence(Qt::CTRL | Qt::Key_6)}, blank},
        {"N19", "顧客", 0, {QKeySequence(Qt::CTRL | Qt::Key_7)}, nothing},
        {"N20", "行挿入", 0, {QKeySequence(Qt::CTRL | Qt::Key_8)}, insertRow},
        {"N21", "行削除", 0, {QKeySequence(Qt::CTRL | Qt::Key_9)}, deleteRowMarked},
        {"SG11", "SG1ﾌｫｰｶｽ", 0, {QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { focusCommand(); }},
        {"N22", "設定", 0, {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, settings},
        {"N24", "掛率", 0, {ctrlYen[0], ctrlYen[1], ctrlYen[2]}, markup},
        {"F11", "F1終了", 1, {}, quit},
        {"F21", "F2ファイル", 2, {}, nothing},
        {"F31", "F3登録", 3, {}, save},
        {"F41", "F4印刷", 4, {}, print},
        {"F51", "F5部品", 5, {}, parts},
        {"F61", "F6白紙", 6, {}, blank},
        {"F71", "F7顧客", 7, {}, nothing},
        {"F81", "F8挿入", 8, {}, insertRowMarked},
        {"F91", "F9削除", 9, {}, deleteRow},
        {"F101", "F10ﾌｫｰｶｽ", 10, {}, [this] { slipGrid->GridTakeFocus(); }},
        {"F111", "F11設定", 11, {}, settings},
        {"F121", "F12掛率", 12, {}, markup},
    };
    for (const Def& d : defs) {
        auto* a = new QAction(QString::fromUtf8(d.caption), this);
        a->setObjectName(QString::fromLatin1(d.name));
        a->setData(d.tag);
        a->setShortcuts(d.keys);
        a->setShortcutContext(Qt::WindowShortcut);
        // run is copied into the connection. The isVisible check makes every shortcut do nothing
        // while the window is hidden, as it is during SpeedButton3Click.
        auto run = d.run;
        connect(a, &QAction::triggered, this, [this, run] {
            if (isVisible()) run();
        });
        addAction(a);
        MainMenu1 << a;
    }
}

// The twelve labels are appended to fkeyBar in slot order, so label i is slot i+1. It is named
// StaticText(7+i), from StaticText7 to StaticText18. The event filter turns clicks on them into
// commands.
void TZEPHARO::buildFunctionKeyBar(QWidget* bar) {
    // The bottom bar: parts grid widths (left), the function keys, slip grid widths (right).
    auto widthButton = [this, bar](const char* name, const char* hint) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
        b->setAutoRaise(true);
        b->setToolTip(QString::fromUtf8(hint));
        // The width buttons also go into speedButtons, so their clicks can be connected by name.
        speedButtons.insert(b->objectName(), b);
        return b;
    };
    const char* texts[] = {"1 終了", "2 ﾌｧｲﾙ", "3 登録", "4 印刷", "5 部品", "6 白紙",
                           "7 顧客", "8 行挿入", "9 行削除", "0 ﾌｫｰｶｽ", "- 設定", "￥ 掛率"};
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(15, 2, 15, 2);
    row->addWidget(widthButton("SpeedButton24", "部品セルサイズを既定値に戻す"));
    auto* ctrl = new QLabel(QStringLiteral("Ctrl+"), bar);
    ctrl->setToolTip(QStringLiteral("ｼｮｰﾄｶｯﾄｷｰCtrl＋テンキーでない数字を押して下さい。"));
    row->addWidget(ctrl);
    for (int i = 0; i < 12; ++i) {
        auto* l = new QLabel(QString::fromUtf8(texts[i]), bar);
        l->setObjectName(QStringLiteral("StaticText%1").arg(7 + i));
        l->setMinimumWidth(60);
        row->addWidget(l, 1);
        l->setFrameShape(QFrame::Panel);
        l->setAlignment(Qt::AlignCenter);
        l->installEventFilter(this);
        fkeyBar << l;
    }
    row->addWidget(widthButton("SpeedButton22", "セルサイズを既定値に戻す"));
}

void TZEPHARO::buildPopupMenus() {
    PopupMenu13 = new QMenu(this);
    for (int k = 1; k <= 12; ++k) {
        QAction* a = PopupMenu13->addAction(QStringLiteral("F%1").arg(k));
        // F1 passes 112 and F12 passes 123, which is the range MENU_ITEM turns into F-keys; the
        // 設定しない entry passes 0.
        connect(a, &QAction::triggered, this, [this, k] { MENU_ITEM(FKEY_SLOT, 111 + k); });
    }
    connect(PopupMenu13->addAction(QStringLiteral("設定しない")), &QAction::triggered, this,
            [this] { MENU_ITEM(FKEY_SLOT, 0); });

    PopupMenu3 = new QMenu(this);
    connect(PopupMenu3->addAction(QStringLiteral("追加")), &QAction::triggered, this, [this] { N23Click(); });
    connect(PopupMenu3->addAction(QStringLiteral("削除")), &QAction::triggered, this, [this] { Delete1Click(); });
    // Both combo boxes and their inner line edits share PopupMenu3. N23Click and Delete1Click find
    // the target box by focus.
    for (QComboBox* b : {KEISYOU, Tanto}) {
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(b, &QWidget::customContextMenuRequested, this, [this, b](const QPoint& p) { PopupMenu3->popup(b->mapToGlobal(p)); });
        if (b->lineEdit()) {
            b->lineEdit()->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(b->lineEdit(), &QWidget::customContextMenuRequested, this,
                    [this, b](const QPoint& p) { PopupMenu3->popup(b->mapToGlobal(p)); });
        }
    }
    // The header's edit boxes show no menu on the right button.
    for (QWidget* w : std::initializer_list<QWidget*>{NAME1, NAME2, FURI, YUBIN, ADD1, ADD2, Tel, FAX, KTANTO, MAIL,
                                                      SIMEBI, KAISIBI, TOTALKIN, KZAN, SZAN, Bangou, OLD_NUM})
        w->setContextMenuPolicy(Qt::NoContextMenu);
}

// A key from 112 to 123 becomes F1 to F12; for example, 115 becomes F4. That key is first taken
// from whichever action holds it, so each key runs one command. Then the action whose tag equals
// slot receives it, and the bar label's tooltip becomes "F-4". A key of 0 gives an empty sequence,
// which only clears the slot's key. A slot outside 1 to 12 changes no binding.
void TZEPHARO::MENU_ITEM(int slot, int key) {
    QApplication::beep();
    const QKeySequence seq = key >= 112 && key <= 123 ? QKeySequence(Qt::Key_F1 + (key - 112)) : QKeySequence();
    for (QAction* a : MainMenu1) {
        if (!seq.isEmpty() && a->shortcut() == seq) a->setShortcut(QKeySequence());
        if (a->data().toInt() == slot && slot >= 1 && slot <= 12) {
            a->setShortcut(seq);
            fkeyBar[slot - 1]->setToolTip(seq.isEmpty() ? QString() : QStringLiteral("F-%1").arg(key - 111));
        }
    }
}

// A left click on the function-key bar. Unlike the F entries of the menu, slot 7 opens the
// customer list, slot 8 leaves EDIT_FLG alone, and slot 10 toggles focus.
void TZEPHARO::fkeyClick(int slot) {
    switch (slot) {
        case 1: close(); break;
        case 3:
            if (saveSlip) saveSlip();
            break;
        case 4: SpeedButton6Click(); break;
        case 6: blankSlipAsked(); break;
        case 8:
            if (rowInsert) rowInsert();
            break;
        case 9:
            QApplication::beep();
            if (rowDelete) rowDelete();
            break;
        case 10: focusCommand(); break;
        case 11:
            if (openSettingsWindow) openSettingsWindow();
            break;
        case 12:
            if (markupCurrentRow) markupCurrentRow();
            break;
        case 7: SpeedButton25Click(); break;
        case 5: SpeedButton23Click(); break;
        default: break;  // 2 has no command
    }
}

void TZEPHARO::blankSlipAsked() {
    if (!dialogs::ask(QStringLiteral("白紙に戻します。"))) return;
    // Leaving the shown slip offers to save it first.
    if (checkChangedSlip && !checkChangedSlip()) return;
    if (blankSlip) blankSlip();
}

// Toggles between the header and the grid: while the grid's editor is visible the focus goes to
// NAME1, otherwise to the grid.
void TZEPHARO::focusCommand() {
    if (gridEditorVisible && gridEditorVisible())
        NAME1->setFocus();
    else
        slipGrid->GridTakeFocus();
}

void TZEPHARO::SpeedButton6Click() { runSlipLayout(SlipRun::Print); }

void TZEPHARO::SpeedButton30Click() { runSlipLayout(SlipRun::Preview); }

void TZEPHARO::printSlipFromPreview() { runSlipLayout(SlipRun::PrintWithoutOffer); }

// The print command and the slip preview choose the layout the same way: form No. 2 for an
// overflowing slip (after asking), else the layout of PRN_S.
void TZEPHARO::runSlipLayout(SlipRun run) {
    const bool preview = run == SlipRun::Preview;
    // A preview starts with PRN_CANCEL set; showPreview at the end runs only if something has
    // cleared it in the meantime.
    if (preview) PRN_CANCEL = true;
    // A missing honorific only warns; printing goes on.
    if (blankHonorific(KEISYOU->currentText())) dialogs::notice(QStringLiteral("敬称がありません。"));
    Keisan();
    const bool anyKind = NOUHIN->isChecked() || SEIKYUU->isChecked() || JURYOU->isChecked() || HIKAE->isChecked() ||
                         HATYUU->isChecked() || IRAI->isChecked();
    if (!anyKind) {
        dialogs::notice(QStringLiteral("伝票の種類の指定がありません。"));
        return;
    }
    // Only a preview writes the sender marker file.
    if (preview) keyfile::write(CALL_MYDOC_PATH(), QStringLiteral("PREV_SENDER.ixi"), {{QStringLiteral("[]="), QStringLiteral("ROOT")}});
    const bool nigouBefore = NIGOU->isChecked();
    // NIGOU may be ticked for this run only; every way out puts it back.
    struct RestoreNigou {
        QCheckBox* box;
        bool was;
        ~RestoreNigou() {
            if (!was) box->setChecked(false);
        }
    } restore{NIGOU, nigouBefore};

    const bool slipKinds = NOUHIN->isChecked() || SEIKYUU->isChecked() || JURYOU->isChecked() || HIKAE->isChecked();
    // Row limits in PRN_S index order, the same order as printers below. Index 0 allows 5 rows, 1
    // allows 7, 2 allows 24 and 3 allows 36; an out-of-range index falls back to 5. Example: index
    // 1 with 9 used rows exceeds 7, so the user is asked whether to use form No. 2.
    static const int limits[] = {5, 7, 24, 36};
    const int idx = PRN_S_index();
    const int limit = idx >= 0 && idx < 4 ? limits[idx] : 5;
    const int used = lastUsedRow ? lastUsedRow() : 0;
    // PrintWithoutOffer skips the question. Only the first four kinds trigger it, so HATYUU or
    // IRAI alone never do.
    if (run != SlipRun::PrintWithoutOffer && used > limit && slipKinds && !NIGOU->isChecked()) {
        if (!dialogs::ask(QStringLiteral("印刷行数が設定を超えましたので、様式２号で印刷します。"))) return;
        NIGOU->setChecked(true);
        // Pending events run before printing starts.
        QCoreApplication::processEvents();
    }
    if (NIGOU->isChecked() && slipKinds) {
        if (DATE_CHECK->isChecked() && !dialogs::ask(QStringLiteral("「日付なし」で印刷します。"))) return;
        const auto& form2 = preview ? PP_PRINT_SEQ : PRINT_SEQ;
        if (form2) {
            // Without RUI_CHK, SG1 is printed. With it, SGD is printed only when SYOKEI_MAKE
            // returns true.
            if (!(RUI_CHK && RUI_CHK()))
                form2(SG1);
            else if (SYOKEI_MAKE && SYOKEI_MAKE())
                form2(SGD);
        }
        // Printing ends here and skips the final cursor restore when PRN_CANCEL is set. A preview
        // falls through to showPreview.
        if (!preview) {
            QCoreApplication::processEvents();
            if (!PRN_CANCEL) preview::RestoreDefaultCursor();
            return;
        }
    } else {
        if (ENDHANTEI) ENDHANTEI();
        const std::function<void()>* printers[] = {&PRINTA4, &PRINT7, &PRINT24, &PRINT36};
        const std::function<void()>* previews[] = {&PP_PRINTA4, &PP_PRINT7, &PP_PRINT24, &PP_PRINT36};
        const auto* chosen = preview ? previews : printers;
        // An out-of-range index or an empty function prints nothing.
        if (idx >= 0 && idx < 4 && *chosen[idx]) (*chosen[idx])();
    }
    if (preview && !PRN_CANCEL && showPreview) showPreview();
    preview::RestoreDefaultCursor();
}

void TZEPHARO::SpeedButton16Click() {
    if (blankHonorific(KEISYOU->currentText()))
        dialogs::notice(QStringLiteral("敬称がありません。白紙領収証の場合は続けてください。"));
    // The entry value "1" picks the small receipt layout.
    if (INI_IN(QStringLiteral("PRINT.ixi"), QStringLiteral("[領収証小]=")) == QStringLiteral("1")) {
        if (PRINT_RYOSYUU_S) PRINT_RYOSYUU_S();
    } else if (PRINT_RYOSYUU) {
        PRINT_RYOSYUU();
    }
}

void TZEPHARO::SpeedButton26Click() {
    // The manual is looked up under the documents folder; if it is missing, a notice is shown.
    const QString manual = files::resolve(CALL_MYDOC_PATH(), QStringLiteral("selvo_2011_manual.html"));
    if (!QFileInfo(manual).isFile()) {
        dialogs::notice(QStringLiteral("説明ファイルが見つかりません。"));
        return;
    }
    openUrl(QUrl::fromLocalFile(manual));
}

void TZEPHARO::SpeedButton28Click() {
    if (dialogs::ask(QStringLiteral("ホームページを開きます。"))) openUrl(QUrl(QString::fromLatin1(kWebSite)));
}

void TZEPHARO::N23Click() {
    // The target is whichever of KEISYOU and Tanto, or its inner line edit, has the focus;
    // otherwise nothing happens. Duplicates are not checked, and setEditText puts the typed text
    // back after the insertion.
    QComboBox* box = KEISYOU->hasFocus() || (KEISYOU->lineEdit() && KEISYOU->lineEdit()->hasFocus()) ? KEISYOU
                     : Tanto->hasFocus() || (Tanto->lineEdit() && Tanto->lineEdit()->hasFocus())   ? Tanto
                                                                                                    : nullptr;
    if (!box) return;
    const QString text = box->currentText();
    if (!text.isEmpty()) {
        box->insertItem(0, text);
        box->setEditText(text);
    }
}

void TZEPHARO::Delete1Click() {
    QComboBox* box = KEISYOU->hasFocus() || (KEISYOU->lineEdit() && KEISYOU->lineEdit()->hasFocus()) ? KEISYOU
                     : Tanto->hasFocus() || (Tanto->lineEdit() && Tanto->lineEdit()->hasFocus())   ? Tanto
                                                                                                    : nullptr;
    if (!box) return;
    const QString text = box->currentText();
    const int i = box->currentIndex();
    // An item is removed only when the current item's text equals the edit text. Typed text that
    // is not in the list gives a notice.
    if (i >= 0 && box->itemText(i) == text) {
        box->removeItem(i);
    } else {
        dialogs::notice(text + QStringLiteral("は登録がありません。"));
    }
}

void TZEPHARO::wireHeaderFields() {
    // Input-method preferences of the header fields.
    for (QWidget* w : std::initializer_list<QWidget*>{KCODE, Bangou, DTP1, SIMEBI, KAISIBI}) ApplyImeMode(w, ImeMode::imDisable);
    // "Closed" boxes keep the input method available but ask for plain Latin input first.
    for (QLineEdit* e : {YUBIN, Tel, FAX, MAIL}) e->setInputMethodHints(e->inputMethodHints() | Qt::ImhPreferLatin);

    // Focus colour while a field has the focus; white (or KAISIBI's own colour) after.
    const QList<QWidget*> coloured = {NAME1, NAME2, FURI, YUBIN, ADD1, ADD2, Tel, FAX, KTANTO, KEISYOU,
                                      Tanto, DTP1,  Bangou, KAISIBI, MAIL, NameX};
    for (QWidget* w : coloured) w->installEventFilter(this);
    if (KEISYOU->lineEdit()) KEISYOU->lineEdit()->installEventFilter(this);
    if (Tanto->lineEdit()) Tanto->lineEdit()->installEventFilter(this);
    connect(MAIL, &QLineEdit::textChanged, this, [this] { updateMailColour(); });
    // The markup boxes draw themselves: they take the focus colour while entered and select
    // their whole text on a click.
    for (TSaNumEdit* box : {KAKERITU, MARUME}) {
        box->setAutoSelect(true);
        // focusColour is unpacked by winColour, with red in the low byte.
        connect(box, &TSaNumEdit::entered, this, [this, box] { box->setColor(winColour(focusColour)); });
        connect(box, &TSaNumEdit::exited, this, [box] { box->setColor(Qt::white); });
        // The box's own press removes the selection; the click as a whole selects it all, so
        // the next key replaces the value.
        connect(box, &TSaNumEdit::clicked, box, [box] { box->SelectAll(); });
    }
    // MAIL starts with the placeholder, grey text and a width of 161.
    leaveMail();
    for (QWidget* w : std::initializer_list<QWidget*>{NAME1, NAME2, FURI, YUBIN, ADD1, ADD2, Tel, FAX, KTANTO, MAIL,
                                                      KEISYOU, Tanto, DTP1, Bangou, KCODE, SIMEBI, KAISIBI,
                                                      SOTOZEI, UTIZEI, HIKAZEI, IKKATU, ComboBox1})
        w->installEventFilter(this);
    // Delete and Backspace empty the balance date: the date itself comes from the calendar.
    KAISIBI->OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            KAISIBI->clear();
            // Setting key to 0 swallows the key.
            key = 0;
        }
    };
}

void TZEPHARO::enterMail() {
    if (MAIL->text() == kMailPlaceholder) MAIL->clear();
    updateMailColour();
    const int textWidth = MAIL->fontMetrics().horizontalAdvance(MAIL->text());
    // Only text wider than the box widens it, to the text width plus 10, capped at 300. For
    // example, 350 pixels of text gives a width of 300.
    if (textWidth > MAIL->width()) MAIL->resize(std::min(textWidth + 10, 300), MAIL->height());
    MAIL->end(false);
}

void TZEPHARO::leaveMail() {
    if (MAIL->text().isEmpty()) MAIL->setText(kMailPlaceholder);
    setBackground(MAIL, Qt::white);
    // The width goes back to 161 whatever enterMail set.
    MAIL->resize(161, MAIL->height());
    updateMailColour();
}

void TZEPHARO::updateMailColour() {
    QPalette p = MAIL->palette();
    // Placeholder text is grey (192, 192, 192); anything else is black.
    p.setColor(QPalette::Text, MAIL->text() == kMailPlaceholder ? QColor(192, 192, 192) : QColor(Qt::black));
    MAIL->setPalette(p);
}


void TZEPHARO::gridHomeEnd(bool home) {
    if (home) {
        // Through the last row first, so the grid scrolls to its top.
        SG1->setCurrent(2, SG1->RowCount() - 1);
        SG1->setCurrent(2, 1);
    } else {
        SG1->setCurrent(8, SG1->RowCount() - 1);
    }
    slipGrid->GridTakeFocus();
}

// The window's key preview: wheel turns outside the grid move the grid's current row, Home and
// End from any control go to the grid, the shift state of every key is kept, and Ctrl with a
// keypad digit is no shortcut (the Ctrl commands take the main keyboard's digits only).
void TZEPHARO::routeWindowEvents() {
    // Returning true consumes the event. A wheel turn outside the grid goes to FormMouseWheel and
    // is consumed only when that returns true.
    windows::previewEvents(this, {QEvent::Wheel, QEvent::KeyPress, QEvent::ShortcutOverride}, [this](QWidget* w, QEvent* e) {
        const bool inGrid = w == slipGrid || slipGrid->isAncestorOf(w);
        if (e->type() == QEvent::Wheel)
            return !inGrid && slipGrid->FormMouseWheel(w, static_cast<QWheelEvent*>(e)->angleDelta().y());
        auto* ke = static_cast<QKeyEvent*>(e);
        if (e->type() == QEvent::ShortcutOverride) {
            // Accepting the override keeps the key from the shortcut system.
            if ((ke->modifiers() & Qt::KeypadModifier) && (ke->modifiers() & Qt::ControlModifier)) e->accept();
            return false;
        }
        // Only Shift, Ctrl and Alt are kept. handleFormKey compares against Shift alone, so
        // Shift+Ctrl+Enter moves forward.
        LAST_SHIFT = ke->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if ((ke->key() == Qt::Key_Home || ke->key() == Qt::Key_End) && ke->modifiers() == Qt::NoModifier) {
            gridHomeEnd(ke->key() == Qt::Key_Home);
            // The key still reaches the control, except the grid's own view, whose Home and
            // End would move the cell again, and a box whose Home and End would pick its first
            // or last item or date: the box left behind keeps its value and raises no guard.
            if (w == slipGrid->SG1View || w == slipGrid->SG1View->viewport()) return true;
            for (QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
                if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p)) return true;
        }
        return false;
    });
}

bool TZEPHARO::eventFilter(QObject* o, QEvent* e) {
    // Function-key bar: left click runs the slot, right release picks it for the key menu.
    if (auto* l = qobject_cast<QLabel*>(o); l && fkeyBar.contains(l)) {
        // The label's position in fkeyBar gives the slot; the first label is slot 1.
        const int slot = int(fkeyBar.indexOf(l)) + 1;
        if (e->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() == Qt::LeftButton) fkeyClick(slot);
            if (me->button() == Qt::RightButton) {
                FKEY_SLOT = slot;
                PopupMenu13->popup(me->globalPosition().toPoint());
            }
            // Releases of any button are consumed; presses and other events pass through.
            return true;
        }
        return false;
    }
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return QMainWindow::eventFilter(o, e);
    QWidget* field = w;
    if (KEISYOU->lineEdit() == w) field = KEISYOU;
    if (Tanto->lineEdit() == w) field = Tanto;
    // The taxation of a registered customer is not changed here: the click that gave the box
    // the focus (and brought its notice) must not open the list, nor may a key pick an item.
    if (field == IKKATU && !KCODE->text().isEmpty()) {
        const QEvent::Type t = e->type();
        const bool mouse = t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick ||
                           t == QEvent::MouseButtonRelease || t == QEvent::Wheel;
        const bool key = t == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() != Qt::Key_Tab &&
                         static_cast<QKeyEvent*>(e)->key() != Qt::Key_Backtab;
        if (mouse || key) {
            if (t == QEvent::MouseButtonPress && IKKATU->hasFocus())
                runSlip([](slip::SlipContext& c) { return slip::IKKATUEnter(c); });
            return true;
        }
    }
    switch (e->type()) {
        case QEvent::FocusIn:
            // IKKATU takes no focus colour; entering it runs IKKATUEnter instead.
            if (field == IKKATU) {
                runSlip([](slip::SlipContext& c) { return slip::IKKATUEnter(c); });
                break;
            }
            // NameX colours NAME1 rather than itself.
            if (field == NameX) {
                setBackground(NAME1, winColour(focusColour));
            } else if (field == MAIL) {
                enterMail();
                setBackground(MAIL, winColour(focusColour));
            } else {
                setBackground(field, winColour(focusColour));
            }
            break;
        case QEvent::FocusOut:
            if (field == NameX) {
                setBackground(NAME1, Qt::white);
                // NAME1 gets back the width that nameWidth gives.
                NAME1->resize(nameWidth(), NAME1->height());
            } else if (field == MAIL) {
                leaveMail();
            } else if (field == KAISIBI) {
                setBackground(field, winColour(16711401));
            } else {
                setBackground(field, Qt::white);
            }
            break;
        case QEvent::MouseButtonDblClick:
            if (field == NAME1) SpeedButton25Click();
            break;
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(e);
            // The tax, taxation and rounding boxes change only by click, so their guards and
            // the recalculation always run.
            const bool paging = ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Down || ke->key() == Qt::Key_Left ||
                                ke->key() == Qt::Key_Right || ke->key() == Qt::Key_PageUp ||
                                ke->key() == Qt::Key_PageDown;
            // Arrow and page keys on these boxes are swallowed.
            if (paging && (field == SOTOZEI || field == UTIZEI || field == HIKAZEI || field == IKKATU || field == ComboBox1))
                return true;
            // Filtered controls get the same Enter and arrow handling as keys that reach the
            // window through keyPressEvent.
            if (handleFormKey(ke)) return true;
            break;
        }
        default: break;
    }
    return QMainWindow::eventFilter(o, e);
}

void TZEPHARO::keyPressEvent(QKeyEvent* e) {
    if (!handleFormKey(e)) QMainWindow::keyPressEvent(e);
}

// Enter moving on and the header fields' own keys (the shift state and Home/End are kept by
// the window's event router).
bool TZEPHARO::handleFormKey(QKeyEvent* e) {
    // The combo boxes' inner line edits are treated as the boxes themselves.
    QWidget* focus = QApplication::focusWidget();
    QWidget* field = focus;
    if (focus && KEISYOU->lineEdit() == focus) field = KEISYOU;
    if (focus && Tanto->lineEdit() == focus) field = Tanto;

    // Up and Down are swallowed here, so the item does not change.
    if ((e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) && (field == KEISYOU || field == Tanto || field == NameX))
        return true;

    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (!enter) return false;
    if (field == YUBIN) {
        // One or two CP932 bytes are refused. An empty field or three or more bytes pass. For
        // example, "12" is 2 bytes, and so is a single full-width digit.
        const int bytes = cp932::byteLength(YUBIN->text());
        if (bytes == 1 || bytes == 2) {
            dialogs::notice(QStringLiteral("３桁以上入力してください。"));
            YUBIN->setFocus();
            return true;
        }
    }
    const bool editLike = qobject_cast<QLineEdit*>(field) || qobject_cast<QComboBox*>(field) ||
                          qobject_cast<QDateEdit*>(field) || qobject_cast<QDateEdit*>(focus ? focus->parentWidget() : nullptr);
    if (!editLike) return false;
    // Shift+Enter goes back, except from NAME1, which keeps the focus. The key is consumed either
    // way.
    if (LAST_SHIFT == Qt::ShiftModifier) {
        if (field != NAME1) focusPreviousChild();
    } else {
        focusNextChild();
    }
    return true;
}
