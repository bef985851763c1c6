// The slip window driven as a user drives it: mouse clicks on the window at the controls,
// keys to whatever has the focus, input-method events to the name box; the stored rows are
// read back from the database.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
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

// Registration right after tax-mode clicks stores the mode the questions named.
TEST(SlipTyping, RegistrationStoresTheClickedTaxMode) {
    struct Case {
        std::vector<QRadioButton* TZEPHARO::*> clicks;
        const char* mode;  // as asked
        const char* zeisyori;
    } cases[] = {
        {{&TZEPHARO::UTIZEI}, "内税", "1"},
        {{&TZEPHARO::UTIZEI, &TZEPHARO::UTIZEI}, "内税", "1"},
        {{&TZEPHARO::UTIZEI, &TZEPHARO::HIKAZEI}, "非課税", "2"},
        {{&TZEPHARO::HIKAZEI, &TZEPHARO::UTIZEI}, "内税", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Typist ty;
        ty.click(ty.w->NAME1);
        ty.type(QStringLiteral("ABC"));
        ty.click(ty.w->SIMEBI);
        ty.type(QStringLiteral("20"));
        for (auto b : c.clicks) ty.click((*ty.w).*b);
        const QString mode = QString::fromUtf8(c.mode);
        ScriptedDialogs d;
        d.expect(QStringLiteral("今までの課税方法と違う 『 ") + mode + QStringLiteral(" 』 ですが、変更しましすか？"))
            .expect(QStringLiteral("顧客名 [ ABC ] を登録します。\r\n\r\n課税方法 [ 伝票毎課税 ]\r\n\r\n税 処 理 [ ") + mode +
                    QStringLiteral(" ]\r\n\r\n端数処理 [ 切り捨て ]\r\n\r\n締め日 [ 20 日 ]"))
            .expect(QStringLiteral("登録しました。"));
        ty.button("SpeedButton50");
        EXPECT_EQ(rowsOf(ty.db(), "SELECT kcode, kname1, zeisyori, sime FROM kokyaku WHERE kcode=1001"),
                  QStringList{QStringLiteral("1001|ABC|") + QString::fromLatin1(c.zeisyori) + QStringLiteral("|20")});
    }
}

// An editor left open on a stored slip neither follows into the next slip nor writes there.
TEST(SlipTyping, LeavingASlipClosesTheCellEditor) {
    Typist ty;
    {
        // Two stored slips of 30 lines, "P01".."P30" and "R01".."R30".
        ScriptedDialogs d;
        d.allowAll(6);
        for (const char* prefix : {"P", "R"}) {
            ty.w->NAME1->setText(QStringLiteral("客") + QString::fromLatin1(prefix));
            for (int r = 1; r <= 30; ++r)
                ty.w->SG1->setCell(2, r, QString::fromLatin1(prefix) + QStringLiteral("%1").arg(r, 2, 10, QLatin1Char('0')));
            ty.w->EDIT_FLG = true;
            ty.w->saveSlip();
            ty.w->blankSlip();
        }
    }
    ty.button("SpeedButton40");  // 先頭
    ASSERT_EQ(ty.w->SG1->cell(2, 4), QStringLiteral("P04"));
    ty.clickCell(2, 4);
    ty.type(QStringLiteral("a"));
    EXPECT_EQ(ty.w->SG1->cell(2, 4), QStringLiteral("P04a"));
    {
        // The question's dialog takes the activation from the window while the next slip
        // loads, as a real dialog does; the focus changes of the load arrive later or never.
        QWidget dialogStandIn;
        dialogStandIn.resize(200, 100);
        dialogStandIn.show();
        dialogStandIn.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialogStandIn));
        ScriptedDialogs d;
        d.expect(QStringLiteral("変更を登録しますか？"), 7);
        ty.button("SpeedButton42");  // 次
    }
    ty.w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ty.w.get()));
    ASSERT_EQ(ty.w->SG1->cell(2, 4), QStringLiteral("R04"));
    EXPECT_EQ(ty.editorText(), QStringLiteral("(closed)"));
    // Ctrl+0 goes to the grid as on a fresh window: the editor opens on the current cell.
    ty.key(Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(ty.editorText(), QStringLiteral("R01"));
    EXPECT_EQ(ty.w->slipGrid->EditorRow(), 1);
    ty.clickCell(2, 1);
    ty.type(QStringLiteral("Q"));
    {
        ScriptedDialogs d;
        d.expect(kSaved);
        ty.key(Qt::Key_3, Qt::ControlModifier);
    }
    EXPECT_EQ(rowsOf(ty.db(), "SELECT gyo, hinmei FROM seq2 WHERE num=2 AND gyo<=4 ORDER BY gyo"),
              (QStringList{"1|R01Q", "2|R02", "3|R03", "4|R04"}));
    EXPECT_EQ(rowsOf(ty.db(), "SELECT hinmei FROM seq2 WHERE num=1 AND gyo=4"), QStringList{"P04"});
}

