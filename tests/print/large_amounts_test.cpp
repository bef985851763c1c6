// Every slip layout and the receipts printed on the fake printer with line amounts of nine and
// ten digits: each figure stays between its column lines and clear of every other text, at the
// layout's size where it fits and at the largest size that fits where it does not; at ordinary
// amounts the sizes are the layouts' own.
#include <gtest/gtest.h>

#include <functional>

#include "figure_fit.h"
#include "print/form2.h"
#include "print/receipt/receipt.h"
#include "print/slip24.h"
#include "print/slip36.h"
#include "print/slipset/slipset_run.h"
#include "print_support.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

using printtest::row;

namespace {

// The amounts of a slip: two lines (1 × price and 2 × price), the totals of the recalculation.
struct Amounts {
    const char* price;
    const char* first;
    const char* second;
    qint64 net, tax;
};
const Amounts kOrdinary{"12345", "12345", "24690", 37035, 1851};
const Amounts kLarge{"999999900", "999999900", "1999999800", 2999999700, 149999985};

struct Layout {
    const char* name;
    QStringList settings;
    std::function<bool(SlipPrintData&, TPrintPreview&)> record;
    bool asks;  // the run asks to go ahead first
    // The sizes of a page's figures at ordinary amounts, in drawing order, as the layout sets
    // them: the rows' prices and amounts, then the totals.
    QList<int> ordinarySizes;
};

// The figures of slips that print them at the number size, 12 points.
QList<int> atTwelve(int figures) { return QList<int>(figures, 12); }

bool slipSet(SlipPrintData& d, TPrintPreview& pp, bool seven) {
    SlipSetInput in;
    in.data = d;
    in.tickA5 = [] {};
    bool cancel = true;
    return (seven ? PP_PRINT7(in, pp, &cancel) : PP_PRINTA4(in, pp, &cancel)) && !cancel;
}

// A full-page slip's preview routine as a layout's recording.
std::function<bool(SlipPrintData&, TPrintPreview&)> fullPage(bool (*routine)(const SlipPrintData&, TPrintPreview&, bool*)) {
    return [routine](SlipPrintData& d, TPrintPreview& pp) {
        bool cancel = true;
        return routine(d, pp, &cancel) && !cancel;
    };
}

bool receiptOf(SlipPrintData& d, TPrintPreview& pp, bool small) {
    ReceiptPrintData r;
    r.slip = d;
    bool cancel = true;
    return (small ? receipt::PP_PRINT_RYOSYUU_S(r, pp, &cancel) : receipt::PP_PRINT_RYOSYUU(r, pp, &cancel)) && !cancel;
}

const QList<Layout>& layouts() {
    static const QList<Layout> all{
        {"5-row A4", {}, [](SlipPrintData& d, TPrintPreview& pp) { return slipSet(d, pp, false); }, false, atTwelve(14)},
        {"5-row A5", {"[A5縦]=1"}, [](SlipPrintData& d, TPrintPreview& pp) { return slipSet(d, pp, false); }, false, atTwelve(7)},
        {"7-row A4", {}, [](SlipPrintData& d, TPrintPreview& pp) { return slipSet(d, pp, true); }, false, atTwelve(14)},
        {"7-row A5", {"[A5縦]=1"}, [](SlipPrintData& d, TPrintPreview& pp) { return slipSet(d, pp, true); }, false, atTwelve(7)},
        {"24-row", {}, fullPage(PP_PRINT24), false, atTwelve(7)},
        {"36-row", {}, fullPage(PP_PRINT36), true, atTwelve(7)},
        {"form No. 2",
         {},
         [](SlipPrintData& d, TPrintPreview& pp) {
             bool cancel = true;
             return PP_PRINT_SEQ(d, d.SG1, pp, &cancel) && !cancel;
         },
         false,
         {14, 12, 12, 12, 12, 12, 12, 12}},
        {"receipt", {}, [](SlipPrintData& d, TPrintPreview& pp) { return receiptOf(d, pp, false); }, true, {20, 10, 10, 20, 10, 10}},
        {"small receipt", {}, [](SlipPrintData& d, TPrintPreview& pp) { return receiptOf(d, pp, true); }, true, {12, 20, 10, 10}},
    };
    return all;
}

class LargeAmountsTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousProviso = receipt::setProvisoInput([](const QString& def) { return def; });
    }
    void TearDown() override {
        receipt::setProvisoInput(previousProviso);
        printer::RestoreCursor();
    }

    // The slip of a layout with the given amounts, printed as a 納品書 and a 請求書.
    SlipPrintData slip(const Layout& l, const Amounts& a) {
        SlipPrintData d = printtest::emptySlip(t.path(), 2);
        d.NOUHIN = true;
        d.SEIKYUU = true;
        d.settings = PrintSettings::fromLines(l.settings);
        d.SG1[1] = row(1, QStringLiteral("品目A"), "1", QStringLiteral("個"), a.price, a.first);
        d.SG1[2] = row(2, QStringLiteral("品目B"), "2", QStringLiteral("個"), a.price, a.second);
        d.LAST_GYO = 2;
        d.SUM_GOUKEI = Money::fromInt(a.net);
        d.SUM_KAZEI = Money::fromInt(a.net);
        d.SUM_ZEINUKI = Money::fromInt(a.net);
        d.SUM_ZEI = Money::fromInt(a.tax);
        return d;
    }
    // The figures of every page of a layout printed with the given amounts.
    QList<QList<CanvasOp>> figures(const Layout& l, const Amounts& a, TPrintPreview& pp) {
        testsupport::ScriptedDialogs dialogs;
        if (l.asks) dialogs.expectAny(6);
        SlipPrintData d = slip(l, a);
        QList<QList<CanvasOp>> pages;
        EXPECT_TRUE(l.record(d, pp)) << l.name;
        for (int p = 0; p < pp.PageCount(); ++p) pages << printtest::figuresOf(pp.GetPage(p));
        return pages;
    }

    testsupport::TempFolder t;
    printtest::FakePrinterScope fake;
    receipt::ProvisoInput previousProviso;
};

