#pragma once
// 品名検索 without its window: the search key, the folding of stored item names, the search
// over every stored slip line and how the results fill the grid SGS, and the call-up of a
// found line's slip. The search text never reaches SQL: the distinct stored item texts are
// held in memory with their folded forms and compared with the folded key there; the lines
// of the matching texts are then read with those texts bound as values. When the matching
// texts have many lines, the lines are read newest first instead and shown as they come, so
// that the first screen does not wait for them all. Nothing here includes a widget header.
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/string_grid.h"
#include "slip/slip_data.h"
#include "store/database.h"

struct sqlite3;
struct sqlite3_stmt;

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

class LineIndex;

// The found lines as the grid shows them, held compactly (each stored value once, a line as
// indexes to them), the cells made only when the grid reads them.
class Hits : public GridRowSource {
public:
    int size() const { return shown_; }
    // Cells of columns 1 to 7 of hit i (from 0): 日付, 品名, 形状・寸法, 単位, 単価, 原単価, 請求№.
    QStringList cells(int i) const;
    // Grid row r (from 1) shows hit r − 1; every row below the title shows its number.
    QString sourceCell(int col, int row) const override;
    // The widest 品名 and 形状・寸法 among the hits by `width`; each distinct text is measured
    // once, however many lines hold it.
    std::pair<int, int> widestTexts(const std::function<int(const QString&)>& width) const;

private:
    friend class LineIndex;
    struct Store;
    struct Line {
        qint64 id;    // the line's rowid
        qint32 day;   // day number, or kNoDay
        qint32 text;  // its 品名 and 形状・寸法: an index into the store's texts
        qint32 tani, tanka, gentan;  // ValuePool::cell
        qint32 num;   // the slip number, or kOddNum
        qint32 odd;   // the stored date when it is no day number, else the stored slip number when it is not kept in num
    };
    static constexpr qint32 kNoDay = std::numeric_limits<qint32>::min();
    static constexpr qint32 kOddNum = std::numeric_limits<qint32>::min();

    std::shared_ptr<const Store> store_;
    // Newest day first, then by item name, then by rowid; kNoDay last. A deque: lines read a
    // part at a time are appended without moving those before.
    std::deque<Line> lines_;
    int shown_ = 0;  // the lines before the first kNoDay
};

struct Result {
    bool failed = false;  // the lines could not be read ("SQL Error(001)" was shown)
    QString badDate;      // a found line's stored date that is no day number (the line is left out)
    std::shared_ptr<const Hits> hits;  // newest date first, then by item name; never null
    bool filling = false;  // the lines are still being read: LineIndex::readOn adds to `hits`
};

// The distinct item texts (品名 with 形状・寸法) of every stored line, each with its folded
// forms: a few hundred or thousand, where the lines are millions. A search matches the key
// against them and reads the lines of the matching texts by those texts; the lines of the
// last search are kept, so that the next one reads only the lines of texts it did not match
// before. Rows written through this connection are read again by their rowids (their texts
// join, their lines join the kept ones); after a commit by another connection or a change of
// the schema, the texts are read again and no line is kept.
class LineIndex {
public:
    LineIndex();
    ~LineIndex();
    LineIndex(const LineIndex&) = delete;
    LineIndex& operator=(const LineIndex&) = delete;

    // Brings the texts and the kept lines up to date with the database. False when a read
    // failed: "SQL Error(001)" was shown and nothing is kept.
    bool refresh(store::Database& db);
    // The lines whose folded item name (followed by its shape text when `withSunpou`)
    // contains the folded key. An empty key finds nothing. A failed read of the lines shows
    // "SQL Error(001)".
    Result search(store::Database& db, const QString& key, bool withSunpou);
    // The same search begun: when the matching texts have more lines than streamAbove(), the
    // hits hold only the first lines read (newest first) and `filling` is set; readOn reads
    // the rest into them. The next refresh, search or release ends an unfinished read.
    Result begin(store::Database& db, const QString& key, bool withSunpou);
    enum class ReadState { More, Done, Failed, Changed };
    // Reads on until the hits hold `shown` lines, about `ms` milliseconds passed or `rows`
    // stored lines were read (each limit when above 0; none: to the end). No statement stays
    // open between calls. Done once every line was read (the hits are then kept as a search's
    // are); Failed after "SQL Error(001)"; Changed when the database was written since the
    // search began: the hits are left as they are and nothing is kept.
    ReadState readOn(store::Database& db, int shown, int ms, int rows = 0);
    bool reading() const { return walk_ != nullptr; }
    // The stored date of the first found line whose date is no day number, once read to the end.
    QString badDate() const;
    // Beyond this many lines a search's lines are read newest first, a part at a time.
    void setStreamAbove(qint64 lines) { streamAbove_ = lines; }
    qint64 streamAbove() const { return streamAbove_; }
    // Forgets every text and line (the window that shows them was hidden).
    void release();