// Home and End from the header boxes go to the grid and leave the boxes as they were.
TEST(SlipTyping, HomeAndEndLeaveTheHeaderBoxesAlone) {
    Typist ty;
    ty.choose(ty.w->ComboBox1, 2);  // 四捨五入
    const QDate date = ty.w->DTP1->date();
    struct Case {
        QWidget* box;
        Qt::Key key;
        int col, row;
    } cases[] = {
        {ty.w->ComboBox1, Qt::Key_Home, 2, 1}, {ty.w->ComboBox1, Qt::Key_End, 8, 30},
        {ty.w->IKKATU, Qt::Key_End, 8, 30},    {ty.w->IKKATU, Qt::Key_Home, 2, 1},
        {ty.w->DTP1, Qt::Key_Home, 2, 1},      {ty.w->DTP1, Qt::Key_End, 8, 30},
        {ty.w->KEISYOU, Qt::Key_End, 8, 30},   {ty.w->Tanto, Qt::Key_Home, 2, 1},
    };
    ScriptedDialogs d;  // the taxation box warns about nothing
    for (const Case& c : cases) {
        c.box->setFocus();
        ty.key(c.key);
        EXPECT_EQ(ty.w->ComboBox1->currentIndex(), 2);
        EXPECT_EQ(ty.w->HASUU_MODE, 2);
        EXPECT_EQ(ty.w->IKKATU->currentIndex(), 0);
        EXPECT_EQ(ty.w->DTP1->date(), date);
        EXPECT_EQ(ty.w->SG1->Col(), c.col);
        EXPECT_EQ(ty.w->SG1->Row(), c.row);
        EXPECT_TRUE(ty.w->slipGrid->isAncestorOf(Typist::focus()));
    }
    // The slip is saved with the rounding that was chosen.
    ty.clickCell(2, 1);
    typeLine(ty, {"丸め", "3", "個", "33.33"});
    d.expect(kSaved);
    ty.click(ty.w->NAME1);
    ty.type(QStringLiteral("X"));
    ty.key(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(rowsOf(ty.db(), "SELECT hasuu, zeinuki, zei FROM seq1 WHERE num=1"), QStringList{"2|100|5"});
}

// A registered customer's taxation cannot be changed by mouse or key.
TEST(SlipTyping, RegisteredTaxationStaysAsRegistered) {
    Typist ty;
    {
        ScriptedDialogs d;
        d.allowAll(6);
        ty.w->NAME1->setText(QStringLiteral("毎回の客"));
        ty.w->SIMEBI->setText("20");
        ty.button("SpeedButton50");
    }
    ASSERT_EQ(ty.w->KCODE->text(), "1001");
    const QString notice = QStringLiteral(
        "顧客登録後はこの項目は変更できません。\r\n\r\n新規に登録し直してください。\r\n\r\n"
        "「顧客新規登録に変換する」にすると再入力が不要です。\r\n\r\n「顧客コード」を右クリックするとサブメニューが表示されます。");
    {
        ScriptedDialogs d;
        d.expect(notice);
        ty.click(ty.w->IKKATU);
        EXPECT_FALSE(ty.w->IKKATU->view()->isVisible());
        EXPECT_EQ(Typist::focus(), ty.w->NAME1);
    }
    {
        // Given the focus some other way, keys still pick nothing.
        ScriptedDialogs d;
        ty.w->KCODE->setText(QString());
        ty.w->IKKATU->setFocus();
        ty.w->KCODE->setText("1001");
        for (Qt::Key k : {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Space, Qt::Key_F4}) ty.key(k);
        EXPECT_EQ(Typist::focus(), ty.w->IKKATU);
        EXPECT_FALSE(ty.w->IKKATU->view()->isVisible());
        d.expect(notice);
        ty.click(ty.w->IKKATU);
        EXPECT_FALSE(ty.w->IKKATU->view()->isVisible());
    }
    EXPECT_EQ(ty.w->IKKATU->currentIndex(), 0);
    ty.clickCell(2, 1);
    typeLine(ty, {"品", "1", "個", "100"});
    ScriptedDialogs d;
    d.expect(kSaved);
    ty.key(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(rowsOf(ty.db(), "SELECT kcode, ikatu, zeisyori FROM seq1 WHERE num=1"), QStringList{"1001||0"});
}

// A click into 掛率 or 丸め selects the whole value; the next key replaces it.
TEST(SlipTyping, MarkupBoxesAreReplacedAfterAClick) {
    Typist ty;
    ty.w->KAKERITU->setText("1.25");
    struct Case {
        TSaNumEdit* box;
        const char* typed;
        const char* value;
    } cases[] = {{ty.w->KAKERITU, "1.3", "1.3"}, {ty.w->MARUME, "2", "2"}, {ty.w->KAKERITU, "12", "12"}};
    for (const Case& c : cases) {
        ty.click(c.box);
        EXPECT_TRUE(c.box->Selected());
        ty.type(QString::fromLatin1(c.typed));
        EXPECT_EQ(c.box->Text(), QString::fromLatin1(c.value));
    }
}

// Tab and Shift+Tab move between the cells and never leave the grid from an editor.
TEST(SlipTyping, TabMovesBetweenCells) {
    Typist ty;
    ty.clickCell(2, 1);
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int col, row;
    } steps[] = {
        {Qt::Key_Tab, Qt::NoModifier, 4, 1},    {Qt::Key_Tab, Qt::NoModifier, 5, 1},
        {Qt::Key_Tab, Qt::NoModifier, 6, 1},    {Qt::Key_Tab, Qt::NoModifier, 7, 1},
        {Qt::Key_Tab, Qt::NoModifier, 8, 1},    {Qt::Key_Tab, Qt::NoModifier, 2, 2},
        {Qt::Key_Backtab, Qt::ShiftModifier, 8, 1}, {Qt::Key_Backtab, Qt::ShiftModifier, 7, 1},
    };
    for (const Step& s : steps) {
        ty.key(s.key, s.mods);
        EXPECT_EQ(ty.w->SG1->Col(), s.col);
        EXPECT_EQ(ty.w->SG1->Row(), s.row);
        EXPECT_TRUE(ty.w->slipGrid->isAncestorOf(Typist::focus())) << s.col << "," << s.row;
    }
    // At the very first cell Shift+Tab stays.
    ty.clickCell(2, 1);
    ty.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(ty.w->SG1->Col(), 2);
    EXPECT_TRUE(ty.w->slipGrid->isAncestorOf(Typist::focus()));
}

// A pasted line whose amount leaves the money range is told once; the number typed in
// another line stays.
TEST(SlipTyping, OverflowOfAnotherLineLeavesTheTypedNumber) {
    Typist ty;
    ty.w->SG1->setCell(2, 3, QStringLiteral("貼り付け"));
    ty.w->SG1->setCell(5, 3, "99999999999");
    ty.w->SG1->setCell(7, 3, "99999999");
    ty.clickCell(5, 1);
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("桁オーバーです。"));
        ty.type(QStringLiteral("125"));
    }
    EXPECT_EQ(ty.w->SG1->cell(5, 1), "125");
    EXPECT_EQ(ty.w->slipGrid->NumEdit1->Text(), "125");
    ty.key(Qt::Key_Tab);  // 単位
    ty.key(Qt::Key_Tab);  // 単価
    ty.type(QStringLiteral("4"));
    EXPECT_EQ(ty.w->SG1->cell(9, 1), "500");
    // The overflowing line itself empties the number typed there, every time.
    ty.clickCell(7, 3);
    ScriptedDialogs d;
    d.expect(QStringLiteral("桁オーバーです。"));
    ty.type(QStringLiteral("9999"));  // the fourth digit takes the amount out of range
    EXPECT_EQ(ty.w->SG1->cell(7, 3), "");
    EXPECT_EQ(ty.w->slipGrid->NumEdit1->Text(), "");
}

