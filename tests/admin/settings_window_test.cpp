// The settings window offscreen: opening without a fiscal year, typing and registering, the
// set buttons, a failed register and its recovery, the fiscal-year registration, the pickers,
// the window's size file and closing.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include "admin/class_name_editor.h"
#include "admin/settings_window.h"
#include "admin_fixture.h"
#include "platform/files.h"
#include "scripted_dialogs.h"

using admintest::click;
using testsupport::ScriptedDialogs;

namespace {

// Expected after each register that succeeds, and after a set is saved.
const QString kSaved = QStringLiteral("登録しました。");
// Shown at opening when CALL_KAISI_DATE yields no fiscal start.
const QString kNoFiscal = QStringLiteral("会計年度の取得ができませんでした。\r\n\r\n設定を行ってください。");

// Each test gets a fresh database whose fiscal start is 2024-04-01, so windows open with a fiscal
// year unless a test zeroes the date first.
class SettingsWindowTest : public admintest::AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        run(QStringLiteral("UPDATE kaisi_date SET date=?"), {daynum::fromDate(QDate(2024, 4, 1))});
    }
    // Builds the window's Setup with recording stubs. The slip links fill the fixture's maps.
    // KAISI_NG returns kaisiNg, fiscalRegistered clears that flag and records the date, terminate
    // counts calls, and openUrl records the URL without opening it.
    TSetHanyou::Setup setup() {
        TSetHanyou::Setup s;
        s.db = &db;
        s.settingsFolder = folder.slashed();
        s.dbPath = path;
        s.slipWindow = QRect(10, 20, 900, 700);
        s.workArea = QRect(0, 0, 1600, 1000);
        s.slip.setGridTitle = [this](int c, const QString& t) { titles[c] = t; };
        s.slip.setCaption = [this](int k, const QString& t) { captions[k] = t; };
        s.slip.setRiekiMode = [this](bool on) { rieki = on; };
        s.CALL_KAISI_DATE = [this] { return scalar(QStringLiteral("SELECT MAX(date) FROM kaisi_date")).toLongLong(); };
        s.KAISI_NG = [this] { return kaisiNg; };
        s.fiscalRegistered = [this](qint64 d) {
            kaisiNg = false;
            registered = d;
        };
        s.closeDatabase = [this] { return db.close(); };
        s.terminate = [this] { ++terminated; };
        s.openUrl = [this](const QUrl& u) {
            opened = u;
            return true;
        };
        s.website = QUrl(QStringLiteral("https://example.invalid/"));
        return s;
    }
    // Shows the window and waits until it is exposed, then processes events so the work done on
    // activation has run before the test goes on.
    std::unique_ptr<TSetHanyou> open(ScriptedDialogs* d = nullptr) {
        auto w = std::make_unique<TSetHanyou>(setup());
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        QCoreApplication::processEvents();
        (void)d;
        return w;
    }
    // Returns null when the named control is not a QLineEdit.
    QLineEdit* edit(TSetHanyou& w, const char* name) { return qobject_cast<QLineEdit*>(w.control(QString::fromUtf8(name))); }
    // Selecting all first means the typed text replaces what the box held rather than being added
    // to it.
    void typeInto(TSetHanyou& w, const char* name, const QString& text) {
        QLineEdit* e = edit(w, name);
        click(e);
        e->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), text);
    }

    // Filled only by the Setup callbacks; they start empty or false on each test.
    QMap<int, QString> titles, captions;
    bool rieki = false;
    bool kaisiNg = false;
    qint64 registered = 0;
    int terminated = 0;
    QUrl opened;
};

}  // namespace

