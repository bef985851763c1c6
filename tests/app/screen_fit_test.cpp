// Every window of the program on a small screen (1024 x 768) and a large one (1280 x 1024), at
// the default and at the largest grid font: the program started as main() starts it, each
// window opened by its button on the slip window. A window's whole frame, its close box
// included, lies on the work area, and no window asks for more than the work area holds.
// The screens are the offscreen platform's, given to this test binary started again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QTemporaryDir>
#include <QLayout>
#include <QStyleOptionComboBox>
#include <QScreen>
#include <QInputMethodEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <functional>

#include "admin/history_window.h"
#include "admin/item_search_window.h"
#include "admin/parts_window.h"
#include "admin/settings_window.h"
#include "app/program.h"
#include "app/zepharo.h"
#include "child_processes.h"
#include "painted_ink.h"
#include "painted_text.h"
#include "controls/fit_width.h"
#include "controls/aligned_edits.h"
#include "controls/grid_painters.h"
#include "controls/grid_view.h"
#include "controls/sa_num_edit.h"
#include "platform/geometry_file.h"
#include "platform/printer_access.h"
#include "platform/printer_access_fake.h"
#include "platform/string_grid.h"
#include "platform/windows.h"
#include "print/preview.h"
#include "receivables/moto_window.h"
#include "receivables/nyukin_window.h"
#include "reports/syuukei2_window.h"
#include "reports/syuukei_window.h"
#include "scripted_dialogs.h"
#include "slip/customer_list_window.h"
#include "slip/fifty_index_window.h"
#include "slip/sales_list_window.h"
#include "slip/slip_grid.h"
#include "statements/seq_window.h"
#include "temp_folder.h"

using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

const char kScreenVar[] = "ZEPH_SCREEN_FIT_CHILD";

QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QRect globalRect(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

void clickOn(QWidget* control) {
    ASSERT_NE(control, nullptr);
    QWidget* top = control->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, control->mapTo(top, control->rect().center()));
}

// The window lies wholly on the work area and asks for no more than it holds.
void expectOnWorkArea(const QWidget* w, const QString& what) {
    ASSERT_NE(w, nullptr) << what.toStdString();
    const QRect area = windows::workAreaOf(w);
    const QRect frame = w->frameGeometry();
    const QSize margins = frame.size() - w->size();
    std::printf("%s: frame %s, client %dx%d, least %dx%d\n", qPrintable(what), qPrintable(rectText(frame)), w->width(),
                w->height(), w->minimumWidth(), w->minimumHeight());
    EXPECT_TRUE(w->isVisible()) << what.toStdString();
    EXPECT_TRUE(area.contains(frame)) << what.toStdString() << ": frame " << rectText(frame).toStdString() << " on "
                                      << rectText(area).toStdString();
    EXPECT_LE(w->minimumWidth() + margins.width(), area.width()) << what.toStdString();
    EXPECT_LE(w->minimumHeight() + margins.height(), area.height()) << what.toStdString();
}

// A control of a window shown whole on the work area.
void expectControlOnWorkArea(const QWidget* c, const QString& what) {
    ASSERT_NE(c, nullptr) << what.toStdString();
    const QRect area = windows::workAreaOf(c->window());
    EXPECT_TRUE(c->isVisible()) << what.toStdString();
    EXPECT_TRUE(area.contains(globalRect(c))) << what.toStdString() << ": " << rectText(globalRect(c)).toStdString();
    EXPECT_TRUE(c->window()->rect().contains(QRect(c->mapTo(c->window(), QPoint(0, 0)), c->size())))
        << what.toStdString() << " cut by its window";
}

QString controlName(const QWidget* c) {
    QString name = c->objectName().isEmpty() ? QString::fromLatin1(c->metaObject()->className()) : c->objectName();
    if (const auto* b = qobject_cast<const QAbstractButton*>(c); b && !b->text().isEmpty()) name += QLatin1Char(' ') + b->text();
    if (const auto* l = qobject_cast<const QLabel*>(c); l && !l->text().isEmpty()) name += QLatin1Char(' ') + l->text();
    return name;
}

// Every control the window shows lies whole inside its client area and inside each of the
// controls that hold it (a parent cuts off what lies past its edge). What a scrolled view holds
// in its viewport scrolls, and is left out.
void expectControlsInside(QWidget* w, const QString& what) {
    ASSERT_NE(w, nullptr) << what.toStdString();
    int checked = 0;
    for (QWidget* c : w->findChildren<QWidget*>()) {
        if (c->isWindow() || !c->isVisible() || c->size().isEmpty()) continue;
        bool scrolls = false;
        for (QWidget* p = c->parentWidget(); p && p != w && !scrolls; p = p->parentWidget()) {
            const auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
            scrolls = area && area->viewport() == p;
        }
        if (scrolls) continue;
        ++checked;
        const QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
        EXPECT_TRUE(w->rect().contains(r)) << what.toStdString() << ": " << controlName(c).toStdString() << " at "
                                           << rectText(r).toStdString() << " outside its window's "
                                           << rectText(w->rect()).toStdString();
        const QWidget* parent = c->parentWidget();
        if (parent != w)
            EXPECT_TRUE(parent->rect().contains(c->geometry()))
                << what.toStdString() << ": " << controlName(c).toStdString() << " at " << rectText(c->geometry()).toStdString()
                << " cut by " << controlName(parent).toStdString() << " " << rectText(parent->rect()).toStdString();
    }
    EXPECT_GT(checked, 0) << what.toStdString();
}

