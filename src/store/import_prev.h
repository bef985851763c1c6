#pragma once
// Taking over the data of the previous edition: its five flat files of fixed-layout records
// (customers, payments, slip headers, slip lines and the counters), copied from that edition's
// folder into the settings folder and imported into a newly created database.
//
// File layout shared by the five files: little-endian, records back to back from the first
// byte, no header and no padding. Field types: int (4 bytes, signed), byte (1 byte), money
// (8 bytes, signed amount times 10000), date (8-byte double, days since 1899-12-30) and text
// (an int n, then n bytes of CP932 text; n above 256 makes the record unreadable except in the
// few fields without a limit, a negative n always does).
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "store/gateway.h"
#include "store/records.h"
#include "store/schema.h"

namespace store {

// ---------------------------------------------------------------- the flat files

// Names of the files that travel together, in the order they are removed.
// "main.idx", "kokyaku.idx", "seikyuu1.db", "seikyuu2.db", "kokyaku.db", "nyuukin.db", "set.db"
const QStringList& previousEditionFiles();

// A whole flat file held in memory with a read position. Every read either succeeds and moves
// past its field, or fails; a failed read moves to wherever it stopped (after the length of a
// text that is too long, at the end of the file for a field cut short by it). Nothing outside
// the file is ever read. The imports never go on from a failed read: they look for the next
// record from the byte after the start of the one that failed.
class FlatFile {
public:
    FlatFile() = default;
    explicit FlatFile(QByteArray bytes) : data_(std::move(bytes)) {}

    // Reads the whole file; false when it cannot be opened or read.
    bool load(const QString& path);

    qint64 size() const { return data_.size(); }
    qint64 pos() const { return pos_; }
    bool atEnd() const { return pos_ >= size(); }
    void seek(qint64 p) { pos_ = p < 0 ? 0 : (p > size() ? size() : p); }

    bool readInt(std::int32_t& out);
    bool readByte(std::uint8_t& out);
    bool readMoney(Money& out);
    // A date value; NaN, infinities and values outside the years 1 to 9999 fail the read.
    bool readDate(double& out);
    // `limited`: a length above 256 fails the read.
    bool readText(QString& out, bool limited = true);

