// The two popup menus of the parts window (grid and cell editors) and their commands.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>

#include "admin/parts_grid.h"
#include "admin/parts_window.h"
#include "controls/aligned_edits.h"
#include "controls/grid_view.h"
#include "controls/sa_num_edit.h"
#include "platform/dialogs.h"
#include "platform/string_grid.h"
#include "slip/row_line.h"
#include "slip/settings_files.h"
#include "slip/slip_grid.h"

namespace {
// The tag that every dialog of these commands is shown with.
const QString kTag = QStringLiteral("FBUHIN");
}

// Builds both popup menus from one table and must run after SG2View, Edit2 and NumEdit2 exist,
// since it connects to them. Each item goes into the grid menu under its grid name and into the
// editor menu under its editor name. Both entries call the same handler. A null editor name keeps
// an item out of the editor menu, so N65 and N1 appear only on the grid.
void TFBUHIN::buildMenus() {
    struct Item {
        const char* grid;
        const char* editor;
        const char* caption;
        void (TFBUHIN::*run)();
        bool separatorAfter;
    };
    // Table order is menu order; separatorAfter puts a separator after the item in both menus.
    const Item items[] = {
        {"N39", "N52", "部品ｸﾞﾘｯﾄﾞ閉じる", &TFBUHIN::N39Click, true},
        {"N35", "N42", "行挿入", &TFBUHIN::N35Click, false},
        {"N36", "N43", "行削除", &TFBUHIN::N36Click, false},
        {"N37", "N44", "行複写", &TFBUHIN::N37Click, false},
        {"N38", "N45", "行貼り付け", &TFBUHIN::N38Click, false},
        {"N82", "N86", "部品ソート", &TFBUHIN::N82Click, true},
        {"ON1", "ON2", "編集モードON", &TFBUHIN::ON1Click, false},
        {"OFF1", "OFF2", "編集モードOFF", &TFBUHIN::OFF1Click, true},
        {"N46", "N47", "セル幅設定保存（起動用）", &TFBUHIN::N46Click, false},
        {"N48", "N50", "セル幅設定呼出（起動用）", &TFBUHIN::N48Click, false},
        {"N49", "N51", "グリッド色設定", &TFBUHIN::N49Click, false},
        {"N65", nullptr, "全行一括削除", &TFBUHIN::N65Click, false},
        {"N1", nullptr, "現在行以下を一括削除", &TFBUHIN::N1Click, false},
    };
    gridMenu = new QMenu(this);
    editorMenu = new QMenu(this);
    for (const Item& it : items) {
        for (QMenu* m : {gridMenu, editorMenu}) {
            const char* name = m == gridMenu ? it.grid : it.editor;
            if (!name) continue;
            QString caption = QString::fromUtf8(it.caption);
            // The editor menu's close item gets its caption in full-width kana, while the grid
            // menu keeps the half-width one.
            if (m == editorMenu && QString::fromLatin1(name) == QLatin1String("N52")) caption = QStringLiteral("部品グリッド閉じる");
            QAction* a = m->addAction(caption);
            a->setObjectName(QString::fromLatin1(name));
            connect(a, &QAction::triggered, this, it.run);
            if (it.separatorAfter) m->addSeparator();
        }
        // Only the grid menu gets a separator after N49, which sets off the two delete commands
        // that only it carries.
        if (QString::fromLatin1(it.grid) == QLatin1String("N49")) gridMenu->addSeparator();
    }
    SG2View->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SG2View, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { gridMenu->popup(SG2View->mapToGlobal(p)); });
    // Both cell editors share the one editor menu, popped up where the right click landed.
    for (QWidget* e : {static_cast<QWidget*>(Edit2), static_cast<QWidget*>(NumEdit2)}) {
        e->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(e, &QWidget::customContextMenuRequested, this, [this, e](const QPoint& p) { editorMenu->popup(e->mapToGlobal(p)); });
    }
}

// Only hides the window; its rows and edit flag stay as they are.
void TFBUHIN::N39Click() { hide(); }

void TFBUHIN::N35Click() {
    // When partsgrid refuses the insertion, refuse301 runs and the list is not marked edited.
    if (!partsgrid::insertRow(*SG2, SG2->Row())) {
        refuse301();
        return;
    }
    markEdited();
    SG2View->viewport()->update();
}

void TFBUHIN::N36Click() {
    // The result of deleteRow is not checked; the list is marked edited either way.
    partsgrid::deleteRow(*SG2, SG2->Row());
    markEdited();
    SG2View->viewport()->update();
}

// Puts the current row on the clipboard as RowLine text, which N38 pastes back. Copying leaves the
// list unmarked.
void TFBUHIN::N37Click() { QApplication::clipboard()->setText(RowLine(*SG2, SG2->Row())); }

void TFBUHIN::N38Click() {
    // Pastes the clipboard text over the current row; a refusal is handled the same way as in N35.
    if (!partsgrid::pasteRow(*SG2, SG2->Row(), QApplication::clipboard()->text())) {
        refuse301();
        return;
    }
    markEdited();
    SG2View->viewport()->update();
}

void TFBUHIN::N82Click() {
    partsgrid::sortByName(*SG2);
    markEdited();
    SG2View->setFocus();
    SG2View->viewport()->update();
}