// A status bar panel shows its text whole: the text as wide as it is between the panel's frame
// and margins at most.
void expectPanelWhole(QLabel* p, const QString& what) {
    const QRect room = p->contentsRect().adjusted(p->margin(), 0, -p->margin(), 0);
    EXPECT_LE(p->fontMetrics().horizontalAdvance(p->text()), room.width())
        << what.toStdString() << ": \"" << p->text().toStdString() << "\" in " << p->width() << " px";
}

// Waits until the window stands: shown, exposed and placed by the program's keeper.
bool standing(QWidget* w) {
    if (!w || !QTest::qWaitFor([w] { return w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed(); }, 60000))
        return false;
    for (int i = 0; i < 5; ++i) QTest::qWait(20);
    return true;
}

// Opens a modal window by a click on `button`, checks it once it stands and closes it.
void checkModal(QWidget* button, const std::function<QWidget*()>& find, const std::function<void(QWidget*)>& check) {
    int ticks = 0;
    bool checked = false;
    QTimer t;
    t.setInterval(20);
    QObject::connect(&t, &QTimer::timeout, [&] {
        QWidget* w = find();
        if (!w || !w->isVisible() || !w->windowHandle() || !w->windowHandle()->isExposed()) return;
        if (++ticks < 5 || checked) return;
        checked = true;
        check(w);
        w->close();
    });
    t.start();
    clickOn(button);
    t.stop();
    EXPECT_TRUE(checked);
}

// The item search as a user opens it: `text` typed into the slip grid's text editor on 品名,
// then Alt.
void openItemSearch(TZEPHARO* m, const QString& text) {
    m->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(m));
    m->SG1->setCurrent(2, 1);
    m->slipGrid->GridTakeFocus();
    QApplication::processEvents();
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QApplication::sendEvent(m->slipGrid->Edit1, &typed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Alt);
}

// A customer picked with Enter in the customer list that a window's 顧客 button opens.
void pickCustomer(TZEPHARO* m, QWidget* customerButton, const QString& code) {
    clickOn(customerButton);
    TFKOKYAKU* list = m->FKOKYAKU;
    ASSERT_TRUE(standing(list));
    int row = -1;
    for (int r = 1; r < list->SG_K->RowCount(); ++r)
        if (list->SG_K->cell(0, r) == code) row = r;
    ASSERT_GT(row, 0);
    list->SG_KView->SelectCell(1, row);
    list->SG_KView->setFocus();
    QApplication::setActiveWindow(list);
    QTest::keyClick(list->SG_KView, Qt::Key_Return);
    QTest::qWait(50);
}

// The program's start on a settings folder whose fiscal year began on the 1st of April before
// today, with its statement window last closed on a screen larger than this one.
struct Program {
    TempFolder folder;
    std::unique_ptr<TZEPHARO> main;
    std::unique_ptr<PrinterAccess> savedPrinter;

    explicit Program(int gridFontSize) {
        {
            ScriptedDialogs d;
            d.expectAny().expectAny(6);
            TZEPHARO w(folder.path());
            const QDate today = QDate::currentDate();
            const QDate start(today.month() >= 4 ? today.year() : today.year() - 1, 4, 1);
            EXPECT_EQ(w.gateway().SQL_EXE(QStringLiteral("UPDATE kaisi_date SET date=%1").arg(QDate(1899, 12, 30).daysTo(start))), 1);
        }
        geometryfile::write(folder.path(), QStringLiteral("SEQ.ixi"), {20, 30, 1200, 999, 1100, 700});
        savedPrinter = printer::setCurrent(std::make_unique<FakePrinter>());
        main.reset(program::start(folder.path()));
        EXPECT_TRUE(standing(main.get()));
        const int steps = gridFontSize - main->slipGrid->SG1View->font().pointSize();
        for (int i = 0; i < steps; ++i) main->changeFontSize(+1);
        EXPECT_EQ(main->slipGrid->SG1View->font().pointSize(), gridFontSize);
        QTest::qWait(50);
    }
    // A statement on the program's database.
    void run(const QString& sql) { ASSERT_EQ(main->gateway().SQL_EXE(sql), 1) << sql.toStdString(); }
    // A customer with an opening balance: closing on the 31st, taxed per slip.
    void customer(int code, const char* reading, const char* name, qint64 opening) {
        run(QStringLiteral("INSERT INTO kokyaku (kcode, del, furi, kname1, kname2, zip, add1, add2, keisyou, tantou, tel, fax, "
                           "hasuu, zeisyori, sime, kzan, szan, kaisi, ikatu, mei_prn, kmail) VALUES(%1, '', '%2', '%3', '', '', "
                           "'', '', '様', '', '', '', 0, 0, 31, 0, %4, 0, '', '', '')")
                .arg(code)
                .arg(QString::fromUtf8(reading), QString::fromUtf8(name))
                .arg(opening));
    }
    ~Program() {
        main->END_FLG = true;
        main->hide();
        main.reset();
        printer::setCurrent(std::move(savedPrinter));
    }
};

