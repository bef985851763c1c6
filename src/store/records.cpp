/*
 * Fills the seq1, seq2, kokyaku and newkin records from the current row of a query result, one
 * column at a time by name. A RowReader wraps the table and keeps one ok flag: each converter
 * reads its column as text, converts it and stores it, and after the first failure every later
 * call does nothing. That lets each reader call all its columns in a row and check the flag once
 * at the end.
 */
#include "store/records.h"

#include <limits>

#include "store/gateway.h"

namespace store {

namespace {

// Reads columns of the current row; the first failed conversion stops the reader.
class RowReader {
public:
    // The table is held by reference, so the reader must not outlive it; each call reads whatever
    // row is current at that moment.
    explicit RowReader(const SqlTable& t) : t_(t) {}

    bool ok() const { return ok_; }

    // Once a conversion has failed this returns an empty text without touching the table.
    QString text(const char* col) const { return ok_ ? t_.FieldAsString(QLatin1String(col)) : QString(); }

    template <typename Int>
    void whole(const char* col, Int& out) {
        if (!ok_) return;
        const auto v = strictInt(text(col));
        // The value must fit the field's own type: "300" or "-1" fails for a one-byte field such
        // as hasuu.
        if (!v || *v < qint64(std::numeric_limits<Int>::min()) || *v > qint64(std::numeric_limits<Int>::max())) {
            ok_ = false;
            return;
        }
        out = Int(*v);
    }
    // Day columns hold whole day numbers: "45000" becomes 45000.0, while "45000.5" fails the read
    // because it goes through the strict whole-number conversion.
    void day(const char* col, double& out) {
        qint64 v = 0;
        whole(col, v);
        if (ok_) out = double(v);
    }
    void money(const char* col, Money& out) {
        if (!ok_) return;
        const auto v = Money::fromText(text(col));
        if (!v) {
            ok_ = false;
            return;
        }
        out = *v;
    }
    // The column holds whole yen, which becomes a Money of that many yen.
    void wholeMoney(const char* col, Money& out) {
        qint64 v = 0;
        whole(col, v);
        if (ok_) out = Money::fromInt(v);
    }
    void str(const char* col, QString& out) {
        if (ok_) out = text(col);
    }
    // Any non-empty text, "0" included, marks the record as deleted.
    void notEmpty(const char* col, bool& out) {
        if (ok_) out = !text(col).isEmpty();
    }
    // Only the exact lowercase "true" gives true; "True" or "1" read as false without failing the
    // read.
    void isTrue(const char* col, bool& out) {
        if (ok_) out = text(col) == QLatin1String("true");
    }

private:
    const SqlTable& t_;
    bool ok_ = true;
};

}  // namespace

bool readDataRec(const SqlTable& t, DataRec& rec) {
    // Clearing first means that fields after a failed column hold defaults, not values left over
    // from an earlier row.
    rec = DataRec();
    RowReader r(t);
    r.whole("num", rec.num);
    r.notEmpty("del", rec.del);
    r.day("date", rec.date);
    r.str("title", rec.title);
    r.whole("hasuu", rec.hasuu);
    r.whole("zeisyori", rec.zeisyori);
    r.money("zeinuki", rec.zeinuki);
    r.money("kazei", rec.kazei);
    r.money("zei", rec.zei);
    r.money("zeikomi", rec.zeikomi);
    r.money("genka", rec.genka);
    r.whole("kcode", rec.kcode);
    r.str("name1", rec.name1);
    r.str("name2", rec.name2);
    r.str("zip", rec.zip);
    r.str("add1", rec.add1);
    r.str("add2", rec.add2);
    r.str("keisyou", rec.keisyou);
    r.str("ktanto", rec.ktanto);
    r.str("tel", rec.tel);
    r.str("fax", rec.fax);
    r.str("furi", rec.furi);
    r.str("tanto", rec.tanto);
    r.isTrue("ikatu", rec.ikatu);
    r.str("old_num", rec.old_num);
    r.str("mail", rec.mail);
    return r.ok();
}

bool readSeqRec(const SqlTable& t, SeqRec& rec) {
    rec = SeqRec();
    RowReader r(t);
    r.whole("num", rec.num);
    r.notEmpty("del", rec.del);
    r.whole("skcode", rec.skcode);
    r.day("sdate", rec.sdate);
    r.str("rui", rec.rui);
    r.str("hinmei", rec.hinmei);
    r.str("hikazei", rec.hikazei);
    r.str("sunpou", rec.sunpou);
    r.money("skazu", rec.skazu);
    r.str("tani", rec.tani);
    r.money("tanka", rec.tanka);
    r.money("gentan", rec.gentan);
    r.money("skin", rec.skin);
    r.money("genka", rec.genka);
    r.str("ritu", rec.ritu);
    return r.ok();
}

bool readKyakuRec(const SqlTable& t, KyakuRec& rec) {
    rec = KyakuRec();
    RowReader r(t);
    r.whole("kcode", rec.kcode);
    r.notEmpty("del", rec.del);
    r.str("furi", rec.furi);
    r.str("kname1", rec.kname1);
    r.str("kname2", rec.kname2);
    r.str("zip", rec.zip);
    r.str("add1", rec.add1);
    r.str("add2", rec.add2);
    r.str("keisyou", rec.keisyou);
    r.str("tantou", rec.tantou);
    r.str("tel", rec.tel);
    r.str("fax", rec.fax);
    r.whole("hasuu", rec.hasuu);
    r.whole("zeisyori", rec.zeisyori);
    r.whole("sime", rec.sime);
    r.wholeMoney("kzan", rec.kzan);
    r.wholeMoney("szan", rec.szan);
    r.day("kaisi", rec.kaisi);
    r.isTrue("ikatu", rec.ikatu);
    r.isTrue("mei_prn", rec.mei_prn);
    r.str("kmail", rec.kmail);
    return r.ok();
}

bool readNewkinRec(const SqlTable& t, NewkinRec& rec) {
    rec = NewkinRec();
    RowReader r(t);
    r.whole("num", rec.num);
    r.notEmpty("del", rec.del);
    r.whole("nkcode", rec.nkcode);
    r.str("nkname", rec.nkname);
    r.day("ndate", rec.ndate);
    r.money("nkin", rec.nkin);
    r.whole("n_code", rec.n_code);
    r.str("n_name", rec.n_name);
    r.day("kijitu", rec.kijitu);
    r.str("biko", rec.biko);
    return r.ok();
}

}  // namespace store
