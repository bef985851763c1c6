// The slip grid's row and cell commands: its two popup menus, row insert and delete, the
// clipboard, the non-taxable mark, numbering and indenting.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QMenu>

#include "controls/aligned_edits.h"
#include "controls/grid_view.h"
#include "controls/sa_num_edit.h"
#include "slip/row_line.h"
#include "slip/slip_grid.h"
#include "slip/slip_rows.h"

namespace {

// Plain-text clipboard access, shared by the row and cell commands.
QString clipboardText() { return QGuiApplication::clipboard()->text(); }
void setClipboardText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

// These values reach runEditAction as an int.
enum EditAction { kUndo, kCopy, kPaste };

}  // namespace

// ---------------------------------------------------------------- menus

void SlipGrid::buildRowMenus() {
    // The object name lets menuAction find the item later. Items created without `run` are left
    // unconnected.
    auto add = [](QMenu* menu, const char* name, const char* caption, std::function<void()> run = {}) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        // The connection's context is the menu, so it is removed together with the menu.
        if (run) QObject::connect(a, &QAction::triggered, menu, [run] { run(); });
        return a;
    };

    // The column-width, font-size, text-output, download and proxy items belong to the
    // screen customisation and to commands of their own: they are here with their captions,
    // and whoever provides them connects to them by name.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    add(PopupMenu1, "N40", "ドラッグモード", [this] { N40Click(); });
    PopupMenu1->addSeparator();
    add(PopupMenu1, "N5", "行複写", [this] { N5Click(); });
    add(PopupMenu1, "N6", "行貼り付け", [this] { N6Click(); });
    add(PopupMenu1, "N2", "行挿入", [this] { N2Click(); });
    add(PopupMenu1, "N1", "行削除", [this] { N1Click(); });
    PopupMenu1->addSeparator();
    add(PopupMenu1, "gridUndo", "元に戻す(&U)", [this] { runEditAction(kUndo); });
    PopupMenu1->addSeparator();
    add(PopupMenu1, "gridWidthSave1", "セル幅設定１保存");
    add(PopupMenu1, "gridWidthSave2", "セル幅設定２保存(起動時用)");
    add(PopupMenu1, "gridWidthLoad1", "セル幅設定１呼び出し");
    add(PopupMenu1, "gridWidthLoad2", "セル幅設定２呼び出し(起動時用)");
    add(PopupMenu1, "gridWidthDefault", "セル幅設定既定値呼び出し");
    PopupMenu1->addSeparator();
    add(PopupMenu1, "gridTxtOut", "TXT出力");
    add(PopupMenu1, "gridDownload", "最新版のダウンロード");

    PopupMenu5 = new QMenu(this);
    PopupMenu5->setObjectName(QStringLiteral("PopupMenu5"));
    add(PopupMenu5, "N59", "非課税マークの ON / OFF", [this] { N59Click(); });
    PopupMenu5->addSeparator();
    add(PopupMenu5, "N16", "行複写", [this] { N16Click(); });
    add(PopupMenu5, "N13", "行挿入", [this] { N13Click(); });
    add(PopupMenu5, "N14", "行削除", [this] { N14Click(); });
    add(PopupMenu5, "N15", "行貼り付け", [this] { N15Click(); });
    PopupMenu5->addSeparator();
    add(PopupMenu5, "N7", "セルコピー", [this] { N7Click(); });
    add(PopupMenu5, "N9", "セル貼り付け", [this] { N9Click(); });
    add(PopupMenu5, "N12", "セル削除", [this] { N12Click(); });
    PopupMenu5->addSeparator();
    add(PopupMenu5, "editFontBigger", "文字サイズを大きくする");
    add(PopupMenu5, "editFontSmaller", "文字サイズを小さくする");
    PopupMenu5->addSeparator();
    add(PopupMenu5, "editWidthSave1", "セル幅設定１保存");
    add(PopupMenu5, "editWidthSave2", "セル幅設定２保存(起動時用)");
    add(PopupMenu5, "editWidthLoad1", "セル幅設定１呼び出し");
    add(PopupMenu5, "editWidthLoad2", "セル幅設定２呼び出し(起動時用)");
    add(PopupMenu5, "editWidthDefault", "セル幅設定既定値呼び出し");
    PopupMenu5->addSeparator();
    add(PopupMenu5, "editCopy", "コピー(&C)", [this] { runEditAction(kCopy); });
    add(PopupMenu5, "editPaste", "貼り付け(&P)", [this] { runEditAction(kPaste); });
    PopupMenu5->addSeparator();
    add(PopupMenu5, "editDownload", "最新版のダウンロード");
    add(PopupMenu5, "editProxy", "プロキシ設定");
    // This item exists only so that it can be found by name; it is never shown in the menu.
    add(PopupMenu5, "editDragMode", "ドラッグモード")->setVisible(false);

    // `p` is mapped through the viewport before the grid's menu pops up.
    SG1View->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SG1View, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(SG1View->viewport()->mapToGlobal(p)); });
    Edit1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Edit1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu5->popup(Edit1->mapToGlobal(p)); });
    // The numeric editor shares the text editor's menu.
    NumEdit1->setPopupMenu(PopupMenu5);
}

QAction* SlipGrid::menuAction(const QString& name) const {
    // Both menus are searched by object name. The result is null when nothing matches or the menus
    // have not been built yet.
    for (QMenu* m : {PopupMenu1, PopupMenu5})
        if (QAction* a = m ? m->findChild<QAction*>(name) : nullptr) return a;
    return nullptr;
}

