// The envelope layouts drawn on the fake printer. On landscape A4 the fake printer's page is
// 4066 × 2878 pixels, so the standard envelope's logical units are device pixels; the 長形3号
// envelope works at 360 dpi, 360 / 254 pixels per tenth of a millimetre.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "platform/canvas.h"
#include "platform/cp932.h"
#include "print/receipt/envelope.h"
#include "print_support.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

using printtest::FakePrinterScope;
using printtest::writeKeyFile;
using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

// Checks the standard and 長形3号 envelope layouts. Each test records a layout into a TPrintPreview
// or prints it on the fake printer, then reads the drawn text and image operations back with their
// positions and fonts. The fixture builds a slip, and company() replaces the settings with a full
// company block plus any extra keys. Expected positions are derived from each layout's origins.
// The standard page uses fixed pixels, with position keys counted as 14 per unit. 長形3号 scales
// tenths of a millimetre by 360/254 and truncates. The last tests cover PRINTF.ixi, which
// remembers the 長形3号 printer, paper and orientation, and the spreading of a text's characters.
const QString kMincho = QStringLiteral("ＭＳ 明朝");
const QString kGothic = QStringLiteral("ＭＳ ゴシック");
const QString kWindowQuestion = QStringLiteral("窓付き封筒ですか？\r\n\r\n\r\n通常の封筒の場合は「いいえ」を選択");
constexpr int kBlue = 16711680;

// Builds the font the 長形3号 layout is expected to set, with 360 pixels per inch. An equality check
// on the whole font therefore includes the resolution.
CanvasFont fontOf(const QString& face, int size, bool bold = false) {
    CanvasFont f;
    f.Name = face;
    f.Size = size;
    f.Bold = bold;
    f.PixelsPerInch = 360;
    return f;
}

// Truncates toward zero like the layout code. For example −40·360/254 = −56.69 gives −56, not −57.
int trunc(long double v) { return int(std::trunc(v)); }

class EnvelopeTest : public ::testing::Test {
protected:
    void SetUp() override {
        d = printtest::emptySlip(t.path(), 0);
        company();
    }
    void TearDown() override { printer::RestoreCursor(); }

    // A full company block.
    void company(const QStringList& extra = {}) {
        QStringList lines = {QStringLiteral("[社名]=株式会社テスト商会"), QStringLiteral("[支店]=大阪支店"),
                             QStringLiteral("[〒]=〒530-0001"),          QStringLiteral("[住所]=大阪市北区一丁目"),
                             QStringLiteral("[住所2]=梅田ビル5F"),       QStringLiteral("[tel]=TEL 06-1234-5678"),
                             QStringLiteral("[fax]=FAX 06-1234-9999")};
        d.settings = PrintSettings::fromLines(extra + lines);
    }

    // cancel starts true, so a successful run must clear it and a failed run must leave it set.
    void recordStandard(bool expectOk = true) {
        bool cancel = true;
        EXPECT_EQ(FUUTOU_PP(d, pp, &cancel), expectOk);
        EXPECT_EQ(cancel, !expectOk);
    }
    void recordLong3(bool expectOk = true) {
        bool cancel = true;
        EXPECT_EQ(FUUTOU3_PP(d, pp, &cancel), expectOk);
        EXPECT_EQ(cancel, !expectOk);
    }

    const TMetafileEx& page() { return pp.GetPage(0); }
    // A missing text is reported as a test failure, and a default op is returned so the test can
    // go on with its other checks.
    CanvasOp text(const QString& s) {
        const CanvasOp* op = page().findText(s);
        if (!op) {
            ADD_FAILURE() << "text not on the page: " << s.toStdString();
            return CanvasOp();
        }
        return *op;
    }
    QPoint at(const QString& s) {
        const CanvasOp op = text(s);
        return QPoint(op.x1, op.y1);
    }
    bool has(const QString& s) { return page().findText(s) != nullptr; }

    TempFolder t;
    FakePrinterScope fake;
    SlipPrintData d;
    TPrintPreview pp;
};

// ---------------------------------------------------------------------------------------------
// Standard envelope

TEST_F(EnvelopeTest, StandardAddresseeAndSenderWithDefaults) {
    recordStandard();
    ASSERT_EQ(pp.PageCount(), 1);

    // Addressee origin (-56, 0).
    EXPECT_EQ(at(QStringLiteral("〒123-4567")), QPoint(794, 1410));
    // 794 = 850 − 56: the address x plus the addressee origin. The second address line is indented
    // 50 further, to 844.
    EXPECT_EQ(at(QStringLiteral("東京都千代田区一丁目")), QPoint(794, 1500));
    EXPECT_EQ(at(QStringLiteral("二番三号")), QPoint(844, 1600));
    const CanvasOp name = text(QStringLiteral("株式会社サンプル　御中"));
    EXPECT_EQ(QPoint(name.x1, name.y1), QPoint(794, 1680));
    EXPECT_EQ(name.font.Name, kMincho);
    EXPECT_EQ(name.font.Size, 14);
    EXPECT_FALSE(name.font.Bold);
    // The addressee is drawn in colour 0, while the sender block below uses the blue colour.
    EXPECT_EQ(name.font.Color, 0);

    // Sender origin (770, 1960); the lines at 1700 right of it.
    const CanvasOp co = text(QStringLiteral("株式会社テスト商会"));
    EXPECT_EQ(QPoint(co.x1, co.y1), QPoint(2470, 2320));
    EXPECT_EQ(co.font.Name, kMincho);
    EXPECT_EQ(co.font.Size, 15);
    EXPECT_TRUE(co.font.Bold);
    EXPECT_EQ(co.font.Color, kBlue);

    // Each sender line sits 1700 right of the origin, at y offsets 440, 500, 560, 620 and 680 from
    // 1960.
    const struct {
        const char16_t* text;
        int y;
    } lines[] = {{u"大阪支店", 2400},
                 {u"〒530-0001", 2460},
                 {u"大阪市北区一丁目", 2520},
                 {u"梅田ビル5F", 2580},
                 {u"TEL 06-1234-5678", 2640}};
    for (const auto& l : lines) {
        SCOPED_TRACE(QString::fromUtf16(l.text).toStdString());
        const CanvasOp op = text(QString::fromUtf16(l.text));
        EXPECT_EQ(QPoint(op.x1, op.y1), QPoint(2470, l.y));
        EXPECT_EQ(op.font.Name, kGothic);
        EXPECT_EQ(op.font.Size, 11);
        EXPECT_FALSE(op.font.Bold);
        EXPECT_EQ(op.font.Color, kBlue);
    }
    // The standard envelope has no fax line and no free texts.
    EXPECT_FALSE(has(QStringLiteral("FAX 06-1234-9999")));
}

