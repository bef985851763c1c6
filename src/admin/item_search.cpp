#include "admin/item_search.h"

#include <sqlite3.h>

#include <QHash>
#include <QSignalBlocker>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "platform/daynum.h"
#include "platform/dialogs.h"
#include "platform/kana.h"
#include "slip/slip_store.h"
#include "store/gateway.h"

namespace itemsearch {

namespace {

// The folded form of each UTF-16 unit, made on first use: folding a stored text is then one
// table look-up per character.
const QString& foldedUnit(char16_t u) {
    static std::unique_ptr<std::array<QString, 0x10000>> table(new std::array<QString, 0x10000>);
    static std::unique_ptr<std::array<bool, 0x10000>> made(new std::array<bool, 0x10000>{});
    QString& f = (*table)[u];
    if (!(*made)[u]) {
        (*made)[u] = true;
        const QChar c(u);
        if (c.isSurrogate()) {
            f = QString(c);
        } else {
            f = ZEN_to_HANKAKU(QString(c));
            f.remove(QChar(u' '));
            f.remove(QChar(u'\u3000'));
            f = f.toUpper();
        }
    }
    return f;
}

QString columnText(sqlite3_stmt* s, int i) {
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(s, i));
    case SQLITE_FLOAT:
        return store::formatReal(sqlite3_column_double(s, i));
    case SQLITE_NULL:
        return QString();
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
    }
}

std::optional<qint64> dayOf(sqlite3_stmt* s, int i) {
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(s, i);
    case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(s, i);
        if (!std::isfinite(v) || std::fabs(v) > 1e7) return std::nullopt;
        return qint64(std::trunc(v));
    }
    default:
        return store::strictInt(columnText(s, i).trimmed());
    }
}

struct Stmt {
    sqlite3_stmt* s = nullptr;
    ~Stmt() {
        if (s) sqlite3_finalize(s);
    }
};

}  // namespace

QStringList columnTitles(const QStringList& slipTitles) {
    return {QStringLiteral("№"),   QStringLiteral("日付"), slipTitles.value(2),      slipTitles.value(4),
            QStringLiteral("単位"), QStringLiteral("単価"), QStringLiteral("原単価"), QStringLiteral("請求№")};
}

QList<int> columnWidths(int slipHinmeiWidth, int slipSunpouWidth) {
    return {30, 80, slipHinmeiWidth, slipSunpouWidth, 35, 70, 70, 70};
}

QString fold(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) out += foldedUnit(c.unicode());
    return out;
}

Result search(store::Database& db, const QString& key, bool withSunpou) {
    Result r;
    const QString folded = fold(key);
    Stmt st;
    if (!db.handle() ||
        sqlite3_prepare_v2(db.handle(), "SELECT sdate, hinmei, sunpou, tani, tanka, gentan, num FROM seq2", -1, &st.s,
                           nullptr) != SQLITE_OK) {
        dialogs::notice(QStringLiteral("SQL Error(001)"), kTag);
        r.failed = true;
        return r;
    }
    // Many lines share their texts: each distinct stored text is folded and compared once.
    QHash<QByteArray, bool> seen;
    QByteArray candidate;
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
        ++r.scanned;
        if (folded.isEmpty()) continue;
        const char* h = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 1));
        const int hn = sqlite3_column_bytes(st.s, 1);
        candidate.resize(0);
        candidate.append(h, hn);
        if (withSunpou) {
            candidate.append('\0');
            const char* s = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 2));
            candidate.append(s, sqlite3_column_bytes(st.s, 2));
        }
        auto it = seen.constFind(candidate);
        if (it == seen.constEnd()) {
            QString text = QString::fromUtf8(h, hn);
            if (withSunpou) text += columnText(st.s, 2);
            it = seen.insert(QByteArray(candidate.constData(), candidate.size()), fold(text).contains(folded));
        }
        if (!it.value()) continue;
        const auto day = dayOf(st.s, 0);
        if (!day) {
            r.badDate = columnText(st.s, 0);
            break;
        }
        Hit hit;
        hit.sdate = *day;
        hit.hinmeiKey = QByteArray(h, hn);
        hit.cells = {daynum::format(*day),  QString::fromUtf8(h, hn), columnText(st.s, 2), columnText(st.s, 3),
                     columnText(st.s, 4),   columnText(st.s, 5),      columnText(st.s, 6)};
        r.hits.push_back(std::move(hit));
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        dialogs::notice(QStringLiteral("SQL Error(001)"), kTag);
        r.failed = true;
        r.hits.clear();
        return r;
    }
    std::stable_sort(r.hits.begin(), r.hits.end(), [](const Hit& a, const Hit& b) {
        if (a.sdate != b.sdate) return a.sdate > b.sdate;
        return a.hinmeiKey < b.hinmeiKey;
    });
    return r;
}

int QHINMEI_KENSAKU(store::Database& db, StringGrid& grid, const QString& text, bool withSunpou, int slipHinmeiWidth,
                    int slipSunpouWidth) {
    grid.clearAll(1);
    for (int row = 1; row < grid.RowCount(); ++row) grid.setCell(colNo, row, QString::number(row));
    Result r = search(db, text, withSunpou);
    const int n = int(r.hits.size());
    if (n + 1 > grid.RowCount()) grid.setRowCount(n + 1);
    {
        // One repaint after the search, not one per row.
        const QSignalBlocker quiet(&grid);
        for (int i = 0; i < n; ++i) {
            QStringList cells;
            cells.reserve(kColumns);
            cells << QString::number(i + 1);
            cells << r.hits[size_t(i)].cells;
            grid.setRowCells(i + 1, cells);
        }
        for (int row = n + 1; row < grid.RowCount(); ++row) grid.setCell(colNo, row, QString::number(row));
    }
    grid.setColWidth(colHinmei, slipHinmeiWidth);
    grid.setColWidth(colSunpou, slipSunpouWidth);
    if (grid.RowCount() > 1) grid.setRow(1);
    if (!r.badDate.isNull())
        dialogs::notice(QStringLiteral("日付を読み取れませんでした。(") + r.badDate + QStringLiteral(")"), kTag);
    return r.failed ? -1 : n;
}

int resultGridWidth(const StringGrid& grid) {
    int w = 0;
    for (int c = 0; c < grid.ColCount(); ++c) w += std::max(0, grid.colWidth(c));
    return w + kWidthPadding;
}

bool MenuItem8Click(slip::SlipContext& c, qint64 number) {
    if (!dialogs::ask(QStringLiteral("現在のデータはクリアされます。\r\r読込みますか？"), kTag)) return false;
    slip::SpeedButton11Click(c, false);
    const QString n = QString::number(number);
    if (!slip::GET_SEQ1_READ_Rec(c, slip::ReadMode::ByNumber, n, true)) {
        c.refresh();
        dialogs::notice(QStringLiteral("請求№ [ ") + n + QStringLiteral(" ] は見つかりませんでした。"), kTag);
        return false;
    }
    slip::SEQ2_TO_SG1(c, number);
    c.d().SINKI_FLG = false;
    c.d().EDIT_FLG = false;
    c.refresh();
    c.focusName1();
    return true;
}

}  // namespace itemsearch