class ScreenFitChild : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty(kScreenVar)) GTEST_SKIP() << "started only as a child process";
        program::setUp(*qApp);
        screen_ = QGuiApplication::primaryScreen()->availableGeometry().size();
    }
    void TearDown() override {
        ScriptedDialogs::installStrictDefault();
        qApp->setQuitOnLastWindowClosed(true);
        windows::keepWindowsOnWorkArea(false);
    }
    QString where(int font) const {
        return QStringLiteral("%1x%2 at grid font %3").arg(screen_.width()).arg(screen_.height()).arg(font);
    }
    QSize screen_;
};

}  // namespace

// The work windows that stand in for the slip window, opened by its tool buttons; the statement
// window also after a SEQ.ixi written on a larger screen.
TEST_F(ScreenFitChild, WorkWindowsFitTheWorkArea) {
    for (int font : {9, 21}) {
        SCOPED_TRACE(where(font).toStdString());
        Program p(font);
        TZEPHARO* m = p.main.get();
        expectOnWorkArea(m, QStringLiteral("slip window ") + where(font));
        expectControlsInside(m, QStringLiteral("slip window ") + where(font));

        clickOn(m->speedButton(QStringLiteral("SpeedButton111")));
        ASSERT_TRUE(standing(m->SEQ));
        TSEQ* seq = m->SEQ;
        expectOnWorkArea(seq, QStringLiteral("statement window ") + where(font));
        expectControlsInside(seq, QStringLiteral("statement window ") + where(font));
        expectControlOnWorkArea(seq->DTP2, QStringLiteral("the own date range's To-picker"));
        expectControlOnWorkArea(seq->DTP6, QStringLiteral("the issue date picker"));
        expectControlOnWorkArea(seq->SpeedButton1, QStringLiteral("前回データ"));
        expectControlOnWorkArea(seq->KURI_CHK, QStringLiteral("繰越OFF"));
        expectControlOnWorkArea(seq->StatusBar1, QStringLiteral("the status bar"));
        expectControlOnWorkArea(seq->SG0View->verticalScrollBar(), QStringLiteral("the grid's scroll bar"));
        seq->close();
        ASSERT_TRUE(standing(m));

        struct Work {
            const char* what;
            const char* button;
            std::function<QWidget*()> window;
        } const works[] = {
            {"入金", "SpeedButton29", [m] { return static_cast<QWidget*>(m->NYUKIN); }},
            {"元帳", "SpeedButton14", [m] { return static_cast<QWidget*>(m->MOTO); }},
            {"集計", "SpeedButton19", [m] { return static_cast<QWidget*>(m->SYUUKEI2); }},
            {"年間", "SpeedButton13", [m] { return static_cast<QWidget*>(m->SYUUKEI); }},
        };
        for (const Work& w : works) {
            clickOn(m->speedButton(QString::fromLatin1(w.button)));
            ASSERT_TRUE(standing(w.window())) << w.what;
            expectOnWorkArea(w.window(), QString::fromUtf8(w.what) + QLatin1Char(' ') + where(font));
            expectControlsInside(w.window(), QString::fromUtf8(w.what) + QLatin1Char(' ') + where(font));
            w.window()->close();
            ASSERT_TRUE(standing(m)) << w.what;
        }
        clickOn(m->speedButton(QStringLiteral("SpeedButton23")));
        ASSERT_TRUE(standing(m->FBUHIN));
        expectOnWorkArea(m->FBUHIN, QStringLiteral("parts window ") + where(font));
        expectControlsInside(m->FBUHIN, QStringLiteral("parts window ") + where(font));
        m->FBUHIN->close();
    }
}

