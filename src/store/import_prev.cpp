#include "store/import_prev.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

#include "platform/cp932.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/numfmt.h"

namespace store {

namespace detail {
// The file-open dialog of the previous edition's folder (import_prev_chooser.cpp).
QString choosePreviousEditionFile(const QString& startFolder);
}  // namespace detail

namespace {

constexpr int kTextLimit = 256;
// Dates the previous edition could hold: 0001-01-01 up to 9999-12-31.
constexpr double kFirstDate = -693593.0;
constexpr double kDayAfterLast = 2958466.0;

const QString kKidouChk = QStringLiteral("KIDOU_CHK");

QString notConverted(const QString& file) {
    return QStringLiteral("「") + file + QStringLiteral("」は変換できませんでした。");
}

QString failedAt(qint64 n, const QString& what) {
    return QString::number(n) + QStringLiteral("個目[ ") + what + QStringLiteral(" ]でエラー");
}

QString placeholders(int n) {
    QString s;
    for (int i = 0; i < n; ++i) s += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return s;
}

QString insertInto(const QString& table, int columns) {
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES(") + placeholders(columns) +
           QStringLiteral(")");
}

// Values as the stored rows of the program always carry them.
QVariant text(const QString& s) {
    const QString t = TEXT_ONE_LINE(s);
    return t.isNull() ? QStringLiteral("") : t;
}
// Amounts go in as plain decimal numbers (the column's numeric affinity stores them as numbers).
QVariant money(const Money& m) { return formatReal(m.toDouble()); }
// The customer's balances are whole yen wherever the program reads them: a fraction from the
// previous edition is rounded half away from zero.
qint64 wholeYen(const Money& m) {
    const std::int64_t raw = m.raw();
    const std::int64_t whole = raw / Money::kScale;
    const std::int64_t rest = raw % Money::kScale;
    if (rest >= Money::kScale / 2) return whole + 1;
    if (rest <= -Money::kScale / 2) return whole - 1;
    return whole;
}
qint64 dayOf(double date) { return qint64(std::trunc(date)); }
// An empty text, never NULL.
QVariant empty() { return QStringLiteral(""); }
QVariant flag(bool set) { return set ? QStringLiteral("true") : QStringLiteral(""); }

// One import's transaction. Statements run silently; the notices they cause wait until the
// transaction has ended, so that no message box ever stands on the screen while the write lock
// of a possibly shared database is held. They are then shown in the order they arose.
class ImportTx {
public:
    explicit ImportTx(SqlGateway& gw) : gw_(gw), db_(gw.database()) {
        began_ = db_ && db_->isOpen() && db_->exec(QStringLiteral("BEGIN TRANSACTION"));
        if (!began_) say(QStringLiteral("SQL Error(002)"));
    }
    ~ImportTx() { rollback(); }
    ImportTx(const ImportTx&) = delete;
    ImportTx& operator=(const ImportTx&) = delete;

    bool began() const { return began_; }
    // The transaction is still there: SQLite ends it by itself after some failures, and a
    // statement run after that would be committed on its own.
    bool open() const { return began_ && !done_ && db_->inTransaction(); }

    bool exec(const QString& sql, const QVariantList& params = {}) {
        if (open() && db_->exec(sql, params)) return true;
        later(QStringLiteral("SQL Error(002)"));
        return false;
    }
    void later(const QString& message) { pending_ << message; }

    bool commit() {
        if (done_) return false;
        bool ok = open() && db_->exec(QStringLiteral("COMMIT"));
        if (!ok) {
            end();
            later(QStringLiteral("SQL Error(002)"));
        }
        done_ = true;
        flush();
        return ok;
    }
    void rollback() {
        end();
        flush();
    }

private:
    void end() {
        if (began_ && !done_ && db_->inTransaction()) db_->exec(QStringLiteral("ROLLBACK"));
        done_ = true;
    }
    void flush() {
        const QStringList messages = pending_;
        pending_.clear();
        for (const QString& m : messages) say(m);
    }
    void say(const QString& m) { dialogs::notice(m, gw_.callerTag()); }

    SqlGateway& gw_;
    Database* db_;
    bool began_ = false;
    bool done_ = false;
    QStringList pending_;
};

// The file of that name in the folder, loaded; false (after the file's notice) when it is
// missing or cannot be read.
bool openFlat(SqlGateway& gw, const QString& folder, const QString& name, FlatFile& f) {
    const QString path = files::resolve(folder, name);
    if (QFileInfo(path).isFile() && f.load(path)) return true;
    dialogs::notice(notConverted(name), gw.callerTag());
    return false;
}

QVariantList kokyakuValues(const KyakuRec& r) {
    return {r.kcode, empty(), text(r.furi), text(r.kname1), text(r.kname2), text(r.zip), text(r.add1),
            text(r.add2), text(r.keisyou), text(r.tantou), text(r.tel), text(r.fax), int(r.hasuu),
            int(r.zeisyori), int(r.sime), wholeYen(r.kzan), wholeYen(r.szan),
            // The date of the balances is a day: a time of day would make the row unreadable.
            dayOf(r.kaisi), flag(r.ikatu), flag(r.mei_prn), empty()};
}

QVariantList newkinValues(const NewkinRec& r) {
    return {r.num, empty(), r.nkcode, text(r.nkname), dayOf(r.ndate), money(r.nkin), int(r.n_code),
            text(r.n_name), dayOf(r.kijitu), text(r.biko)};
}

QVariantList seq1Values(const DataRec& r) {
    return {r.num, empty(), dayOf(r.date), text(r.title), int(r.hasuu), int(r.zeisyori), money(r.zeinuki),
            money(r.kazei), money(r.zei), money(r.zeikomi), money(r.genka), r.kcode, text(r.name1),
            text(r.name2), text(r.zip), text(r.add1), text(r.add2), text(r.keisyou), text(r.ktanto),
            text(r.tel), text(r.fax), text(r.furi), text(r.tanto), flag(r.ikatu), text(r.old_num), empty()};
}

QVariantList seq2Values(qint64 id, qint64 gyo, const SeqRec& r) {
    return {id, r.num, gyo, empty(), r.skcode, dayOf(r.sdate), text(r.rui), text(r.hinmei), text(r.hikazei),
            text(r.sunpou), money(r.skazu), text(r.tani), money(r.tanka), money(r.gentan), money(r.skin),
            money(r.genka), text(r.ritu)};
}

// Removes every file of that name in the folder, whatever the case of its letters.
void removeAnyCase(const QString& folder, const QString& name) {
    QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) QFile::remove(dir.filePath(e));
}

bool sameFolder(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    return !ca.isEmpty() && ca == cb;
}

PreviousEditionChooser& chooserSlot() {
    static PreviousEditionChooser chooser;
    return chooser;
}

}  // namespace

// ---------------------------------------------------------------- FlatFile

const QStringList& previousEditionFiles() {
    static const QStringList names = {QStringLiteral("main.idx"),    QStringLiteral("kokyaku.idx"),
                                      QStringLiteral("seikyuu1.db"), QStringLiteral("seikyuu2.db"),
                                      QStringLiteral("kokyaku.db"),  QStringLiteral("nyuukin.db"),
                                      QStringLiteral("set.db")};
    return names;
}

bool FlatFile::load(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QByteArray all = f.readAll();
    if (f.error() != QFileDevice::NoError) return false;
    data_ = std::move(all);
    pos_ = 0;
    return true;
}

bool FlatFile::take(qint64 n, const char*& at) {
    if (n < 0 || n > size() - pos_) {
        pos_ = size();
        return false;
    }
    at = data_.constData() + pos_;
    pos_ += n;
    return true;
}

bool FlatFile::readInt(std::int32_t& out) {
    const char* p = nullptr;
    if (!take(4, p)) return false;
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | std::uint8_t(p[i]);
    out = std::int32_t(v);
    return true;
}

bool FlatFile::readByte(std::uint8_t& out) {
    const char* p = nullptr;
    if (!take(1, p)) return false;
    out = std::uint8_t(p[0]);
    return true;
}

bool FlatFile::readMoney(Money& out) {
    const char* p = nullptr;
    if (!take(8, p)) return false;
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | std::uint8_t(p[i]);
    out = Money::fromRaw(std::int64_t(v));
    return true;
}

bool FlatFile::readDate(double& out) {
    const char* p = nullptr;
    if (!take(8, p)) return false;
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | std::uint8_t(p[i]);
    double d = 0;
    std::memcpy(&d, &v, sizeof d);
    if (!std::isfinite(d) || d < kFirstDate || d >= kDayAfterLast) return false;
    out = d;
    return true;
}

bool FlatFile::readText(QString& out, bool limited) {
    std::int32_t n = 0;
    if (!readInt(n)) return false;
    if (n < 0 || (limited && n > kTextLimit)) return false;
    const char* p = nullptr;
    if (!take(n, p)) return false;
    if (skimming_)
        out.clear();
    else
        out = cp932::decode(QByteArray(p, n));
    return true;
}

// ---------------------------------------------------------------- record readers

bool KOKYAKU_ReadRec(FlatFile& f, KyakuRec& rec) {
    rec = KyakuRec();
    std::uint8_t deleted = 0, reserved = 0, ikatu = 0, mei = 0;
    bool ok = f.readInt(rec.kcode) && f.readByte(deleted) && f.readByte(reserved);
    for (QString* t : {&rec.furi, &rec.kname1, &rec.kname2, &rec.zip, &rec.add1, &rec.add2, &rec.keisyou,
                       &rec.tantou, &rec.tel, &rec.fax})
        ok = ok && f.readText(*t);
    ok = ok && f.readByte(rec.hasuu) && f.readByte(rec.zeisyori) && f.readByte(rec.sime) && f.readMoney(rec.kzan) &&
         f.readMoney(rec.szan) && f.readDate(rec.kaisi) && f.readByte(ikatu) && f.readByte(mei);
    if (!ok) return false;
    rec.del = deleted != 0;
    if (rec.sime > 31) rec.sime = 31;
    rec.ikatu = ikatu != 0;
    rec.mei_prn = mei != 0;
    return true;
}

bool NEWKIN_READ_Rec(FlatFile& f, NewkinRec& rec) {
    rec = NewkinRec();
    std::uint8_t deleted = 0, reserved = 0;
    const bool ok = f.readInt(rec.num) && f.readByte(deleted) && f.readInt(rec.nkcode) && f.readText(rec.nkname) &&
                    f.readByte(reserved) && f.readDate(rec.ndate) && f.readMoney(rec.nkin) &&
                    f.readByte(rec.n_code) && f.readText(rec.n_name) && f.readDate(rec.kijitu) &&
                    f.readText(rec.biko);
    if (!ok) return false;
    rec.del = deleted != 0;
    return true;
}

bool SEQ1_READ_Rec(FlatFile& f, DataRec& rec) {
    rec = DataRec();
    std::uint8_t deleted = 0, reserved = 0, ikatu = 0;
    bool ok = f.readInt(rec.num) && f.readByte(deleted) && f.readByte(reserved) && f.readDate(rec.date) &&
              f.readText(rec.title) && f.readByte(rec.hasuu) && f.readByte(rec.zeisyori);
    for (Money* m : {&rec.zeinuki, &rec.kazei, &rec.zei, &rec.zeikomi, &rec.genka}) ok = ok && f.readMoney(*m);
    ok = ok && f.readInt(rec.kcode);
    for (QString* t : {&rec.name1, &rec.name2, &rec.zip, &rec.add1, &rec.add2}) ok = ok && f.readText(*t);
    ok = ok && f.readText(rec.keisyou, false);
    for (QString* t : {&rec.ktanto, &rec.tel, &rec.fax, &rec.furi, &rec.tanto}) ok = ok && f.readText(*t);
    ok = ok && f.readByte(ikatu) && f.readText(rec.old_num);
    if (!ok) return false;
    rec.del = deleted != 0;
    rec.ikatu = ikatu != 0;
    return true;
}

bool SEQ2_READ_Rec(FlatFile& f, SeqRec& rec) {
    rec = SeqRec();
    std::uint8_t deleted = 0, reserved = 0;
    bool ok = f.readInt(rec.num) && f.readByte(deleted) && f.readInt(rec.skcode) && f.readDate(rec.sdate) &&
              f.readByte(reserved) && f.readText(rec.rui) && f.readText(rec.hinmei) &&
              f.readText(rec.hikazei, false) && f.readText(rec.sunpou) && f.readMoney(rec.skazu) &&
              f.readText(rec.tani);
    for (Money* m : {&rec.tanka, &rec.gentan, &rec.skin, &rec.genka}) ok = ok && f.readMoney(*m);
    ok = ok && f.readText(rec.ritu, false);
    if (!ok) return false;
    rec.del = deleted != 0;
    return true;
}

bool Set_READ_Rec(FlatFile& f, SetRec& rec) {
    rec = SetRec();
    return f.readInt(rec.SET_NUM) && f.readInt(rec.SET_KCODE) && f.readDate(rec.KAISI_DATE) &&
           f.readInt(rec.SET_MEINUM) && f.readInt(rec.SET_NKNNUM);
}

// ---------------------------------------------------------------- imports

namespace {

// Reads every record of the file. After a record that reads, the next is read right behind
// it; where none reads, the reader slides on byte by byte from the byte after that place until
// one does (checking only the layout, which is cheap), so a damaged run costs the records it
// covers and no more. `store` gets each live record and returns false when the import cannot
// go on (its transaction is gone).
// Every record file begins its records with a whole-number key and the deleted byte. Where
// the reader looks for records again after damage, a place counts only when a record reads
// there that the previous edition could have written (a key above 0, a deleted byte of 0 or
// 1, and what `plausible` asks of its values), and when behind it another such record begins
// (or the file ends): records of mostly empty fields otherwise read from almost any place a
// few bytes off.
template <typename Rec, typename ReadFn, typename PlausibleFn, typename StoreFn>
void readRecords(FlatFile& f, ReadFn read, PlausibleFn plausible, ImportReport& report, StoreFn store) {
    auto startsLikeARecord = [&](qint64 at) {
        if (at + 5 > f.size()) return false;
        const char* p = f.bytes().constData() + at;
        const std::uint32_t key = std::uint32_t(std::uint8_t(p[0])) | std::uint32_t(std::uint8_t(p[1])) << 8 |
                                  std::uint32_t(std::uint8_t(p[2])) << 16 | std::uint32_t(std::uint8_t(p[3])) << 24;
        return std::int32_t(key) > 0 && std::uint8_t(p[4]) <= 1;
    };
    // The end of the record that reads at `at`, or -1; `strict` adds the checks of a resumption.
    auto recordEnd = [&](qint64 at, bool strict) -> qint64 {
        if (strict && !startsLikeARecord(at)) return -1;
        f.seek(at);
        f.setSkimming(true);
        Rec probe;
        const bool ok = read(f, probe) && (!strict || plausible(probe));
        f.setSkimming(false);
        return ok ? f.pos() : -1;
    };
    auto resumesAt = [&](qint64 at) {
        const qint64 end = recordEnd(at, true);
        if (end < 0) return false;
        if (end == f.size() || recordEnd(end, true) >= 0) return true;
        // Behind it, a record cut off by the end of the file.
        return startsLikeARecord(end) && recordEnd(end, false) < 0 && f.pos() == f.size();
    };
    qint64 pos = 0;
    while (pos < f.size()) {
        if (recordEnd(pos, false) < 0) {
            qint64 next = pos + 1;
            while (next < f.size() && !resumesAt(next)) ++next;
            ++report.damaged;
            report.damagedBytes += next - pos;
            pos = next;
            continue;
        }
        f.seek(pos);
        Rec rec;
        read(f, rec);
        pos = f.pos();
        ++report.read;
        if (rec.del) {
            ++report.deleted;
            continue;
        }
        if (!store(rec)) return;
    }
}

// What a resumption asks of the values: dates from the day after 1899-12-30 where every record
// has one, rounding and tax modes the program knows.
bool plausibleCustomer(const KyakuRec& r) { return r.hasuu <= 2 && r.zeisyori <= 2; }
bool plausiblePayment(const NewkinRec& r) { return r.ndate >= 1; }
bool plausibleHeader(const DataRec& r) { return r.date >= 1 && r.hasuu <= 2 && r.zeisyori <= 2; }
bool plausibleLine(const SeqRec& r) { return r.sdate >= 1; }

// The import of one record file: its transaction, its counts, its one notice.
class FileImport {
public:
    FileImport(SqlGateway& gw, const QString& file, const QString& readErrorCode) : gw_(gw) {
        report.file = file;
        report.readErrorCode = readErrorCode;
    }

