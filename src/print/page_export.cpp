/*
 * Turns recorded pages into the mail files. Each page becomes a file image, which is either played
 * call by call into a placeable metafile through WmfPlayer or rasterised and written as a JPEG.
 * WmfPlayer remembers which pen, brush, font, text colour, background colour and background mode
 * were last written. It creates an object only when the recorded state differs, and deletes the
 * previous object after its replacement is selected. ExportPages drives the loop over pages: it
 * checks the export name first, ensures the folder before each write and stops at the first file
 * that fails. The name checks and the refusal notice share one list of forbidden characters.
 */
#include "print/page_export.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

#include "platform/canvas.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/jpeg_writer.h"
#include "platform/wmf_writer.h"

namespace pageexport {

namespace {

const QString kFolderName = QStringLiteral("MetaFile");
// The characters a file name cannot hold, in the order the notice lists them.
const QString kBadChars = QStringLiteral("\\/:.;*?\"<>|");

// The face written into the file: the recipients' systems know the faces of the settings; a
// canvas without a face draws in the proportional gothic.
QString faceOf(const CanvasFont& f) { return f.Name.isEmpty() ? QStringLiteral("ＭＳ Ｐゴシック") : f.Name; }

// Plays recorded calls into a metafile, creating pens, brushes and fonts only when the state
// changes and deleting the ones that are no longer selected.
class WmfPlayer {
public:
    // ox and oy are added to every recorded coordinate. WmfBytes passes the physical offset, so
    // calls recorded relative to the printable area land in their place on the paper. The writer
    // is held by reference and must outlive the player.
    WmfPlayer(WmfWriter& w, int ox, int oy) : w_(w), ox_(ox), oy_(oy) {}

    // Uses a null pen and a white solid brush. These become the selected state that the following
    // calls compare against.
    void sheet(int x1, int y1, int x2, int y2) {
        usePen(WmfWriter::PenNull, 0, 0);
        useBrush(WmfWriter::BrushSolid, 0xFFFFFF);
        w_.rectangle(x1, y1, x2, y2);
    }

    // MoveTo writes nothing because every LineTo carries both of its ends and issues its own move
    // first. Each shape selects its pen and brush before drawing, so the output does not depend on
    // what the previous call left selected. Images use neither pen nor brush.
    void play(const CanvasOp& op) {
        switch (op.kind) {
        case CanvasOp::Kind::Text:
            text(op);
            break;
        case CanvasOp::Kind::MoveTo:
            break;
        case CanvasOp::Kind::LineTo:
            pen(op.pen);
            w_.moveTo(op.x1 + ox_, op.y1 + oy_);
            w_.lineTo(op.x2 + ox_, op.y2 + oy_);
            break;
        case CanvasOp::Kind::Rectangle:
            pen(op.pen);
            brush(op.brush);
            w_.rectangle(op.x1 + ox_, op.y1 + oy_, op.x2 + ox_, op.y2 + oy_);
            break;
        case CanvasOp::Kind::RoundRect:
            pen(op.pen);
            brush(op.brush);
            w_.roundRect(op.x1 + ox_, op.y1 + oy_, op.x2 + ox_, op.y2 + oy_, op.w, op.h);
            break;
        case CanvasOp::Kind::FillRect:
            // A clear fill draws nothing at all, not even an outline.
            if (op.brush.Style == BrushStyle::Clear) break;
            // Without a pen a rectangle leaves its right and bottom edge out: one more each way
            // covers exactly the filled area.
            usePen(WmfWriter::PenNull, 0, 0);
            brush(op.brush);
            w_.rectangle(op.x1 + ox_, op.y1 + oy_, op.x2 + ox_ + 1, op.y2 + oy_ + 1);
            break;
        case CanvasOp::Kind::Image:
            w_.stretchDIBits(op.x1 + ox_, op.y1 + oy_, op.w, op.h, op.image);
            break;
        }
    }

private:
    // Each key records what the selected object was created from. A new request equal to it means
    // the selected object can stay.
    struct PenKey {
        int style, width, color;
        bool operator==(const PenKey&) const = default;
    };
    struct BrushKey {
        int style, color, hatch;
        qint64 tile;  // cache key of a pattern tile
        bool operator==(const BrushKey&) const = default;
    };
    struct FontKey {
        QString face;
        int height, weight;
        bool operator==(const FontKey&) const = default;
    };

