// The mail files of the preview: export names, the metafile and JPEG files of every page, what
// they hold, and what another program reads from them.
#include <gtest/gtest.h>

#include <numeric>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtEndian>

#include "preview_support.h"
#include "print/page_export.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

using namespace previewtest;
using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

const QString kBadName = QStringLiteral(
    "登録ファイル名に使用できない文字が含まれています。\r\n\r\n\\ / : . ; * ? \" < > |");

struct WmfRecord {
    quint16 function;
    QByteArray params;
    qint16 s16(int i) const { return qFromLittleEndian<qint16>(params.constData() + 2 * i); }
};

struct WmfFile {
    quint32 key = 0;
    QRect bbox;
    quint16 inch = 0;
    bool checksumOk = false;
    quint16 type = 0, headerWords = 0, version = 0;
    quint32 sizeWords = 0;
    QList<WmfRecord> records;
    bool wellFormed = false;  // the records fill the file exactly and end with the end record

    QList<WmfRecord> all(quint16 f) const {
        QList<WmfRecord> r;
        for (const WmfRecord& x : records)
            if (x.function == f) r << x;
        return r;
    }
};

WmfFile parseWmf(const QByteArray& b) {
    WmfFile w;
    if (b.size() < 40) return w;
    const char* d = b.constData();
    auto u16 = [d](int off) { return qFromLittleEndian<quint16>(d + off); };
    auto s16 = [d](int off) { return qFromLittleEndian<qint16>(d + off); };
    auto u32 = [d](int off) { return qFromLittleEndian<quint32>(d + off); };
    w.key = u32(0);
    w.bbox = QRect(QPoint(s16(6), s16(8)), QPoint(s16(10) - 1, s16(12) - 1));
    w.inch = u16(14);
    quint16 sum = 0;
    for (int i = 0; i < 20; i += 2) sum ^= u16(i);
    w.checksumOk = sum == u16(20);
    w.type = u16(22);
    w.headerWords = u16(24);
    w.version = u16(26);
    w.sizeWords = u32(28);
    int off = 22 + 18;
    while (off + 6 <= b.size()) {
        const quint32 words = u32(off);
        if (words < 3 || off + qint64(words) * 2 > b.size()) return w;
        WmfRecord r{u16(off + 4), b.mid(off + 6, int(words) * 2 - 6)};
        w.records << r;
        off += int(words) * 2;
        if (r.function == 0) break;
    }
    w.wellFormed = off == b.size() && !w.records.isEmpty() && w.records.last().function == 0 &&
                   qint64(w.sizeWords) * 2 == b.size() - 22;
    return w;
}

// The frame of a JPEG file: components, width and height.
struct JpegFrame {
    int components = 0, width = 0, height = 0;
    bool baseline = false;
};

JpegFrame jpegFrame(const QByteArray& b) {
    JpegFrame f;
    for (int i = 2; i + 9 < b.size();) {
        if (uchar(b[i]) != 0xFF) return f;
        const uchar marker = uchar(b[i + 1]);
        const int len = (uchar(b[i + 2]) << 8) | uchar(b[i + 3]);
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            f.baseline = marker == 0xC0;
            f.height = (uchar(b[i + 5]) << 8) | uchar(b[i + 6]);
            f.width = (uchar(b[i + 7]) << 8) | uchar(b[i + 8]);
            f.components = uchar(b[i + 9]);
            return f;
        }
        i += 2 + len;
    }
    return f;
}

class PageExport : public ::testing::Test {
protected:
    void SetUp() override { recordDoc(PP1, 2); }
    QString exported(const QString& name) const { return QDir(pageexport::ExportFolder(t.path())).filePath(name); }

    FakePrinterInstalled printer;
    TempFolder t;
    TPrintPreview PP1;
};

}  // namespace

