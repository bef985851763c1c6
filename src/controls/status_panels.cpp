#include "controls/status_panels.h"

#include <QPainter>
#include <QStatusBar>
#include <QStyle>

namespace {
// What a panel keeps at the least: room for "…" inside its frame.
constexpr int kLeastText = 12;
}  // namespace

StatusPanel::StatusPanel(int width, QWidget* parent) : QLabel(parent), width_(width) {
    setMaximumWidth(width);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize StatusPanel::sizeHint() const { return QSize(width_, QLabel::sizeHint().height()); }

QSize StatusPanel::minimumSizeHint() const {
    return QSize(std::min(width_, kLeastText + 2 * frameWidth()), QLabel::minimumSizeHint().height());
}

void StatusPanel::paintEvent(QPaintEvent* e) {
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    if (fontMetrics().horizontalAdvance(text()) <= room.width()) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    drawFrame(&p);
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    style()->drawItemText(&p, room, int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(), isEnabled(),
                          shown, foregroundRole());
}

QList<QLabel*> addStatusPanels(QStatusBar* bar, const QList<int>& widths, const QList<Qt::Alignment>& alignments) {
    QList<QLabel*> panels;
    for (int i = 0; i < widths.size(); ++i) {
        auto* l = new StatusPanel(widths[i], bar);
        l->setAlignment(alignments.value(i, Qt::AlignCenter));
        bar->addWidget(l);
        panels << l;
    }
    return panels;
}