// The preview window opens maximised on the work area: its close box on the screen, its
// status bar panels narrower where the screen is narrower than the panels together.
TEST_F(ScreenFitChild, ThePreviewWindowFitsTheWorkArea) {
    for (int font : {9, 21}) {
        SCOPED_TRACE(where(font).toStdString());
        Program p(font);
        TZEPHARO* m = p.main.get();
        m->NAME1->setText(QStringLiteral("山田商店"));
        m->KEISYOU->setEditText(QStringLiteral("様"));
        m->SG1->setCell(2, 1, QStringLiteral("品1"));
        m->SG1->setCell(5, 1, QStringLiteral("1"));
        m->SG1->setCell(7, 1, QStringLiteral("100"));
        m->NOUHIN->setChecked(true);
        checkModal(
            m->speedButton(QStringLiteral("SpeedButton30")), [] { return static_cast<QWidget*>(preview::PREV()); },
            [this, font](QWidget* w) {
                auto* prev = static_cast<TPREV*>(w);
                expectOnWorkArea(prev, QStringLiteral("preview window ") + where(font));
                expectControlsInside(prev, QStringLiteral("preview window ") + where(font));
                expectPanelWhole(prev->statusPanels[1], QStringLiteral("the preview's date"));
                EXPECT_TRUE(prev->windowState() & Qt::WindowMaximized);
                expectControlOnWorkArea(prev->StatusBar1, QStringLiteral("the preview's status bar"));
                expectControlOnWorkArea(prev->ScrollBox1, QStringLiteral("the page's scroll box"));
                // The panels keep their widths where the screen has room for them.
                const int widths[] = {30, 150, 170, 170, 250, 170, 170, 50};
                int total = 0;
                for (int i = 0; i < 8; ++i) total += widths[i] + prev->StatusBar1->layout()->spacing();
                for (int i = 0; i < 8; ++i) {
                    EXPECT_LE(prev->statusPanels[i]->width(), widths[i]) << i;
                    if (total < prev->StatusBar1->width() - 20) EXPECT_EQ(prev->statusPanels[i]->width(), widths[i]) << i;
                }
                // With a larger system font the date keeps its weekday: the panels to its right
                // that hold nothing, or less than their widths, give the room.
                QFont larger = prev->StatusBar1->font();
                larger.setPointSize(13);
                prev->StatusBar1->setFont(larger);
                QTest::qWait(50);
                ASSERT_GT(prev->statusPanels[1]->fontMetrics().horizontalAdvance(prev->statusPanels[1]->text()), 150);
                expectPanelWhole(prev->statusPanels[1], QStringLiteral("the preview's date at 13 points ") + where(font));
                expectControlsInside(prev, QStringLiteral("preview window at 13 points ") + where(font));
            });
    }
}

// The slip window's header at the largest grid font (header fields at 11 points): the
// honorific box shows 様 and 御中 at the header's size, the opening-balance date box holds a
// whole date with its date button at its right edge, the FAX box a whole telephone number and
// the balances their amounts; no header field covers another.
TEST_F(ScreenFitChild, TheSlipHeaderAtTheLargestFont) {
    Program p(21);
    TZEPHARO* m = p.main.get();
    for (QWidget* f : std::initializer_list<QWidget*>{m->KEISYOU, m->KAISIBI, m->NAME1, m->SZAN})
        EXPECT_EQ(f->font().pointSize(), 11) << f->objectName().toStdString();
    m->KAISIBI->setText(QStringLiteral("2026/12/14"));
    EXPECT_GE(m->KAISIBI->width(), fitwidth::fieldWidthFor(m->KAISIBI, QStringLiteral("2026/12/14")));
    EXPECT_EQ(m->DTP5->geometry().left(), m->KAISIBI->geometry().right() + 1);
    EXPECT_EQ(m->DTP5->height(), m->KAISIBI->height());
    QStyleOptionComboBox opt;
    opt.initFrom(m->KEISYOU);
    opt.editable = true;
    const QRect text = m->KEISYOU->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, m->KEISYOU);
    EXPECT_GE(text.width(), m->KEISYOU->fontMetrics().horizontalAdvance(QStringLiteral("御中")));
    // A telephone number in the FAX box, whose right edge stays before the tax column.
    m->FAX->setText(QStringLiteral("096-6179-9222"));
    EXPECT_GE(m->FAX->width(), fitwidth::fieldWidthFor(m->FAX, m->FAX->text()));
    EXPECT_EQ(m->FAX->geometry().right(), 360 + 115 - 1);
    // The balances keep the room beside a nine-digit amount that they have at the default size.
    QFont defaultFont = m->KZAN->font();
    defaultFont.setPointSize(9);
    const QString amount = QStringLiteral("123,456,789");
    for (TSaNumEdit* box : {m->KZAN, m->SZAN}) {
        EXPECT_GE(box->width() - box->fontMetrics().horizontalAdvance(amount), 83 - QFontMetrics(defaultFont).horizontalAdvance(amount));
        // and draw the widest nine-digit amount whole at the header's size.
        box->setText(QStringLiteral("999999999"));
        EXPECT_EQ(box->Image(), QStringLiteral("999,999,999"));
        EXPECT_EQ(box->DrawnFont(), box->font()) << box->objectName().toStdString();
        const testsupport::Ink ink = testsupport::inkIn(box->grab().toImage(), box->ClientRect(), box->Color());
        EXPECT_GT(ink.left, box->ClientRect().left()) << box->objectName().toStdString() << ": cut at its start";
    }
    // Side by side in the header's rows: none overlaps another.
    const QList<QWidget*> header = {m->NAME1, m->KEISYOU, m->Tel, m->FAX, m->findChild<QLabel*>(QStringLiteral("faxCaption")),
                                    m->KZAN, m->SZAN, m->KAISIBI, m->DTP5};
    for (QWidget* a : header) {
        ASSERT_NE(a, nullptr);
        expectControlOnWorkArea(a, a->objectName());
        for (QWidget* b : header)
            if (a != b && a->parentWidget() == b->parentWidget())
                EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                    << a->objectName().toStdString() << " " << rectText(a->geometry()).toStdString() << " covers "
                    << b->objectName().toStdString() << " " << rectText(b->geometry()).toStdString();
    }
}