    // False (after the file's notice) when the file is missing or the transaction cannot begin.
    bool open(const QString& folder) {
        if (!openFlat(gw_, folder, report.file, flat)) return false;
        tx_.emplace(gw_);
        return tx_->began();
    }

    // Stores one live record: `number` must be above 0, and the insert must succeed. A record
    // that cannot be stored is counted and the import goes on; false only when the transaction
    // itself is gone, which ends the file.
    bool store(std::int32_t number, const QString& sql, const QVariantList& values, const QString& shown) {
        ++live_;
        if (number > 0 && tx_->open() && gw_.database()->exec(sql, values)) {
            ++report.stored;
            return true;
        }
        if (!tx_->open()) {
            lost_ = true;
            return false;
        }
        if (report.notStored++ == 0) report.firstNotStored = failedAt(live_, shown);
        return true;
    }
    // A statement whose failure changes nothing for the counts (the sundry customer's delete).
    void exec(const QString& sql, const QVariantList& values) {
        if (tx_->open()) gw_.database()->exec(sql, values);
    }

    // Commits and shows the file's notice; true when committed.
    bool finish(bool* complete) {
        bool ok = false;
        if (lost_) {
            tx_->later(QStringLiteral("SQL Error(002)"));
            tx_->later(notConverted(report.file));
            tx_->rollback();
        } else {
            ok = tx_->commit();
            if (!ok) dialogs::notice(notConverted(report.file), gw_.callerTag());
            else if (report.skippedAny()) dialogs::notice(importReport(report), gw_.callerTag());
        }
        if (complete) *complete = ok && !report.skippedAny();
        return ok;
    }