TEST_F(SettingsWindowTest, OpeningWithoutFiscalYearShowsTheTaxTab) {
    // With the date zeroed, CALL_KAISI_DATE returns 0 and opening takes the no-fiscal-year path.
    run(QStringLiteral("UPDATE kaisi_date SET date=0"));
    ScriptedDialogs d;
    d.expect(kNoFiscal);
    auto w = open();
    EXPECT_EQ(w->windowTitle(), "各種設定");
    EXPECT_TRUE(w->noFiscalStart());
    // Tab 5 holds the fiscal dates. The begin date starts on today.
    EXPECT_EQ(w->tabs()->currentIndex(), 5);
    EXPECT_EQ(w->DTP_BEGIN->date(), QDate::currentDate());
    // Focus may sit on an inner child of the date edit rather than on the edit itself.
    EXPECT_EQ(QApplication::focusWidget() == w->DTP_BEGIN || QApplication::focusWidget()->parentWidget() == w->DTP_BEGIN,
              true);
    EXPECT_EQ(w->SB(1)->isChecked(), true);
    EXPECT_TRUE(w->activated());
}

// The missing keys keep their defaults: 15, 20 and a checked HEISEI. The value 1.25 becomes 12 in
// CenterEdit14, and its label shows 1.2.
TEST_F(SettingsWindowTest, CreationLoadsPrintAndTheFiscalYear) {
    put(QStringLiteral("PRINT.ixi"), {QStringLiteral("[社名]=テスト商会"), QStringLiteral("[数量]=個数"),
                                      QStringLiteral("[切取位置]=1.25")});
    ScriptedDialogs none;
    auto w = open();
    EXPECT_EQ(edit(*w, "K_NAME")->text(), "テスト商会");
    EXPECT_EQ(qobject_cast<QSpinBox*>(w->control("CenterEdit3"))->value(), 15);
    EXPECT_EQ(qobject_cast<QSpinBox*>(w->control("KIN_WAKU"))->value(), 20);
    EXPECT_EQ(qobject_cast<QSpinBox*>(w->control("CenterEdit14"))->value(), 12);
    EXPECT_EQ(w->findChild<QLabel*>("CenterEdit14_mm")->text(), "1.2");
    EXPECT_TRUE(qobject_cast<QCheckBox*>(w->control("HEISEI"))->isChecked());
    EXPECT_EQ(titles.value(5), "個数");
    EXPECT_EQ(w->DTP_BEGIN->date(), QDate(2024, 4, 1));
    // The end is derived from the begin date: 2024/04/01 gives 2025/03/31.
    EXPECT_EQ(w->DTP_END->text(), "2025/03/31");
    EXPECT_EQ(w->tabs()->currentIndex(), 0);
    // PRINT.ixi was copied into the first set, which is current.
    EXPECT_TRUE(w->SB(1)->isChecked());
    EXPECT_EQ(read("1_PRINT2.ixi"), read("PRINT.ixi"));
    // Position and width come from Setup.slipWindow, (10, 20) and 900.
    EXPECT_EQ(w->pos(), QPoint(10, 20));
    EXPECT_EQ(w->width(), 900);
}

TEST_F(SettingsWindowTest, TypingAndRegisteringWritesPrintIxi) {
    ScriptedDialogs d;
    auto w = open();  // no PRINT.ixi: set 1, nothing copied
    ASSERT_TRUE(w->SB(1)->isChecked());
    typeInto(*w, "K_NAME", QStringLiteral("ABC"));
    // Enter moves on to the next box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), edit(*w, "K_NAME"));
    w->tabs()->setCurrentIndex(1);
    typeInto(*w, "KAZU_TXT", QStringLiteral("QTY"));
    // Two success messages come: one for saving set 1 and one for the register itself.
    d.expect(QStringLiteral("『 設定1 』を保存しますか？"), 6).expect(kSaved).expect(kSaved);
    click(w->toolButton(QStringLiteral("登録")));
    const QStringList lines = files::readLines(folder.file("PRINT.ixi"));
    // The full file the window writes has 126 lines, and the company line is at index 11.
    ASSERT_EQ(lines.size(), 126);
    EXPECT_EQ(lines[11], "[社名]=ABC");
    EXPECT_TRUE(lines.contains("[数量]=QTY"));
    EXPECT_EQ(read("PRINT.ixi"), read("1_PRINT2.ixi"));
    EXPECT_EQ(titles.value(5), "QTY");
    // Closing now asks nothing: the window equals PRINT.ixi.
    w->close();
    // Closing records the current set in SET.ixi.
    EXPECT_EQ(files::readLines(folder.file("SET.ixi")).last(), "[SELECT_BTN]=1");
}