void TFBUHIN::ON1Click() {
    SG2_EDIT_MODE = true;
    SG2View->setFocus();
    // A current column of 9 or more is moved to column 2 before the editor is placed; for example,
    // column 10 becomes 2.
    if (SG2->Col() >= 9) SG2->setCol(2);
    showEditor();
    SG2View->viewport()->update();
}

void TFBUHIN::OFF1Click() {
    SG2_EDIT_MODE = false;
    hideEditors();
    SG2View->setFocus();
    SG2View->viewport()->update();
}

void TFBUHIN::N46Click() {
    if (!dialogs::ask(QStringLiteral("現在表示の部品セル幅設定を保存します。\r\nよろしいですか？"), kTag)) return;
    // The widths saved are those columnFit_ reports as stored. On failure the notice names
    // SEL_WIDTH3.ixi and no success message follows.
    if (!partsgrid::saveWidths(setup_.settingsFolder, columnFit_.storedWidths(*SG2))) {
        dialogs::notice(QStringLiteral("SEL_WIDTH3.ixi に書き込めませんでした。"), kTag);
        return;
    }
    dialogs::notice(QStringLiteral("登録しました。"), kTag);
}

void TFBUHIN::N48Click() {
    QApplication::beep();
    if (!dialogs::ask(QStringLiteral("部品グリッドセル幅設定を読み込みます。\r\nよろしいですか？"), kTag)) return;
    // A failed load only beeps; fitColumns and the 形状・寸法 check still run on whatever widths the
    // grid has.
    if (!partsgrid::loadWidths(setup_.settingsFolder, *SG2)) QApplication::beep();
    fitColumns();
    // Column 4 counts as shown unless its width is -1. When that differs from the slip's Sunpou
    // state, the slip window's box is set to match, provided the slip grid still exists.
    const bool shown = SG2->colWidth(4) != -1;
    if (setup_.slip && shown != setup_.slip->Sunpou() && setup_.setSunpou) {
        // The slip window's own handler of the box closes and forgets this window.
        setup_.setSunpou(shown);
    }
    if (setup_.focusName) setup_.focusName();
}

void TFBUHIN::N49Click() {
    slipfiles::ScreenColors& pc = slipfiles::programColors();
    const std::pair<const char*, int*> steps[] = {
        {"最初に固定セルの色を設定します。", &pc.fixed2},
        {"次に固定セルの文字色を設定します。", &pc.fixedFont2},
        {"次にストライプの色を設定します。", &pc.stripe2},
        {"次にカラーバーの色を設定します。", &pc.colorBar},
    };
    // Four colour dialogs run in order. Cancel keeps that colour, and the grid is repainted after
    // each step so the new colour shows at once.
    for (const auto& [message, colour] : steps) {
        dialogs::notice(QString::fromUtf8(message), kTag);
        if (const std::optional<int> c = chooseColour(*colour)) *colour = *c;
        SG2View->viewport()->update();
    }
    // When DIALOG_CALL returns 7, the answer the message ties to the initial values, the four
    // colours are set back and the class bars are reset.
    if (dialogs::DIALOG_CALL(QStringLiteral("確認"),
                             QStringLiteral("設定が完了しました。\r\n初期値に戻す場合は\r\n[いいえ]を選択して下さい。"),
                             QStringLiteral("はい(Y)"), QStringLiteral("いいえ(N)"), 0, kTag) == 7) {
        // The defaults: the fixed cells and the class bars in the button face.
        pc.fixed2 = slipfiles::clBtnFace;
        resetBarColours();
        pc.fixedFont2 = 0;
        pc.stripe2 = 15921906;
        pc.colorBar = 65280;
    }
    SG2View->viewport()->update();
    SG2View->setFocus();
}

void TFBUHIN::N65Click() {
    if (!dialogs::ask(QStringLiteral("表示している部品を全行一括削除します。"), kTag)) return;
    if (!dialogs::ask(QStringLiteral("本当に削除してよろしいですか？"), kTag)) return;
    partsgrid::emptyAll(*SG2);
    // After emptying every row, the grid goes back to kStartRows rows, with the current cell at
    // column 1, row 1.
    SG2->setRowCount(partsgrid::kStartRows);
    SG2->setCurrent(1, 1);
    SG2View->setFocus();
    markEdited();
    SG2View->viewport()->update();
}

void TFBUHIN::N1Click() {
    // Pending events are handled first so that the current row is up to date before it is read and
    // shown in the question.
    QCoreApplication::processEvents();
    const int row = SG2->Row();
    if (!dialogs::ask(QString::number(row) + QStringLiteral(" 行目から以下を一括削除します。") + QStringLiteral("\r\n\r\n") +
                          QStringLiteral("よろしいですか？"),
                      kTag))
        return;
    if (!dialogs::ask(QStringLiteral("本当に、削除しますか？"), kTag)) return;
    // Rows are emptied from the current row down. Unlike N65, this leaves the row count and the
    // current cell as they are.
    partsgrid::emptyFrom(*SG2, row);
    SG2View->setFocus();
    markEdited();
    SG2View->viewport()->update();
}