    FlatFile flat;
    ImportReport report;

private:
    SqlGateway& gw_;
    std::optional<ImportTx> tx_;
    qint64 live_ = 0;
    bool lost_ = false;
};

QString count(qint64 n) { return numfmt::formatFloat(QStringLiteral("#,##0"), (long double)n); }

}  // namespace

QString importReport(const ImportReport& r) {
    QString m = QStringLiteral("「") + r.file + QStringLiteral("」の一部が変換できませんでした。");
    if (r.damaged > 0 && !r.readErrorCode.isEmpty()) m += QStringLiteral(" ") + r.readErrorCode;
    m += QStringLiteral("\r\n\r\n読み込んだデータ：") + count(r.read) + QStringLiteral(" 件（うち削除済み ") +
         count(r.deleted) + QStringLiteral(" 件）");
    m += QStringLiteral("\r\n変換したデータ：") + count(r.stored) + QStringLiteral(" 件");
    if (r.notStored > 0)
        m += QStringLiteral("\r\n登録できなかったデータ：") + count(r.notStored) + QStringLiteral(" 件（") +
             r.firstNotStored + QStringLiteral("）");
    if (r.damaged > 0)
        m += QStringLiteral("\r\n読み込めなかった箇所：") + count(r.damaged) + QStringLiteral(" か所（") +
             count(r.damagedBytes) + QStringLiteral(" バイト）");
    return m;
}

bool KOKYAKU_to_SQLite_KAI(SqlGateway& gw, const QString& settingsFolder, bool* complete) {
    if (complete) *complete = false;
    FileImport im(gw, QStringLiteral("kokyaku.db"), QString());
    if (!im.open(settingsFolder)) return false;
    const QString sql = insertInto(QStringLiteral("kokyaku"), 21);
    readRecords<KyakuRec>(im.flat, KOKYAKU_ReadRec, plausibleCustomer, im.report, [&](const KyakuRec& rec) {
        // The previous edition's sundry customer takes the place of the seeded one.
        if (rec.kcode == 999) im.exec(QStringLiteral("DELETE FROM kokyaku WHERE kcode=?"), {999});
        return im.store(rec.kcode, sql, kokyakuValues(rec), rec.kname1);
    });
    return im.finish(complete);
}

bool SEIKYUU_1_to_SQLite_KAI(SqlGateway& gw, const QString& settingsFolder, bool* complete) {
    if (complete) *complete = false;
    FileImport im(gw, QStringLiteral("seikyuu1.db"), QString());
    if (!im.open(settingsFolder)) return false;
    const QString sql = insertInto(QStringLiteral("seq1"), 26);
    readRecords<DataRec>(im.flat, SEQ1_READ_Rec, plausibleHeader, im.report, [&](const DataRec& rec) {
        return im.store(rec.num, sql, seq1Values(rec), rec.name1);
    });
    return im.finish(complete);
}

bool NEWKIN_to_SQLite(SqlGateway& gw, const QString& settingsFolder, bool* complete) {
    if (complete) *complete = false;
    FileImport im(gw, QStringLiteral("nyuukin.db"), QStringLiteral("Read Error(112)"));
    if (!im.open(settingsFolder)) return false;
    const QString sql = insertInto(QStringLiteral("newkin"), 10);
    readRecords<NewkinRec>(im.flat, NEWKIN_READ_Rec, plausiblePayment, im.report, [&](const NewkinRec& rec) {
        return im.store(rec.num, sql, newkinValues(rec), rec.nkname);
    });
    return im.finish(complete);
}

bool SEIKYUU_2_to_SQLite(SqlGateway& gw, const QString& settingsFolder, bool* complete) {
    if (complete) *complete = false;
    FileImport im(gw, QStringLiteral("seikyuu2.db"), QStringLiteral("Read Error(172)"));
    if (!im.open(settingsFolder)) return false;
    const QString sql = insertInto(QStringLiteral("seq2"), 17);
    qint64 gyo = 0;
    std::int32_t lastNum = 0;
    readRecords<SeqRec>(im.flat, SEQ2_READ_Rec, plausibleLine, im.report, [&](const SeqRec& rec) {
        // Ids run on over the stored lines; the line number starts again with each slip.
        const qint64 id = im.report.stored + 1;
        const qint64 line = (id > 1 && rec.num == lastNum) ? gyo + 1 : 1;
        const qint64 before = im.report.stored;
        if (!im.store(rec.num, sql, seq2Values(id, line, rec), QString::number(rec.skcode))) return false;
        if (im.report.stored > before) {
            gyo = line;
            lastNum = rec.num;
        }
        return true;
    });
    return im.finish(complete);
}

bool KAISI_DATE_to_SQLite(SqlGateway& gw, const QString& settingsFolder, Counters* counters) {
    FlatFile f;
    if (!openFlat(gw, settingsFolder, QStringLiteral("set.db"), f)) return false;
    SetRec rec;
    if (!Set_READ_Rec(f, rec)) {
        dialogs::notice(QStringLiteral("Read Error(122)"), gw.callerTag());
        return false;
    }
    const qint64 start = dayOf(rec.KAISI_DATE);
    if (counters) {
        counters->SET_NUM = rec.SET_NUM;
        counters->SET_KCODE = rec.SET_KCODE;
        counters->KAISI_DATE = start;
        counters->SET_MEINUM = rec.SET_MEINUM;
        counters->SET_NKNNUM = rec.SET_NKNNUM;
    }
    ImportTx tx(gw);
    if (!tx.began()) return false;
    struct Step {
        QString table;
        qint64 value;
        QString failure;
    };
    const Step steps[] = {
        {QStringLiteral("kaisi_date"), start, QStringLiteral("開始日付[ ")},
        {QStringLiteral("seq_bangou"), rec.SET_NUM, QStringLiteral("請求番号[ ")},
        {QStringLiteral("newkin_bangou"), rec.SET_NKNNUM, QStringLiteral("入金番号[ ")},
        {QStringLiteral("kokyaku_bangou"), rec.SET_KCODE, QStringLiteral("顧客番号[ ")},
    };
    for (const Step& s : steps) {
        if (gw.TABLE_CHK(s.table)) tx.exec(QStringLiteral("DELETE FROM ") + s.table);
        const bool ok = s.table == QLatin1String("kaisi_date")
                            ? tx.exec(QStringLiteral("INSERT INTO kaisi_date VALUES(?)"), {s.value})
                            : tx.exec(QStringLiteral("INSERT INTO ") + s.table + QStringLiteral(" VALUES(?, ?)"),
                                      {s.value, QStringLiteral("dummy")});
        if (!ok) {
            tx.later(s.failure + QString::number(s.value) + QStringLiteral(" ]でエラー"));
            tx.rollback();
            return false;
        }
    }
    // The next statement number is read but its counter keeps its own row.
    return tx.commit();
}

QString moveToBackup(const QString& settingsFolder, const QDateTime& when, bool* allMoved) {
    if (allMoved) *allMoved = true;
    QDir settings(settingsFolder);
    QStringList found;
    const QStringList entries = settings.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : previousEditionFiles())
        for (const QString& e : entries)
            if (e.compare(name, Qt::CaseInsensitive) == 0) found << e;
    if (found.isEmpty()) return QString();