// The side windows the slip window opens, and its settings: every control inside its window.
TEST_F(ScreenFitChild, SideWindowsShowEveryControlInside) {
    for (int font : {9, 21}) {
        SCOPED_TRACE(where(font).toStdString());
        Program p(font);
        TZEPHARO* m = p.main.get();
        ScriptedDialogs d;
        d.allowAll(7);
        auto check = [&](QWidget* w, const char* what) {
            ASSERT_TRUE(standing(w)) << what;
            expectOnWorkArea(w, QString::fromUtf8(what) + QLatin1Char(' ') + where(font));
            expectControlsInside(w, QString::fromUtf8(what) + QLatin1Char(' ') + where(font));
            w->close();
            QTest::qWait(20);
        };
        clickOn(m->speedButton(QStringLiteral("SpeedButton25")));
        check(m->FKOKYAKU, "customer list");
        clickOn(m->speedButton(QStringLiteral("SpeedButton45")));
        check(m->salesList->FURIAGE(), "sales list");
        clickOn(m->speedButton(QStringLiteral("SpeedButton38")));
        check(m->F50ON, "50-sound index");
        m->KCODE->setText(QStringLiteral("1"));
        clickOn(m->speedButton(QStringLiteral("SpeedButton31")));
        check(m->FRIREKI, "customer history");
        openItemSearch(m, QStringLiteral("ボルト"));
        check(m->FKENSAKU, "item search");
        checkModal(
            m->speedButton(QStringLiteral("SpeedButton1")), [] { return QApplication::activeModalWidget(); },
            [this, font](QWidget* w) {
                expectOnWorkArea(w, QStringLiteral("settings window ") + where(font));
                expectControlsInside(w, QStringLiteral("settings window ") + where(font));
            });
    }
}

// The slip window's status bar with a ten-digit total: every figure whole, the panels beside
// it giving the room they have beyond their own texts.
TEST_F(ScreenFitChild, TheSlipWindowsFiguresWholeInItsStatusBar) {
    for (int font : {9, 21}) {
        SCOPED_TRACE(where(font).toStdString());
        Program p(font);
        TZEPHARO* m = p.main.get();
        m->SG1->setCell(2, 1, QStringLiteral("品1"));
        m->SG1->setCell(5, 1, QStringLiteral("1"));
        m->SG1->setCell(7, 1, QStringLiteral("2999999700"));
        m->Keisan();
        QTest::qWait(50);
        QStringList texts;
        for (QLabel* panel : m->statusPanels) {
            texts << panel->text();
            expectPanelWhole(panel, QStringLiteral("slip window's status bar ") + where(font));
        }
        EXPECT_TRUE(texts.contains(QStringLiteral("税込合計 = 3,149,999,685"))) << texts.join(QLatin1Char('|')).toStdString();
        expectControlsInside(m, QStringLiteral("slip window ") + where(font));
    }
}

