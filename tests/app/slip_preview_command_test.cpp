// The slip window's preview button, clicked through the window: the layout of the row-count
// choice, the form No. 2 offer and its box, the 36-row question, the A5 box of the A5 modes;
// the logo, read beside the start and taken at the first preview.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include "app/zepharo.h"
#include "controls/aligned_edits.h"
#include "platform/cp932.h"
#include "platform/keyfile.h"
#include "platform/printer_access.h"
#include "platform/printer_access_fake.h"
#include "platform/string_grid.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

const QString kOffer = QStringLiteral("印刷行数が設定を超えましたので、様式２号で印刷します。");
const QString kUndated = QStringLiteral("「日付なし」で印刷します。");
const QString k36 = QStringLiteral("伝票(36行)を印刷します。");

struct Case {
    const char* name;
    int layout;                            // item of the row-count choice
    int rows;                              // lines filled, 品1 … 品N
    bool nouhin, hatyuu, seikyuu;          // kinds ticked
    bool nigou;                            // form No. 2 ticked before
    QStringList printIxi;                  // PRINT.ixi
    QList<QPair<QString, int>> dialogs;    // questions in order, with the answers
    int previews;                          // preview windows opened
    int pages;                             // pages recorded (-1: none recorded)
    bool nigouAfter, a5After;
    const char* lastText;                  // text on the last page; null: not checked
};

}  // namespace

TEST(SlipPreviewCommand, BranchesOfTheLayouts) {
    const Case cases[] = {
        {"5 rows", 0, 3, true, false, false, false, {}, {}, 1, 1, false, false, "品3"},
        {"5 rows, limit reached", 0, 5, true, false, false, false, {}, {}, 1, 1, false, false, "品5"},
        {"7 rows, two kinds on one page", 1, 7, true, false, true, false, {}, {}, 1, 1, false, false, "品7"},
        {"24 rows", 2, 3, true, false, false, false, {}, {}, 1, 1, false, false, "品3"},
        // Too many lines: form No. 2 is offered; its box is ticked for this preview only.
        {"offer accepted", 0, 6, true, false, false, false, {}, {{kOffer, 6}}, 1, 1, false, false, "品6"},
        {"offer declined", 0, 6, true, false, false, false, {}, {{kOffer, 7}}, 0, -1, false, false, nullptr},
        {"form No. 2 already ticked", 0, 6, true, false, false, true, {}, {}, 1, 1, true, false, "品6"},
        // Purchase orders never go to form No. 2: three row groups on two pages.
        {"purchase order, 12 lines", 0, 12, false, true, false, false, {}, {}, 1, 2, false, false, "品12"},
        // The 36-row layout asks its own question; refused, no preview opens.
        {"36 rows accepted", 3, 3, true, false, false, false, {}, {{k36, 6}}, 1, 1, false, false, "品3"},
        {"36 rows refused", 3, 3, true, false, false, false, {}, {{k36, 7}}, 0, -1, false, false, nullptr},
        // An A5 mode ticks the A5 box from the preview; one slip per page.
        {"A5 mode", 0, 3, true, false, true, false, {"[A5横]=1"}, {}, 1, 2, false, true, "品3"},
        {"A5 upright", 1, 3, true, false, false, false, {"[A5縦]=1"}, {}, 1, 1, false, true, "品3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder t;
        std::unique_ptr<TZEPHARO> w;
        {
            ScriptedDialogs d;
            d.expectAny().expectAny(6);
            w = std::make_unique<TZEPHARO>(t.path());
        }
        w->openSettingsWindow = [] {};
        w->FormActivate();
        auto fake = std::make_unique<FakePrinter>();
        FakePrinter* printer = fake.get();
        auto saved = printer::setCurrent(std::move(fake));
        QFile ixi(t.file("PRINT.ixi"));
        ASSERT_TRUE(ixi.open(QIODevice::WriteOnly));
        for (const QString& l : c.printIxi) ixi.write(cp932::encode(l + QStringLiteral("\r\n")));
        ixi.close();

        w->NAME1->setText(QStringLiteral("山田商店"));
        w->KEISYOU->setEditText(QStringLiteral("様"));
        for (int r = 1; r <= c.rows; ++r) {
            w->SG1->setCell(2, r, QStringLiteral("品%1").arg(r));
            w->SG1->setCell(5, r, QStringLiteral("1"));
            w->SG1->setCell(7, r, QStringLiteral("100"));
        }
        w->setPRN_S_index(c.layout);
        w->NOUHIN->setChecked(c.nouhin);
        w->HATYUU->setChecked(c.hatyuu);
        w->SEIKYUU->setChecked(c.seikyuu);
        w->NIGOU->setChecked(c.nigou);
        w->A5->setChecked(false);
        int previews = 0;
        int pagesShown = -1;
        w->showPreview = [&] {
            ++previews;
            pagesShown = w->PP1.PageCount();
        };
        w->resize(2600, 900);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        QToolButton* button = w->speedButton(QStringLiteral("SpeedButton30"));
        ASSERT_TRUE(button->isVisible());
        {
            ScriptedDialogs d;
            for (const auto& q : c.dialogs) d.expect(q.first, q.second);
            QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              button->mapTo(w.get(), button->rect().center()));
            QCoreApplication::processEvents();
            EXPECT_EQ(d.messages().size(), c.dialogs.size()) << d.messages().join('|').toStdString();
        }
        EXPECT_EQ(previews, c.previews);
        EXPECT_EQ(w->PRN_CANCEL, c.previews == 0);
        if (c.pages >= 0) {
            EXPECT_EQ(pagesShown, c.pages);
        } else {
            EXPECT_EQ(w->PP1.PageCount(), 0);
        }
        EXPECT_EQ(w->NIGOU->isChecked(), c.nigouAfter);
        EXPECT_EQ(w->A5->isChecked(), c.a5After);
        EXPECT_EQ(keyfile::INI_IN(t.path(), "PREV_SENDER.ixi", "[]="), QStringLiteral("ROOT"));
        EXPECT_EQ(printer->jobsBegun, 0);
        if (c.lastText && w->PP1.PageCount() > 0) {
            EXPECT_NE(w->PP1.GetPage(w->PP1.PageCount() - 1).findText(QString::fromUtf8(c.lastText)), nullptr);
        }
        printer::setCurrent(std::move(saved));
    }
}

