#pragma once
// The texts a widget's painting draws, as drawn: each run of text with the font and pen it
// was drawn in and where its base line starts, in the widget's coordinates. The widget paints
// itself, as it does on the screen, into a device that keeps only its texts; a painter's
// transform (a cell painter's own origin, the redirection of the widget) is applied.
#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPen>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QTextItem>
#include <QTransform>
#include <QWidget>
#include <algorithm>

#include "controls/grid_view.h"
#include "painted_ink.h"

namespace testsupport {

struct PaintedText {
    QString text;
    QFont font;
    QColor pen;
    QPointF at;     // start of the base line
    qreal width{};  // advance along the base line in the font drawn
    qreal left() const { return at.x(); }
    qreal right() const { return at.x() + width; }
};

class TextRecorder : public QPaintDevice {
public:
    explicit TextRecorder(const QWidget* like) : size_(like->size()), dpiX_(like->logicalDpiX()), dpiY_(like->logicalDpiY()) {}
    ~TextRecorder() override { delete engine_; }
    QPaintEngine* paintEngine() const override {
        if (!engine_) engine_ = new Engine(const_cast<TextRecorder*>(this));
        return engine_;
    }
    QList<PaintedText> texts;

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth: return size_.width();
            case PdmHeight: return size_.height();
            case PdmWidthMM: return size_.width() * 254 / (10 * dpiX_);
            case PdmHeightMM: return size_.height() * 254 / (10 * dpiY_);
            case PdmNumColors: return INT_MAX;
            case PdmDepth: return 32;
            case PdmDpiX:
            case PdmPhysicalDpiX: return dpiX_;
            case PdmDpiY:
            case PdmPhysicalDpiY: return dpiY_;
            case PdmDevicePixelRatio: return 1;
            case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
            default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder* to) : QPaintEngine(QPaintEngine::AllFeatures), to_(to) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& s) override {
            if (s.state() & DirtyPen) pen_ = s.pen();
            if (s.state() & DirtyTransform) transform_ = s.transform();
        }
        void drawTextItem(const QPointF& p, const QTextItem& item) override {
            const QPointF at = transform_.map(p);
            to_->texts.append({item.text(), item.font(), pen_.color(), at, transform_.map(p + QPointF(item.width(), 0)).x() - at.x()});
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
        void drawRects(const QRect*, int) override {}
        void drawRects(const QRectF*, int) override {}
        void drawLines(const QLine*, int) override {}
        void drawLines(const QLineF*, int) override {}
        void drawEllipse(const QRectF&) override {}
        void drawEllipse(const QRect&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPoints(const QPointF*, int) override {}
        void drawPoints(const QPoint*, int) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        Type type() const override { return QPaintEngine::User; }

    private:
        TextRecorder* to_;
        QPen pen_;
        QTransform transform_;
    };

    QSize size_;
    int dpiX_, dpiY_;
    mutable Engine* engine_ = nullptr;
};

// What `w` draws as text when it paints itself.
inline QList<PaintedText> paintedTexts(QWidget* w) {
    TextRecorder rec(w);
    w->render(&rec, QPoint(), QRegion(), QWidget::DrawChildren);
    return rec.texts;
}

// The lines of text drawn in `cell`, top to bottom: the runs whose base line's middle lies in
// it (a text wider than its cell still counts where it belongs), those of one base line (a
// text of several scripts comes in several runs) joined left to right, each line in the font
// and pen of its first run.
inline QList<PaintedText> linesIn(const QList<PaintedText>& all, const QRect& cell) {
    QList<PaintedText> in;
    for (const PaintedText& t : all)
        if (QRectF(cell).contains(QPointF(t.at.x() + t.width / 2, t.at.y()))) in << t;
    std::stable_sort(in.begin(), in.end(), [](const PaintedText& a, const PaintedText& b) {
        return a.at.y() != b.at.y() ? a.at.y() < b.at.y() : a.at.x() < b.at.x();
    });
    QList<PaintedText> lines;
    for (const PaintedText& t : in) {
        if (!lines.isEmpty() && qFuzzyCompare(lines.back().at.y(), t.at.y())) {
            lines.back().text += t.text;
            lines.back().width = t.right() - lines.back().left();
        } else {
            lines << t;
        }
    }
    return lines;
}

// A figure as a grid's right-aligned cell painter draws it in `cell`: one line of text, the
// figure `shown` with its separators and sign, red when negative (else in `ink`); in the
// grid's font where that holds it within the room the painter keeps (1 pixel left, 4 right),
// else smaller and within that room. On the screen (`shot` of the grid's viewport, the cell's
// top-left pixel its background) its ink is clear of the cell's edges and as wide as the whole
// figure at the size drawn. True when it was drawn smaller.
inline bool expectFigureWhole(const QRect& cell, const QFont& gridFont, const QList<PaintedText>& drawn, const QImage& shot,
                              const QString& shown, const QColor& ink = QColor(0, 0, 0)) {
    SCOPED_TRACE(shown.toStdString());
    EXPECT_FALSE(cell.isEmpty());
    const QList<PaintedText> lines = linesIn(drawn, cell);
    EXPECT_EQ(lines.size(), 1);
    if (lines.size() != 1) return false;
    const PaintedText& t = lines[0];
    EXPECT_EQ(t.text.toStdString(), shown.toStdString());
    EXPECT_EQ(t.pen, shown.startsWith(QLatin1Char('-')) ? QColor(255, 0, 0) : ink);
    EXPECT_GE(t.left(), cell.left() + 1);
    EXPECT_NEAR(t.right(), cell.left() + cell.width() - 4, 1.0);
    const bool fits = QFontMetrics(gridFont).horizontalAdvance(shown) <= cell.width() - 5;
    EXPECT_EQ(t.font.pointSizeF() == gridFont.pointSizeF(), fits) << t.font.pointSizeF() << " points in " << cell.width();
    const Ink painted = anyInkIn(shot, cell, shot.pixelColor(cell.topLeft()));
    EXPECT_GT(painted.left, cell.left());
    EXPECT_LT(painted.right, cell.right());
    const int whole = QFontMetrics(t.font).tightBoundingRect(shown).width();
    EXPECT_GE(painted.width(), whole - 2);
    EXPECT_LE(painted.width(), whole + 2);
    return !fits;
}

// Each figure of the rows from `firstRow` on of a list grid's columns `cols` (`shown`: a
// row's figures in the order of `cols`), checked as above, the view scrolled to each column in
// turn; `ink` the grid's text colour. Returns how many were drawn smaller.
inline int expectFiguresWhole(GridView* v, const QList<int>& cols, const QList<QStringList>& shown, int firstRow = 1,
                              const QColor& ink = QColor(0, 0, 0)) {
    int smaller = 0;
    for (int i = 0; i < cols.size(); ++i) {
        v->MakeVisible(cols[i], firstRow);
        const QList<PaintedText> drawn = paintedTexts(v->viewport());
        const QImage shot = v->viewport()->grab().toImage();
        for (int k = 0; k < shown.size(); ++k) {
            const int row = firstRow + k;
            SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(row).arg(cols[i]).toStdString());
            const QRect cell = v->CellRect(cols[i], row);
            EXPECT_TRUE(v->viewport()->rect().contains(cell)) << "the cell in view";
            smaller += expectFigureWhole(cell, v->font(), drawn, shot, shown[k][i], ink);
        }
    }
    return smaller;
}

}  // namespace testsupport
