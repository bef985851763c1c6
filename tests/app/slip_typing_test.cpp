// The slip window driven as a user drives it: mouse clicks on the window at the controls,
// keys to whatever has the focus, input-method events to the name box; the stored rows are
// read back from the database.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <sqlite3.h>

#include "app/zepharo.h"
#include "controls/aligned_edits.h"
#include "controls/grid_view.h"
#include "controls/sa_num_edit.h"
#include "platform/string_grid.h"
#include "slip/slip_grid.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

// Texts in failure messages as text.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const QString kSaved = QStringLiteral("『 売上げ伝票 』 を登録しました。");
const QString kBlank = QStringLiteral("白紙に戻します。");

// Rows of a query as "a|b|c" texts.
QStringList rowsOf(const QString& db, const QString& sql) {
    QStringList out;
    sqlite3* h = nullptr;
    sqlite3_open(db.toUtf8().constData(), &h);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList cells;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                cells << (t ? QString::fromUtf8(t) : QString());
            }
            out << cells.join('|');
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return out;
}

// A started, shown and active slip window over a fresh database.
struct Typist {
    TempFolder t;
    std::unique_ptr<TZEPHARO> w;

    Typist() {
        {
            ScriptedDialogs d;
            d.expectAny().expectAny(6);
            w = std::make_unique<TZEPHARO>(t.path());
        }
        w->openSettingsWindow = [] {};
        w->FormActivate();
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }

    QString db() const { return t.file("selvo.qdb"); }
    QWindow* win() const { return w->windowHandle(); }
    static QWidget* focus() { return QApplication::focusWidget(); }