namespace {
// What an input method sends to the focused box: a pre-edit with its cursor at its end, and
// optionally a commit.
void imEvent(const QString& preedit, const QString& commit = QString()) {
    QList<QInputMethodEvent::Attribute> attrs;
    attrs << QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(preedit.size()), 1, QVariant());
    QInputMethodEvent e(preedit, attrs);
    e.setCommitString(commit);
    QApplication::sendEvent(QApplication::focusWidget(), &e);
}
}  // namespace

// The name box as the window wires it keeps every key the input method delivers, at the
// cursor, while the reading box collects the reading of each commit.
TEST(SlipTyping, NameBoxKeepsEveryInputMethodKey) {
    Typist ty;
    ty.click(ty.w->NAME1);
    ASSERT_EQ(Typist::focus(), ty.w->NAME1);
    struct Step {
        const char* preedit;
        const char* commit;
        Qt::Key key;  // a key pressed instead of an input-method event
        const char* name;
        int cursor;
        const char* furi;
    } steps[] = {
        {"やまだ", "", Qt::Key_unknown, "", 0, ""},
        {"山田", "", Qt::Key_unknown, "", 0, ""},
        {"", "山田", Qt::Key_unknown, "山田", 2, "ﾔﾏﾀﾞ"},
        {"しょうじてん", "", Qt::Key_unknown, "山田", 2, "ﾔﾏﾀﾞ"},
        {"商事店", "", Qt::Key_unknown, "山田", 2, "ﾔﾏﾀﾞ"},
        {"てん", "商事", Qt::Key_unknown, "山田商事", 4, "ﾔﾏﾀﾞｼｮｳｼﾞ"},  // first segment only
        {"店", "", Qt::Key_unknown, "山田商事", 4, "ﾔﾏﾀﾞｼｮｳｼﾞ"},
        {"", "店", Qt::Key_unknown, "山田商事店", 5, "ﾔﾏﾀﾞｼｮｳｼﾞﾃﾝ"},
        {"", "", Qt::Key_Left, "山田商事店", 4, "ﾔﾏﾀﾞｼｮｳｼﾞﾃﾝ"},
        {"", "", Qt::Key_Left, "山田商事店", 3, "ﾔﾏﾀﾞｼｮｳｼﾞﾃﾝ"},
        {"", "", Qt::Key_Left, "山田商事店", 2, "ﾔﾏﾀﾞｼｮｳｼﾞﾃﾝ"},
        {"かぶしき", "", Qt::Key_unknown, "山田商事店", 2, "ﾔﾏﾀﾞｼｮｳｼﾞﾃﾝ"},
        {"", "株式", Qt::Key_unknown, "山田株式商事店", 4, "ﾔﾏﾀﾞｼｮｳｼﾞﾃﾝｶﾌﾞｼｷ"},  // inside the text
        {"", "", Qt::Key_X, "山田株式X商事店", 5, "ﾔﾏﾀﾞｼｮｳｼﾞﾃﾝｶﾌﾞｼｷ"},
    };
    for (const Step& s : steps) {
        if (s.key == Qt::Key_X)
            ty.type(QStringLiteral("X"));
        else if (s.key != Qt::Key_unknown)
            ty.key(s.key);
        else
            imEvent(QString::fromUtf8(s.preedit), QString::fromUtf8(s.commit));
        EXPECT_EQ(Typist::focus(), ty.w->NAME1);
        EXPECT_EQ(ty.w->NAME1->text(), QString::fromUtf8(s.name)) << s.preedit << s.commit;
        EXPECT_EQ(ty.w->NAME1->cursorPosition(), s.cursor) << s.preedit << s.commit;
        EXPECT_EQ(ty.w->FURI->text(), QString::fromUtf8(s.furi)) << s.preedit << s.commit;
    }
    // The pre-edit stays in the box while it is composed: nothing resets it.
    imEvent(QStringLiteral("かぶ"));
    EXPECT_EQ(ty.w->NAME1->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("山田株式X商事店"));
    imEvent(QString(), QStringLiteral("株"));
    EXPECT_EQ(ty.w->NAME1->text(), QStringLiteral("山田株式X株商事店"));
    // Saved as typed.
    ScriptedDialogs d;
    d.expect(kSaved);
    ty.key(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(rowsOf(ty.db(), "SELECT name1, furi FROM seq1 WHERE num=1"),
              QStringList{QStringLiteral("山田株式X株商事店|ﾔﾏﾀﾞｼｮｳｼﾞﾃﾝｶﾌﾞｼｷｶﾌﾞ")});
}

// The reading of a name typed through a romaji input method whose front end sends each key's
// answer as it comes: a pre-edit per key as the input method shows it (letters still waiting
// in full width), and a partial commit as two events, the commit alone and then the rest of
// the composition. The event loop comes round between keys, as it does between a user's keys.
TEST(SlipTyping, ReadingOfANameTypedThroughTheInputMethod) {
    struct Ev {
        const char* preedit;
        const char* commit;
    };
    struct Case {
        const char* what;
        std::vector<std::vector<Ev>> keys;  // the events of each key, in order
        const char* name;
        const char* furi;
    };
    auto typing = [](std::initializer_list<const char*> preedits) {
        std::vector<std::vector<Ev>> keys;
        for (const char* p : preedits) keys.push_back({{p, ""}});
        return keys;
    };
    auto then = [](std::vector<std::vector<Ev>> a, const std::vector<std::vector<Ev>>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<Case> cases = {
        // yamadasyouji, Space, Ctrl+Down (commits the first segment), BackSpace twice, ta,
        // Space, Enter.
        {"partial commit",
         then(typing({"ｙ", "や", "やｍ", "やま", "やまｄ", "やまだ", "やまだｓ", "やまだｓｙ", "やまだしょ", "やまだしょう",
                      "やまだしょうｊ", "やまだしょうじ", "山田商事"}),
              then({{{"", "山田"}, {"商事", ""}}},
                   then(typing({"しょうじ", "しょう", "しょうｔ", "しょうた", "笑太"}), {{{"", "笑太"}}}))),
         "山田笑太", "ﾔﾏﾀﾞｼｮｳﾀ"},
        // tanakasyouten, Space, Enter: the last n is still a letter when converted.
        {"final n",
         then(typing({"ｔ", "た", "たｎ", "たな", "たなｋ", "たなか", "たなかｓ", "たなかｓｙ", "たなかしょ", "たなかしょう",
                      "たなかしょうｔ", "たなかしょうて", "たなかしょうてｎ", "田中商店"}),
              {{{"", "田中商店"}}}),
         "田中商店", "ﾀﾅｶｼｮｳﾃﾝ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Typist ty;
        ty.click(ty.w->NAME1);
        ASSERT_EQ(Typist::focus(), ty.w->NAME1);
        for (const std::vector<Ev>& key : c.keys) {
            for (const Ev& e : key) imEvent(QString::fromUtf8(e.preedit), QString::fromUtf8(e.commit));
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(Typist::focus(), ty.w->NAME1);
        EXPECT_EQ(ty.w->NAME1->text(), QString::fromUtf8(c.name));
        EXPECT_EQ(ty.w->FURI->text(), QString::fromUtf8(c.furi));
        ScriptedDialogs d;
        d.expect(kSaved);
        ty.key(Qt::Key_3, Qt::ControlModifier);
        EXPECT_EQ(rowsOf(ty.db(), "SELECT name1, furi FROM seq1 WHERE num=1"),
                  QStringList{QString::fromUtf8(c.name) + "|" + QString::fromUtf8(c.furi)});
    }
}

// The input method composes in the cell being typed: the numeric editor shows the pre-edit,
// and both editors report the rectangle of their own cell, wherever the cell is.
TEST(SlipTyping, InputMethodComposesInTheCell) {
    Typist ty;
    GridView* v = ty.w->slipGrid->SG1View;
    auto cellInWindow = [&](int col, int row) {
        const QRect r = v->CellRect(col, row);
        return QRect(v->viewport()->mapTo(ty.w.get(), r.topLeft()), r.size());
    };
    auto cursorIn = [&](int col, int row) {
        const QRectF c = QGuiApplication::inputMethod()->cursorRectangle();
        const QRect cell = cellInWindow(col, row).adjusted(-1, -1, 1, 1);
        return cell.contains(c.center().toPoint());
    };
    ty.clickCell(2, 1);
    EXPECT_TRUE(cursorIn(2, 1));
    struct Move {
        Qt::Key key;
        int col, row;
    } moves[] = {{Qt::Key_Down, 2, 2}, {Qt::Key_Down, 2, 3}, {Qt::Key_Down, 2, 4}, {Qt::Key_Return, 4, 4},
                 {Qt::Key_Tab, 5, 4},  {Qt::Key_Down, 5, 5}, {Qt::Key_Down, 5, 6}, {Qt::Key_Up, 5, 5}};
    for (const Move& m : moves) {
        ty.key(m.key);
        ASSERT_EQ(ty.w->SG1->Col(), m.col);
        ASSERT_EQ(ty.w->SG1->Row(), m.row);
        EXPECT_TRUE(cursorIn(m.col, m.row)) << m.col << "," << m.row << " cursor at "
                                            << QGuiApplication::inputMethod()->cursorRectangle().y();
    }
    TSaNumEdit* num = ty.w->slipGrid->NumEdit1;
    ASSERT_EQ(Typist::focus(), num);
    const qreal caretBefore = QGuiApplication::inputMethod()->cursorRectangle().x();
    imEvent(QStringLiteral("１２"));
    EXPECT_EQ(num->PreeditText(), QStringLiteral("１２"));
    EXPECT_EQ(ty.w->SG1->cell(5, 5), QString());
    // The caret stands after the pre-edit, still in the cell.
    EXPECT_TRUE(cursorIn(5, 5));
    EXPECT_EQ(QGuiApplication::inputMethod()->cursorRectangle().x(), caretBefore);  // right-aligned: the number moves aside
    imEvent(QString(), QStringLiteral("１２"));
    EXPECT_EQ(num->PreeditText(), QString());
    EXPECT_EQ(num->Text(), "12");
    EXPECT_EQ(ty.w->SG1->cell(5, 5), "12");
}

// Every tool bar button shows at the window's default size; none hides behind the overflow
// arrow.
TEST(SlipWindowLayout, ToolBarShowsEveryButtonAtTheDefaultSize) {
    Typist ty;
    QToolBar* bar = ty.w->ToolBar1;
    int shown = 0;
    QStringList hidden;
    for (QAction* a : bar->actions()) {
        auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a));
        if (!b) continue;
        if (b->isVisible() && b->geometry().right() < bar->width())
            ++shown;
        else
            hidden << b->text();
    }
    EXPECT_EQ(shown, 25) << hidden.join(' ').toStdString();
    auto* overflow = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    EXPECT_TRUE(!overflow || !overflow->isVisible());
    // Every caption is shown whole.
    for (QAction* a : bar->actions()) {
        if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a))) {
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text())) << b->text().toStdString();
        }
    }
}