    // While skimming, texts are checked and passed over without being decoded (they read as
    // empty): a record reader then only tells whether a record lies at the position, which is
    // what the search for the next readable record after damage asks at every byte.
    void setSkimming(bool on) { skimming_ = on; }
    const QByteArray& bytes() const { return data_; }

private:
    bool take(qint64 n, const char*& at);
    QByteArray data_;
    qint64 pos_ = 0;
    bool skimming_ = false;
};

// The record of set.db (24 bytes).
struct SetRec {
    std::int32_t SET_NUM = 0;     // next slip number
    std::int32_t SET_KCODE = 0;   // next customer code
    double KAISI_DATE = 0;        // first day of the fiscal year
    std::int32_t SET_MEINUM = 0;  // next statement number
    std::int32_t SET_NKNNUM = 0;  // next payment number
};

// Readers of one record from the current position. Each clears its record first; false when
// the record is unreadable. The deleted byte goes into the record's `del`.
bool KOKYAKU_ReadRec(FlatFile& f, KyakuRec& rec);
bool NEWKIN_READ_Rec(FlatFile& f, NewkinRec& rec);
bool SEQ1_READ_Rec(FlatFile& f, DataRec& rec);
bool SEQ2_READ_Rec(FlatFile& f, SeqRec& rec);
bool Set_READ_Rec(FlatFile& f, SetRec& rec);

// ---------------------------------------------------------------- the imports
// Each reads its file from `settingsFolder` (found without regard to case) and writes its
// table in one transaction, with notices shown only once the transaction has ended. A missing
// file shows "「<name>」は変換できませんでした。". True when the transaction was committed.
//
// The four record files are read alike: after every record that reads (a deleted one too)
// the next is read right behind it. Where no record reads (a damaged run, a cut-off end) the
// reader slides forward byte by byte from the byte after that record's start until a record
// reads again, and goes on from there to the end of the file. A live record that cannot be
// stored (a number of 0 or below, a number already stored) is skipped; the good records of
// the file are kept all the same. When anything was skipped, one notice tells the counts of
// the file (see importReport). `complete`, when given, becomes true only when the file was
// imported whole.

// What the import of one file met.
struct ImportReport {
    QString file;           // the file's name as the notices write it
    QString readErrorCode;  // "Read Error(112)" for payments, "Read Error(172)" for lines, else ""
    qint64 read = 0;        // records that read, deleted ones included
    qint64 deleted = 0;
    qint64 stored = 0;
    qint64 notStored = 0;
    QString firstNotStored;  // n + "個目[ " + value + " ]でエラー" of the first of them
    qint64 damaged = 0;      // places where no record could be read
    qint64 damagedBytes = 0; // bytes slid over at those places
    bool skippedAny() const { return notStored > 0 || damaged > 0; }
};
// The one notice of a file that was not imported whole:
//   "「<file>」の一部が変換できませんでした。" [+ " " + read error code when damaged]
//   "\r\n\r\n読み込んだデータ：<read> 件（うち削除済み <deleted> 件）"
//   "\r\n変換したデータ：<stored> 件"
//   ["\r\n登録できなかったデータ：<notStored> 件（" + first + "）"]
//   ["\r\n読み込めなかった箇所：<damaged> か所（<bytes> バイト）"]
// with the numbers written "#,##0".
QString importReport(const ImportReport& r);

// kokyaku.db into kokyaku.
bool KOKYAKU_to_SQLite_KAI(SqlGateway& gw, const QString& settingsFolder, bool* complete = nullptr);
// nyuukin.db into newkin.
bool NEWKIN_to_SQLite(SqlGateway& gw, const QString& settingsFolder, bool* complete = nullptr);
// seikyuu1.db into seq1.
bool SEIKYUU_1_to_SQLite_KAI(SqlGateway& gw, const QString& settingsFolder, bool* complete = nullptr);
// seikyuu2.db into seq2.
bool SEIKYUU_2_to_SQLite(SqlGateway& gw, const QString& settingsFolder, bool* complete = nullptr);
// set.db into kaisi_date, seq_bangou, newkin_bangou and kokyaku_bangou (one row each). The
// values read are also put into `counters` when given (after a successful read).
bool KAISI_DATE_to_SQLite(SqlGateway& gw, const QString& settingsFolder, Counters* counters = nullptr);

// The whole import in its order: customers while kokyaku holds at most the sundry customer,
// payments, slip headers and slip lines while their tables are empty, set.db always; then
// KIDOU_CHK is removed and the seven flat files are moved, whatever failed, into a new folder
// BACKUP/yyyyMMdd_hhmmss of the settings folder (never deleted, so the import can be tried
// again). When anything was skipped or failed, a closing notice says where they went:
// "旧データのファイルは次のフォルダに移しました。\r\n\r\n[ <folder> ]". Files that cannot be
// moved stay where they are: "旧データのファイルを移せませんでした。\r\n\r\n[ <settings folder> ]
// に残してあります。". Returns the folder the files went to ("" when none was moved).
QString importPreviousEdition(SqlGateway& gw, const QString& settingsFolder, Counters* counters = nullptr);

// Moves the seven flat files found in the settings folder (names in any case, kept as they
// are) into a new subfolder of its BACKUP folder named by `when` as "yyyyMMdd_hhmmss" ("_2",
// "_3", … appended when that name is taken). A file that cannot be renamed is copied and then
// removed; one that cannot be copied stays. Returns the subfolder, or "" when no file was
// there; `allMoved` tells whether every file found was moved.
QString moveToBackup(const QString& settingsFolder, const QDateTime& when, bool* allMoved = nullptr);

// ---------------------------------------------------------------- the copy

// Picks a file in the previous edition's folder: gets the folder to start in, returns the
// chosen file's path, or an empty text when the user cancels. The default shows a file-open
// dialog on "kokyaku.db" with the filter "db, idx"; tests install their own.
using PreviousEditionChooser = std::function<QString(const QString& startFolder)>;
// Installs a chooser and returns the one it replaces (an empty function restores the default).
PreviousEditionChooser setPreviousEditionChooser(PreviousEditionChooser chooser);

// The previous edition's folder: the environment variable "programfiles" (its name taken
// without regard to case) followed by "Zepharo販売管理", when that folder exists; else empty.
QString previousEditionFolder();

// Lets the user pick the previous edition's folder (starting in `startFolder`) and copies the
// seven files from it into the settings folder, replacing the ones there. False on cancel,
// refusal or a copy error (each with its notice).
bool DATA_from_OLD(const QString& settingsFolder, const QString& startFolder = previousEditionFolder(),
                   const QString& callerTag = QString());

// ---------------------------------------------------------------- start-up entry points

// Start-up, new database about to be created: when the previous edition's folder exists, asks
// "旧Zepharo販売管理2007のデータをコピーしますか？" and on "はい" runs DATA_from_OLD. False
// only when the copy was wanted and did not succeed; start-up then shows
// "初期化できませんでした。\r\n\r\n終了します。" and stops.
bool offerCopyFromPreviousEdition(const QString& settingsFolder, const QString& callerTag = QString());

// Start-up, new database created: when the settings folder holds kokyaku.db, asks
// "旧販売管理のデータを変換しますか？" and on "はい" runs importPreviousEdition. True when the
// import ran. Start-up goes on with the integrity check either way.
bool offerPreviousEditionImport(SqlGateway& gw, const QString& settingsFolder, Counters* counters = nullptr);

}  // namespace store