TEST_F(SettingsWindowTest, SetButtonsSaveAndLoad) {
    put(QStringLiteral("PRINT.ixi"), {QStringLiteral("[社名]=A社")});
    ScriptedDialogs d;
    auto w = open();  // PRINT.ixi went into set 1 as it stands, not in the form the window writes
    ASSERT_TRUE(w->SB(1)->isChecked());
    const QString save1 = QStringLiteral("『 設定1 』を保存しますか？");
    // Set 1 holds PRINT.ixi's single line, so the window's full form differs and the save question
    // comes. Set 2 is missing, so its clear question comes too.
    d.expect(save1, 7).expect(QStringLiteral("読み込むデータが有りませんが\r\n\r\n表示しているデータをクリアしますか？"), 7);
    click(w->SB(2));
    EXPECT_TRUE(w->SB(2)->isChecked());
    typeInto(*w, "K_NAME", QStringLiteral("B"));
    // Answering 6 writes set 2. Answering 6 to the clear question then loads set 1's A社.
    d.expect(QStringLiteral("『 設定2 』を保存しますか？"), 6).expect(kSaved).expect(
        QStringLiteral("表示データをクリアしますか？"), 6);
    click(w->SB(1));
    EXPECT_TRUE(files::readLines(folder.file("2_PRINT2.ixi")).contains("[社名]=B"));
    EXPECT_EQ(edit(*w, "K_NAME")->text(), "A社");
    EXPECT_TRUE(w->SB(1)->isChecked());
    // Answering 7 to both questions still loads set 2's values.
    d.expect(save1, 7).expect(QStringLiteral("表示データをクリアしますか？"), 7);
    click(w->SB(2));
    EXPECT_EQ(edit(*w, "K_NAME")->text(), "B");
    // Closing compares with PRINT.ixi, which still holds A社.
    d.expect(QStringLiteral("変更を登録しますか？"), 7);
    w->close();
    EXPECT_TRUE(files::readLines(folder.file("PRINT.ixi")).contains("[社名]=A社"));
    EXPECT_EQ(files::readLines(folder.file("SET.ixi")).last(), "[SELECT_BTN]=2");
}

TEST_F(SettingsWindowTest, FailedRegisterOffersRecovery) {
    put(QStringLiteral("PRINT.ixi"), {QStringLiteral("[社名]=A社")});
    ScriptedDialogs d;
    auto w = open();
    typeInto(*w, "K_NAME", QStringLiteral("X"));
    auto saved = printset::SettingsSession::writeFile;
    // Only PRINT.ixi fails to write, so the set file and the guard copy are written.
    printset::SettingsSession::writeFile = [saved](const QString& p, const QByteArray& b) {
        return QFileInfo(p).fileName() == QLatin1String("PRINT.ixi") ? false : saved(p, b);
    };
    d.expect(QStringLiteral("『 設定1 』を保存しますか？"), 7)
        .expect(QStringLiteral("設定ファイルを保存できませんでした。\r\n\r\n[ ") + folder.file("PRINT.ixi") + QStringLiteral(" ]"))
        .expect(QStringLiteral("設定ファイルの登録に失敗した可能性があります。\r\n前回の設定を復旧します。\r\n\r\n但し、現在の入力中の設定はクリアされます。\r\n復旧を実行する"),
                6)
        .expect(QStringLiteral("読込みました。"));
    click(w->toolButton(QStringLiteral("登録")));
    printset::SettingsSession::writeFile = saved;
    EXPECT_EQ(edit(*w, "K_NAME")->text(), "A社");
    // The guard copy stays after recovery, until a register succeeds.
    EXPECT_TRUE(QFileInfo::exists(folder.file("PRINT.BAK")));
}

