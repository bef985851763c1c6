#include "slip/sales_rows.h"

#include <sqlite3.h>

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/daynum.h"
#include "slip/sales_list.h"
#include "platform/text_table.h"
#include "store/database.h"
#include "store/gateway.h"

namespace saleslist {

namespace {

// Day numbers the date cell can show (up to 9999-12-31).
constexpr double kLastDay = 2958465.0;
// Totals that are whole numbers of yen within the money range.
constexpr qint64 kMaxWhole = 900000000000000LL;

// The list binds whole numbers (a customer code) and texts.
bool bindAll(sqlite3_stmt* st, const QVariantList& params) {
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params.at(i);
        const int rc = v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int
                           ? sqlite3_bind_int64(st, i + 1, v.toLongLong())
                           : sqlite3_bind_text(st, i + 1, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        if (rc != SQLITE_OK) return false;
    }
    return true;
}

std::string_view bytesOf(sqlite3_stmt* st, int col) {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(st, col));
    const int n = sqlite3_column_bytes(st, col);
    return p ? std::string_view(p, std::size_t(n)) : std::string_view();
}

// A column read as text the way the program's result table reads it.
QString textOf(sqlite3_stmt* st, int col) {
    switch (sqlite3_column_type(st, col)) {
        case SQLITE_NULL:
            return QString();
        case SQLITE_INTEGER:
            return QString::number(sqlite3_column_int64(st, col));
        case SQLITE_FLOAT:
            return store::formatReal(sqlite3_column_double(st, col));
        default: {
            const std::string_view v = bytesOf(st, col);
            return QString::fromUtf8(v.data(), qsizetype(v.size()));
        }
    }
}

// A column of text affinity: SQLite stores numbers there as text, so it holds only texts,
// blobs and NULL, whose bytes are read without asking the type first (NULL reads as no bytes,
// the empty text). Each call into SQLite takes the connection's lock; a list of every slip
// makes millions of them.
std::int32_t internColumn(TextTable& table, sqlite3_stmt* st, int col) { return table.intern(bytesOf(st, col)); }

// SQLite's ORDER BY date DESC, num DESC: types in the order NULL, numbers, texts, blobs (the
// last first), numbers by value, texts and blobs by their bytes.
struct Newest {
    const QStringList& texts;
    bool operator()(const SlipRow& a, const SlipRow& b) const {
        if (a.dateType != b.dateType) return a.dateType > b.dateType;
        if (a.dateType == 1 && a.date != b.date) return a.date > b.date;
        if (a.dateType >= 2) {
            const int c = texts[a.dateText].toUtf8().compare(texts[b.dateText].toUtf8());
            if (c != 0) return c > 0;
        }
        return a.num > b.num;
    }
};

// The text with the most digits whose digits add up to the greatest width, measured. Digits
// are drawn side by side, so the sum of their widths ranks texts of one length; only the
// winner is measured as a whole.
int charsOf(qint64 v, const int* digitWidth, int* width) {
    int chars = v < 0 ? 1 : 0;
    int sum = v < 0 ? digitWidth[10] : 0;
    quint64 u = v < 0 ? quint64(0) - quint64(v) : quint64(v);
    do {
        sum += digitWidth[u % 10];
        ++chars;
        u /= 10;
    } while (u);
    *width = sum;
    return chars;
}

template <typename Values>
int widestNumber(const Values& values, const std::function<int(const QString&)>& textWidth) {
    int digitWidth[11];
    for (int d = 0; d < 10; ++d) digitWidth[d] = textWidth(QString(QChar('0' + d)));
    digitWidth[10] = textWidth(QStringLiteral("-"));
    int mostChars = 0;
    qint64 best = 0;
    int bestSum = -1;
    values([&](qint64 v) {
        int sum = 0;
        const int chars = charsOf(v, digitWidth, &sum);
        if (chars > mostChars || (chars == mostChars && sum > bestSum)) {
            mostChars = chars;
            bestSum = sum;
            best = v;
        }
    });
    if (bestSum < 0) return 0;
    return std::max(bestSum, textWidth(QString::number(best)));
}

}  // namespace

