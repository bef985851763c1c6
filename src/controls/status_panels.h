#pragma once
// Status bar panels of a given width. A panel is as wide as its width while the window has
// room for all of them; in a window narrower than the panels together (a window is never
// wider than the work area) the widest panels give way first and a text that no longer fits
// ends in "…" (narrower panels keep their widths as long as the wider ones can give way), so that no panel pushes the window past the screen's edge.
#include <QLabel>
#include <QList>

class QStatusBar;

class StatusPanel : public QLabel {
public:
    StatusPanel(int width, QWidget* parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The width the panel has while there is room.
    int panelWidth() const { return width_; }
    // The most the panel is given while the bar is too narrow for every panel.
    void setShare(int most);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int width_;
    int share_;
};

// Adds one panel per width to the bar, each aligned as `alignments` says (centred where it
// says nothing), and returns them in order.
QList<QLabel*> addStatusPanels(QStatusBar* bar, const QList<int>& widths, const QList<Qt::Alignment>& alignments = {});
