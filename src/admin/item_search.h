#pragma once
// 品名検索 without its window: the search key, the folding of stored item names, the search
// over every stored slip line and how the results fill the grid SGS, and the call-up of a
// found line's slip. The search text never reaches SQL: the stored lines are held in memory
// with their folded texts and compared with the folded key there. Nothing here includes a widget header.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/string_grid.h"
#include "slip/slip_data.h"
#include "store/database.h"

struct sqlite3;

namespace itemsearch {

inline const QString kTag = QStringLiteral("KENSAKU");
inline const QString kCaption = QStringLiteral("品名検索");
inline const QString kGeometryFile = QStringLiteral("KENSAKU.ixi");
inline const QString kHint = QStringLiteral("右クリックでサブメニュー表示");

enum Column { colNo = 0, colDate = 1, colHinmei = 2, colSunpou = 3, colTani = 4, colTanka = 5, colGentan = 6, colNum = 7 };
constexpr int kColumns = 8;
constexpr int kGridWidth = 862;
constexpr int kGridHeight = 191;
constexpr int kWidthPadding = 27;

// "№", "日付", the slip grid's titles of columns 2 and 4, "単位", "単価", "原単価", "請求№".
QStringList columnTitles(const QStringList& slipTitles);
// 30, 80, the slip grid's widths of columns 2 and 4, 35, 70, 70, 70.
QList<int> columnWidths(int slipHinmeiWidth, int slipSunpouWidth);

// The folded form both sides of the comparison take: hiragana to katakana, full-width to
// half-width (ZEN_to_HANKAKU, character by character, so without its 255-byte cut), every
// half-width and full-width blank removed, upper case.
QString fold(const QString& text);
// The search key of the editor's text (its selection when something is selected).
inline QString searchKey(const QString& text) { return fold(text); }

// One found line, with the cells of columns 1 to 7 as the grid shows them.
struct Hit {
    QStringList cells;  // 日付, 品名, 形状・寸法, 単位, 単価, 原単価, 請求№
};

struct Result {
    bool failed = false;    // the lines could not be read ("SQL Error(001)" was shown)
    QString badDate;        // a found line's stored date that is no day number (the line is left out)
    std::vector<Hit> hits;  // newest date first, then by item name
};

// Every stored slip line in memory, grouped by date (newest first) and within a date in the
// order of the results (item name in the byte order SQLite sorts by, then the line's rowid),
// each distinct item name and shape text kept once with its folded forms. A search is a walk
// over memory. After rows written through this connection, only those rows are read again
// (the connection tells their rowids); after a commit by another connection or a change of
// the schema, every line is read again.
class LineIndex {
public:
    LineIndex();
    ~LineIndex();
    LineIndex(const LineIndex&) = delete;
    LineIndex& operator=(const LineIndex&) = delete;

    // Brings the lines up to date with the database. False when a read failed: "SQL
    // Error(001)" was shown and the index is empty.
    bool refresh(store::Database& db);
    // The lines whose folded item name (followed by its shape text when `withSunpou`)
    // contains the folded key. An empty key finds nothing.
    Result search(const QString& key, bool withSunpou) const;
    qint64 lineCount() const { return qint64(rows_.size()); }
    int reads() const { return reads_; }      // how often every line was read
    int updates() const { return updates_; }  // how often only the written rows were read

private:
    static constexpr qint32 kNoDay = std::numeric_limits<qint32>::min();   // the date is no day number
    static constexpr qint32 kOddNum = std::numeric_limits<qint32>::min();  // the slip number is kept in odd_
    struct Row {
        qint64 id;     // the line's rowid
        qint32 day;    // day number, or kNoDay
        qint32 entry;  // index into entries_
        qint32 num;    // slip number, or kOddNum
    };
    struct Entry {
        qint32 text;  // index into texts_
        qint32 rest;  // index into rests_
    };
    struct Text {
        QString hinmei, sunpou;
        QString foldedName, foldedBoth;
        QByteArray order;  // the item name as SQLite compares it: its storage class, then its bytes
    };
    struct Odd {
        QString date, num;
    };
    // Lines in memory big enough for huge pages: a few faults instead of one per 4 KiB.
    template <class T>
    struct BigAllocator {
        using value_type = T;
        BigAllocator() = default;
        template <class U>
        BigAllocator(const BigAllocator<U>&) {}
        T* allocate(size_t n);
        void deallocate(T* p, size_t n);
        // Room made for lines about to be written is not cleared first.
        template <class U>
        void construct(U* p) noexcept {
            ::new (static_cast<void*>(p)) U;
        }
        template <class U, class... A>
        void construct(U* p, A&&... a) {
            ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
        }
        bool operator==(const BigAllocator&) const { return true; }
    };
    using Rows = std::vector<Row, BigAllocator<Row>>;
    struct Pending;
    struct Reader;
    class KeyTable;

    qint32 rankOf(const Row& r) const;
    bool before(const Row& a, const Row& b) const;
    void forget();
    bool readAll(sqlite3* h);
    bool readRows(sqlite3* h, std::vector<qint64> ids);
    void sortLines(Rows& lines, const std::map<qint32, qint64>& perDay);
    void rankTexts();
    bool sameCount(sqlite3* h) const;

    Rows rows_;   // newest day first, then by item name, then by rowid; kNoDay last
    Rows spare_;  // room for the next read of every line
    std::vector<Entry> entries_;  // each distinct set of texts, unit and prices of a line
    std::vector<Text> texts_;
    std::vector<qint32> rank_;  // each text's place in the order of item names
    qint32 ranks_ = 0;          // distinct item names
    std::vector<std::array<QString, 3>> rests_;  // 単位, 単価, 原単価
    std::unique_ptr<KeyTable> entryKeys_, textKeys_, restKeys_;
    std::unordered_map<qint64, Odd> odd_;  // by rowid
    std::shared_ptr<Pending> pending_;
    std::shared_ptr<store::Database::RowWatch> watch_;
    qint64 version_ = -1;  // data and schema version at the last refresh
    qint64 changes_ = -1;  // rows this connection had written then
    qint64 heard_ = -1;    // rows the connection had told of then
    bool built_ = false;
    int reads_ = 0;
    int updates_ = 0;
};

// A search on a fresh index (reads every line).
Result search(store::Database& db, const QString& key, bool withSunpou);

// QHINMEI_KENSAKU after the key was read: empties every data row and renumbers them, brings the
// index up to date and searches it, writes the hits from row 1 (the grid grows as needed), sets the widths of columns
// 2 and 3 and makes row 1 current. Returns the number of hits, -1 when the query failed.
// A found line whose stored date is no day number is left out with the notice
// "日付を読み取れませんでした。(" + the text + ")".
int QHINMEI_KENSAKU(LineIndex& index, store::Database& db, StringGrid& grid, const QString& text, bool withSunpou,
                    int slipHinmeiWidth, int slipSunpouWidth);
// The grid's width after a search: its eight columns together plus 27.
int resultGridWidth(const StringGrid& grid);

// 請求№呼び出し: "現在のデータはクリアされます。\r\r読込みますか？"; after はい(Y) the slip is blanked
// without a question and the slip of that number loaded with its lines, or
// "請求№ [ n ] は見つかりませんでした。" leaves the blank slip. No offer to save the slip on
// screen: the question says that it is cleared. True when the slip is shown.
bool MenuItem8Click(slip::SlipContext& c, qint64 number);

}  // namespace itemsearch