// The statement window's amount boxes and its opening balance with month totals of 13 and 14
// characters (slips of nine- and ten-digit amounts, a ten-digit payment and opening balance):
// each figure drawn whole inside its box, its first ink off the box's left edge, at a size
// below the box's where the box's size would cut it; a customer of ordinary figures keeps the
// box's size. The customer is picked in the customer list the window's 顧客 button opens.
TEST_F(ScreenFitChild, TheStatementAmountsWhole) {
    for (int font : {9, 21}) {
        SCOPED_TRACE(where(font).toStdString());
        Program p(font);
        TZEPHARO* m = p.main.get();
        const qint64 today = QDate(1899, 12, 30).daysTo(QDate::currentDate());
        auto run = [&p](const QString& sql) { p.run(sql); };
        auto customer = [&p](int code, const char* reading, const char* name, qint64 opening) {
            p.customer(code, reading, name, opening);
        };
        auto slip = [&](int num, int code, const QList<qint64>& lines, qint64 tax) {
            qint64 total = 0;
            for (qint64 l : lines) total += l;
            run(QStringLiteral("INSERT INTO seq1 (num, del, date, hasuu, zeisyori, zeinuki, kazei, zei, zeikomi, genka, kcode, ikatu) "
                               "VALUES(%1, '', %2, 0, 0, %3, %3, %4, %5, 0, %6, '')")
                    .arg(num)
                    .arg(today)
                    .arg(total)
                    .arg(tax)
                    .arg(total + tax)
                    .arg(code));
            for (int i = 0; i < lines.size(); ++i)
                run(QStringLiteral("INSERT INTO seq2 (num, gyo, del, skcode, sdate, rui, hinmei, hikazei, sunpou, skazu, tani, tanka, "
                                   "gentan, skin, genka, ritu) VALUES(%1, %2, '', %3, %4, '', '品物', '', '', 1, '個', %5, 0, %5, 0, '')")
                        .arg(num)
                        .arg(i + 1)
                        .arg(code)
                        .arg(today)
                        .arg(lines[i]));
        };
        auto payment = [&](int num, int code, qint64 amount) {
            run(QStringLiteral("INSERT INTO newkin (num, del, nkcode, nkname, ndate, nkin, n_code, n_name, kijitu, biko) "
                               "VALUES(%1, '', %2, '', %3, %4, 1, '', 0, '')")
                    .arg(num)
                    .arg(code)
                    .arg(today)
                    .arg(amount));
        };
        customer(1001, "ｱｱｱ", "青木商店", 3150228774LL);
        slip(1, 1001, {999999900LL, 1999999800LL}, 299999970LL);
        payment(1, 1001, 1195475342LL);
        // The widest figures the boxes hold (twelve digits): wider than the boxes at every size.
        customer(1003, "ｳｳｳ", "上田商店", 987654321098LL);
        slip(3, 1003, QList<qint64>(12, 9999999999LL), 11999999998LL);
        payment(3, 1003, 123456789012LL);
        customer(1002, "ｲｲｲ", "井上商店", 1200);
        slip(2, 1002, {10000}, 1000);
        payment(2, 1002, 500);

        clickOn(m->speedButton(QStringLiteral("SpeedButton111")));
        ASSERT_TRUE(standing(m->SEQ));
        TSEQ* seq = m->SEQ;
        auto pick = [&](const QString& code) {
            pickCustomer(m, seq->SpeedButton111, code);
            ASSERT_EQ(seq->KCODE->text(), code);
        };
        const QList<TSaNumEdit*> boxes = QList<TSaNumEdit*>{seq->SZAN} + seq->KIN;
        auto expectWhole = [&](const QStringList& shown, bool smaller) {
            for (int i = 0; i < boxes.size(); ++i) {
                TSaNumEdit* box = boxes[i];
                const QString what = (i == 0 ? QStringLiteral("開始請求残高") : box->objectName()) + QLatin1Char(' ') + box->Image();
                EXPECT_EQ(box->Image(), shown[i]) << what.toStdString();
                const QRect client = box->ClientRect();
                const testsupport::Ink ink = testsupport::inkIn(box->grab().toImage(), client, box->Color());
                std::printf("%s %s: %d px, ink %d..%d in %d..%d, %.1f of %d points\n", qPrintable(where(font)), qPrintable(what),
                            box->width(), ink.left, ink.right, client.left(), client.right(), box->DrawnFont().pointSizeF(),
                            box->font().pointSize());
                EXPECT_GT(ink.left, client.left()) << what.toStdString() << ": cut at its start";
                EXPECT_LT(ink.right, client.right() - 1) << what.toStdString();
                // Drawn in the box's size where that holds the figure, and smaller only where not.
                const QFontMetrics fm(box->font());
                const int needs = fm.horizontalAdvance(box->Image().mid(box->LeftMark().size())) + 1 +
                                  (box->LeftMark().isEmpty() ? 0 : fm.horizontalAdvance(ScreenText(box->LeftMark())) + 1);
                const bool fits = needs <= client.width() - box->RightMargin() - 2;
                EXPECT_EQ(box->DrawnFont() == box->font(), fits) << what.toStdString();
                if (!smaller) EXPECT_TRUE(fits) << what.toStdString();
            }
        };
        pick(QStringLiteral("1001"));
        expectWhole({QStringLiteral("3,150,228,774"), QStringLiteral("3,150,228,774"), QStringLiteral("1,195,475,342"),
                     QStringLiteral("1,954,753,432"), QStringLiteral("2,999,999,700"), QStringLiteral("299,999,970"),
                     QStringLiteral("\\5,254,753,102")},
                    true);
        auto smaller = [&] {
            int n = 0;
            for (TSaNumEdit* box : boxes) n += box->DrawnFont() != box->font();
            return n;
        };
        if (font == 21) EXPECT_GE(smaller(), 6) << "the month totals are wider than their boxes";
        pick(QStringLiteral("1003"));
        expectWhole({QStringLiteral("987,654,321,098"), QStringLiteral("987,654,321,098"), QStringLiteral("123,456,789,012"),
                     QStringLiteral("864,197,532,086"), QStringLiteral("119,999,999,988"), QStringLiteral("11,999,999,998"),
                     QStringLiteral("\\996,197,532,072")},
                    true);
        EXPECT_GE(smaller(), 5) << "the widest figures are wider than their boxes";
        pick(QStringLiteral("1002"));
        expectWhole({QStringLiteral("1,200"), QStringLiteral("1,200"), QStringLiteral("500"), QStringLiteral("700"),
                     QStringLiteral("10,000"), QStringLiteral("1,000"), QStringLiteral("\\11,700")},
                    false);
        seq->close();
        ASSERT_TRUE(standing(m));
    }
}