    const QString backup = files::resolve(settingsFolder, QStringLiteral("BACKUP"));
    const QString stamp = when.toString(QStringLiteral("yyyyMMdd_hhmmss"));
    QString target = QDir(backup).filePath(stamp);
    for (int n = 2; QFileInfo::exists(target); ++n) target = QDir(backup).filePath(stamp + '_' + QString::number(n));
    if (!QDir().mkpath(target)) {
        if (allMoved) *allMoved = false;
        return QString();
    }
    bool all = true;
    for (const QString& name : std::as_const(found)) {
        const QString from = settings.filePath(name);
        const QString to = QDir(target).filePath(name);
        if (QFile::rename(from, to)) continue;
        // Another file system: copy, and remove the original only once the copy is whole.
        if (QFile::copy(from, to) && QFileInfo(to).size() == QFileInfo(from).size() && QFile::remove(from)) continue;
        all = false;
    }
    if (allMoved) *allMoved = all;
    return target;
}

QString importPreviousEdition(SqlGateway& gw, const QString& settingsFolder, Counters* counters) {
    bool complete = true;
    auto run = [&complete](const std::function<bool(bool*)>& import) {
        bool whole = false;
        const bool ok = import(&whole);
        complete = complete && ok && whole;
    };
    const qint64 customers = gw.SQL_COUNT_2(QStringLiteral("SELECT kcode FROM kokyaku"));
    if (customers >= 0 && customers <= 1)
        run([&](bool* whole) { return KOKYAKU_to_SQLite_KAI(gw, settingsFolder, whole); });
    if (gw.SQL_COUNT_2(QStringLiteral("SELECT num FROM newkin")) == 0)
        run([&](bool* whole) { return NEWKIN_to_SQLite(gw, settingsFolder, whole); });
    if (gw.SQL_COUNT_2(QStringLiteral("SELECT num FROM seq1")) == 0)
        run([&](bool* whole) { return SEIKYUU_1_to_SQLite_KAI(gw, settingsFolder, whole); });
    if (gw.SQL_COUNT_2(QStringLiteral("SELECT num FROM seq2")) == 0)
        run([&](bool* whole) { return SEIKYUU_2_to_SQLite(gw, settingsFolder, whole); });
    run([&](bool* whole) { return *whole = KAISI_DATE_to_SQLite(gw, settingsFolder, counters); });

    // The read test of the stored slips is offered again at the first activation.
    removeAnyCase(settingsFolder, kKidouChk);
    // The old files are kept, out of the way, so that a failed or partial import can be tried
    // again from them.
    bool allMoved = true;
    const QString moved = moveToBackup(settingsFolder, QDateTime::currentDateTime(), &allMoved);
    if (!allMoved) {
        dialogs::notice(QStringLiteral("旧データのファイルを移せませんでした。\r\n\r\n[ ") +
                            QDir::toNativeSeparators(settingsFolder) + QStringLiteral(" ]\r\nに残してあります。"),
                        gw.callerTag());
    } else if (!complete && !moved.isEmpty()) {
        dialogs::notice(QStringLiteral("旧データのファイルは次のフォルダに移しました。\r\n\r\n[ ") +
                            QDir::toNativeSeparators(moved) + QStringLiteral(" ]"),
                        gw.callerTag());
    }
    return moved;
}