// The grid font made larger through the editor's menu: numbers keep all their digits, rows
// hold their text, and the header boxes that follow the font do not run into each other.
TEST(SlipWindowLayout, LargeFontsCutNoDigitsAndNoHeaderBox) {
    Typist ty;
    ty.clickCell(2, 1);
    typeLine(ty, {"大", "1", "個", "1500"});
    typeLine(ty, {"小", "3", "個", "1000"});
    QMenu* menu = ty.w->slipGrid->PopupMenu5;
    QAction* bigger = ty.w->slipGrid->menuAction(QStringLiteral("editFontBigger"));
    ASSERT_NE(bigger, nullptr);
    for (int i = 0; i < 20 && ty.w->slipGrid->SG1View->font().pointSize() < 21; ++i) {
        ty.clickCell(2, 1);
        QTest::mouseClick(ty.win(), Qt::RightButton, Qt::NoModifier,
                          ty.w->slipGrid->Edit1->mapTo(ty.w.get(), QPoint(5, 5)));
        ASSERT_TRUE(menu->isVisible());
        ty.click(menu, menu->actionGeometry(bigger).center());
        ASSERT_FALSE(menu->isVisible());
    }
    const QFont gridFont = ty.w->slipGrid->SG1View->font();
    ASSERT_EQ(gridFont.pointSize(), 21);
    EXPECT_GE(ty.w->SG1->rowHeight(), QFontMetrics(gridFont).height() + 5);

    // Amounts and prices as painted: ink inside the cell, not from its very edge.
    ty.clickCell(6, 3);
    GridView* v = ty.w->slipGrid->SG1View;
    const QImage shot = v->viewport()->grab().toImage();
    struct Cell {
        int col, row;
    } cells[] = {{7, 1}, {9, 1}, {7, 2}, {9, 2}};
    for (const Cell& c : cells) {
        const QRect r = v->CellRect(c.col, c.row);
        int left = -1;
        for (int x = r.left(); x <= r.right() && left < 0; ++x)
            for (int y = r.top() + 2; y < r.bottom() - 1; ++y)
                if (qGray(shot.pixel(x, y)) < 100) {
                    left = x;
                    break;
                }
        ASSERT_GE(left, 0) << c.col << "," << c.row << " shows nothing";
        EXPECT_GT(left, r.left()) << c.col << "," << c.row << ": digits cut at the left edge";
    }

    // The numeric editor over a price shows the whole number, ending on the cell's edge.
    ty.clickCell(7, 1);
    SlipGrid* g = ty.w->slipGrid;
    ASSERT_TRUE(g->NumP->isVisible());
    EXPECT_EQ(g->NumEdit1->Image(), "1,500");
    EXPECT_GE(g->NumEdit1->width(), g->NumEdit1->fontMetrics().horizontalAdvance("1,500") + 4);
    const QRect priceCell = v->CellRect(7, 1);
    EXPECT_EQ(g->NumP->geometry().right(), v->viewport()->mapTo(g, priceCell.topRight()).x());
    // It widens while a longer number is typed.
    ty.clickCell(7, 3);
    ty.type(QStringLiteral("1234567"));
    EXPECT_EQ(ty.w->SG1->cell(7, 3), "1234567");
    EXPECT_GE(g->NumEdit1->width(), g->NumEdit1->fontMetrics().horizontalAdvance("1,234,567") + 4);
    EXPECT_EQ(g->NumP->geometry().right(), v->viewport()->mapTo(g, v->CellRect(7, 3).topRight()).x());

    // Header boxes from 11 points on.
    auto* oldNumCaption = ty.w->findChild<QLabel*>(QStringLiteral("oldNumCaption"));
    ASSERT_NE(oldNumCaption, nullptr);
    EXPECT_FALSE(ty.w->DTP1->geometry().intersects(oldNumCaption->geometry()));
    EXPECT_FALSE(oldNumCaption->geometry().intersects(ty.w->OLD_NUM->geometry()));
    for (QWidget* kind : {static_cast<QWidget*>(ty.w->NOUHIN), static_cast<QWidget*>(ty.w->HIKAE)})
        EXPECT_FALSE(ty.w->OLD_NUM->geometry().intersects(kind->geometry()));
    EXPECT_GE(oldNumCaption->width(), oldNumCaption->fontMetrics().horizontalAdvance(oldNumCaption->text()));
    QLineEdit* honorific = ty.w->KEISYOU->lineEdit();
    EXPECT_GE(honorific->width(), honorific->fontMetrics().horizontalAdvance(QStringLiteral("御中")) + 4);
    EXPECT_FALSE(ty.w->KEISYOU->geometry().intersects(ty.w->PRN_S->geometry()));
    EXPECT_FALSE(ty.w->KEISYOU->geometry().intersects(ty.w->NAME1->geometry()));
}

