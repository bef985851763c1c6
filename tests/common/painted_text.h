#pragma once
// The texts a widget's painting draws, as drawn: each run of text with the font and pen it
// was drawn in and where its base line starts, in the widget's coordinates. The widget paints
// itself, as it does on the screen, into a device that keeps only its texts; a painter's
// transform (a cell painter's own origin, the redirection of the widget) is applied.
#include <QColor>
#include <QFont>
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

}  // namespace testsupport