    void click(QWidget* c) { click(c, c->rect().center()); }
    void click(QWidget* c, const QPoint& p) {
        QTest::mouseClick(c->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, c->mapTo(c->window(), p));
    }
    void clickCell(int col, int row) {
        GridView* v = w->slipGrid->SG1View;
        v->MakeVisible(col, row);
        click(v->viewport(), v->CellRect(col, row).center());
    }
    void button(const char* name) { click(w->speedButton(QString::fromLatin1(name))); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        ASSERT_NE(focus(), nullptr);
        QTest::keyClick(focus(), k, m);
    }
    // Keys typed one by one; a character beyond ASCII arrives as a key event carrying it.
    void type(const QString& s) {
        for (QChar ch : s) {
            ASSERT_NE(focus(), nullptr);
            if (ch.unicode() < 128) {
                QTest::keyClick(focus(), char(ch.unicode()));
            } else {
                QTest::sendKeyEvent(QTest::Press, focus(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, focus(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
            }
        }
    }
    // An item of a combo box chosen with the mouse: a click opens the list, a click on the
    // item picks it.
    void choose(QComboBox* box, int index) {
        click(box);
        QAbstractItemView* view = box->view();
        ASSERT_TRUE(view->isVisible());
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        click(view->viewport(), view->visualRect(view->model()->index(index, 0)).center());
        EXPECT_FALSE(view->isVisible());
    }
    // The cell the grid's editor stands on, and the editor's text.
    QString editorText() const {
        SlipGrid* g = w->slipGrid;
        if (g->EditP->isVisible()) return g->Edit1->text();
        if (g->NumP->isVisible()) return g->NumEdit1->Text();
        return QStringLiteral("(closed)");
    }
};

struct Line {
    const char* item;
    const char* qty;
    const char* unit;
    const char* price;
};

// One line typed from its 品名 cell: Enter, Tab and Enter move on; the cursor ends on the
// next row's 品名.
void typeLine(Typist& ty, const Line& l) {
    ty.type(QString::fromUtf8(l.item));
    ty.key(Qt::Key_Return);  // 形状・寸法
    ty.key(Qt::Key_Tab);     // 数量
    ty.type(QString::fromLatin1(l.qty));
    ty.key(Qt::Key_Return);  // 単位
    ty.type(QString::fromUtf8(l.unit));
    ty.key(Qt::Key_Tab);  // 単価
    ty.type(QString::fromLatin1(l.price));
    ty.key(Qt::Key_Tab);     // 原単価
    ty.key(Qt::Key_Return);  // next row, 品名
}

}  // namespace

// Several slips typed one after the other in one window; each is saved with Ctrl+3 while
// the cursor stands on a filled 品名 cell, and Ctrl+6 blanks it for the next.
TEST(SlipTyping, WholeSlipsAreStoredAsTyped) {
    struct Case {
        const char* name;
        std::vector<const char*> taxClicks;  // 外税 / 内税 / 非課税 in click order
        int rounding;                         // -1: left as it is
        std::vector<Line> lines;
        const char* header;                   // zeisyori|hasuu|zeinuki|kazei|zei|zeikomi|ikatu
        QStringList stored;                   // gyo|hinmei|skazu|tani|tanka|skin
    };
    const std::vector<Case> cases = {
        {"外税の客", {"内税", "外税"}, -1, {{"ボルト", "10", "本", "105"}},
         "0|0|1050|1050|52|1102|", {"1|ボルト|10|本|105|1050"}},
        {"内税の客", {"内税", "内税"}, -1, {{"ナット", "3", "個", "350"}},
         "1|0|1000|1050|50|1050|", {"1|ナット|3|個|350|1050"}},
        {"非課税の客", {"非課税"}, 2, {{"座金", "1.3", "kg", "45"}, {"ピン", "0.53", "m", "50"}},
         "2|2|86|86|0|86|", {"1|座金|1.3|kg|45|59", "2|ピン|0.53|m|50|27"}},
        {"四捨五入の客", {}, 2, {{"ばね", "1.3", "個", "45"}},
         "0|2|59|59|3|62|", {"1|ばね|1.3|個|45|59"}},
        {"切り上げの客", {"非課税", "外税"}, 1, {{"釘", "3", "箱", "33.33"}},
         "0|1|100|100|5|105|", {"1|釘|3|箱|33.33|100"}},
    };
    Typist ty;
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        ASSERT_EQ(ty.w->Bangou->text(), QString::number(number));
        ty.click(ty.w->NAME1);
        ty.type(QString::fromUtf8(c.name));
        for (const char* mode : c.taxClicks) {
            QRadioButton* b = QString::fromUtf8(mode) == QStringLiteral("外税")   ? ty.w->SOTOZEI
                              : QString::fromUtf8(mode) == QStringLiteral("内税") ? ty.w->UTIZEI
                                                                                  : ty.w->HIKAZEI;
            ty.click(b);
            const int checked = int(ty.w->SOTOZEI->isChecked()) + int(ty.w->UTIZEI->isChecked()) +
                                int(ty.w->HIKAZEI->isChecked());
            EXPECT_EQ(checked, 1) << "after a click on " << mode;
            EXPECT_TRUE(b->isChecked()) << mode;
        }
        if (c.rounding >= 0) ty.choose(ty.w->ComboBox1, c.rounding);
        ty.clickCell(2, 1);
        for (const Line& l : c.lines) typeLine(ty, l);
        // The cursor on a filled 品名 cell while saving and blanking.
        ty.clickCell(2, 1);
        ASSERT_EQ(ty.editorText(), QString::fromUtf8(c.lines[0].item));
        {
            ScriptedDialogs d;
            d.expect(kSaved);
            ty.key(Qt::Key_3, Qt::ControlModifier);
        }
        const QString num = QString::number(number);
        EXPECT_EQ(rowsOf(ty.db(), "SELECT zeisyori, hasuu, zeinuki, kazei, zei, zeikomi, ikatu FROM seq1 WHERE num=" + num),
                  QStringList{QString::fromUtf8(c.header)});
        EXPECT_EQ(rowsOf(ty.db(), "SELECT gyo, hinmei, skazu, tani, tanka, skin FROM seq2 WHERE num=" + num +
                                      " AND hinmei<>'' ORDER BY gyo"),
                  c.stored);
        EXPECT_EQ(rowsOf(ty.db(), "SELECT name1 FROM seq1 WHERE num=" + num), QStringList{QString::fromUtf8(c.name)});
        {
            // Nothing changed since the save: no question about saving.
            ScriptedDialogs d;
            d.expect(kBlank, 6);
            ty.key(Qt::Key_6, Qt::ControlModifier);
        }
        EXPECT_EQ(ty.w->SG1->cell(2, 1), QString());
        EXPECT_EQ(ty.editorText(), QStringLiteral("(closed)"));
        EXPECT_TRUE(ty.w->SOTOZEI->isChecked());
        EXPECT_FALSE(ty.w->UTIZEI->isChecked());
        EXPECT_FALSE(ty.w->HIKAZEI->isChecked());
    }
}