TEST_F(SettingsWindowTest, FiscalYearRegistration) {
    ScriptedDialogs d;
    auto w = open();
    w->tabs()->setCurrentIndex(5);
    w->DTP_BEGIN->setDate(QDate(2024, 4, 15));
    QPushButton* b = w->findChild<QPushButton*>(QStringLiteral("SpeedButton20"));
    // A fiscal start is already registered, so a warning comes first. Answering 7 changes nothing:
    // one row, and no callback.
    d.expect(QStringLiteral("途中で変更すると開始残高・請求開始残高の調整が必要になる場合があります。\r\n\r\n変更しますか？"), 7);
    click(b);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM kaisi_date")), "1");
    EXPECT_EQ(registered, 0);
    run(QStringLiteral("UPDATE kaisi_date SET date=0"));
    kaisiNg = true;
    // With no start registered there is no warning. The 15th is moved to the 1st with a message,
    // and the single row is updated in place.
    d.expect(QStringLiteral("開始日付は１日からです。\r\n\r\n１日に変更しました。")).expect(kSaved);
    click(b);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM kaisi_date")), "1");
    EXPECT_EQ(scalar(QStringLiteral("SELECT date FROM kaisi_date")).toLongLong(), daynum::fromDate(QDate(2024, 4, 1)));
    EXPECT_EQ(registered, daynum::fromDate(QDate(2024, 4, 1)));
    EXPECT_FALSE(kaisiNg);
    EXPECT_EQ(w->DTP_BEGIN->date(), QDate(2024, 4, 1));
    EXPECT_EQ(w->DTP_END->text(), "2025/03/31");
    // Keys typed into the date are refused.
    click(w->DTP_BEGIN);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2030"));
    EXPECT_EQ(w->DTP_BEGIN->date(), QDate(2024, 4, 1));
    // allowAll lets the dialogs that come after the scripted ones pass, such as those at close.
    d.allowAll(7);
}

TEST_F(SettingsWindowTest, ColourFontAndBitmapPickers) {
    ScriptedDialogs d;
    auto w = open();
    w->tabs()->setCurrentIndex(3);
    // The pickers are static hooks shared by all windows. They are saved here and put back at the
    // end.
    auto savedColour = TSetHanyou::chooseColour;
    auto savedFont = TSetHanyou::chooseFont;
    auto savedBitmap = TSetHanyou::chooseBitmap;
    int offered = -1;
    TSetHanyou::chooseColour = [&](int initial) -> std::optional<int> {
        offered = initial;
        return 255;
    };
    // A white swatch opens the dialog on black.
    w->control("SEQ_IRO")->setProperty("colour", 16777215);
    d.expect(QStringLiteral("印刷時の請求書の色を設定します。"), 6);
    click(w->findChild<QPushButton*>(QStringLiteral("SEQ_IRO_BTN")));
    EXPECT_EQ(offered, 0);
    EXPECT_EQ(w->control("SEQ_IRO")->property("colour").toInt(), 255);
    // Answering 7 leaves NOHIN_IRO at 32768.
    d.expect(QStringLiteral("印刷時の納品書の色を設定します。"), 7);
    click(w->findChild<QPushButton*>(QStringLiteral("NOHIN_IRO_BTN")));
    EXPECT_EQ(w->control("NOHIN_IRO")->property("colour").toInt(), 32768);

    QString askedFace;
    int askedSize = 0;
    TSetHanyou::chooseFont = [&](const QString& f, int s) -> std::optional<std::pair<QString, int>> {
        askedFace = f;
        askedSize = s;
        return std::make_pair(QStringLiteral("IPAGothic"), 11);
    };
    // The font button is found by its text. The picker receives the current DATA_SIZE of 12, and
    // its result fills both edits.
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("データ文字フォント")) click(b);
    EXPECT_EQ(askedSize, 12);
    EXPECT_EQ(edit(*w, "DATA_FONT")->text(), "IPAGothic");
    EXPECT_EQ(edit(*w, "DATA_SIZE")->text(), "11");

    w->tabs()->setCurrentIndex(0);
    // Clicking the logo box opens the bitmap picker. Answering 6 on Label91 empties the box.
    TSetHanyou::chooseBitmap = [](const QString&) { return QStringLiteral("/tmp/logo.bmp"); };
    click(edit(*w, "LOGO_NAME"));
    EXPECT_EQ(edit(*w, "LOGO_NAME")->text(), "/tmp/logo.bmp");
    d.expect(QStringLiteral("ロゴマークを印刷しないようにします。"), 6);
    click(w->findChild<QLabel*>(QStringLiteral("Label91")));
    EXPECT_EQ(edit(*w, "LOGO_NAME")->text(), "");
    TSetHanyou::chooseColour = savedColour;
    TSetHanyou::chooseFont = savedFont;
    TSetHanyou::chooseBitmap = savedBitmap;
    d.allowAll(7);
}

