#include "controls/status_panels.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <algorithm>
#include <numeric>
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

QSize StatusPanel::sizeHint() const { return QSize(share_, QLabel::sizeHint().height()); }

void StatusPanel::setShare(int share) {
    if (share == share_) return;
    share_ = share;
    setMaximumWidth(std::max(width_, share));
    updateGeometry();
}

QSize StatusPanel::minimumSizeHint() const { return QSize(leastWidth(), QLabel::minimumSizeHint().height()); }

int StatusPanel::leastWidth() const { return std::min(width_, kLeastText + 2 * frameWidth()); }

int StatusPanel::besideText() const {
    const QMargins m = contentsMargins();
    int beside = 2 * frameWidth() + m.left() + m.right() + 2 * margin();
    // A label indents text that is not centred in a framed panel by half an "x".
    if (!(alignment() & Qt::AlignHCenter)) {
        const int indentBy = indent() >= 0 ? indent() : frameWidth() > 0 ? fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
        beside += indentBy;
    }
    return beside;
}

int StatusPanel::textNeed() const {
    if (text().isEmpty()) return 0;
    return fontMetrics().horizontalAdvance(text()) + besideText();
}

void StatusPanel::paintEvent(QPaintEvent* e) {
    if (textNeed() <= width()) {
        QLabel::paintEvent(e);
        return;
    }
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    QPainter p(this);
    drawFrame(&p);
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    style()->drawItemText(&p, room, int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(), isEnabled(),
                          shown, foregroundRole());
}

namespace statuspanels {

QList<int> share(const QList<int>& widths, const QList<int>& needs, const QList<int>& least, int room) {
    const int n = int(widths.size());
    // A layout would take what is missing equally from every panel, squeezing a narrow panel to
    // nothing while a wide one still has room to spare: only the panels wider than a common
    // limit give way, down to that limit.
    QList<int> sorted = widths;
    std::sort(sorted.begin(), sorted.end());
    int limit = sorted.isEmpty() ? 0 : sorted.last();
    int left = room;
    for (int i = 0; i < n; ++i) {
        const int count = n - i;
        if (sorted[i] * count > left) {
            limit = std::max(0, left / count);
            break;
        }
        left -= sorted[i];
    }
    QList<int> given;
    for (int w : widths) given << std::min(w, limit);

    // Then the texts that do not fit, the smallest shortfall first.
    QList<int> order;
    for (int i = 0; i < n; ++i)
        if (needs.value(i) > given[i]) order << i;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return needs[a] - given[a] < needs[b] - given[b]; });
    for (int i : order) {
        const int unused = std::max(0, room - std::accumulate(given.begin(), given.end(), 0));
        QList<int> spare;
        int spareTotal = 0;
        for (int j = 0; j < n; ++j) {
            const int keep = std::max(needs.value(j), least.value(j));
            spare << (j != i && needs.value(j) <= given[j] ? std::max(0, given[j] - keep) : 0);
            spareTotal += spare.back();
        }
        int shortfall = needs[i] - given[i];
        if (unused + spareTotal < shortfall) break;  // the larger shortfalls cannot be met either
        given[i] = needs[i];
        shortfall -= std::min(unused, shortfall);
        // The panels with the most room beyond their texts give it first, a pixel at a time.
        for (; shortfall > 0; --shortfall) {
            const auto most = std::max_element(spare.begin(), spare.end());
            --*most;
            --given[int(most - spare.begin())];
        }
    }
    return given;
}

}  // namespace statuspanels

namespace {
// Shares the bar's width among its panels whenever the bar changes size or a panel's text
// changes (a label whose text changes asks its bar to lay it out again).
class PanelSharing : public QObject {
public:
    PanelSharing(QStatusBar* bar, QList<StatusPanel*> panels) : QObject(bar), bar_(bar), panels_(std::move(panels)) {
        bar->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize || e->type() == QEvent::Show || e->type() == QEvent::LayoutRequest) share();
        return false;
    }

private:
    void share() {
        // What the bar takes besides the panels: its margins, spacing and grip.
        int wanted = 0;
        QList<int> widths, needs, least;
        for (const StatusPanel* p : panels_) {
            wanted += p->sizeHint().width();
            widths << p->panelWidth();
            needs << p->textNeed();
            least << p->leastWidth();
        }
        const int besides = bar_->layout() ? bar_->layout()->sizeHint().width() - wanted : 0;
        const QList<int> given = statuspanels::share(widths, needs, least, bar_->width() - std::max(0, besides));
        for (int i = 0; i < panels_.size(); ++i) panels_[i]->setShare(given[i]);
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