    qint64 textCount() const;  // distinct item texts known
    qint64 keptLines() const;  // lines of the last search kept
    int reads() const { return reads_; }      // how often the texts were read afresh
    int updates() const { return updates_; }  // how often only the written rows were read

private:
    using Store = Hits::Store;
    using Line = Hits::Line;
    struct Pending;
    struct Walk;

    Store& store();
    qint32 textOf(sqlite3_stmt* st, int hinmei, int sunpou, bool* added);
    void rank();
    bool before(const Line& a, const Line& b) const;
    bool lineOf(sqlite3_stmt* st, const int* cols, Line* out, qint32 text);
    bool readTexts(sqlite3* h);
    bool readRows(sqlite3* h, std::vector<qint64> ids);
    bool readLines(sqlite3* h, const std::vector<qint32>& texts, std::vector<Line>& out);
    // Whether the texts hold more than `limit` lines together; nullopt when it cannot be told.
    std::optional<bool> moreLinesThan(sqlite3* h, const std::vector<qint32>& texts, qint64 limit);
    Result startWalk(std::vector<char> match, bool withSunpou, const QString& key, sqlite3* h);
    void matchNewTexts();
    bool walkStrays(sqlite3* h);
    ReadState walkOn(sqlite3* h, int shown, int ms, int rows);
    void flushDay();
    void endWalk();
    void keep(std::vector<Line> lines);
    void forget();

    std::shared_ptr<Store> store_;
    std::shared_ptr<Hits> kept_;  // the lines of the texts matched last
    std::vector<char> keptText_;  // by text: its lines are in kept_
    bool indexed_ = false;        // seq2's lines can be found by their texts through an index
    bool walkable_ = false;       // and read newest first through an index on their dates
    std::shared_ptr<Pending> pending_;
    std::shared_ptr<store::Database::RowWatch> watch_;
    qint64 version_ = -1;  // data and schema version at the last refresh
    qint64 changes_ = -1;  // rows this connection had written then
    qint64 heard_ = -1;    // rows the connection had told of then
    bool built_ = false;
    std::unique_ptr<Walk> walk_;  // the lines of a search being read newest first
    qint64 streamAbove_ = 100000;
    int reads_ = 0;
    int updates_ = 0;
};

// A search on a fresh index.
Result search(store::Database& db, const QString& key, bool withSunpou);

// QHINMEI_KENSAKU after the key was read, shown as its lines come: brings the index up to
// date and begins the search; the rows from 1 then read their cells from the hits, each row
// its number and the hit of that number (the grid grows as the hits come), the widths of
// columns 2 and 3 are set and row 1 made current. A search whose database is written while
// its lines are read begins again. At the end, a found line whose stored date is no day
// number is left out with the notice "日付を読み取れませんでした。(" + the text + ")"; a
// failed read empties the grid.
class SearchFill {
public:
    SearchFill(LineIndex& index, store::Database& db, StringGrid& grid, const QString& text, bool withSunpou,
               int slipHinmeiWidth, int slipSunpouWidth);
    // Reads on (limits as LineIndex::readOn's; none: to the end). True once the search ended.
    bool step(int shown, int ms, int rows = 0);
    bool finished() const { return finished_; }
    // The rows found so far.
    int shown() const;
    // Once finished: the number of hits, -1 when a read failed.
    int result() const { return result_; }
    // How often the search began again after a write.
    int restarts() const { return restarts_; }

private:
    void start();
    void showRows();
    void end(const Result& r);

    LineIndex& index_;
    store::Database& db_;
    StringGrid& grid_;
    QString text_;
    bool withSunpou_;
    std::shared_ptr<const Hits> hits_;
    int announced_ = 0;  // hits the grid was told of
    bool finished_ = false;
    int result_ = 0;
    int restarts_ = 0;
};

// The whole search at once. Returns the number of hits, -1 when a read failed.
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