TEST(PageExportNames, FNAME_CHECK) {
    struct Case {
        QString name;
        int want;
    } cases[] = {
        {QStringLiteral("見積書"), 0}, {QStringLiteral("X"), 0}, {QStringLiteral("2024-03 請求"), 0},
        {QStringLiteral("a\\b"), 1},   {QStringLiteral("a/b"), 1}, {QStringLiteral("a:b"), 1},
        {QStringLiteral("a.b"), 1},    {QStringLiteral("a;b"), 1}, {QStringLiteral("a*b"), 1},
        {QStringLiteral("a?b"), 1},    {QStringLiteral("a\"b"), 1}, {QStringLiteral("a<b"), 1},
        {QStringLiteral("a>b"), 1},    {QStringLiteral("a|b"), 1}, {QStringLiteral(".."), 1},
        // No usable file name either: refused with the same notice.
        {QString(), 1},                {QStringLiteral("a\tb"), 1}, {QStringLiteral("a\nb"), 1},
        {QStringLiteral("a\x7f"), 1},  {QString(QChar(0)), 1},
    };
    for (const Case& c : cases) {
        ScriptedDialogs d;
        if (c.want) d.expect(kBadName, 6);
        EXPECT_EQ(pageexport::FNAME_CHECK(c.name), c.want) << c.name.toStdString();
        if (c.want) {
            ASSERT_EQ(d.shown().size(), 1);
            EXPECT_EQ(d.shown()[0].caption, QStringLiteral("確認"));
            EXPECT_EQ(d.shown()[0].button1, QStringLiteral("確認"));
            EXPECT_EQ(d.shown()[0].callerTag, QStringLiteral("PREV"));
        } else {
            EXPECT_TRUE(d.shown().isEmpty());
        }
    }
    EXPECT_EQ(pageexport::badNameMessage(), kBadName);
}

TEST(PageExportNames, FileNames) {
    EXPECT_EQ(pageexport::FileName(QStringLiteral("X"), 1, pageexport::Format::Wmf), QStringLiteral("X-1.WMF"));
    EXPECT_EQ(pageexport::FileName(QStringLiteral("見積"), 12, pageexport::Format::Jpeg), QStringLiteral("見積-12.jpg"));
    EXPECT_EQ(QFileInfo(pageexport::ExportFolder(QStringLiteral("/a/b/"))).fileName(), QStringLiteral("MetaFile"));
}