// Width 40 and 5000 both give 1024, while 700 is kept. Height 600 is kept and 2000 becomes 740.
TEST_F(SettingsWindowTest, SizeFromSetIxi) {
    const struct {
        const char* width;
        const char* height;
        QSize size;
    } cases[] = {
        {"40", "600", QSize(1024, 600)},
        {"5000", "600", QSize(1024, 600)},
        {"700", "2000", QSize(700, 740)},
    };
    for (const auto& c : cases) {
        put(QStringLiteral("SET.ixi"), {QStringLiteral("[WIDTH]=") + QString::fromUtf8(c.width),
                                        QStringLiteral("[HEIGHT]=") + QString::fromUtf8(c.height)});
        // The window is never shown here: its size is already set after construction.
        TSetHanyou w(setup());
        EXPECT_EQ(w.size(), c.size) << c.width;
    }
}

TEST_F(SettingsWindowTest, WebSiteAsksFirst) {
    ScriptedDialogs d;
    auto w = open();
    // Answering 7 opens nothing. Answering 6 passes Setup.website to openUrl.
    d.expect(QStringLiteral("Kelvanto株式会社のホームページを開きますか？"), 7);
    click(w->toolButton(QStringLiteral("WebSite")));
    EXPECT_TRUE(opened.isEmpty());
    d.expect(QStringLiteral("Kelvanto株式会社のホームページを開きますか？"), 6);
    click(w->toolButton(QStringLiteral("WebSite")));
    EXPECT_EQ(opened, QUrl(QStringLiteral("https://example.invalid/")));
    d.allowAll(7);
}

TEST_F(SettingsWindowTest, ClassNameEditor) {
    QStringList majors;
    for (int i = 1; i <= 25; ++i) majors << QStringLiteral("大%1").arg(i);
    // Twenty-five major names, more than the editor's 20 buttons.
    ASSERT_TRUE(files::writeLines(folder.file("BUMON0.LST"), majors));
    ASSERT_TRUE(files::writeLines(folder.file("BUMON2.LST"), {QStringLiteral("小A")}));
    ScriptedDialogs d;
    auto w = open();
    ClassNameEditor* e = w->classEditor;
    // The first activation stored the major list, which was unchanged: its last lines survive.
    EXPECT_EQ(files::readLines(folder.file("BUMON0.LST")).size(), 25);
    EXPECT_TRUE(e->SpeedButton2->isChecked());
    EXPECT_EQ(e->BUMON(1)->text(), "大1");
    EXPECT_EQ(e->BUMON(20)->text(), "大20");
    w->tabs()->setCurrentIndex(2);
    // The memo holds only the 20 names the buttons show.
    EXPECT_EQ(e->BUMON_MEMO->toPlainText().split('\n').size(), 20);
    // Changing a major name and turning to minor list 2 stores the major list.
    e->BUMON_MEMO->moveCursor(QTextCursor::End);
    click(e->BUMON_MEMO);
    // Ctrl+End puts the cursor at the end of the last line, so the X is added to 大20.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("X"));
    click(e->BUMON(2));
    EXPECT_EQ(e->BUNRUI_EDIT_NO, 2);
    // Storing from the memo writes 20 lines, so names 21 to 25 are gone.
    EXPECT_EQ(files::readLines(folder.file("BUMON0.LST")).size(), 20);
    EXPECT_EQ(files::readLines(folder.file("BUMON0.LST")).last(), "大20X");
    EXPECT_EQ(e->BUMON(20)->text(), "大20X");
    EXPECT_EQ(e->BUMON_MEMO->toPlainText(), "小A");
    // 閉じる stores the minor list (one line: changed) and puts the memo away.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("B"));
    click(e->SpeedButton3);
    EXPECT_EQ(files::readLines(folder.file("BUMON2.LST")), (QStringList{"B小A"}));
    EXPECT_TRUE(e->BUMON_MEMO->isHidden());
    EXPECT_EQ(e->BUMON(20)->text(), "大20X");
    d.allowAll(7);
}