// A customer's slip of nine- and ten-digit figures with a discount, a 内税 slip and a payment
// due on a later day, in the windows that list them, opened as a user opens them: every
// figure of the customer history and the item search drawn whole in its cell with its sign
// (smaller where its column cannot hold it), and the ledger's note of the included tax and
// the payment's due date whole in their descriptions.
TEST_F(ScreenFitChild, TheHistorySearchAndLedgerShowTheirFiguresWhole) {
    for (int font : {9, 21}) {
        SCOPED_TRACE(where(font).toStdString());
        Program p(font);
        TZEPHARO* m = p.main.get();
        const qint64 today = QDate(1899, 12, 30).daysTo(QDate::currentDate());
        auto run = [&p](const QString& sql) { p.run(sql); };
        p.customer(1001, "ｱｱｱ", "青木商店", 0);
        run(QStringLiteral("INSERT INTO seq1 (num, del, date, hasuu, zeisyori, zeinuki, kazei, zei, zeikomi, genka, kcode, ikatu) "
                           "VALUES(1, '', %1, 0, 0, 2999949700, 2999949700, 149997485, 3149947185, 4800000000, 1001, '')")
                .arg(today));
        run(QStringLiteral("INSERT INTO seq1 (num, del, date, hasuu, zeisyori, zeinuki, kazei, zei, zeikomi, genka, kcode, ikatu) "
                           "VALUES(2, '', %1, 0, 1, 97000, 101850, 4850, 101850, 0, 1001, '')")
                .arg(today));
        // 品名, 数量, 単価, 原単価, 金額, 原価計 of slip 1, then the line of the 内税 slip.
        const QList<QStringList> lines = {
            {"大口A", "3", "999999900", "800000000", "2999999700", "2400000000"},
            {"大口B", "10", "300000000", "240000000", "3000000000", "2400000000"},
            {"大口値引", "10", "-300005000", "0", "-3000050000", "0"},
            {"大口内税", "1", "101850", "0", "101850", "0"},
        };
        for (int i = 0; i < lines.size(); ++i)
            run(QStringLiteral("INSERT INTO seq2 (num, gyo, del, skcode, sdate, rui, hinmei, hikazei, sunpou, skazu, tani, tanka, "
                               "gentan, skin, genka, ritu) VALUES(%1, %2, '', 1001, %3, '', '%4', '', '', %5, '個', %6, %7, %8, %9, '')")
                    .arg(i < 3 ? 1 : 2)
                    .arg(i < 3 ? i + 1 : 1)
                    .arg(today)
                    .arg(lines[i][0], lines[i][1], lines[i][2], lines[i][3], lines[i][4], lines[i][5]));
        run(QStringLiteral("INSERT INTO newkin (num, del, nkcode, nkname, ndate, nkin, n_code, n_name, kijitu, biko) "
                           "VALUES(1, '', 1001, '', %1, 5000, 1, '手形', %2, '')")
                .arg(today)
                .arg(today + 30));
        // The history: 顧客履歴 for the customer on the slip screen, newest slip first.
        m->KCODE->setText(QStringLiteral("1001"));
        clickOn(m->speedButton(QStringLiteral("SpeedButton31")));
        ASSERT_TRUE(standing(m->FRIREKI));
        TFRIREKI* history = m->FRIREKI;
        ASSERT_EQ(history->SGR->cell(3, 4), QStringLiteral("大口値引"));
        // The current row's box off the figures: a click on the row under them.
        GridView* hv = history->SGRView;
        QTest::mouseClick(history->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          hv->viewport()->mapTo(history, hv->CellRect(3, 5).center()));
        ASSERT_EQ(history->SGR->Row(), 5);
        testsupport::expectFiguresWhole(hv, {5, 7, 8, 9, 10},
                           {{"1", "101,850", "0", "101,850", "0"},
                            {"3", "999,999,900", "800,000,000", "2,999,999,700", "2,400,000,000"},
                            {"10", "300,000,000", "240,000,000", "3,000,000,000", "2,400,000,000"},
                            {"10", "-300,005,000", "0", "-3,000,050,000", "0"}});
        history->close();
        QTest::qWait(20);

        openItemSearch(m, QStringLiteral("大口"));
        ASSERT_TRUE(standing(m->FKENSAKU));
        TFKENSAKU* search = m->FKENSAKU;
        ASSERT_TRUE(QTest::qWaitFor([search] { return search->SGS->cell(2, 4) == QStringLiteral("大口内税"); }, 60000));
        GridView* sv = search->SGSView;
        QTest::mouseClick(search->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          sv->viewport()->mapTo(search, sv->CellRect(2, 5).center()));
        ASSERT_EQ(search->SGS->Row(), 5);
        testsupport::expectFiguresWhole(sv, {5, 6},
                           {{"999,999,900", "800,000,000"}, {"300,000,000", "240,000,000"}, {"-300,005,000", "0"}, {"101,850", "0"}});
        search->close();
        QTest::qWait(20);
        m->SG1->setCell(2, 1, QString());

        // The ledger: 元帳, the customer picked in the list its 顧客 button opens.
        clickOn(m->speedButton(QStringLiteral("SpeedButton14")));
        ASSERT_TRUE(standing(m->MOTO));
        TMOTO* moto = m->MOTO;
        pickCustomer(m, moto->toolButtons.value(QStringLiteral("顧客")), QStringLiteral("1001"));
        ASSERT_EQ(moto->KCODE->text(), QStringLiteral("1001"));
        const QString due = QStringLiteral("手形[ 期日: ") +
                            QDate(1899, 12, 30).addDays(today + 30).toString(QStringLiteral("yyyy年MM月dd日")) + QStringLiteral(" ]");
        for (const QString& note : {QStringLiteral("消　費　税　( 内税　4,850円 )"), due}) {
            SCOPED_TRACE(note.toStdString());
            int row = -1;
            for (int r = 1; r < moto->SG1->RowCount(); ++r)
                if (moto->SG1->cell(1, r).section(QChar(13), 0, 0) == note) row = r;
            ASSERT_GT(row, 0);
            moto->SG1View->MakeVisible(1, row);
            const QRect cell = moto->SG1View->CellRect(1, row);
            ASSERT_TRUE(moto->SG1View->viewport()->rect().contains(cell));
            const QList<testsupport::PaintedText> drawn =
                testsupport::linesIn(testsupport::paintedTexts(moto->SG1View->viewport()), cell);
            ASSERT_GE(drawn.size(), 1);
            EXPECT_EQ(drawn[0].text.toStdString(), note.toStdString());
            EXPECT_EQ(drawn[0].left(), cell.left() + 2);
            EXPECT_LE(drawn[0].right(), cell.left() + cell.width() - 2);
            std::printf("%s: %s in %.1f of %d points in %d px\n", qPrintable(where(font)), qPrintable(note),
                        drawn[0].font.pointSizeF(), moto->SG1View->font().pointSize(), cell.width());
        }
        moto->close();
        ASSERT_TRUE(standing(m));
    }
}