    // Width 0 asks the writer for a pen one device pixel wide, so widths 0 and 1 both map to it.
    // For example, width 1 with Dot gives a dotted thin pen, while width 3 with Dot draws solid.
    void pen(const CanvasPen& p) {
        // One-pixel pens stay one device pixel wide at any size, as on the screen; only those
        // can be dotted.
        if (p.Width <= 1)
            usePen(p.Style == PenStyle::Dot ? WmfWriter::PenDot : WmfWriter::PenSolid, 0, p.Color);
        else
            usePen(WmfWriter::PenSolid, p.Width, p.Color);
    }
    // A bitmap brush without a bitmap draws as a clear brush. A bitmap brush is keyed by the
    // tile's cache key, so the same tile on consecutive calls reuses the selected brush.
    void brush(const CanvasBrush& b) {
        switch (b.Style) {
        case BrushStyle::Solid: useBrush(WmfWriter::BrushSolid, b.Color); return;
        case BrushStyle::Clear: useBrush(WmfWriter::BrushNull, 0); return;
        case BrushStyle::Horizontal: hatched(b.Color, WmfWriter::HatchHorizontal); return;
        case BrushStyle::Vertical: hatched(b.Color, WmfWriter::HatchVertical); return;
        case BrushStyle::FDiagonal: hatched(b.Color, WmfWriter::HatchFDiagonal); return;
        case BrushStyle::BDiagonal: hatched(b.Color, WmfWriter::HatchBDiagonal); return;
        case BrushStyle::Cross: hatched(b.Color, WmfWriter::HatchCross); return;
        case BrushStyle::DiagCross: hatched(b.Color, WmfWriter::HatchDiagCross); return;
        case BrushStyle::Bitmap: {
            if (b.Bitmap.isNull()) {
                useBrush(WmfWriter::BrushNull, 0);
                return;
            }
            const BrushKey k{-1, 0, 0, b.Bitmap.cacheKey()};
            if (brushKey_ && *brushKey_ == k) return;
            select(w_.createPatternBrush(b.Bitmap), k);
            return;
        }
        }
    }
    // The paper shows between the hatch lines.
    void hatched(int color, WmfWriter::Hatch hatch) {
        // The mode is cached in opaque_, which is shared with text(). Text sets it per call, so a
        // hatched fill after opaque text switches back to transparent.
        transparentBackground();
        useBrush(WmfWriter::BrushHatched, color, hatch);
    }
    void transparentBackground() {
        // Writes the mode only when it is still unknown or was last set opaque.
        if (opaque_ && !*opaque_) return;
        w_.setBkMode(WmfWriter::Transparent);
        opaque_ = false;
    }
    void usePen(WmfWriter::PenStyle style, int width, int color) {
        // The key holds the colour's low 24 bits only, so 0x01FF0000 and 0xFF0000 compare equal
        // and share one pen.
        const PenKey k{int(style), width, color & 0xFFFFFF};
        if (penKey_ && *penKey_ == k) return;
        const int h = w_.createPen(style, width, color);
        w_.selectObject(h);
        // The first pen has no predecessor to delete. Deleting after selecting means the old pen
        // is never removed while it is still selected.
        if (penKey_) w_.deleteObject(pen_);
        pen_ = h;
        penKey_ = k;
    }
    void useBrush(WmfWriter::BrushStyle style, int color, WmfWriter::Hatch hatch = WmfWriter::HatchHorizontal) {
        // The hatch enters the key only for hatched brushes, so the default hatch argument never
        // gives two solid brushes of one colour different keys.
        const BrushKey k{int(style), color & 0xFFFFFF, style == WmfWriter::BrushHatched ? int(hatch) : 0, 0};
        if (brushKey_ && *brushKey_ == k) return;
        select(w_.createBrush(style, color, hatch), k);
    }
    // Shared by pattern and plain brushes: select the new one, then delete the previous one, in
    // the same order as for pens.
    void select(int h, const BrushKey& k) {
        w_.selectObject(h);
        if (brushKey_) w_.deleteObject(brush_);
        brush_ = h;
        brushKey_ = k;
    }
    void useFont(const CanvasFont& f) {
        // The face goes through faceOf, so a nameless canvas font and one naming the default face
        // share a key. Bold maps to WeightBold and anything else to WeightNormal.
        const FontKey k{faceOf(f), -f.pixelHeight(), f.Bold ? WmfWriter::WeightBold : WmfWriter::WeightNormal};
        if (fontKey_ && *fontKey_ == k) return;
        const int h = w_.createFont(k.face, k.height, k.weight);
        w_.selectObject(h);
        if (fontKey_) w_.deleteObject(font_);
        font_ = h;
        fontKey_ = k;
    }