// Undo, copy and paste of the edit box that has the focus.
void SlipGrid::runEditAction(int what) {
    // Only a focused QLineEdit or TSaNumEdit reacts; any other focus widget makes this do nothing.
    QWidget* w = QApplication::focusWidget();
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (what == kUndo) e->undo();
        if (what == kCopy) e->copy();
        if (what == kPaste) e->paste();
    } else if (auto* n = qobject_cast<TSaNumEdit*>(w)) {
        // TSaNumEdit takes menu indexes: 0 for undo, 3 for copy and 4 for paste.
        n->MenuClick(what == kUndo ? 0 : what == kCopy ? 3 : 4);
    }
}

void SlipGrid::beep() {
    // The onBeep hook, when set, replaces the system beep.
    if (onBeep)
        onBeep();
    else
        QApplication::beep();
}

void SlipGrid::ReopenEditor() {
    // The editor that is showing is reopened so that it shows the current cell's new text. When
    // both editors are hidden, nothing is reopened.
    if (!EditP->isHidden())
        INP_EDIT();
    else if (!NumP->isHidden())
        INP_NUMERIC();
}

void SlipGrid::closeEditors() {
    // onFocusAway runs first, before either editor is hidden.
    if (onFocusAway) onFocusAway();
    // Hiding a focused editor hands the focus on; the grid must not reopen one meanwhile.
    suppressFocusOpen_ = true;
    EditP->hide();
    NumP->hide();
    suppressFocusOpen_ = false;
}

// ---------------------------------------------------------------- rows

void SlipGrid::SG1_INSERT(int row) {
    sliprows::InsertRow(*SG1, row);
    markEdited();
}

void SlipGrid::INS_SG1() {
    // The current cell keeps its index, so it lands on the new empty row.
    SG1_INSERT(SG1->Row());
    ReopenEditor();
}

void SlipGrid::DEL_SG1() {
    // Recalculation follows the delete because the removed row may have held an amount.
    sliprows::DeleteRow(*SG1, SG1->Row());
    markEdited();
    recalc();
    ReopenEditor();
}

void SlipGrid::N2Click() { INS_SG1(); }
void SlipGrid::N1Click() { DEL_SG1(); }
void SlipGrid::N14Click() { DEL_SG1(); }

void SlipGrid::N13Click() {
    INS_SG1();
    // Example: at row 5, the empty row goes in at 5 and the old row 5 becomes row 6, which the
    // cursor then follows.
    const int row = SG1->Row();
    if (row < SG1->RowCount() - 1) moveTo(SG1->Col(), row + 1);
    ReopenEditor();
}

// ---------------------------------------------------------------- clipboard

void SlipGrid::N5Click() { setClipboardText(RowLine(*SG1, SG1->Row())); }

void SlipGrid::N16Click() {
    N5Click();
    ReopenEditor();
}

// Both row pastes bring a visible editor up to date before recalculating: an editor still
// showing the old text would write it back over the pasted cell at the next key.
void SlipGrid::N6Click() { N15Click(); }

void SlipGrid::N15Click() {
    const QString line = clipboardText();
    // An empty clipboard pastes nothing rather than wiping the row.
    if (line.isEmpty()) return;
    // A current row outside the data rows is left untouched, but the edit mark is still set.
    sliprows::PasteRowLine(*SG1, SG1->Row(), line);
    markEdited();
    ReopenEditor();
    recalc();
}

void SlipGrid::N7Click() {
    // Copies the current cell's text as it is stored in the grid.
    setClipboardText(SG1->cell(SG1->Col(), SG1->Row()));
    ReopenEditor();
}

void SlipGrid::N9Click() {
    const QString text = clipboardText();
    // An empty clipboard leaves the cell unchanged. The edit mark is set only when the text
    // differs, but recalc always runs.
    if (!text.isEmpty()) {
        const int col = SG1->Col();
        const int row = SG1->Row();
        if (SG1->cell(col, row) != text) {
            SG1->setCell(col, row, text);
            markEdited();
        }
    }
    ReopenEditor();
    recalc();
}

void SlipGrid::N12Click() {
    const int col = SG1->Col();
    const int row = SG1->Row();
    const QString text = SG1->cell(col, row);
    // This is a cut: the clipboard gets the cell's text, which is empty when the cell was empty.
    // The mark is set only when something was cleared.
    setClipboardText(text);
    if (!text.isEmpty()) {
        SG1->setCell(col, row, QString());
        markEdited();
    }
    ReopenEditor();
}

// ---------------------------------------------------------------- mark, numbering, indent

void SlipGrid::N59Click() {
    const int row = SG1->Row();
    if (sliprows::ToggleHikazei(*SG1, row)) markEdited();
    // The row is redrawn even when the mark did not change. Recalculation follows because the mark
    // changes how the row counts in the totals.
    SG1View->InvalidateRow(row);  // the whole row turns lime or back
    recalc();
    beep();
}

void SlipGrid::SpeedButton61Click() {
    if (sliprows::Numbering(*SG1)) {
        markEdited();
        // The editor is reopened only after a change, so that it shows the numbered name.
        ReopenEditor();
    }
    beep();
}

void SlipGrid::SpeedButton62Click() {
    // The editors are closed before the names change, so no open editor still holds an old name.
    // End_Hantei sets lastGyo, the row where Indent starts.
    closeEditors();
    int lastGyo = 0;
    End_Hantei(*SG1, lastGyo);
    if (sliprows::Indent(*SG1, lastGyo)) markEdited();
    beep();
}

void SlipGrid::SpeedButton63Click() {
    closeEditors();
    int lastGyo = 0;
    End_Hantei(*SG1, lastGyo);
    if (sliprows::Unindent(*SG1, lastGyo)) markEdited();
    beep();
}
