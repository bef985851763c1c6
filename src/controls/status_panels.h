#pragma once
// Status bar panels of a given width. A panel is as wide as its width while the window has
// room for all of them; in a window narrower than the panels together (a window is never
// wider than the work area) the widest panels give way first and a text that no longer fits
// ends in "…" (narrower panels keep their widths as long as the wider ones can give way), so
// that no panel pushes the window past the screen's edge. A text that its panel cannot hold
// (a figure at a larger size, a date with its weekday on a narrow screen) is kept whole where
// the bar's unused width and the room other panels have beside their own texts make it
// whole: an empty panel, or one with room to spare, gives way before a text is cut.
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
    // What the panel needs to show its text whole: 0 when it is empty.
    int textNeed() const;
    // The least the panel keeps: room for "…" inside its frame.
    int leastWidth() const;
    // The width the panel is given: below its width while the bar is too narrow for every
    // panel, above it while its text needs more and the other panels can give that.
    void setShare(int share);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    // Room for the text between frame, margins and indent.
    int besideText() const;
    int width_;
    int share_;
};

// Adds one panel per width to the bar, each aligned as `alignments` says (centred where it
// says nothing), and returns them in order.
QList<QLabel*> addStatusPanels(QStatusBar* bar, const QList<int>& widths, const QList<Qt::Alignment>& alignments = {});

namespace statuspanels {
// The widths the panels are given in a bar of `room` pixels: first the widest give way down to
// a common limit where the room is short; then each panel whose text `needs` more than it was
// given (the smallest shortfall first) takes the room still unused and what the others have
// beyond max(their text, their least), the most spare first, where that makes its text whole.
// A need of 0 is an empty panel.
QList<int> share(const QList<int>& widths, const QList<int>& needs, const QList<int>& least, int room);
}  // namespace statuspanels