    // Empty text creates no font and changes no state. Text colour, background colour and mode are
    // written only when they differ from the last values written. A solid brush on a text call
    // means an opaque background in the brush colour over the call's box. Any other style draws
    // the text transparent and leaves the background colour as it was.
    void text(const CanvasOp& op) {
        if (op.text.isEmpty()) return;
        useFont(op.font);
        const int colour = op.font.Color & 0xFFFFFF;
        if (!textColour_ || *textColour_ != colour) {
            w_.setTextColor(colour);
            textColour_ = colour;
        }
        const bool opaque = op.brush.Style == BrushStyle::Solid;
        if (opaque) {
            const int bk = op.brush.Color & 0xFFFFFF;
            if (!bkColour_ || *bkColour_ != bk) {
                w_.setBkColor(bk);
                bkColour_ = bk;
            }
        }
        if (!opaque_ || *opaque_ != opaque) {
            w_.setBkMode(opaque ? WmfWriter::Opaque : WmfWriter::Transparent);
            opaque_ = opaque;
        }
        const int x = op.x1 + ox_, y = op.y1 + oy_;
        // The advances the layout measured: a reader that has other fonts (or other widths for
        // the digits) still puts every character where the page has it.
        w_.extTextOut(x, y, op.text, opaque ? quint16(WmfWriter::TextOpaque) : quint16(0),
                      opaque ? QRect(x, y, op.w, op.h) : QRect(), canvas::charAdvances(op.font, op.text));
    }

