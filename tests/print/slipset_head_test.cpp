// The upper blocks of a slip-set slip drawn on a recording canvas at factor 1 (the fake
// printer's A4 page): title and address frame, number and date, addressee, logo and free texts,
// company block, each compared with the layout's own coordinates.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/canvas.h"
#include "platform/wmf_writer.h"
#include "print/slip_numbers.h"
#include "print/slipset/slipset_head.h"
#include "print/slipset/slipset_run.h"
#include "print_support.h"

namespace {

// The face every block is expected to use whenever no FONT key applies to it; most font-name
// checks below compare against it.
const QString kGothic = QStringLiteral("ＭＳ ゴシック");

// Each test prepares a run with start(), calls one drawing routine of slipset against the
// recording canvas c, and then inspects the operations collected in ops. The canvas state (Pen,
// Font) is not reset between runs, so a test can check what a routine leaves behind on it.
class SlipSetHeadTest : public ::testing::Test {
protected:
    // The canvas records into ops at 360 per inch, the same PixelsPerInch that width() measures
    // with, so x positions derived from width() can be compared with drawn ones. The slip has 12
    // grid rows and only the first kind ticked.
    SlipSetHeadTest() : c(&ops, 360) {
        in.data = printtest::emptySlip(QString(), 12);
        in.data.NOUHIN = true;
    }

    // Replaces the whole settings set, so keys from an earlier call do not survive into the next
    // case of a loop.
    void settings(const QStringList& lines) { in.data.settings = PrintSettings::fromLines(lines); }
    // A run on the fake A4 page (factors 1), 5 or 7 rows, upper or lower slip.
    SlipSetRun& start(int rows = 5, bool lower = false, const QString& kinds = QStringLiteral("1")) {
        // The printable size 2878 × 4066 gives factors of 1 (GeometryFromSettings in the run tests
        // shows 1439 × 2033 giving 0.5), so logical layout coordinates appear unchanged in the
        // recorded ops.
        run = slipset::prepareRun(in, rows, false, 2878, 4066);
        // The queue decides which kind's title and colour the routines use; the default "1"
        // matches the ticked NOUHIN kind.
        run.KIND_QUEUE = kinds;
        run.lower = lower;
        // Zero origin lets upper-slip places be compared directly; the lower-slip tests set
        // Y_ORIGIN again after start() returns.
        run.Y_ORIGIN = 0;
        // Clearing here means find() and of() only see what the next routine draws, not output of
        // a previous case.
        ops.clear();
        return run;
    }
    // Returns the first text operation whose text matches exactly; operations of other kinds are
    // skipped, and nullptr means the text was not drawn.
    const CanvasOp* find(const QString& t) const {
        for (const CanvasOp& op : ops)
            if (op.kind == CanvasOp::Kind::Text && op.text == t) return &op;
        return nullptr;
    }
    // A missing text is reported as a non-fatal failure and (0, 0) is returned, so the caller's
    // comparison fails as well but the test keeps running.
    QPoint at(const QString& t) const {
        const CanvasOp* op = find(t);
        if (!op) {
            ADD_FAILURE() << "not drawn: " << t.toStdString();
            return {};
        }
        return QPoint(op->x1, op->y1);
    }
    // Keeps drawing order, which NarrowerFreeTextIsSpread depends on when it drops the first text
    // with mid(1).
    QList<CanvasOp> of(CanvasOp::Kind k) const {
        QList<CanvasOp> r;
        for (const CanvasOp& op : ops)
            if (op.kind == k) r << op;
        return r;
    }
    // Builds the same kind of font the drawing code is expected to use and measures with
    // canvas::textWidth, so centring and spreading can be checked against exact widths.
    int width(const QString& t, const QString& face, int size, bool bold = false) const {
        CanvasFont f;
        f.Name = face;
        f.Size = size;
        f.Bold = bold;
        f.PixelsPerInch = 360;
        return canvas::textWidth(f, t);
    }

