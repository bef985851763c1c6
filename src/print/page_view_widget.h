#pragma once
// The picture of the preview window: shows one page image and takes its size. The image is
// rasterised when it is first painted (not when it is set, so paging through pages nobody
// looks at costs nothing) and kept until the picture changes, so scrolling only copies pixels.
#include <QImage>
#include <QWidget>

#include "print/page_view.h"

class PageImageWidget : public QWidget {
    Q_OBJECT
public:
    explicit PageImageWidget(QWidget* parent = nullptr);

    // Shows the image; the widget takes the image's size.
    void setPicture(const PageView& view);
    // Empties the picture (size 0 × 0).
    void clearPicture();
    bool isEmpty() const { return view_.isNull(); }
    const PageView& picture() const { return view_; }

    // The picture as pixels (built now when it is not yet); null when empty.
    const QImage& rendered();
    // Whether the pixels of the current picture have been built.
    bool isRendered() const { return !cache_.isNull() || view_.isNull(); }

    QSize sizeHint() const override { return view_.size(); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    PageView view_;
    QImage cache_;
};