TEST_F(SettingsWindowTest, RegisteringStoresTheOpenClassList) {
    ScriptedDialogs d;
    auto w = open();
    // A missing major list was written, empty, at the first activation.
    EXPECT_EQ(read("BUMON0.LST"), "");
    w->tabs()->setCurrentIndex(2);
    click(w->classEditor->BUMON(5));
    click(w->classEditor->BUMON_MEMO);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("neji"));
    d.expect(QStringLiteral("『 設定1 』を保存しますか？"), 7).expect(kSaved);
    click(w->toolButton(QStringLiteral("登録")));
    EXPECT_EQ(files::readLines(folder.file("BUMON5.LST")), (QStringList{"neji"}));
    // Registering stores the open minor list from the memo and closes it, setting BUNRUI_EDIT_NO
    // back to 0.
    EXPECT_EQ(w->classEditor->BUNRUI_EDIT_NO, 0);
    d.allowAll(7);
}

// Opened as a user opens it: typing starts in the first box of the first tab, and at the
// default size (the slip window's 1024 pixels) every tab shows all its controls, nothing cut
// at the right edge; a narrower window scrolls to what it cannot show.
TEST_F(SettingsWindowTest, OpensOnTheFirstBoxAndEveryTabFitsTheWindow) {
    // 1024 is the default width, at which everything must fit. At 800 the window must scroll
    // instead.
    for (int slipWidth : {1024, 800}) {
        TSetHanyou::Setup s = setup();
        s.slipWindow = QRect(10, 20, slipWidth, 700);
        ScriptedDialogs none;
        TSetHanyou w(s);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        // Waits until the work done on activation has finished, since focus moves to TEXT1 only
        // after it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.activated(); }, 60000));
        EXPECT_EQ(QApplication::focusWidget(), w.control(QStringLiteral("TEXT1"))) << slipWidth;
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
        EXPECT_EQ(edit(w, "TEXT1")->text(), "abc");
        for (int i = 0; i < w.tabs()->count(); ++i) {
            w.tabs()->setCurrentIndex(i);
            QApplication::processEvents();
            auto* area = qobject_cast<QScrollArea*>(w.tabs()->widget(i));
            if (!area) continue;  // the class-name editor lays itself out
            const QRect seen = area->viewport()->rect();
            QStringList beyond;
            for (QWidget* c : area->widget()->findChildren<QWidget*>()) {
                if (!c->isVisible()) continue;
                // Maps each visible child into the viewport's coordinates so its right edge can be
                // compared with the viewport's.
                const QRect r(c->mapTo(area->viewport(), QPoint(0, 0)), c->size());
                if (r.right() > seen.right()) beyond << c->objectName() + QLatin1Char('/') + c->metaObject()->className();
            }
            if (slipWidth == 1024) {
                EXPECT_EQ(beyond.join(QLatin1Char(' ')).toStdString(), "") << "tab " << i;
                EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << "tab " << i;
            } else {
                // At 800 the scroll bar must show exactly when some control lies beyond the right
                // edge.
                EXPECT_EQ(area->horizontalScrollBar()->isVisible(), !beyond.isEmpty()) << "tab " << i;
            }
        }
    }
}