TEST_F(PageExport, MetafilesOfEveryPage) {
    ASSERT_FALSE(QFileInfo::exists(pageexport::ExportFolder(t.path())));
    QList<PageView> shown;
    const auto r = pageexport::ExportPages(PP1, 1, QStringLiteral("X"), t.slashed(), pageexport::Format::Wmf,
                                           [&](const PageView& v) { shown << v; });
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(QDir(pageexport::ExportFolder(t.path())).entryList(QDir::Files, QDir::Name),
              (QStringList{"X-1.WMF", "X-2.WMF"}));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].kind(), PageView::Kind::File);
    EXPECT_NE(shown[1].page().findText(pageText(2)), nullptr);

    for (int n = 1; n <= 2; ++n) {
        const WmfFile w = parseWmf(readFile(exported(QStringLiteral("X-%1.WMF").arg(n))));
        SCOPED_TRACE(n);
        // Placeable header at 96 units per inch: the paper's real size.
        EXPECT_EQ(w.key, 0x9AC6CDD7u);
        EXPECT_EQ(w.inch, 96);
        EXPECT_EQ(w.bbox, QRect(0, 0, 794, 1122));
        EXPECT_TRUE(w.checksumOk);
        EXPECT_EQ(w.type, 1);
        EXPECT_EQ(w.headerWords, 9);
        EXPECT_EQ(w.version, 0x0300);
        EXPECT_TRUE(w.wellFormed);

        // The window spans the paper in printer pixels.
        const auto ext = w.all(0x020C);
        ASSERT_EQ(ext.size(), 1);
        EXPECT_EQ(ext[0].s16(0), kA4PhysH);
        EXPECT_EQ(ext[0].s16(1), kA4PhysW);

        // The white sheet reaches 20 pixels beyond the paper; then the block at its place on
        // the paper (printable offset added; a filled area covers its right and bottom edge).
        const auto rects = w.all(0x041B);
        ASSERT_GE(rects.size(), 2);
        EXPECT_EQ(QList<int>({rects[0].s16(3), rects[0].s16(2), rects[0].s16(1), rects[0].s16(0)}),
                  QList<int>({-20, -20, kA4PhysW + 20, kA4PhysH + 20}));
        EXPECT_EQ(QList<int>({rects[1].s16(3), rects[1].s16(2), rects[1].s16(1), rects[1].s16(0)}),
                  QList<int>({kBlock.left() + kOffX, kBlock.top() + kOffY, kBlock.left() + kBlock.width() + kOffX + 1,
                              kBlock.top() + kBlock.height() + kOffY + 1}));

        // The page's text: font of the settings in the Shift-JIS set, 24 points at 360 dpi,
        // text in CP932 at the page's place.
        const auto fonts = w.all(0x02FB);
        ASSERT_FALSE(fonts.isEmpty());
        EXPECT_EQ(fonts[0].s16(0), -120);
        EXPECT_EQ(quint8(fonts[0].params[13]), 128);
        EXPECT_TRUE(fonts[0].params.mid(18).startsWith(cp932::encode(QStringLiteral("ＭＳ ゴシック")) + '\0'));
        const auto texts = w.all(0x0A32);
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(texts[0].s16(0), 200 + kOffY);
        EXPECT_EQ(texts[0].s16(1), 300 + kOffX);
        const QByteArray bytes = cp932::encode(pageText(n));
        EXPECT_EQ(texts[0].s16(2), bytes.size());
        const int options = quint16(texts[0].s16(3));
        const int textAt = 8 + ((options & 0x0006) ? 8 : 0);
        EXPECT_EQ(texts[0].params.mid(textAt, bytes.size()), bytes);
        // The advances the layout measured follow the text: the lead byte of a double-byte
        // character carries its advance, the trail byte 0, and together they make the width
        // the page recorded, so the text takes the same room in a reader with other fonts.
        const CanvasOp* op = PP1.GetPage(n - 1).findText(pageText(n));
        ASSERT_NE(op, nullptr);
        const int dxAt = textAt + ((bytes.size() + 1) & ~1);
        ASSERT_EQ(texts[0].params.size(), dxAt + 2 * bytes.size());
        QList<int> dx;
        for (int i = 0; i < bytes.size(); ++i)
            dx << qFromLittleEndian<qint16>(texts[0].params.constData() + dxAt + 2 * i);
        const QList<int> advances = canvas::charAdvances(op->font, pageText(n));
        // "第", digit, "頁", blank, "見", "積": 2 + 1 + 2 + 1 + 2 + 2 bytes.
        EXPECT_EQ(dx, (QList<int>{advances[0], 0, advances[1], advances[2], 0, advances[3], advances[4], 0,
                                  advances[5], 0}));
        EXPECT_EQ(std::accumulate(dx.begin(), dx.end(), 0), op->w);
        // A 24-point text at 360 dpi: the full-width characters are 120 pixels wide.
        EXPECT_EQ(advances[0], 120);
        EXPECT_EQ(advances[5], 120);
        // The line with its 4-pixel pen.
        const auto pens = w.all(0x02FA);
        bool widePen = false;
        for (const auto& p : pens) widePen |= p.s16(1) == 4;
        EXPECT_TRUE(widePen);
        const auto lines = w.all(0x0213);
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0].s16(0), 3000 + kOffY);
        EXPECT_EQ(lines[0].s16(1), 2000 + kOffX);
    }
}

