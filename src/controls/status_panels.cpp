#include "controls/status_panels.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <algorithm>
#include <QStatusBar>
#include <QStyle>

namespace {
// What a panel keeps at the least: room for "…" inside its frame.
constexpr int kLeastText = 12;
}  // namespace

StatusPanel::StatusPanel(int width, QWidget* parent) : QLabel(parent), width_(width), share_(width) {
    setMaximumWidth(width);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize StatusPanel::sizeHint() const { return QSize(std::min(width_, share_), QLabel::sizeHint().height()); }

void StatusPanel::setShare(int most) {
    if (most == share_) return;
    share_ = most;
    updateGeometry();
}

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

namespace {
// Shares the bar's width among its panels: a layout takes what is missing equally from every
// panel, which would squeeze a narrow panel to nothing while a wide one still has room to spare;
// here only the panels wider than a common limit give way, down to that limit.
class PanelSharing : public QObject {
public:
    PanelSharing(QStatusBar* bar, QList<StatusPanel*> panels) : QObject(bar), bar_(bar), panels_(std::move(panels)) {
        bar->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize || e->type() == QEvent::Show) share();
        return false;
    }

private:
    void share() {
        // What the bar takes besides the panels: its margins, spacing and grip.
        int wanted = 0;
        QList<int> widths;
        for (const StatusPanel* p : panels_) {
            wanted += p->sizeHint().width();
            widths << p->panelWidth();
        }
        const int besides = bar_->layout() ? bar_->layout()->sizeHint().width() - wanted : 0;
        int room = bar_->width() - std::max(0, besides);
        std::sort(widths.begin(), widths.end());
        int limit = widths.isEmpty() ? 0 : widths.last();
        for (int i = 0; i < widths.size(); ++i) {
            const int left = int(widths.size()) - i;
            if (widths[i] * left > room) {
                limit = std::max(0, room / left);
                break;
            }
            room -= widths[i];
        }
        for (StatusPanel* p : panels_) p->setShare(limit);
    }
    QStatusBar* bar_;
    QList<StatusPanel*> panels_;
};
}  // namespace

QList<QLabel*> addStatusPanels(QStatusBar* bar, const QList<int>& widths, const QList<Qt::Alignment>& alignments) {
    QList<QLabel*> panels;
    QList<StatusPanel*> shared;
    for (int i = 0; i < widths.size(); ++i) {
        auto* l = new StatusPanel(widths[i], bar);
        l->setAlignment(alignments.value(i, Qt::AlignCenter));
        bar->addWidget(l);
        panels << l;
        shared << l;
    }
    new PanelSharing(bar, shared);
    return panels;
}