    SlipSetInput in;
    SlipSetRun run;
    QList<CanvasOp> ops;
    // Declared after ops, so ops is already constructed when the constructor hands its address to
    // c.
    RecordingCanvas c;
};

// --- title and address window ---

TEST_F(SlipSetHeadTest, DefaultTitleCentredOverTheFrame) {
    slipset::DrawTitleAndFrame(start(), c);
    const QString title = QStringLiteral("納　品　書");
    const CanvasOp* t = find(title);
    ASSERT_NE(t, nullptr);
    // The title is centred over the frame's 1240 width (250 to 1490) and offset by the frame's
    // left edge; a title 400 wide would start at (1240 − 400) / 2 + 250 = 670.
    EXPECT_EQ(t->x1, (1240 - width(title, kGothic, 18)) / 2 + 250);
    EXPECT_EQ(t->y1, 137);
    EXPECT_EQ(t->font.Name, kGothic);
    EXPECT_EQ(t->font.Size, 18);
    // Kind 1's colour, also used for the frame pen below.
    EXPECT_EQ(t->font.Color, 0x008000);
    const QList<CanvasOp> frames = of(CanvasOp::Kind::RoundRect);
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(QRect(QPoint(frames[0].x1, frames[0].y1), QPoint(frames[0].x2, frames[0].y2)),
              QRect(QPoint(250, 274), QPoint(1490, 760)));
    // Corner size 30 comes from the default rounding when no corner key is set.
    EXPECT_EQ(frames[0].w, 30);
    EXPECT_EQ(frames[0].h, 30);
    // Default frame width 8; NoFrameKeepsThePen shows a [枠太さ] value replacing it.
    EXPECT_EQ(frames[0].pen, (CanvasPen{0x008000, 8, PenStyle::Solid}));
}

// Each case pairs a kind queue with caption and colour keys; the colour drawn must also be stored
// in run.KIND_COLOUR, which later blocks read.
TEST_F(SlipSetHeadTest, TitlesByKindAndCaptionKeys) {
    struct Case {
        QStringList settings;
        QString kinds;
        QString title;
        int colour;
    };
    // A colour key overrides the kind's default; a non-numeric colour such as "red" yields 0;
    // [注文書] renames kind 5's title; and a caption of a single blank is drawn as it is rather than
    // falling back to the default title.
    const Case cases[] = {
        {{}, QStringLiteral("2"), QStringLiteral("請　求　書"), 0x800000},
        {{QStringLiteral("[請求書]=ご請求書"), QStringLiteral("[請求書色]=255")}, QStringLiteral("2"), QStringLiteral("ご請求書"), 255},
        {{}, QStringLiteral("3"), QStringLiteral("受　領　書"), 0x4080FF},
        {{QStringLiteral("[伝票控色]=red")}, QStringLiteral("4"), QStringLiteral("伝　票　控"), 0},
        {{}, QStringLiteral("5"), QStringLiteral("発注書"), 0x800000},
        {{QStringLiteral("[注文書]=注文書")}, QStringLiteral("5"), QStringLiteral("注文書"), 0x800000},
        {{}, QStringLiteral("6"), QStringLiteral("見積依頼書"), 0x008000},
        {{QStringLiteral("[納品書]= ")}, QStringLiteral("1"), QStringLiteral(" "), 0x008000},
    };
    // The settings and a fresh run are applied per case, so each case sees only its own keys.
    for (const Case& k : cases) {
        settings(k.settings);
        slipset::DrawTitleAndFrame(start(5, false, k.kinds), c);
        const CanvasOp* t = find(k.title);
        ASSERT_NE(t, nullptr) << k.title.toStdString();
        EXPECT_EQ(t->font.Color, k.colour) << k.title.toStdString();
        EXPECT_EQ(run.KIND_COLOUR, k.colour);
    }
}

// With the frame switched off no RoundRect is drawn, yet the canvas pen is still left in the kind
// colour at the configured width 5, and the title keeps its usual y of 137.
TEST_F(SlipSetHeadTest, NoFrameKeepsThePen) {
    settings({QStringLiteral("[住所枠印刷]=無し"), QStringLiteral("[枠太さ]=5")});
    slipset::DrawTitleAndFrame(start(), c);
    EXPECT_TRUE(of(CanvasOp::Kind::RoundRect).isEmpty());
    EXPECT_EQ(c.Pen, (CanvasPen{0x008000, 5, PenStyle::Solid}));
    EXPECT_EQ(at(QStringLiteral("納　品　書")).y(), 137);
}

TEST_F(SlipSetHeadTest, WindowEnvelopeTitleAndFrame) {
    const QString title = QStringLiteral("納　品　書");
    // x shift only: the frame stays, the title moves right of the shifted frame edge.
    settings({QStringLiteral("[住所枠窓付き封筒用]=1"), QStringLiteral("[住所枠x位置]=10"), QStringLiteral("[住所枠y位置]=0")});
    // Each unit of the x and y keys moves 14 logical units. With only x set, the frame keeps its
    // place while the title is centred in the 690 − 140 space right of 1490 + 140 = 1630, at y 110
    // instead of 137.
    slipset::DrawTitleAndFrame(start(), c);
    const int w = width(title, kGothic, 18);
    EXPECT_EQ(at(title), QPoint((690 - 140 - w) / 2 + 1490 + 140, 110));
    CanvasOp f = of(CanvasOp::Kind::RoundRect).value(0);
    EXPECT_EQ(QList<int>({f.x1, f.y1, f.x2, f.y2}), QList<int>({250, 274, 1490, 760}));

    // With y also set the frame moves by 10 × 14 = 140 right and 5 × 14 = 70 up, to (390, 204),
    // while its bottom stays at 760.
    settings({QStringLiteral("[住所枠窓付き封筒用]=1"), QStringLiteral("[住所枠x位置]=10"), QStringLiteral("[住所枠y位置]=5")});
    slipset::DrawTitleAndFrame(start(), c);
    f = of(CanvasOp::Kind::RoundRect).value(0);
    EXPECT_EQ(QList<int>({f.x1, f.y1, f.x2, f.y2}), QList<int>({390, 204, 1630, 760}));

    // Placement off: nothing moves.
    settings({QStringLiteral("[住所枠窓付き封筒用]=0"), QStringLiteral("[住所枠x位置]=10"), QStringLiteral("[住所枠y位置]=5")});
    slipset::DrawTitleAndFrame(start(), c);
    f = of(CanvasOp::Kind::RoundRect).value(0);
    EXPECT_EQ(QList<int>({f.x1, f.y1, f.x2, f.y2}), QList<int>({250, 274, 1490, 760}));
    EXPECT_EQ(at(title).y(), 137);
}

// --- number, date, addressee ---

TEST_F(SlipSetHeadTest, NumberAndWesternDate) {
    // The data colour key applies to the slip number only; the caption keeps the kind colour.
    settings({QStringLiteral("[データ文字色]=255")});
    SlipSetRun& r = start();
    // The title routine runs first so the run carries the kind colour (run.KIND_COLOUR) that the
    // caption colour is checked against; its output is then cleared.
    slipset::DrawTitleAndFrame(r, c);
    ops.clear();
    slipset::DrawNumberAndDate(r, c);
    const CanvasOp* cap = find(QStringLiteral("伝票№"));
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(QPoint(cap->x1, cap->y1), QPoint(2180, 137));
    EXPECT_EQ(cap->font.Size, 11);
    EXPECT_EQ(cap->font.Color, 0x008000);
    // The 年, 月 and 日 captions sit 150 apart at y 220, with the year, month and day numbers drawn
    // to their left.
    EXPECT_EQ(at(QStringLiteral("年")), QPoint(2300, 220));
    EXPECT_EQ(at(QStringLiteral("月")), QPoint(2450, 220));
    EXPECT_EQ(at(QStringLiteral("日")), QPoint(2600, 220));
    const CanvasOp* no = find(QStringLiteral("1234"));
    ASSERT_NE(no, nullptr);
    EXPECT_EQ(QPoint(no->x1, no->y1), QPoint(2360, 137));
    EXPECT_EQ(no->font.Color, 255);
    EXPECT_EQ(no->font.Size, 11);
    // The default slip date gives "2024", "3" and "5".
    EXPECT_EQ(at(QStringLiteral("2024")), QPoint(2180, 220));
    EXPECT_EQ(at(QStringLiteral("3")), QPoint(2410, 220));
    EXPECT_EQ(at(QStringLiteral("5")), QPoint(2560, 220));

    in.data.DTP1 = QDate(2024, 12, 10);
    // A fresh run is prepared after changing the date. A two-digit month starts 20 units left of a
    // one-digit one (2390 against 2410), and the day likewise (2540 against 2560), so a wider
    // number moves further left of its caption.
    slipset::DrawNumberAndDate(start(), c);
    EXPECT_EQ(at(QStringLiteral("12")), QPoint(2390, 220));
    EXPECT_EQ(at(QStringLiteral("10")), QPoint(2540, 220));
}

TEST_F(SlipSetHeadTest, CaptionSizeBySlip) {
    struct Case {
        int rows;
        bool lower;
        int size;
    };
    // Only the five-row upper slip uses caption size 11; the lower slip and both seven-row slips
    // use 10.
    for (const Case& k : {Case{5, false, 11}, Case{5, true, 10}, Case{7, false, 10}, Case{7, true, 10}}) {
        slipset::DrawNumberAndDate(start(k.rows, k.lower), c);
        EXPECT_EQ(find(QStringLiteral("伝票№"))->font.Size, k.size) << k.rows << k.lower;
    }
}

TEST_F(SlipSetHeadTest, EraDatesAndNoDate) {
    // With the era switch on, the era name takes x 2090 and the era year x 2230 on the date line,
    // and the western year is not drawn.
    settings({QStringLiteral("[年号印刷]=1")});
    slipset::DrawNumberAndDate(start(), c);
    EXPECT_EQ(at(slipnum::eraName(in.data.DTP1)), QPoint(2090, 220));
    EXPECT_EQ(at(QString::number(slipnum::eraYear(in.data.DTP1))), QPoint(2230, 220));
    EXPECT_EQ(find(QStringLiteral("2024")), nullptr);

    // With DATE_CHECK set, the era name and the 年 caption stay, but the year, month and day
    // numbers are all left out.
    in.data.DATE_CHECK = true;
    slipset::DrawNumberAndDate(start(), c);
    EXPECT_NE(find(slipnum::eraName(in.data.DTP1)), nullptr);
    EXPECT_NE(find(QStringLiteral("年")), nullptr);
    EXPECT_EQ(find(QString::number(slipnum::eraYear(in.data.DTP1))), nullptr);
    EXPECT_EQ(find(QStringLiteral("3")), nullptr);
    EXPECT_EQ(find(QStringLiteral("5")), nullptr);

    // "1" followed by a blank is not the switch.
    settings({QStringLiteral("[年号印刷]=1 ")});
    // Reset so the western year can be drawn again; otherwise the absent date would hide it
    // regardless of the switch.
    in.data.DATE_CHECK = false;
    slipset::DrawNumberAndDate(start(), c);
    EXPECT_NE(find(QStringLiteral("2024")), nullptr);
}

TEST_F(SlipSetHeadTest, SlipNumberTexts) {
    struct Case {
        QString prefix, oldNum;
        int group;
        QString text;
    };
    // The prefix key goes before the slip's number 1234; a group after the first adds "-n"; a
    // non-empty OLD_NUM replaces both prefix and number but still takes the group suffix.
    const Case cases[] = {{{}, {}, 1, QStringLiteral("1234")},
                          {QStringLiteral("A"), {}, 1, QStringLiteral("A1234")},
                          {QStringLiteral("A"), {}, 2, QStringLiteral("A1234-2")},
                          {QStringLiteral("A"), QStringLiteral("OLD9"), 1, QStringLiteral("OLD9")},
                          {QStringLiteral("A"), QStringLiteral("OLD9"), 3, QStringLiteral("OLD9-3")}};
    for (const Case& k : cases) {
        settings({QStringLiteral("[番号付加]=") + k.prefix});
        in.data.OLD_NUM = k.oldNum;
        SlipSetRun& r = start();
        r.GROUP_NO = k.group;
        EXPECT_EQ(slipset::slipNumberText(r), k.text);
    }
}

TEST_F(SlipSetHeadTest, AddresseeArrangements) {
    // One name line: the postcode, two address lines and the name with "   御中" appended step 80
    // down the frame, the name in size 10.
    slipset::DrawAddressee(start(), c);
    EXPECT_EQ(at(QStringLiteral("〒123-4567")), QPoint(300, 340));
    EXPECT_EQ(at(in.data.ADD1), QPoint(300, 430));
    EXPECT_EQ(at(in.data.ADD2), QPoint(320, 510));
    const CanvasOp* name = find(QStringLiteral("株式会社サンプル   御中"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(QPoint(name->x1, name->y1), QPoint(320, 590));
    EXPECT_EQ(name->font.Size, 10);

    // A second name line tightens the spacing to 70 (410, 480, 550, 620) and the suffix moves to
    // that line; the customer-name size key sets its font size.
    in.data.NAME2 = QStringLiteral("営業部");
    in.data.YUBIN = QStringLiteral("〒1234567");  // 9 bytes: printed as it is
    settings({QStringLiteral("[顧客名SIZE]=12")});
    slipset::DrawAddressee(start(), c);
    EXPECT_EQ(at(QStringLiteral("〒1234567")), QPoint(300, 340));
    EXPECT_EQ(at(in.data.ADD1), QPoint(300, 410));
    EXPECT_EQ(at(in.data.ADD2), QPoint(320, 480));
    EXPECT_EQ(at(QStringLiteral("株式会社サンプル")), QPoint(320, 550));
    EXPECT_EQ(at(QStringLiteral("営業部   御中")), QPoint(320, 620));
    EXPECT_EQ(find(QStringLiteral("営業部   御中"))->font.Size, 12);

    // An empty postcode draws nothing on the postcode line at y 340.
    in.data.YUBIN.clear();
    slipset::DrawAddressee(start(), c);
    for (const CanvasOp& op : of(CanvasOp::Kind::Text)) EXPECT_NE(op.y1, 340);
}

// --- logo and free texts ---

TEST_F(SlipSetHeadTest, NoFreeTextsStillSetsTheKindColour) {
    // Preset to a foreign colour to show the routine overwrites it even when it draws nothing.
    c.Font.Color = 0x123456;
    slipset::DrawLogoAndFreeTexts(start(), c);
    EXPECT_TRUE(ops.isEmpty());
    // The canvas is left in the kind colour, size 6 and the gothic face, as the state for whatever
    // is drawn next.
    EXPECT_EQ(c.Font.Color, 0x008000);
    EXPECT_EQ(c.Font.Size, 6);
    EXPECT_EQ(c.Font.Name, kGothic);
}

TEST_F(SlipSetHeadTest, OneFreeTextUnspread) {
    settings({QStringLiteral("[TEXT2]=営業時間"), QStringLiteral("[TEXT2FONT]=ＭＳ 明朝"), QStringLiteral("[TEXT2SIZE]=20")});
    // A lone TEXT2 is drawn whole at (1700, 320); its FONT and SIZE keys do not change the drawn
    // font, which stays at size 6 in the gothic face.
    slipset::DrawLogoAndFreeTexts(start(), c);
    const CanvasOp* t = find(QStringLiteral("営業時間"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(QPoint(t->x1, t->y1), QPoint(1700, 320));
    EXPECT_EQ(t->font.Size, 6);
    EXPECT_EQ(t->font.Name, kGothic);

    // LEFT −5 moves x by 5 × 14 = 70 to 1630, while the fractional TOP 2.5 and the non-numeric
    // size leave y at TEXT1's usual 280.
    settings({QStringLiteral("[TEXT1]=abc"), QStringLiteral("[TEXT1LEFT]=-5"), QStringLiteral("[TEXT1TOP]=2.5"),
              QStringLiteral("[TEXT1SIZE]=x")});
    slipset::DrawLogoAndFreeTexts(start(), c);
    EXPECT_EQ(at(QStringLiteral("abc")), QPoint(1630, 280));
}

TEST_F(SlipSetHeadTest, NarrowerFreeTextIsSpread) {
    const QString wide = QStringLiteral("株式会社サンプル商事本店");
    const QString narrow = QStringLiteral("ABC本店");
    // Runs both orders to show the spreading depends on which text is wider, not on which key
    // holds it.
    for (bool firstWider : {true, false}) {
        settings({QStringLiteral("[TEXT1]=") + (firstWider ? wide : narrow),
                  QStringLiteral("[TEXT2]=") + (firstWider ? narrow : wide), QStringLiteral("[TEXT1SIZE]=10"),
                  QStringLiteral("[TEXT1TOP]=1")});
        // TEXT1TOP=1 moves TEXT1 down 14 from 280; TEXT2 stays at 320.
        slipset::DrawLogoAndFreeTexts(start(), c);
        const CanvasOp* w = find(wide);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->x1, 1700);
        EXPECT_EQ(w->y1, firstWider ? 280 + 14 : 320);
        // The wider text is drawn first in either order, and the narrower one follows as one
        // operation per character, five for "ABC本店".
        const QList<CanvasOp> chars = of(CanvasOp::Kind::Text).mid(1);
        ASSERT_EQ(chars.size(), 5);
        const int narrowY = firstWider ? 320 : 280 + 14;
        EXPECT_EQ(chars.first().x1, 1700);
        for (const CanvasOp& ch : chars) EXPECT_EQ(ch.y1, narrowY);
        // The spread characters start at the wide text's x and end no further right than it,
        // within 5 units of its end.
        const int end = chars.last().x1 + chars.last().w;
        EXPECT_LE(end, 1700 + w->w);
        EXPECT_GT(end, 1700 + w->w - 5);
    }
}

TEST_F(SlipSetHeadTest, EqualWidthsAndOneCharacterNarrowText) {
    // Equal widths draw both texts whole, with no per-character spreading.
    settings({QStringLiteral("[TEXT1]=同じ"), QStringLiteral("[TEXT2]=同じ")});
    slipset::DrawLogoAndFreeTexts(start(), c);
    const QList<CanvasOp> t = of(CanvasOp::Kind::Text);
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(QPoint(t[0].x1, t[0].y1), QPoint(1700, 280));
    EXPECT_EQ(QPoint(t[1].x1, t[1].y1), QPoint(1700, 320));

    // A one-character narrower text is drawn whole at its normal place, since one character cannot
    // be spread.
    settings({QStringLiteral("[TEXT1]=本"), QStringLiteral("[TEXT2]=とても長い二行目")});
    slipset::DrawLogoAndFreeTexts(start(), c);
    EXPECT_EQ(at(QStringLiteral("本")), QPoint(1700, 280));
}

TEST_F(SlipSetHeadTest, LogoAtItsOwnSize) {
    QImage logo(300, 100, QImage::Format_RGB32);
    logo.fill(Qt::red);
    in.data.LOGO_PIC = logo;
    // TOP −1 and LEFT 2 move by 14 units each, putting the image at x 1700 + 28 = 1728 and 186
    // below the run's origin.
    settings({QStringLiteral("[ロゴTOP]=-1"), QStringLiteral("[ロゴLEFT]=2")});
    SlipSetRun& r = start();
    r.Y_ORIGIN = 1950;
    slipset::DrawLogoAndFreeTexts(r, c);
    const QList<CanvasOp> img = of(CanvasOp::Kind::Image);
    ASSERT_EQ(img.size(), 1);
    // The lower slip's Y_ORIGIN of 1950 is added to the logo's y.
    EXPECT_EQ(QPoint(img[0].x1, img[0].y1), QPoint(1728, 1950 + 186));
    // The picture keeps its own 300 × 100 pixels; it is not scaled.
    EXPECT_EQ(img[0].image.size(), QSize(300, 100));
}

TEST_F(SlipSetHeadTest, MetafileLogoAtItsOwnSize) {
    // A placeable metafile of 150 × 60 pixels at 96 per inch.
    WmfWriter wmf(150, 60, 96);
    wmf.selectObject(wmf.createBrush(WmfWriter::BrushSolid, 0x0000FF));
    wmf.rectangle(0, 0, 150, 60);
    in.data.LOGO_PIC = Picture::fromMetafile(wmf.data());
    ASSERT_TRUE(in.data.LOGO_PIC.isMetafile());
    settings({QStringLiteral("[ロゴTOP]=-1"), QStringLiteral("[ロゴLEFT]=2")});
    SlipSetRun& r = start();
    r.Y_ORIGIN = 1950;
    slipset::DrawLogoAndFreeTexts(r, c);
    const QList<CanvasOp> img = of(CanvasOp::Kind::Image);
    ASSERT_EQ(img.size(), 1);
    // The metafile's own size, 150 × 60, gives the drawn rectangle, at the same place as a bitmap
    // logo.
    EXPECT_EQ(QRect(QPoint(img[0].x1, img[0].y1), QPoint(img[0].x2, img[0].y2)),
              QRect(QPoint(1728, 1950 + 186), QPoint(1728 + 150, 1950 + 186 + 60)));
    // The drawing of the metafile at that size.
    ASSERT_EQ(img[0].image.size(), QSize(150, 60));
    // The metafile is turned into an image of that size, so its centre pixel shows the rectangle's
    // fill.
    EXPECT_EQ(img[0].image.pixelColor(75, 30), QColor(Qt::red));

    // A logo file that cannot be read: no picture, nothing drawn, nothing said.
    in.data.LOGO_PIC = Picture::fromMetafile(QByteArray("garbage that is no metafile"));
    ops.clear();
    // Bytes that are not a metafile give a picture that draws no image operation.
    slipset::DrawLogoAndFreeTexts(start(), c);
    EXPECT_TRUE(of(CanvasOp::Kind::Image).isEmpty());
}

// --- company block ---

TEST_F(SlipSetHeadTest, CompanyNameOnly) {
    // The fractional company-name size 15.5 is truncated to 15.
    settings({QStringLiteral("[社名]=株式会社テスト"), QStringLiteral("[社名SIZE]=15.5")});
    slipset::DrawCompanyBlock(start(), c);
    const CanvasOp* n = find(QStringLiteral("株式会社テスト"));
    ASSERT_NE(n, nullptr);
    // The name is drawn bold at (1700, 360).
    EXPECT_EQ(QPoint(n->x1, n->y1), QPoint(1700, 360));
    EXPECT_TRUE(n->font.Bold);
    EXPECT_EQ(n->font.Size, 15);
    EXPECT_EQ(n->font.Name, kGothic);
    // After the block the canvas is back to a plain font, size 11, in the gothic face, whatever
    // the name's own font was.
    EXPECT_FALSE(c.Font.Bold);
    EXPECT_EQ(c.Font.Size, 11);
    EXPECT_EQ(c.Font.Name, kGothic);
}

TEST_F(SlipSetHeadTest, CompanyLinesFacesAndOffsets) {
    settings({QStringLiteral("[社名]=社"), QStringLiteral("[社名FONT]=ＭＳ 明朝"), QStringLiteral("[支店]=支店"),
              QStringLiteral("[支店FONT]=ＭＳ Ｐ明朝"), QStringLiteral("[〒]=〒100"), QStringLiteral("[〒TOP]=-2"),
              QStringLiteral("[住所]=住所一"), QStringLiteral("[住所LEFT]=1.5"), QStringLiteral("[住所2]=住所二"),
              QStringLiteral("[tel]=TEL 03"), QStringLiteral("[telSIZE]="), QStringLiteral("[fax]=FAX 03"),
              QStringLiteral("[faxSIZE]=9"), QStringLiteral("[faxLEFT]=3")});
    // The name takes its own face from [社名FONT]; the lines after it are checked below against
    // [支店FONT].
    slipset::DrawCompanyBlock(start(), c);
    EXPECT_EQ(find(QStringLiteral("社"))->font.Name, QStringLiteral("ＭＳ 明朝"));
    struct Line {
        QString text;
        QPoint p;
        int size;
    };
    // From the branch line at 440, the lines run 500, 560, 620, 680 and 740, each nudged by its
    // own keys: 〒TOP −2 gives 500 − 28 = 472; 住所LEFT 1.5 gives no shift; an empty telSIZE keeps
    // 11; faxLEFT 3 adds 42 and faxSIZE sets 9.
    for (const Line& l : {Line{QStringLiteral("支店"), {1700, 440}, 11}, Line{QStringLiteral("〒100"), {1700, 472}, 11},
                          Line{QStringLiteral("住所一"), {1700, 560}, 11}, Line{QStringLiteral("住所二"), {1700, 620}, 11},
                          Line{QStringLiteral("TEL 03"), {1700, 680}, 11}, Line{QStringLiteral("FAX 03"), {1742, 740}, 9}}) {
        const CanvasOp* op = find(l.text);
        ASSERT_NE(op, nullptr) << l.text.toStdString();
        EXPECT_EQ(QPoint(op->x1, op->y1), l.p) << l.text.toStdString();
        EXPECT_EQ(op->font.Size, l.size) << l.text.toStdString();
        // Every line after the name, not only the branch, takes the branch face.
        EXPECT_EQ(op->font.Name, QStringLiteral("ＭＳ Ｐ明朝")) << l.text.toStdString();
        EXPECT_FALSE(op->font.Bold);
    }
}

TEST_F(SlipSetHeadTest, CompanyNameFaceDoesNotCarryToTheBranch) {
    settings({QStringLiteral("[社名]=社"), QStringLiteral("[社名FONT]=ＭＳ 明朝"), QStringLiteral("[支店]=支店")});
    slipset::DrawCompanyBlock(start(), c);
    // Without a branch face the branch falls back to the gothic face even though the name used
    // another one.
    EXPECT_EQ(find(QStringLiteral("支店"))->font.Name, kGothic);
}

TEST_F(SlipSetHeadTest, LowerSlipSameRelativePlaces) {
    settings({QStringLiteral("[社名]=社")});
    SlipSetRun& r = start(5, true);
    r.Y_ORIGIN = 1950;
    slipset::DrawCompanyBlock(r, c);
    // The lower slip keeps the same places, offset by its Y_ORIGIN.
    EXPECT_EQ(at(QStringLiteral("社")), QPoint(1700, 1950 + 360));
}

}  // namespace

// Uses the last and first day of each era to check that the era switches on the right day.
TEST_F(SlipSetHeadTest, EraNamesOnChangeoverDays) {
    struct Case {
        QDate date;
        const char* era;
        const char* year;
        const char* month;
        const char* day;
    };
    const Case cases[] = {
        {QDate(1989, 1, 7), "昭和", "64", "1", "7"},
        {QDate(1989, 1, 8), "平成", "1", "1", "8"},
        {QDate(2019, 4, 30), "平成", "31", "4", "30"},
        {QDate(2019, 5, 1), "令和", "1", "5", "1"},
    };
    // Set once; each start() prepares a fresh run with the current date.
    settings({QStringLiteral("[年号印刷]=1")});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.date.toString(Qt::ISODate).toStdString());
        in.data.DTP1 = k.date;
        slipset::DrawNumberAndDate(start(), c);
        EXPECT_EQ(at(QString::fromUtf8(k.era)), QPoint(2090, 220));
        EXPECT_EQ(at(QString::fromUtf8(k.year)).y(), 220);
        // The era year stays at x 2230 whether it has two digits (64) or one.
        EXPECT_EQ(at(QString::fromUtf8(k.year)).x(), 2230);
        for (const char* other : {"昭和", "平成", "令和"}) {
            if (QString::fromUtf8(other) != QString::fromUtf8(k.era)) {
                EXPECT_EQ(find(QString::fromUtf8(other)), nullptr);
            }
        }
        // Collects every text on the date line from x 2230 onward, in drawing order, to show that
        // only the chosen era's numbers appear there.
        QStringList numbers;
        for (const CanvasOp& op : ops)
            if (op.kind == CanvasOp::Kind::Text && op.y1 == 220 && op.x1 >= 2230) numbers << op.text;
        // The three captions are drawn before the year, month and day numbers.
        EXPECT_EQ(numbers, (QStringList{QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日"),
                                        QString::fromUtf8(k.year), QString::fromUtf8(k.month), QString::fromUtf8(k.day)}));
        ops.clear();
    }
}