bool SalesRows::load(store::Database* db, const QString& sql, const QVariantList& params, bool name2) {
    rows_.clear();
    texts_.clear();
    if (!db || !db->isOpen()) return false;
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db->handle(), text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK || !st) {
        sqlite3_finalize(st);
        return false;
    }
    bool ok = bindAll(st, params);
    // The rows go into one block reserved up front, so that it never moves while it fills.
    // The span of the slip numbers bounds their count and costs one look into the key's index;
    // the part of the block that stays unused is never touched, so it takes address space
    // but no memory. Only when the numbers are spread too far are the rows counted.
    qint64 expected = 0;
    auto single = [&](const QByteArray& sqlText, bool bind) {
        sqlite3_stmt* q = nullptr;
        qint64 v = -1;
        if (sqlite3_prepare_v2(db->handle(), sqlText.constData(), int(sqlText.size()), &q, nullptr) == SQLITE_OK &&
            (!bind || bindAll(q, params)) && sqlite3_step(q) == SQLITE_ROW)
            v = sqlite3_column_int64(q, 0);
        sqlite3_finalize(q);
        return v;
    };
    constexpr qint64 kSpanLimit = 4000000;
    expected = single(QByteArrayLiteral("SELECT MAX(num) - MIN(num) + 1 FROM seq1"), false);
    if (expected < 0 || expected > kSpanLimit) expected = single("SELECT COUNT(*) FROM (" + text + ")", true);
    rows_.reserve(std::size_t(std::clamp<qint64>(expected, 0, 50000000)));
    auto column = [st](const char* name) {
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            if (qstricmp(sqlite3_column_name(st, c), name) == 0) return c;
        return -1;
    };
    const int cNum = column("num"), cDate = column("date"), cName = column("name1"),
              cAddr = column(name2 ? "name2" : "add1"), cTotal = column("zeikomi"), cOld = column("old_num");
    ok = ok && cNum >= 0 && cDate >= 0 && cName >= 0 && cAddr >= 0 && cTotal >= 0 && cOld >= 0;

    TextTable table(texts_);
    // Every call into SQLite takes the connection's lock, and reading every slip makes
    // millions of calls: holding the (recursive) lock for the whole read makes each of them a
    // re-entry that costs next to nothing. The program has one thread, so nobody waits.
    sqlite3_mutex* lock = sqlite3_db_mutex(db->handle());
    sqlite3_mutex_enter(lock);
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        SlipRow r;
        r.num = sqlite3_column_int64(st, cNum);
        switch (sqlite3_column_type(st, cDate)) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                r.date = sqlite3_column_double(st, cDate);
                if (!std::isfinite(r.date) || std::abs(r.date) > kLastDay) r.dateText = table.intern(textOf(st, cDate));
                break;
            case SQLITE_NULL:
                r.dateType = 0;
                r.dateText = 0;
                break;
            default:
                r.dateType = sqlite3_column_type(st, cDate) == SQLITE_TEXT ? 2 : 3;
                r.dateText = table.intern(bytesOf(st, cDate));
                break;
        }
        if (sqlite3_column_type(st, cTotal) == SQLITE_INTEGER &&
            std::abs(sqlite3_column_int64(st, cTotal)) <= kMaxWhole) {
            r.amount = sqlite3_column_int64(st, cTotal);
        } else {
            const QString cell = amountCell(textOf(st, cTotal));
            if (const auto whole = store::strictInt(cell))
                r.amount = *whole;
            else if (!cell.isEmpty())
                r.amountText = table.intern(cell);
        }
        r.name = internColumn(table, st, cName);
        r.addr = internColumn(table, st, cAddr);
        r.oldNum = internColumn(table, st, cOld);
        rows_.push_back(r);
    }
    sqlite3_mutex_leave(lock);
    sqlite3_finalize(st);
    if (!ok || rc != SQLITE_DONE) {
        rows_.clear();
        texts_.clear();
        return false;
    }
    rows_.shrink_to_fit();
    std::sort(rows_.begin(), rows_.end(), Newest{texts_});
    return true;
}

QString SalesRows::sourceCell(int col, int row) const {
    if (row < 1) return QString();
    if (col == colNo) return QString::number(row);
    if (row > size()) return QString();
    const SlipRow& r = rows_[std::size_t(row - 1)];
    switch (col) {
        case colDate:
            if (r.dateText >= 0) return dateCell(texts_[r.dateText]);
            return daynum::format(qint64(std::floor(r.date)));
        case colNum:
            return QString::number(r.num);
        case colName:
            return texts_[r.name];
        case colAddr:
            return texts_[r.addr];
        case colAmount:
            if (r.amountText >= 0) return texts_[r.amountText];
            return r.amount == 0 ? QString() : QString::number(r.amount);
        case colOldNum:
            return texts_[r.oldNum];
        default:
            return QString();
    }
}

int SalesRows::widestRowNumber(int lastRow, const std::function<int(const QString&)>& textWidth) const {
    if (lastRow < 1) return 0;
    return widestNumber(
        [lastRow](const std::function<void(qint64)>& each) {
            for (qint64 v = 1; v <= lastRow; ++v) each(v);
        },
        textWidth);
}

int SalesRows::widestSlipNumber(const std::function<int(const QString&)>& textWidth) const {
    if (rows_.empty()) return 0;
    return widestNumber(
        [this](const std::function<void(qint64)>& each) {
            for (const SlipRow& r : rows_) each(r.num);
        },
        textWidth);
}

}  // namespace saleslist