TEST_F(EnvelopeTest, StandardPrinterRunSwitchesColourTurnsLandscapeAndClearsCancel) {
    bool cancel = true;
    ASSERT_TRUE(FUUTOU(d, &cancel));
    EXPECT_FALSE(cancel);
    // The colour switch and the landscape turn each apply the settings before the setup dialog,
    // and the document begins only after the dialog.
    EXPECT_EQ(fake->calls, (QStringList{"SetColor(1)", "ApplySettings", "SetOrientation(1)", "ApplySettings",
                                        "ShowSetupDialog", "BeginDoc", "EndDoc"}));
    EXPECT_EQ(fake->jobsEnded, 1);
    ASSERT_EQ(fake->job().PageCount(), 1);

    // The preview records the very same page, without touching the colour.
    FakePrinterScope again;
    recordStandard();
    // The call list of the new fake scope shows that the preview run makes no SetColor(1) call.
    EXPECT_FALSE(again->calls.contains(QStringLiteral("SetColor(1)")));
    const QList<CanvasOp> printed = fake->job().GetPage(0).texts();
    const QList<CanvasOp> recorded = page().texts();
    ASSERT_EQ(printed.size(), recorded.size());
    // Text, position and font are compared pairwise, so the preview must draw in the same order as
    // the printer run.
    for (int i = 0; i < printed.size(); ++i) {
        EXPECT_EQ(printed[i].text, recorded[i].text);
        EXPECT_EQ(QPoint(printed[i].x1, printed[i].y1), QPoint(recorded[i].x1, recorded[i].y1));
        EXPECT_EQ(printed[i].font, recorded[i].font);
    }
}

TEST_F(EnvelopeTest, StandardWithoutColourPrinterSkipsTheColourSwitch) {
    fake->colourCapable = false;
    ASSERT_TRUE(FUUTOU(d));
    EXPECT_FALSE(fake->calls.contains(QStringLiteral("SetColor(1)")));
    // Without colour support, the first call is the ApplySettings that follows the orientation
    // change.
    EXPECT_EQ(fake->calls.first(), QStringLiteral("ApplySettings"));
}

TEST_F(EnvelopeTest, StandardNameLines) {
    struct Case {
        QString name1, name2, keisyou;
        QList<QPair<QString, QPoint>> expected;
        QStringList absent;
    };
    // One name sits at 1680 with the honorific after a full-width space. With two names, NAME1
    // moves to (794, 1720) and NAME2 carries the honorific at (844, 1840).
    const QList<Case> cases = {
        {"山田太郎", "", "様", {{"山田太郎　様", {794, 1680}}}, {}},
        {"株式会社サンプル", "営業部 田中様", "御中",
         {{"株式会社サンプル", {794, 1720}}, {"営業部 田中様　御中", {844, 1840}}}, {"株式会社サンプル　御中"}},
        // NAME1 empty, NAME2 filled: the first line stays empty.
        {"", "営業部", "御中", {{"営業部　御中", {844, 1840}}}, {"　御中"}},
        // An empty honorific still leaves the full-width space.
        {"山田太郎", "", "", {{"山田太郎　", {794, 1680}}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.name1 + "/" + c.name2).toStdString());
        d.NAME1 = c.name1;
        d.NAME2 = c.name2;
        d.KEISYOU = c.keisyou;
        recordStandard();
        for (const auto& e : c.expected) EXPECT_EQ(at(e.first), e.second) << e.first.toStdString();
        for (const QString& a : c.absent) EXPECT_FALSE(has(a));
        if (c.name1.isEmpty()) {
            // No text at 1720 proves that an empty NAME1 draws nothing at all, not even a blank.
            for (const CanvasOp& op : page().texts()) EXPECT_NE(op.y1, 1720) << op.text.toStdString();
        }
    }
    // Both names empty (with an address): no name line at all.
    d.NAME1.clear();
    d.NAME2.clear();
    recordStandard();
    // Every addressee text, which is any text left of x 2000, lies above 1680, so no name line was
    // drawn.
    for (const CanvasOp& op : page().texts())
        if (op.x1 < 2000) {
            EXPECT_LT(op.y1, 1680) << op.text.toStdString();
        }
}

