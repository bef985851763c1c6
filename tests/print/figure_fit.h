#pragma once
// The figures of a recorded page (amounts and prices) against the lines of their columns and the
// other texts, measured with the recorded fonts: a figure crossing a column line or printed over
// another text is a fault, and a figure drawn smaller than its layout's size must be too wide at
// one point more for the room its column gives it.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <optional>

#include "platform/canvas.h"
#include "platform/page_store.h"

namespace printtest {

// A grouped figure as the prints show amounts and prices: digits with thousands commas, with
// a sign, a yen mark, brackets, padding, or the ".-" and "-" that follow an amount.
inline bool isFigure(const QString& t) {
    static const QRegularExpression re(QStringLiteral(R"(^\s*[(\\￥▲]*\s*\d{1,3}(,\d{3})+(\.\d+)?\s*[).\-]*\s*$)"));
    return re.match(t).hasMatch();
}

// Where a text's characters stand: its recorded box less its padding spaces.
struct Ink {
    int left, right, top, bottom;
};
inline Ink inkOf(const CanvasOp& op) {
    const QString& t = op.text;
    qsizetype lead = 0;
    while (lead < t.size() && t.at(lead) == QLatin1Char(' ')) ++lead;
    qsizetype trail = 0;
    while (trail < t.size() - lead && t.at(t.size() - 1 - trail) == QLatin1Char(' ')) ++trail;
    return {op.x1 + (lead ? canvas::textWidth(op.font, t.left(lead)) : 0),
            op.x1 + op.w - (trail ? canvas::textWidth(op.font, t.right(trail)) : 0), op.y1, op.y1 + op.h};
}

// A vertical line of the page: a line drawn straight down, or a side of a frame.
struct Rule {
    int x, top, bottom, halfPen;
};
inline QList<Rule> verticalRules(const TMetafileEx& page) {
    QList<Rule> rules;
    for (const CanvasOp& op : page.ops) {
        const int half = std::max(1, op.pen.Width) / 2;
        if (op.kind == CanvasOp::Kind::LineTo && op.x1 == op.x2)
            rules << Rule{op.x1, std::min(op.y1, op.y2), std::max(op.y1, op.y2), half};
        if (op.kind == CanvasOp::Kind::RoundRect || op.kind == CanvasOp::Kind::Rectangle)
            for (int x : {op.x1, op.x2}) rules << Rule{x, std::min(op.y1, op.y2), std::max(op.y1, op.y2), half};
    }
    return rules;
}

inline QList<CanvasOp> figuresOf(const TMetafileEx& page) {
    QList<CanvasOp> r;
    for (const CanvasOp& op : page.texts())
        if (isFigure(op.text)) r << op;
    return r;
}

// Where the room of a figure begins: 5 units right of the nearest line left of it that runs
// beside its characters' middle half, or 20 units right of the nearest text on its line, a
// caption, whichever is nearer.
inline std::optional<int> roomStartOf(const TMetafileEx& page, const CanvasOp& f) {
    const Ink ink = inkOf(f);
    const int top = f.y1 + f.h / 4, bottom = f.y1 + 3 * f.h / 4;
    std::optional<int> start;
    auto take = [&](int x) { start = start ? std::max(*start, x) : x; };
    for (const Rule& r : verticalRules(page))
        if (r.top < bottom && r.bottom > top && r.x < ink.left) take(r.x + 5);
    for (const CanvasOp& op : page.texts()) {
        const Ink o = inkOf(op);
        if (o.top < bottom && o.bottom > top && o.right <= ink.left) take(o.right + 20);
    }
    return start;
}

// Faults of a page's figures: a column line one touches or crosses (within its half pen and
// one pixel), another text whose characters its characters overlap.
inline QStringList figureFaultList(const TMetafileEx& page) {
    QStringList faults;
    const QList<Rule> rules = verticalRules(page);
    const QList<CanvasOp> texts = page.texts();
    for (int i = 0; i < texts.size(); ++i) {
        const CanvasOp& f = texts.at(i);
        if (!isFigure(f.text)) continue;
        const Ink ink = inkOf(f);
        const int top = f.y1 + f.h / 4, bottom = f.y1 + 3 * f.h / 4;
        for (const Rule& r : rules)
            if (r.top < bottom && r.bottom > top && r.x + r.halfPen + 1 >= ink.left && r.x - r.halfPen - 1 <= ink.right)
                faults << QStringLiteral("'%1' (%2..%3) meets the line at x %4").arg(f.text).arg(ink.left).arg(ink.right).arg(r.x);
        for (int j = 0; j < texts.size(); ++j) {
            if (j == i || texts.at(j).text.trimmed().isEmpty()) continue;
            const Ink o = inkOf(texts.at(j));
            if (o.left < ink.right && o.right > ink.left && o.top < ink.bottom && o.bottom > ink.top)
                faults << QStringLiteral("'%1' at (%2, %3) overlaps '%4' at (%5, %6)")
                              .arg(f.text)
                              .arg(f.x1)
                              .arg(f.y1)
                              .arg(texts.at(j).text)
                              .arg(texts.at(j).x1)
                              .arg(texts.at(j).y1);
        }
    }
    return faults;
}
inline void expectFiguresClear(const TMetafileEx& page, const std::string& where) {
    const QStringList faults = figureFaultList(page);
    EXPECT_TRUE(faults.isEmpty()) << where << ":\n" << faults.join(QLatin1Char('\n')).toStdString();
}

// A figure of many digits against the same figure place at ordinary amounts (`base`, the size
// the layout gives it): drawn at the base size, or smaller only as far as it must be to keep to
// its room (one point larger it would not).
inline void expectLargestFit(const TMetafileEx& page, const CanvasOp& f, int base) {
    const QString text = f.text.trimmed();
    EXPECT_LE(f.font.Size, base) << text.toStdString();
    if (f.font.Size >= base) return;
    const std::optional<int> start = roomStartOf(page, f);
    ASSERT_TRUE(start) << "nothing left of " << text.toStdString();
    CanvasFont larger = f.font;
    larger.Size += 1;
    EXPECT_GT(canvas::textWidth(larger, text), inkOf(f).right - *start) << text.toStdString();
}

}  // namespace printtest