    // Handles are the writer's object numbers, -1 until the first object of each kind exists. The
    // matching key stays empty until then, and that is what the delete guards test.
    WmfWriter& w_;
    int ox_, oy_;
    int pen_ = -1, brush_ = -1, font_ = -1;
    std::optional<PenKey> penKey_;
    std::optional<BrushKey> brushKey_;
    std::optional<FontKey> fontKey_;
    // An empty optional means nothing has been written yet, so the first text call writes its
    // colour and mode unconditionally.
    std::optional<int> textColour_, bkColour_;
    std::optional<bool> opaque_;
};

}  // namespace

// QDir::filePath inserts a single separator, so a settings folder with or without a trailing slash
// gives the same path.
QString ExportFolder(const QString& settingsFolder) { return QDir(settingsFolder).filePath(kFolderName); }

bool EnsureExportFolder(const QString& settingsFolder) {
    const QString path = ExportFolder(settingsFolder);
    // An existing folder is accepted as it is. After mkpath, the isDir check confirms that what
    // now stands at the path is a folder.
    if (QFileInfo(path).isDir()) return true;
    return QDir().mkpath(path) && QFileInfo(path).isDir();
}

// The page number is not padded. Name Q, page 3, Wmf gives Q-3.WMF; page 12, Jpeg gives Q-12.jpg.
QString FileName(const QString& name, int page, Format format) {
    return name + QLatin1Char('-') + QString::number(page) +
           (format == Format::Wmf ? QStringLiteral(".WMF") : QStringLiteral(".jpg"));
}

QByteArray WmfBytes(const PageView& image) {
    const TPrinterMetrics& m = image.metrics();
    // Printer metrics without a positive horizontal resolution fall back to 96 units per inch.
    const int dpi = m.LogPixelsX > 0 ? m.LogPixelsX : kFileDpi;
    WmfWriter w(m.PhysicalWidth, m.PhysicalHeight, dpi);
    WmfPlayer player(w, m.PhysicalOffsetX, m.PhysicalOffsetY);
    // The sheet is drawn first and reaches kBleed beyond the paper on every side, so a white
    // ground lies under every page call.
    player.sheet(-PageView::kBleed, -PageView::kBleed, m.PhysicalWidth + PageView::kBleed,
                 m.PhysicalHeight + PageView::kBleed);
    // Calls are played in their recorded order, so later calls draw over earlier ones.
    for (const CanvasOp& op : image.page().ops) player.play(op);
    return w.data();
}

bool WriteWmf(const PageView& image, const QString& path) {
    return files::writeWhole(path, WmfBytes(image));
}

bool WriteJpeg(const PageView& image, const QString& path) {
    // The file image is converted to 24-bit RGB. An empty view yields a null image, which is
    // reported as a failed write.
    const QImage bitmap = image.toImage().convertToFormat(QImage::Format_RGB888);
    if (bitmap.isNull()) return false;
    return jpeg::write(path, bitmap, jpeg::kDefaultQuality, kFileDpi);
}

QString badNameMessage() {
    QStringList chars;
    for (QChar c : kBadChars) chars << QString(c);
    // The characters follow the notice text and a blank line, one per entry and separated by
    // single spaces.
    return QStringLiteral("登録ファイル名に使用できない文字が含まれています。\r\n\r\n") + chars.join(QLatin1Char(' '));
}

bool IsExportName(const QString& name) {
    if (name.isEmpty()) return false;
    // Every character is checked: a code below 0x20, or 0x7F, counts as a control character.
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || kBadChars.contains(c)) return false;
    return true;
}

// Returns 0 or 1 rather than bool. The notice is shown only on refusal.
int FNAME_CHECK(const QString& name, const QString& callerTag) {
    if (IsExportName(name)) return 0;
    dialogs::notice(badNameMessage(), callerTag);
    return 1;
}

ExportResult ExportPages(const TPrintPreview& PP1, int currentPage, const QString& name,
                         const QString& settingsFolder, Format format,
                         const std::function<void(const PageView&)>& onPage) {
    ExportResult r;
    // Refusal is checked before anything else, so a bad name creates no folder and renders no
    // page.
    if (!IsExportName(name)) {
        r.refused = true;
        return r;
    }
    // While printing, or when currentPage exceeds the page count, the result comes back untouched:
    // 0 written, no failed path and not refused, so ok() reports true. With currentPage 1, an
    // empty store returns here.
    if (PP1.Printing() || PP1.PageCount() < currentPage) return r;
    const QString folder = ExportFolder(settingsFolder);
    for (int i = 1; i <= PP1.PageCount(); ++i) {
        // File names count pages from 1; the store counts them from 0.
        const PageView image = MAKE_PAGE_FILE(PP1.GetPage(i - 1), kFileDpi);
        if (onPage) onPage(image);
        const QString path = QDir(folder).filePath(FileName(name, i, format));
        // The folder is ensured before each file, so a folder removed during the export is created
        // again. A folder that cannot be had counts as a failure of that page's file.
        const bool ok = EnsureExportFolder(settingsFolder) &&
                        (format == Format::Wmf ? WriteWmf(image, path) : WriteJpeg(image, path));
        if (!ok) {
            r.failedPath = path;
            // Files written before the failing one stay in place and are counted in written.
            return r;
        }
        ++r.written;
    }
    return r;
}

}  // namespace pageexport