TEST_F(EnvelopeTest, StandardWithoutPostcodeKeepsTheAddressLines) {
    d.YUBIN.clear();
    recordStandard();
    // No text starts with the addressee postcode, and the address lines keep y 1500 and 1600
    // instead of moving up.
    for (const CanvasOp& op : page().texts()) EXPECT_FALSE(op.text.startsWith(QStringLiteral("〒1")));
    EXPECT_EQ(at(QStringLiteral("東京都千代田区一丁目")), QPoint(794, 1500));
    EXPECT_EQ(at(QStringLiteral("二番三号")), QPoint(844, 1600));
}

TEST_F(EnvelopeTest, StandardWindowEnvelopeQuestion) {
    d.NAME1.clear();
    d.ADD1.clear();
    {
        // Yes: no addressee, the sender 420 units further left.
        ScriptedDialogs dlg;
        // With NAME1 and ADD1 both empty the window question is asked. Answer 6 drops the
        // addressee and moves the sender to 770 − 420 + 1700 = 2050.
        dlg.expect(kWindowQuestion, 6);
        recordStandard();
        ASSERT_EQ(dlg.shown().size(), 1);
        EXPECT_EQ(dlg.shown()[0].caption, QStringLiteral("確認"));
        EXPECT_EQ(dlg.shown()[0].button1, QStringLiteral("はい(Y)"));
        EXPECT_EQ(dlg.shown()[0].button2, QStringLiteral("いいえ(N)"));
        EXPECT_FALSE(has(QStringLiteral("〒123-4567")));
        EXPECT_FALSE(has(QStringLiteral("二番三号")));
        EXPECT_EQ(at(QStringLiteral("株式会社テスト商会")), QPoint(2050, 2320));
        EXPECT_EQ(at(QStringLiteral("大阪支店")), QPoint(2050, 2400));
    }
    {
        // No: what is filled prints; the sender stays at 770.
        ScriptedDialogs dlg;
        // With answer 7 every filled addressee field prints. Here NAME2 lands on the second name
        // line with the default honorific.
        dlg.expect(kWindowQuestion, 7);
        d.NAME2 = QStringLiteral("営業部");
        recordStandard();
        EXPECT_EQ(at(QStringLiteral("〒123-4567")), QPoint(794, 1410));
        EXPECT_EQ(at(QStringLiteral("二番三号")), QPoint(844, 1600));
        EXPECT_EQ(at(QStringLiteral("営業部　御中")), QPoint(844, 1840));
        EXPECT_EQ(at(QStringLiteral("株式会社テスト商会")), QPoint(2470, 2320));
    }
    {
        // Window envelope without sender block: an empty page.
        company({QStringLiteral("[封筒自社名]=印刷しない")});
        ScriptedDialogs dlg;
        dlg.expect(kWindowQuestion, 6);
        recordStandard();
        ASSERT_EQ(pp.PageCount(), 1);
        EXPECT_TRUE(page().ops.isEmpty());
    }
}

TEST_F(EnvelopeTest, StandardNoQuestionWhenEitherNameOrAddressIsFilled) {
    // No expectations are scripted, so any message box would be unexpected.
    ScriptedDialogs dlg;  // any dialog would fail the test
    d.NAME1.clear();
    recordStandard();
    EXPECT_EQ(at(QStringLiteral("東京都千代田区一丁目")), QPoint(794, 1500));
    EXPECT_EQ(at(QStringLiteral("株式会社テスト商会")), QPoint(2470, 2320));
    d.NAME1 = QStringLiteral("山田");
    d.ADD1.clear();
    recordStandard();
    EXPECT_EQ(at(QStringLiteral("山田　御中")), QPoint(794, 1680));
}

TEST_F(EnvelopeTest, StandardPositionsColourAndSenderSwitch) {
    // Addressee x = 10·14 − 56 = 84, added to 850 gives 934, and y = 5·14 = 70 gives 1480. The
    // sender y of −3 becomes −42, giving 1918. 社名LEFT 2 adds 28 and TOP 3 adds 42, while tel moves
    // −14 and +14.
    company({QStringLiteral("[封筒宛先x位置]=10"), QStringLiteral("[封筒宛先y位置]=5"),
             QStringLiteral("[封筒自社名x位置]=12.5"), QStringLiteral("[封筒自社名y位置]=-3"),
             QStringLiteral("[封筒自社名色]=255"), QStringLiteral("[社名LEFT]=2"), QStringLiteral("[社名TOP]=3"),
             QStringLiteral("[telLEFT]=-1"), QStringLiteral("[telTOP]=1"), QStringLiteral("[封筒自社名]=印刷する")});
    recordStandard();
    // Addressee origin (140 − 56, 70).
    EXPECT_EQ(at(QStringLiteral("〒123-4567")), QPoint(934, 1480));
    EXPECT_EQ(at(QStringLiteral("二番三号")), QPoint(984, 1670));
    // Sender origin: x 12.5 counts as 0, y = −42 + 1960.
    const CanvasOp co = text(QStringLiteral("株式会社テスト商会"));
    EXPECT_EQ(QPoint(co.x1, co.y1), QPoint(770 + 28 + 1700, 1918 + 42 + 360));
    EXPECT_EQ(co.font.Color, 255);
    EXPECT_EQ(at(QStringLiteral("TEL 06-1234-5678")), QPoint(770 - 14 + 1700, 1918 + 14 + 680));
    EXPECT_EQ(text(QStringLiteral("TEL 06-1234-5678")).font.Color, 255);

    company({QStringLiteral("[封筒自社名]=印刷しない")});
    recordStandard();
    EXPECT_FALSE(has(QStringLiteral("株式会社テスト商会")));
    // The four texts are the postcode, the two address lines and the name.
    EXPECT_EQ(page().texts().size(), 4);  // postcode, two address lines, name
}