// Another program reads the file and finds the page's text in it.
TEST_F(PageExport, MetafileReadByLibwmf) {
    const QString converter = QStandardPaths::findExecutable("wmf2svg");
    if (converter.isEmpty()) GTEST_SKIP() << "wmf2svg (libwmf-bin) is not installed";
    QString fontFile;
    for (const char* c : {"/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
                          "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                          "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})
        if (QFileInfo::exists(c)) {
            fontFile = c;
            break;
        }
    if (fontFile.isEmpty()) GTEST_SKIP() << "no font for libwmf";
    // libwmf finds no fonts of its own without its recommended font package: a Ghostscript
    // font map gives it one file per standard name.
    QByteArray fontmap;
    ASSERT_TRUE(QDir(t.path()).mkdir("fonts"));
    for (const char* name : {"Times-Roman", "Times-Italic", "Times-Bold", "Times-BoldItalic", "Helvetica",
                             "Helvetica-Oblique", "Helvetica-Bold", "Helvetica-BoldOblique", "Courier",
                             "Courier-Oblique", "Courier-Bold", "Courier-BoldOblique", "Symbol", "ZapfDingbats"}) {
        const QString link = t.file(QStringLiteral("fonts/%1.ttf").arg(name));
        ASSERT_TRUE(QFile::link(fontFile, link));
        fontmap += "/" + QByteArray(name) + " (" + QFile::encodeName(link) + ") ;\n";
    }
    writeFile(t.file("Fontmap"), fontmap);

    ASSERT_TRUE(pageexport::ExportPages(PP1, 1, QStringLiteral("X"), t.path(), pageexport::Format::Wmf).ok());
    QProcess p;
    p.setWorkingDirectory(t.path());
    p.start(converter, {"--wmf-gs-fontmap=" + t.file("Fontmap"), "-o", t.file("X-2.svg"), exported("X-2.WMF")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QByteArray svg = readFile(t.file("X-2.svg"));
    ASSERT_FALSE(svg.isEmpty());
    // This reader draws a text that carries its character advances one byte at a time, each
    // at its own place: the page number is a text of its own.
    EXPECT_TRUE(svg.contains(">2</text>")) << svg.left(4000).toStdString();
    EXPECT_FALSE(svg.contains(">1</text>"));
    // The drawing keeps the paper's proportions.
    const QRegularExpression size(R"re(<svg width="([0-9.]+)" height="([0-9.]+)")re");
    const auto sm = size.match(QString::fromLatin1(svg));
    ASSERT_TRUE(sm.hasMatch());
    EXPECT_NEAR(sm.captured(1).toDouble() / sm.captured(2).toDouble(), double(kA4PhysW) / kA4PhysH, 0.01);
}

TEST_F(PageExport, JpegsOfEveryPage) {
    int shown = 0;
    const auto r = pageexport::ExportPages(PP1, 1, QStringLiteral("見積"), t.slashed(), pageexport::Format::Jpeg,
                                           [&](const PageView&) { ++shown; });
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(QDir(pageexport::ExportFolder(t.path())).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("見積-1.jpg"), QStringLiteral("見積-2.jpg")}));
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        const QByteArray bytes = readFile(exported(QStringLiteral("見積-%1.jpg").arg(n)));
        ASSERT_TRUE(bytes.startsWith("\xFF\xD8"));
        const JpegFrame f = jpegFrame(bytes);
        EXPECT_TRUE(f.baseline);
        EXPECT_EQ(f.components, 3);  // 24-bit colour
        EXPECT_EQ(QSize(f.width, f.height), QSize(794, 1122));
        QImage img;
        ASSERT_TRUE(img.loadFromData(bytes, "JPG"));
        EXPECT_EQ(img.size(), QSize(794, 1122));
        // The block at its place on the paper; the paper white around it.
        const double sx = 794.0 / kA4PhysW, sy = 1122.0 / kA4PhysH;
        const QPoint centre(int((kOffX + kBlock.center().x()) * sx), int((kOffY + kBlock.center().y()) * sy));
        EXPECT_LT(qGray(img.pixel(centre)), 40);
        EXPECT_GT(qGray(img.pixel(3, 3)), 240);
        EXPECT_GT(qGray(img.pixel(790, 1118)), 240);
    }
    // Each file shows its own page: the text rows differ.
    QImage one, two;
    ASSERT_TRUE(one.load(exported(QStringLiteral("見積-1.jpg"))));
    ASSERT_TRUE(two.load(exported(QStringLiteral("見積-2.jpg"))));
    EXPECT_NE(one.copy(0, 40, 794, 40), two.copy(0, 40, 794, 40));
}

TEST_F(PageExport, EmptyStoreWritesNothing) {
    TPrintPreview empty;
    const auto r = pageexport::ExportPages(empty, 1, QStringLiteral("X"), t.path(), pageexport::Format::Wmf);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.written, 0);
    EXPECT_TRUE(QDir(pageexport::ExportFolder(t.path())).entryList(QDir::Files).isEmpty());
    // A current page beyond the count skips the export as well.
    EXPECT_EQ(pageexport::ExportPages(PP1, 3, QStringLiteral("X"), t.path(), pageexport::Format::Jpeg).written, 0);
}

TEST_F(PageExport, UnwritableFolderStops) {
    // A file where the export folder should be.
    writeFile(t.file("MetaFile"), "x");
    const auto r = pageexport::ExportPages(PP1, 1, QStringLiteral("X"), t.path(), pageexport::Format::Wmf);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.written, 0);
    EXPECT_EQ(QFileInfo(r.failedPath).fileName(), QStringLiteral("X-1.WMF"));
}