// ---------------------------------------------------------------- copy

PreviousEditionChooser setPreviousEditionChooser(PreviousEditionChooser chooser) {
    PreviousEditionChooser old = chooserSlot();
    chooserSlot() = std::move(chooser);
    return old;
}

QString previousEditionFolder() {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString base;
    const QStringList keys = env.keys();
    // Exact name first; the other system does not tell the case of these names apart.
    if (env.contains(QStringLiteral("programfiles"))) {
        base = env.value(QStringLiteral("programfiles"));
    } else {
        for (const QString& k : keys) {
            if (k.compare(QLatin1String("programfiles"), Qt::CaseInsensitive) == 0) {
                base = env.value(k);
                break;
            }
        }
    }
    if (base.isEmpty()) return QString();
    base.replace('\\', '/');
    const QString folder = QDir(base).filePath(QStringLiteral("Zepharo販売管理"));
    return QFileInfo(folder).isDir() ? folder : QString();
}

bool DATA_from_OLD(const QString& settingsFolder, const QString& startFolder, const QString& callerTag) {
    dialogs::notice(QStringLiteral("次で、旧Zepharo販売管理のフォルダを選択してください。"), callerTag);
    const PreviousEditionChooser& chooser = chooserSlot();
    const QString chosen = chooser ? chooser(startFolder) : detail::choosePreviousEditionFile(startFolder);
    if (chosen.isEmpty()) return false;

    const QFileInfo info(chosen);
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    if (!files::exists(folder, QStringLiteral("kokyaku.db"))) {
        dialogs::notice(QStringLiteral("選択したフォルダには、データが見つかりませんでした。\r\n\r\n中止します。"), callerTag);
        return false;
    }
    if (!dialogs::ask(QStringLiteral("対象となるフォルダは\r\n\r\n[ ") + QDir::toNativeSeparators(folder) +
                          QStringLiteral(" ] です。") + QStringLiteral("\r\n\r\n") + QStringLiteral("よろしいですか？"),
                      callerTag))
        return false;

    // The files already lie where they are wanted: removing them first would lose them.
    if (sameFolder(folder, settingsFolder)) return true;

    for (const QString& name : previousEditionFiles()) removeAnyCase(settingsFolder, name);
    bool ok = true;
    for (const QString& name : previousEditionFiles()) {
        const QString source = files::resolve(folder, name);
        if (!QFileInfo(source).isFile()) continue;
        QFile in(source);
        QByteArray bytes;
        if (in.open(QIODevice::ReadOnly)) {
            bytes = in.readAll();
            if (in.error() != QFileDevice::NoError) ok = false;
        } else {
            ok = false;
        }
        if (ok) ok = files::writeWhole(QDir(settingsFolder).filePath(name), bytes);
        if (!ok) break;
    }
    if (!ok) {
        dialogs::notice(QStringLiteral("コピーエラー"), callerTag);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- start-up

bool offerCopyFromPreviousEdition(const QString& settingsFolder, const QString& callerTag) {
    const QString old = previousEditionFolder();
    if (old.isEmpty()) return true;
    if (!dialogs::ask(QStringLiteral("旧Zepharo販売管理2007のデータをコピーしますか？"), callerTag)) return true;
    return DATA_from_OLD(settingsFolder, old, callerTag);
}

bool offerPreviousEditionImport(SqlGateway& gw, const QString& settingsFolder, Counters* counters) {
    if (!files::exists(settingsFolder, QStringLiteral("kokyaku.db"))) return false;
    if (!dialogs::ask(QStringLiteral("旧販売管理のデータを変換しますか？"), gw.callerTag())) return false;
    importPreviousEdition(gw, settingsFolder, counters);
    return true;
}

}  // namespace store