TEST_F(EnvelopeTest, StandardSenderFacesAndSizesCarryDown) {
    // Faces carry down to lines without their own: 〒 takes the branch face, and 住所2 and tel take
    // the address face. Sizes do not carry: 〒 goes back to 11, and the non-numeric telSIZE also
    // gives 11.
    company({QStringLiteral("[社名FONT]=ＭＳ Ｐ明朝"), QStringLiteral("[社名SIZE]=20"),
             QStringLiteral("[支店FONT]=ＭＳ Ｐゴシック"), QStringLiteral("[支店SIZE]=9"),
             QStringLiteral("[住所FONT]=ＭＳ 明朝"), QStringLiteral("[telSIZE]=abc")});
    recordStandard();
    const struct {
        const char16_t* text;
        const char16_t* face;
        int size;
        bool bold;
    } cases[] = {{u"株式会社テスト商会", u"ＭＳ Ｐ明朝", 20, true},
                 {u"大阪支店", u"ＭＳ Ｐゴシック", 9, false},
                 {u"〒530-0001", u"ＭＳ Ｐゴシック", 11, false},
                 {u"大阪市北区一丁目", u"ＭＳ 明朝", 11, false},
                 {u"梅田ビル5F", u"ＭＳ 明朝", 11, false},
                 {u"TEL 06-1234-5678", u"ＭＳ 明朝", 11, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        const CanvasOp op = text(QString::fromUtf16(c.text));
        EXPECT_EQ(op.font.Name, QString::fromUtf16(c.face));
        EXPECT_EQ(op.font.Size, c.size);
        EXPECT_EQ(op.font.Bold, c.bold);
    }
}

TEST_F(EnvelopeTest, StandardLogoAtItsOwnSize) {
    QImage logo(40, 30, QImage::Format_RGB32);
    logo.fill(Qt::red);
    d.LOGO_PIC = logo;
    company({QStringLiteral("[ロゴLEFT]=1"), QStringLiteral("[ロゴTOP]=2")});
    recordStandard();
    const QList<CanvasOp> images = page().ofKind(CanvasOp::Kind::Image);
    ASSERT_EQ(images.size(), 1);
    // The logo sits 1700 + 14 right of the origin (ロゴLEFT 1) and 200 + 28 below it (ロゴTOP 2),
    // drawn at the image's own 40 × 30 size.
    EXPECT_EQ(QPoint(images[0].x1, images[0].y1), QPoint(770 + 14 + 1700, 28 + 200 + 1960));
    EXPECT_EQ(images[0].image.size(), QSize(40, 30));

    // No logo: the page goes on without one.
    d.LOGO_PIC = QImage();
    recordStandard();
    EXPECT_TRUE(page().ofKind(CanvasOp::Kind::Image).isEmpty());
    EXPECT_TRUE(has(QStringLiteral("株式会社テスト商会")));
}

TEST_F(EnvelopeTest, StandardStretchesTheLogicalPageOntoAnyPaper) {
    // A5 chosen in portrait: the landscape logical page is stretched, not turned.
    fake->onDialog = [](FakePrinter& p) {
        p.SetPaperSizeIndex(1);
        p.SetOrientation(false);
    };
    company({QStringLiteral("[封筒宛先x位置]=3")});
    recordStandard();
    const QSize pageSize = page().Size();
    EXPECT_LT(pageSize.width(), pageSize.height());
    // fx and fy compare the chosen page with the 4066 × 2878 logical page. Each scaled term is
    // truncated on its own, as in the layout code.
    const float fx = float(pageSize.width()) / 4066;
    const float fy = float(pageSize.height()) / 2878;
    // 42 is the x position 3 times 14, and −56 is the addressee origin, scaled together before
    // truncation.
    const int ox = trunc((42 - 56) * static_cast<long double>(fx));
    EXPECT_EQ(at(QStringLiteral("東京都千代田区一丁目")),
              QPoint(trunc(850 * static_cast<long double>(fx) + ox), trunc(1500 * static_cast<long double>(fy))));
    const int sx = trunc(770 * static_cast<long double>(fx));
    const int sy = trunc(1960 * static_cast<long double>(fy));
    EXPECT_EQ(at(QStringLiteral("大阪支店")), QPoint(sx + trunc(1700 * static_cast<long double>(fx)),
                                                    trunc(sy + 440 * static_cast<long double>(fy))));
}

TEST_F(EnvelopeTest, StandardCancelledDialogLeavesEverythingAsItWas) {
    recordStandard();
    printer::RestoreCursor();  // the preview window takes the hourglass away
    fake->dialogAnswer = false;
    bool cancel = true;
    EXPECT_FALSE(FUUTOU_PP(d, pp, &cancel));
    EXPECT_TRUE(cancel);
    // The cancelled run leaves the page from the earlier successful recording in the store.
    EXPECT_EQ(pp.PageCount(), 1);  // the earlier preview's page stays
    EXPECT_FALSE(FUUTOU(d, &cancel));
    EXPECT_TRUE(cancel);
    EXPECT_EQ(fake->jobsBegun, 0);
    EXPECT_FALSE(printer::BusyCursorShown());
}

TEST_F(EnvelopeTest, FailuresAreReportedAndLeaveTheStoreUsable) {
    {
        fake->failBeginDoc = true;
        ScriptedDialogs dlg;
        // A BeginDoc failure is reported in a message box, and the busy cursor is taken down.
        dlg.expect(QStringLiteral("印刷を開始できませんでした。"));
        bool cancel = true;
        EXPECT_FALSE(FUUTOU(d, &cancel));
        EXPECT_FALSE(printer::BusyCursorShown());
        fake->failBeginDoc = false;
    }
    {
        // The store is busy: the preview run fails, PRN_CANCEL stays set, and the next run works.
        pp.BeginDoc();
        ScriptedDialogs dlg;
        dlg.expectAny();
        bool cancel = true;
        EXPECT_FALSE(FUUTOU_PP(d, pp, &cancel));
        EXPECT_TRUE(cancel);
        EXPECT_FALSE(pp.Printing());
        EXPECT_FALSE(printer::BusyCursorShown());
    }
    recordStandard();
    EXPECT_EQ(pp.PageCount(), 1);
    {
        pp.BeginDoc();
        ScriptedDialogs dlg;
        dlg.expectAny();
        bool cancel = true;
        EXPECT_FALSE(FUUTOU3_PP(d, pp, &cancel));
        EXPECT_TRUE(cancel);
        EXPECT_FALSE(pp.Printing());
    }
    recordLong3();
    EXPECT_EQ(pp.PageCount(), 1);
}

// ---------------------------------------------------------------------------------------------
// 長形3号 envelope: rx = ry = 360 / 254; trunc(−40·rx) = −56, trunc(20·ry) = 28.

TEST_F(EnvelopeTest, Long3AddresseeStackedByTextHeight) {
    recordLong3();
    ASSERT_EQ(pp.PageCount(), 1);
    // Postcode at (510, 283): trunc(400·rx) − 56 = 566 − 56 = 510 and trunc(200·ry) = 283. Each
    // following line sits the previous text height plus 28 further down.
    const CanvasFont f = fontOf(kMincho, 14);
    const int hPost = canvas::textHeight(f, QStringLiteral("〒123-4567"));
    EXPECT_EQ(at(QStringLiteral("〒123-4567")), QPoint(510, 283));
    int h = hPost + 283 + 28;
    EXPECT_EQ(at(QStringLiteral("東京都千代田区一丁目")), QPoint(510, h));
    h += canvas::textHeight(f, QStringLiteral("東京都千代田区一丁目")) + 28;
    // The second address line is indented to trunc(450·rx) − 56 = 637 − 56 = 581.
    EXPECT_EQ(at(QStringLiteral("二番三号")), QPoint(581, h));
    h += canvas::textHeight(f, QStringLiteral("二番三号")) + 28;
    const CanvasOp name = text(QStringLiteral("株式会社サンプル　御中"));
    EXPECT_EQ(QPoint(name.x1, name.y1), QPoint(510, h));
    EXPECT_EQ(name.font, f);
}

TEST_F(EnvelopeTest, Long3TwoNameLinesAndNoPostcode) {
    const CanvasFont f = fontOf(kMincho, 14);
    d.YUBIN.clear();
    d.NAME2 = QStringLiteral("営業部 田中");
    d.KEISYOU = QStringLiteral("様");
    recordLong3();
    EXPECT_FALSE(has(QStringLiteral("〒")));
    // The first address line keeps the place it has below a postcode line.
    int h = canvas::textHeight(f, QStringLiteral("〒")) + 283 + 28;
    EXPECT_EQ(at(QStringLiteral("東京都千代田区一丁目")), QPoint(510, h));
    h += canvas::textHeight(f, QStringLiteral("東京都千代田区一丁目")) + 28;
    EXPECT_EQ(at(QStringLiteral("二番三号")), QPoint(581, h));
    h += canvas::textHeight(f, QStringLiteral("二番三号")) + 28;
    EXPECT_EQ(at(QStringLiteral("株式会社サンプル")), QPoint(510, h));
    h += canvas::textHeight(f, QStringLiteral("株式会社サンプル")) + 28;
    EXPECT_EQ(at(QStringLiteral("営業部 田中　様")), QPoint(581, h));
}

TEST_F(EnvelopeTest, Long3SenderBlockWithDefaults) {
    recordLong3();
    // sx = −56 + trunc(550·rx) = 723, sy = trunc(450·ry) = 637; lines at sx + 1721.
    const CanvasOp co = text(QStringLiteral("株式会社テスト商会"));
    EXPECT_EQ(QPoint(co.x1, co.y1), QPoint(2444, 1001));
    // The 長形3号 company line uses its own default face, ＭＳ ゴシック bold at 15, unlike the Mincho of
    // the standard envelope.
    EXPECT_EQ(co.font, ([] {
                  CanvasFont f = fontOf(QStringLiteral("ＭＳ ゴシック"), 15, true);
                  f.Color = kBlue;
                  return f;
              }()));
    const struct {
        const char16_t* text;
        long double k;
    } lines[] = {{u"大阪支店", 2200.0L / 7},     {u"〒530-0001", 2500.0L / 7},       {u"大阪市北区一丁目", 400},
                 {u"梅田ビル5F", 3100.0L / 7}, {u"TEL 06-1234-5678", 3400.0L / 7}, {u"FAX 06-1234-9999", 3700.0L / 7}};
    const long double ry = 360.0L / 254;
    for (const auto& l : lines) {
        SCOPED_TRACE(QString::fromUtf16(l.text).toStdString());
        const CanvasOp op = text(QString::fromUtf16(l.text));
        // Only the sum is truncated here, not each scaled term.
        EXPECT_EQ(QPoint(op.x1, op.y1), QPoint(2444, trunc(l.k * ry + 637)));
        EXPECT_EQ(op.font.Name, kGothic);
        EXPECT_EQ(op.font.Size, 11);
        EXPECT_FALSE(op.font.Bold);
        EXPECT_EQ(op.font.Color, kBlue);
    }
    EXPECT_EQ(at(QStringLiteral("大阪支店")).y(), 1082);
}

TEST_F(EnvelopeTest, Long3WindowEnvelopeAndOrigins) {
    company({QStringLiteral("[封筒宛先x位置]=1"), QStringLiteral("[封筒宛先y位置]=7")});
    recordLong3();
    // The addressee moves by 1 mm right and 7 mm down; the sender by 1 mm right only.
    EXPECT_EQ(at(QStringLiteral("〒123-4567")), QPoint(trunc(400 * 360.0L / 254 + trunc(10 * 360.0L / 254 - 56)),
                                                      trunc(200 * 360.0L / 254 + trunc(70 * 360.0L / 254))));
    const int bx = trunc(10 * 360.0L / 254 - 56);
    // 779 = trunc(550·rx). The sender y stays at 1001 because the addressee's y key does not move
    // the sender.
    EXPECT_EQ(at(QStringLiteral("株式会社テスト商会")), QPoint(bx + 779 + 1721, 1001));

    d.NAME1.clear();
    d.ADD1.clear();
    company();
    ScriptedDialogs dlg;
    dlg.expect(kWindowQuestion, 6);
    recordLong3();
    EXPECT_FALSE(has(QStringLiteral("〒123-4567")));
    EXPECT_FALSE(has(QStringLiteral("二番三号")));
    // 250 tenths further left: trunc(300·rx) instead of trunc(550·rx).
    EXPECT_EQ(at(QStringLiteral("株式会社テスト商会")), QPoint(-56 + 425 + 1721, 1001));
}

TEST_F(EnvelopeTest, Long3OffsetsOfTheSenderKeys) {
    company({QStringLiteral("[封筒自社名x位置]=2"), QStringLiteral("[封筒自社名y位置]=3"),
             QStringLiteral("[社名LEFT]=1"), QStringLiteral("[社名TOP]=-1"), QStringLiteral("[封筒自社名色]=32768"),
             QStringLiteral("[ロゴLEFT]=4"), QStringLiteral("[ロゴTOP]=5"), QStringLiteral("[faxTOP]=2.5")});
    QImage logo(10, 10, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    d.LOGO_PIC = logo;
    recordLong3();
    const long double r = 360.0L / 254;
    const int sx = trunc(20 * r - 56) + 779;
    const int sy = trunc(30 * r) + 637;
    const CanvasOp co = text(QStringLiteral("株式会社テスト商会"));
    // 1721 = trunc(8500/7·rx) is the column of the sender lines. 社名TOP −1 adds trunc(−10·r) = −14
    // before the sum is truncated.
    EXPECT_EQ(QPoint(co.x1, co.y1), QPoint(sx + 1721 + trunc(10 * r), trunc(1800.0L / 7 * r + trunc(-10 * r) + sy)));
    EXPECT_EQ(co.font.Color, 32768);
    const QList<CanvasOp> images = page().ofKind(CanvasOp::Kind::Image);
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(QPoint(images[0].x1, images[0].y1),
              QPoint(sx + 1721 + trunc(40 * r), trunc(1000.0L / 7 * r + trunc(50 * r) + sy)));
    // A position of 2.5 counts as 0.
    EXPECT_EQ(at(QStringLiteral("FAX 06-1234-9999")), QPoint(sx + 1721, trunc(3700.0L / 7 * r + sy)));
}

TEST_F(EnvelopeTest, Long3FreeTexts) {
    const long double r = 360.0L / 254;
    // x = 2444; y1 = 637 + 283 = 920, and y2 = 637 + trunc(323.96) = 960.
    const int x = 723 + 1721;
    const int y1 = 637 + trunc(200 * r);
    const int y2 = 637 + trunc(1600.0L / 7 * r);
    CanvasFont f = fontOf(kGothic, 6);
    f.Color = kBlue;

    // Only text 1: whole, at 6 pt by default.
    company({QStringLiteral("[TEXT1]=営業時間 9:00-18:00")});
    recordLong3();
    CanvasOp op = text(QStringLiteral("営業時間 9:00-18:00"));
    EXPECT_EQ(QPoint(op.x1, op.y1), QPoint(x, y1));
    EXPECT_EQ(op.font, f);

    // Equal widths: both whole.
    company({QStringLiteral("[TEXT1]=ABCD"), QStringLiteral("[TEXT2]=EFGH"), QStringLiteral("[TEXT1SIZE]=8"),
             QStringLiteral("[TEXT1FONT]=ＭＳ 明朝"), QStringLiteral("[TEXT2SIZE]=20"),
             QStringLiteral("[TEXT2FONT]=ＭＳ Ｐゴシック")});
    recordLong3();
    EXPECT_EQ(at(QStringLiteral("ABCD")), QPoint(x, y1));
    op = text(QStringLiteral("EFGH"));
    EXPECT_EQ(QPoint(op.x1, op.y1), QPoint(x, y2));
    // Text 2 takes the size and face of text 1.
    EXPECT_EQ(op.font.Size, 8);
    EXPECT_EQ(op.font.Name, kMincho);

    // Text 2 narrower, same left: spread to the width of text 1, character by character.
    const QString wide = QStringLiteral("ホームページ https://example.jp");
    const QString narrow = QStringLiteral("年中無休");
    company({QStringLiteral("[TEXT1]=") + wide, QStringLiteral("[TEXT2]=") + narrow});
    recordLong3();
    EXPECT_EQ(at(wide), QPoint(x, y1));
    const int W1 = canvas::textWidth(f, wide);
    const int W2 = canvas::textWidth(f, narrow);
    ASSERT_LT(W2, W1);
    // Four characters leave three gaps, each (W1 − W2)/3 with the remainder dropped. The last
    // right edge therefore stays within 3 pixels of text 1's right end.
    const int g = (W1 - W2) / 3;
    int a = 0;
    int lastRight = 0;
    for (const QString& ch : {QStringLiteral("年"), QStringLiteral("中"), QStringLiteral("無"), QStringLiteral("休")}) {
        SCOPED_TRACE(ch.toStdString());
        const CanvasOp c = text(ch);
        EXPECT_EQ(QPoint(c.x1, c.y1), QPoint(x + a, y2));
        lastRight = c.x1 + canvas::textWidth(f, ch);
        a = a + canvas::textWidth(f, ch) + g;
    }
    EXPECT_FALSE(has(narrow));
    EXPECT_LE(std::abs(lastRight - (x + W1)), 3);

    // Text 1 narrower: text 1 is the one spread; text 2 prints whole.
    company({QStringLiteral("[TEXT1]=") + narrow, QStringLiteral("[TEXT2]=") + wide, QStringLiteral("[TEXT1TOP]=1"),
             QStringLiteral("[TEXT2LEFT]=2")});
    recordLong3();
    // Offsets join the tenths before scaling: TEXT1TOP 1 gives trunc(210·r), and TEXT2LEFT 2 gives
    // trunc((20 + 8500/7)·r).
    EXPECT_EQ(at(QStringLiteral("年")), QPoint(x, 637 + trunc(210 * r)));
    EXPECT_EQ(at(wide), QPoint(723 + trunc((20 + 8500.0L / 7) * r), y2));

    // A narrower text of one character is drawn whole.
    company({QStringLiteral("[TEXT1]=") + wide, QStringLiteral("[TEXT2]=休")});
    recordLong3();
    // There is no gap to spread over with one character, so it is drawn whole at text 2's place.
    EXPECT_EQ(at(QStringLiteral("休")), QPoint(x, y2));
}

TEST_F(EnvelopeTest, Long3EmptyFaxKeepsTheOtherLines) {
    company();
    // The fax line is dropped while TEL keeps its usual 3400/7 tenths.
    d.settings.set(QStringLiteral("[fax]="), QString());
    recordLong3();
    for (const CanvasOp& op : page().texts())
        EXPECT_FALSE(op.text.startsWith(QStringLiteral("FAX"))) << op.text.toStdString();
    EXPECT_EQ(at(QStringLiteral("TEL 06-1234-5678")), QPoint(2444, trunc(3400.0L / 7 * 360 / 254 + 637)));
}

TEST_F(EnvelopeTest, Long3SenderOffAndCompanyFace) {
    company({QStringLiteral("[封筒自社名]=印刷しない")});
    recordLong3();
    EXPECT_EQ(page().texts().size(), 4);
    EXPECT_FALSE(has(QStringLiteral("株式会社テスト商会")));

    // The fax has no face of its own and takes the branch face carried down to it, with its own
    // size of 7.
    company({QStringLiteral("[社名FONT]=ＭＳ 明朝"), QStringLiteral("[支店FONT]=ＭＳ Ｐ明朝"),
             QStringLiteral("[faxSIZE]=7")});
    recordLong3();
    EXPECT_EQ(text(QStringLiteral("株式会社テスト商会")).font.Name, kMincho);
    EXPECT_EQ(text(QStringLiteral("大阪支店")).font.Name, QStringLiteral("ＭＳ Ｐ明朝"));
    EXPECT_EQ(text(QStringLiteral("FAX 06-1234-9999")).font.Name, QStringLiteral("ＭＳ Ｐ明朝"));
    EXPECT_EQ(text(QStringLiteral("FAX 06-1234-9999")).font.Size, 7);
}

// --- PRINTF.ixi ------------------------------------------------------------------------------

QByteArray choiceBytes(const QString& orient, int printerIx, int paper) {
    // These are the exact bytes of PRINTF.ixi: three CP932 lines in fixed order, each ending in
    // CRLF.
    return cp932::encode(QStringLiteral("[封筒ORIENT]=%1\r\n[封筒PRINTER]=%2\r\n[封筒PAPER]=%3\r\n")
                             .arg(orient)
                             .arg(printerIx)
                             .arg(paper));
}

TEST_F(EnvelopeTest, Long3WithoutChoiceFileUsesTheDefaultPrinterAndCreatesTheFile) {
    bool cancel = true;
    ASSERT_TRUE(FUUTOU3(d, &cancel));
    EXPECT_FALSE(cancel);
    // Without a file, printer and paper are set to −1 and the orientation is not touched. After
    // the dialog the choice is stored as 0, 0, 0.
    EXPECT_EQ(fake->calls, (QStringList{"SetColor(1)", "ApplySettings", "SetIndex(-1)", "SetPaperSizeIndex(-1)",
                                        "ApplySettings", "ShowSetupDialog", "BeginDoc", "EndDoc"}));
    EXPECT_EQ(printtest::readAll(t.file(QStringLiteral("PRINTF.ixi"))), choiceBytes("0", 0, 0));
    EXPECT_EQ(fake->job().PageCount(), 1);
}

TEST_F(EnvelopeTest, Long3AppliesTheRememberedChoice) {
    writeKeyFile(t.file(QStringLiteral("PRINTF.ixi")),
                 {QStringLiteral("[封筒ORIENT]=1"), QStringLiteral("[封筒PRINTER]=1"), QStringLiteral("[封筒PAPER]=2")});
    ASSERT_TRUE(FUUTOU3(d));
    // After SetColor and the first ApplySettings, the stored printer, paper and landscape are
    // applied before the dialog.
    EXPECT_EQ(fake->calls.mid(2, 4),
              (QStringList{"SetIndex(1)", "SetPaperSizeIndex(2)", "SetOrientation(1)", "ApplySettings"}));
    EXPECT_EQ(printtest::readAll(t.file(QStringLiteral("PRINTF.ixi"))), choiceBytes("1", 1, 2));
}

TEST_F(EnvelopeTest, Long3PortraitStoredLeavesTheOrientationAlone) {
    writeKeyFile(t.file(QStringLiteral("PRINTF.ixi")),
                 {QStringLiteral("[封筒ORIENT]=0"), QStringLiteral("[封筒PRINTER]=0"), QStringLiteral("[封筒PAPER]=0")});
    // A stored 0 does not turn the printer back to portrait. The file then records the landscape
    // the printer actually has.
    fake->SetOrientation(true);  // left landscape by an earlier job
    fake->calls.clear();
    ASSERT_TRUE(FUUTOU3(d));
    for (const QString& c : fake->calls) EXPECT_FALSE(c.startsWith(QStringLiteral("SetOrientation"))) << c.toStdString();
    EXPECT_EQ(printtest::readAll(t.file(QStringLiteral("PRINTF.ixi"))), choiceBytes("1", 0, 0));
}

TEST_F(EnvelopeTest, Long3StaleChoiceIsIgnoredAndTheDialogChoiceIsStored) {
    writeKeyFile(t.file(QStringLiteral("PRINTF.ixi")),
                 {QStringLiteral("[封筒ORIENT]=x"), QStringLiteral("[封筒PRINTER]=7"), QStringLiteral("[封筒PAPER]=9")});
    fake->onDialog = [](FakePrinter& p) {
        p.SetIndex(1);
        p.SetPaperSizeIndex(3);
        p.SetOrientation(true);
    };
    ASSERT_TRUE(FUUTOU3(d));
    EXPECT_EQ(fake->dialogsShown, 1);
    EXPECT_EQ(printtest::readAll(t.file(QStringLiteral("PRINTF.ixi"))), choiceBytes("1", 1, 3));
}

TEST_F(EnvelopeTest, Long3CancelWritesNothingAndThePreviewStoresTheChoiceToo) {
    const QString file = t.file(QStringLiteral("PRINTF.ixi"));
    fake->dialogAnswer = false;
    bool cancel = true;
    // A cancelled dialog on either path writes no file, begins no job and records no page.
    EXPECT_FALSE(FUUTOU3(d, &cancel));
    EXPECT_FALSE(FUUTOU3_PP(d, pp, &cancel));
    EXPECT_TRUE(cancel);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(fake->jobsBegun, 0);
    EXPECT_EQ(pp.PageCount(), 0);

    fake->dialogAnswer = true;
    fake->calls.clear();
    fake->onDialog = [](FakePrinter& p) { p.SetIndex(1); };
    recordLong3();
    // The preview stores the dialog's printer choice just as a print does, but it makes no colour
    // switch.
    EXPECT_EQ(printtest::readAll(file), choiceBytes("0", 1, 0));
    EXPECT_FALSE(fake->calls.contains(QStringLiteral("SetColor(1)")));
}

TEST(EnvelopeSpread, GapSpreadingTable) {
    struct Case {
        QString text;
        int extra;  // pixels to add to the text's own width
    };
    // Extra space is split evenly over the gaps by integer division: 10 over 2 gives 5, 7 over 3
    // gives 2, and 20 over 2 gives 10.
    const QList<Case> cases = {{QStringLiteral("ABC"), 10}, {QStringLiteral("あいうえ"), 7}, {QStringLiteral("𠮷野家"), 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QList<CanvasOp> ops;
        RecordingCanvas canvas(&ops, 360);
        canvas.Font = fontOf(kGothic, 10);
        const int w = canvas.TextWidth(c.text);
        envelope::SpreadText(canvas, 100, 50, c.text, w + c.extra);
        // "𠮷野家" also has four UTF-16 units, but the surrogate pair counts as one character, so it
        // gives three ops.
        ASSERT_EQ(ops.size(), 3 + (c.text.size() == 4 && !c.text.startsWith(QStringLiteral("𠮷")) ? 1 : 0));
        int a = 0;
        for (const CanvasOp& op : ops) {
            EXPECT_EQ(op.x1, 100 + a);
            EXPECT_EQ(op.y1, 50);
            a = a + canvas.TextWidth(op.text) + c.extra / (int(ops.size()) - 1);
        }
        // The surrogate pair stays one character.
        if (c.text.startsWith(QStringLiteral("𠮷"))) {
            EXPECT_EQ(ops[0].text, QStringLiteral("𠮷"));
        }
    }
    // One character or a text already wide enough: whole.
    QList<CanvasOp> ops;
    RecordingCanvas canvas(&ops, 360);
    canvas.Font = fontOf(kGothic, 10);
    // A single character, or a text whose target width of 1 is below its own width, is drawn whole
    // as one op.
    envelope::SpreadText(canvas, 0, 0, QStringLiteral("休"), 500);
    envelope::SpreadText(canvas, 0, 0, QStringLiteral("ABC"), 1);
    ASSERT_EQ(ops.size(), 2);
    EXPECT_EQ(ops[0].text, QStringLiteral("休"));
    EXPECT_EQ(ops[1].text, QStringLiteral("ABC"));
}

}  // namespace