// Each screen: this binary started again on it, running the tests above.
TEST(ScreenFit, EveryWindowOnASmallAndALargeScreen) {
    // The platform reads the file's name as Latin-1: a folder named without the program's name.
    QTemporaryDir t(QDir::tempPath() + QStringLiteral("/screen-fit-XXXXXX"));
    ASSERT_TRUE(t.isValid());
    for (const QSize screen : {QSize(1024, 768), QSize(1280, 1024)}) {
        const QString config = t.filePath(QStringLiteral("screen%1.json").arg(screen.width()));
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("{\"screens\":[{\"name\":\"s\",\"x\":0,\"y\":0,\"width\":%1,\"height\":%2,"
                               "\"logicalDpi\":96,\"dpr\":1}]}")
                    .arg(screen.width())
                    .arg(screen.height())
                    .toUtf8());
        f.close();
        auto child = testsupport::startChild(QStringLiteral("ScreenFitChild.*"),
                                             {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config},
                                              {QString::fromLatin1(kScreenVar), QStringLiteral("1")}});
        ASSERT_TRUE(child->waitForFinished(300000));
        const QByteArray out = child->readAllStandardOutput() + child->readAllStandardError();
        EXPECT_EQ(child->exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("[  PASSED  ] 7 tests")) << out.toStdString();
    }
}