// A markup rate typed into its box comes back whole at the next start.
TEST(SlipTyping, MarkupRateSurvivesARestart) {
    Typist ty;
    ty.click(ty.w->KAKERITU);
    ty.type(QStringLiteral("123.45"));
    ASSERT_EQ(ty.w->KAKERITU->Text(), "123.45");
    {
        ScriptedDialogs d;
        d.expect(QStringLiteral("終了します。"), 6).expectAny(7);  // no backup
        ty.key(Qt::Key_1, Qt::ControlModifier);
    }
    ASSERT_FALSE(ty.w->isVisible());
    ty.w.reset();  // the in-use marker goes with the window
    ScriptedDialogs d;
    d.allowAll(7);  // the read test is declined
    TZEPHARO again(ty.t.path());
    again.openSettingsWindow = [] {};
    again.FormActivate();
    EXPECT_EQ(again.KAKERITU->Text(), "123.45");
}

// A closing day that names no day is refused before any question, saying what is allowed.
TEST(SlipTyping, RegistrationRefusesAClosingDayOfZero) {
    Typist ty;
    ty.click(ty.w->NAME1);
    ty.type(QStringLiteral("ABC"));
    ty.click(ty.w->UTIZEI);  // a changed tax mode is not asked about first either
    ty.click(ty.w->SIMEBI);
    ty.type(QStringLiteral("0"));
    ScriptedDialogs d;
    d.expect(QStringLiteral("締め日 [ 0 ] は正しくありません。\r\n\r\n締め日は 1 から 28 まで、末締めは 31 を入力してください。"));
    ty.button("SpeedButton50");
    EXPECT_EQ(ty.w->KCODE->text(), QString());
    EXPECT_EQ(rowsOf(ty.db(), "SELECT COUNT(*) FROM kokyaku"), QStringList{"1"});  // the sundry customer only
}