TEST_F(LargeAmountsTest, FiguresStayInsideTheirColumnsOfEveryLayout) {
    for (const Layout& l : layouts()) {
        TPrintPreview ordinaryPages, largePages;
        const QList<QList<CanvasOp>> ordinary = figures(l, kOrdinary, ordinaryPages);
        const QList<QList<CanvasOp>> large = figures(l, kLarge, largePages);
        ASSERT_EQ(ordinary.size(), large.size()) << l.name;
        for (int p = 0; p < large.size(); ++p) {
            QList<int> sizes;
            for (const CanvasOp& f : ordinary.at(p)) sizes << f.font.Size;
            EXPECT_EQ(sizes, l.ordinarySizes) << l.name << " page " << p;
            const std::string where = l.name + std::string(" page ") + std::to_string(p);
            printtest::expectFiguresClear(ordinaryPages.GetPage(p), where + " (ordinary)");
            printtest::expectFiguresClear(largePages.GetPage(p), where);
            ASSERT_EQ(ordinary.at(p).size(), large.at(p).size()) << l.name << " page " << p;
            // Figures ending where they end at ordinary amounts (a left-aligned total has a test
            // of its own).
            for (int i = 0; i < large.at(p).size(); ++i)
                if (printtest::inkOf(large.at(p).at(i)).right == printtest::inkOf(ordinary.at(p).at(i)).right)
                    printtest::expectLargestFit(largePages.GetPage(p), large.at(p).at(i), ordinary.at(p).at(i).font.Size);
        }
    }
}

}  // namespace

// Form No. 2's total box (250 to 1500, the caption to 700): the total and the note after it
// stay inside it, the total at 14 points where it fits with the note.
TEST_F(LargeAmountsTest, Form2TotalAndItsNoteStayInsideTheirBox) {
    const Layout& form2 = layouts().at(6);
    ASSERT_EQ(form2.name, std::string("form No. 2"));
    for (const Amounts* a : {&kOrdinary, &kLarge}) {
        TPrintPreview pp;
        SlipPrintData d = slip(form2, *a);
        ASSERT_TRUE(form2.record(d, pp));
        const TMetafileEx& page = pp.GetPage(0);
        const CanvasOp* note = page.findText(QStringLiteral("(消費税込み)"));
        ASSERT_NE(note, nullptr);
        const QList<CanvasOp> boxes = page.ofKind(CanvasOp::Kind::RoundRect);
        const auto box = std::find_if(boxes.begin(), boxes.end(), [&](const CanvasOp& b) {
            return b.x1 < note->x1 && b.y1 < note->y1 && b.y2 > note->y1 + note->h;
        });
        ASSERT_NE(box, boxes.end());
        EXPECT_EQ(box->x2, 1500);
        EXPECT_LT(note->x1 + note->w, box->x2 - box->pen.Width / 2 - 1) << a->net;
        const CanvasOp total = printtest::figuresOf(page).at(0);
        EXPECT_TRUE(total.y1 < note->y1 + note->h && note->y1 < total.y1 + total.h);  // on the note's line
        EXPECT_LT(total.x1 + total.w, note->x1) << a->net;
        if (a == &kOrdinary) {
            EXPECT_EQ(total.font.Size, 14);
        } else {
            EXPECT_LT(total.font.Size, 14);
            // One point larger, the total and the note (60 units after it) would pass 1495.
            CanvasFont larger = total.font;
            larger.Size += 1;
            EXPECT_GT(800 + canvas::textWidth(larger, total.text) + 60 + note->w, 1495);
        }
    }
}