TEST_F(PageExport, ExistingFilesAreReplacedWhole) {
    ASSERT_TRUE(pageexport::EnsureExportFolder(t.path()));
    writeFile(exported("X-1.WMF"), QByteArray(100000, 'z'));
    ASSERT_TRUE(pageexport::ExportPages(PP1, 1, QStringLiteral("X"), t.path(), pageexport::Format::Wmf).ok());
    EXPECT_TRUE(parseWmf(readFile(exported("X-1.WMF"))).wellFormed);
}

TEST_F(PageExport, RefusedNamesWriteNothing) {
    // The export itself keeps to the rule of FNAME_CHECK, silently (the caller has asked).
    const QString names[] = {QStringLiteral("../X"), QStringLiteral("a/b"), QStringLiteral("..\\X"),
                             QString(), QStringLiteral("a\nb"), QStringLiteral("X.")};
    for (const QString& name : names) {
        for (auto f : {pageexport::Format::Wmf, pageexport::Format::Jpeg}) {
            ScriptedDialogs d;  // no notice here
            int told = 0;
            const auto r = pageexport::ExportPages(PP1, 1, name, t.slashed(), f, [&](const PageView&) { ++told; });
            EXPECT_FALSE(r.ok()) << name.toStdString();
            EXPECT_TRUE(r.refused);
            EXPECT_EQ(r.written, 0);
            EXPECT_EQ(told, 0);
            EXPECT_TRUE(r.failedPath.isEmpty());
        }
    }
    EXPECT_FALSE(QFileInfo::exists(pageexport::ExportFolder(t.path())));
    EXPECT_TRUE(QDir(t.path()).entryList(QDir::Files).isEmpty());
    for (const QString& name : names) EXPECT_FALSE(pageexport::IsExportName(name)) << name.toStdString();
    EXPECT_TRUE(pageexport::IsExportName(QStringLiteral("見積書")));
}

// Pattern fills go into the file as brushes: a hatched brush over a transparent background,
// a DIB pattern brush for a tile; no image of the fill.
TEST(PageExportBrushes, HatchAndTileAsBrushes) {
    TPrintPreview pp;
    pp.BeginDoc(TPrinterMetrics::fromDevice(360, 360, 2878, 4066, 2976, 4209, 49, 71));
    Canvas& c = pp.GetCanvas();
    c.Pen.Color = 0xFFFFFF;
    c.Brush.Style = BrushStyle::DiagCross;
    c.Brush.Color = 0xC0C0C0;
    c.RoundRect(820, 0, 2878, 1300, 30, 30);
    QImage tile(4, 2, QImage::Format_RGB32);
    tile.fill(Qt::yellow);
    c.Brush.Style = BrushStyle::Bitmap;
    c.Brush.Bitmap = tile;
    c.RoundRect(820, 1400, 2878, 2700, 30, 30);
    pp.EndDoc();
    const WmfFile w = parseWmf(pageexport::WmfBytes(MAKE_PAGE_FILE(pp.GetPage(0), 96)));
    ASSERT_TRUE(w.wellFormed);
    EXPECT_TRUE(w.all(0x0F43).isEmpty()) << "no image";
    int hatched = -1, pattern = -1, transparent = -1;
    QList<int> roundRects;
    for (int i = 0; i < w.records.size(); ++i) {
        const WmfRecord& r = w.records[i];
        // LOGBRUSH16: style 2 (hatched), colour 0x00C0C0C0, hatch 5 (diagonal cross).
        if (r.function == 0x02FC && r.s16(0) == 2 && quint16(r.s16(1)) == 0xC0C0 && r.s16(2) == 0x00C0 && r.s16(3) == 5)
            hatched = i;
        if (r.function == 0x0142 && r.s16(0) == 6) {
            pattern = i;
            EXPECT_EQ(r.s16(2), 40);  // BITMAPINFOHEADER
            EXPECT_EQ(r.s16(4), 4);   // width
            EXPECT_EQ(r.s16(6), 2);   // height
        }
        if (r.function == 0x0102 && r.s16(0) == 1 && transparent < 0) transparent = i;
        if (r.function == 0x061C) roundRects << i;
    }
    ASSERT_EQ(roundRects.size(), 2);
    EXPECT_GE(hatched, 0);
    EXPECT_GE(pattern, 0);
    EXPECT_GE(transparent, 0);
    EXPECT_LT(transparent, roundRects[0]);
    EXPECT_LT(hatched, roundRects[0]);
    EXPECT_GT(pattern, roundRects[0]);
    EXPECT_LT(pattern, roundRects[1]);
}