TEST(SlipPreviewCommand, TheLogoIsReadBesideTheStartAndTakenAtTheFirstPreview) {
    TempFolder t;
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    ASSERT_TRUE(logo.save(t.file("logo.png")));
    QImage other(30, 10, QImage::Format_RGB32);
    other.fill(Qt::green);
    ASSERT_TRUE(other.save(t.file("other.png")));
    {
        QFile ixi(t.file("PRINT.ixi"));
        ASSERT_TRUE(ixi.open(QIODevice::WriteOnly));
        ixi.write(cp932::encode(QStringLiteral("[ロゴ]=") + t.file("logo.png") + QStringLiteral("\r\n")));
    }
    std::unique_ptr<TZEPHARO> w;
    {
        ScriptedDialogs d;
        d.expectAny().expectAny(6);
        w = std::make_unique<TZEPHARO>(t.path());
    }
    // The start has not waited for the logo: its reading is still held, not taken.
    ASSERT_NE(w->logoReading_, nullptr);
    EXPECT_TRUE(w->LOGO_PIC.isNull());
    w->openSettingsWindow = [] {};
    w->FormActivate();
    auto saved = printer::setCurrent(std::make_unique<FakePrinter>());
    w->NAME1->setText(QStringLiteral("山田商店"));
    w->SG1->setCell(2, 1, QStringLiteral("品1"));
    w->SG1->setCell(5, 1, QStringLiteral("1"));
    w->SG1->setCell(7, 1, QStringLiteral("100"));
    w->setPRN_S_index(2);
    w->NOUHIN->setChecked(true);
    w->A5->setChecked(false);
    int previews = 0;
    w->showPreview = [&] { ++previews; };
    w->resize(2600, 900);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QToolButton* button = w->speedButton(QStringLiteral("SpeedButton30"));
    auto preview = [&] {
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          button->mapTo(w.get(), button->rect().center()));
        QCoreApplication::processEvents();
    };
    auto logoOnThePage = [&]() -> QImage {
        const QList<CanvasOp> images = w->PP1.GetPage(0).ofKind(CanvasOp::Kind::Image);
        return images.size() == 1 ? images[0].image : QImage();
    };
    preview();
    ASSERT_EQ(previews, 1);
    // Taken for the slip: the reading is over, and the page has the file's pixels.
    EXPECT_EQ(w->logoReading_, nullptr);
    EXPECT_EQ(logoOnThePage().convertToFormat(QImage::Format_RGB32), logo);

    // Read again (as after a settings register): a reading still going is superseded by the
    // next, and the next preview has the last one's picture.
    w->readLogo(t.file("logo.png"));
    w->readLogo(t.file("other.png"));
    preview();
    ASSERT_EQ(previews, 2);
    EXPECT_EQ(logoOnThePage().convertToFormat(QImage::Format_RGB32), other);
    // A logo no longer named: none on the page.
    w->readLogo(QString());
    preview();
    ASSERT_EQ(previews, 3);
    EXPECT_TRUE(logoOnThePage().isNull());

    // Closed with a reading still going: its process is ended and reaped with the window.
    w->readLogo(t.file("logo.png"));
    w->hide();
    w.reset();
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    printer::setCurrent(std::move(saved));
}
