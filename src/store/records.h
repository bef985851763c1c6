#pragma once
// Plain records holding one row of seq1, seq2, kokyaku or newkin with the money and date
// columns already converted, and the readers that fill them from the current row of a
// query result.
#include <QString>
#include <cstdint>

#include "platform/money.h"
#include "store/database.h"

namespace store {

// One slip header, a row of seq1.
struct DataRec {
    std::int32_t num = 0;
    bool del = false;          // the column is not empty
    double date = 0;           // day number
    QString title;
    std::uint8_t hasuu = 0;     // 0 切り捨て, 1 切り上げ, 2 四捨五入
    std::uint8_t zeisyori = 0;  // 0 外税, 1 内税, 2 非課税
    Money zeinuki, kazei, zei, zeikomi, genka;
    std::int32_t kcode = 0;
    QString name1, name2, zip, add1, add2, keisyou, ktanto, tel, fax, furi, tanto;
    bool ikatu = false;  // the column is "true"
    QString old_num;
    QString mail;
};
// The stored header read by the changed-slip check.
using DataRec2 = DataRec;

// One slip line, a row of seq2 without id and gyo.
struct SeqRec {
    std::int32_t num = 0;
    bool del = false;
    std::int32_t skcode = 0;
    double sdate = 0;
    QString rui, hinmei, hikazei, sunpou;
    Money skazu;
    QString tani;
    Money tanka, gentan, skin, genka;
    QString ritu;
};
// A stored line read by the changed-slip check.
using SeqRec2 = SeqRec;

// One customer, a row of kokyaku.
struct KyakuRec {
    std::int32_t kcode = 0;
    bool del = false;
    QString furi, kname1, kname2, zip, add1, add2, keisyou, tantou, tel, fax;
    std::uint8_t hasuu = 0, zeisyori = 0;
    std::uint8_t sime = 0;  // 1 to 28, or 31 for month end
    Money kzan, szan;       // whole yen
    double kaisi = 0;
    bool ikatu = false, mei_prn = false;
    QString kmail;
};

// One payment, a row of newkin.
struct NewkinRec {
    std::int32_t num = 0;
    bool del = false;
    std::int32_t nkcode = 0;
    QString nkname;
    double ndate = 0;
    Money nkin;
    std::uint8_t n_code = 0;
    QString n_name;
    double kijitu = 0;
    QString biko;
};

// Readers of the current row of `t`. Each clears the record first, reads every column by
// name as text and converts it: whole numbers strictly (a text that is not one fails the
// read), money as decimal numbers to the nearest ten-thousandth. False at the first column
// that cannot be converted; the fields not reached stay cleared.
bool readDataRec(const SqlTable& t, DataRec& rec);
bool readSeqRec(const SqlTable& t, SeqRec& rec);
bool readKyakuRec(const SqlTable& t, KyakuRec& rec);
bool readNewkinRec(const SqlTable& t, NewkinRec& rec);
// The reader of the current query row into a SeqRec under its usual name.
inline bool GET_SEQ2_READ_Rec(const SqlTable& t, SeqRec& rec) { return readSeqRec(t, rec); }

}  // namespace store
