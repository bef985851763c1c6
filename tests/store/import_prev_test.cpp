// The previous edition's flat files: the readers, the import of each file into its table,
// the whole import at start-up and the copy from the previous edition's folder. Every fixture
// file is built here, field by field, from the record layouts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>

#include "platform/cp932.h"
#include "scripted_dialogs.h"
#include "store/import_prev.h"
#include "store_fixture.h"

using storetest::LockWatch;
using storetest::StoreTest;
using testsupport::ScriptedDialogs;
using testsupport::TempFolder;

namespace {

// ---------------------------------------------------------------- fixture builders

// Little-endian fields as the previous edition wrote them.
class Bytes {
public:
    // Each value goes out as its two's complement bits, low byte first, so -2 becomes FE FF FF FF.
    // Casting to quint32 first keeps the right shifts well defined for negative values.
    Bytes& i32(qint32 v) {
        const quint32 u = quint32(v);
        for (int i = 0; i < 4; ++i) b.append(char((u >> (8 * i)) & 0xFF));
        return *this;
    }
    // Only the low 8 bits are kept. Flags such as 200 fit, and anything above 255 would wrap.
    Bytes& u8(int v) {
        b.append(char(quint8(v)));
        return *this;
    }
    // Money is a raw signed 64-bit count written low byte first. See yen() below for the scale.
    Bytes& money(qint64 raw) {
        const quint64 u = quint64(raw);
        for (int i = 0; i < 8; ++i) b.append(char((u >> (8 * i)) & 0xFF));
        return *this;
    }
    // The double's bit pattern is copied into an integer and written low byte first, giving the
    // eight bytes readDate turns back into a date. NaN, infinity and out-of-range values pass
    // through unchanged, so tests can plant them.
    Bytes& date(double d) {
        quint64 u = 0;
        std::memcpy(&u, &d, sizeof u);
        for (int i = 0; i < 8; ++i) b.append(char((u >> (8 * i)) & 0xFF));
        return *this;
    }
    // The length prefix counts cp932 bytes, not characters. "株式会社" is four characters but eight
    // bytes, so its prefix is 8, while half-width kana take one byte each.
    Bytes& text(const QString& s) {
        const QByteArray e = cp932::encode(s);
        i32(qint32(e.size()));
        b.append(e);
        return *this;
    }
    // The bytes are appended without a length prefix, so tests can plant damaged or cut-short runs
    // that no field writer would produce.
    Bytes& raw(const QByteArray& bytes) {
        b.append(bytes);
        return *this;
    }
    QByteArray b;
};

// A raw money value is the amount times 10000. So yen(300) is 3000000, and a raw 10005000 stands
// for 1000.5.
constexpr qint64 yen(qint64 v) { return v * 10000; }

struct OldCustomer {
    qint32 kcode = 0;
    int del = 0;
    // There are ten length-prefixed texts in file order. customer() puts the reading in texts[0]
    // and the name in texts[1]; the rest default to empty.
    QStringList texts = QStringList(10, QString());  // furi .. fax
    // The closing day defaults to 31. The reader stores any larger closing day as 31, as
    // CustomerRecordClosingDayAndFlags shows with 40.
    int hasuu = 0, zeisyori = 0, sime = 31;
    qint64 kzan = 0, szan = 0;  // raw
    double kaisi = 0;
    int ikatu = 0, mei = 0;

    // The field order is code, deletion byte, a fixed byte, the ten texts, three one-byte fields,
    // two balances, the start date and two flag bytes. The readers must follow exactly this order.
    QByteArray bytes() const {
        Bytes o;
        o.i32(kcode).u8(del).u8(0x5A);
        for (const QString& t : texts) o.text(t);
        o.u8(hasuu).u8(zeisyori).u8(sime).money(kzan).money(szan).date(kaisi).u8(ikatu).u8(mei);
        return o.b;
    }
};

// Only code, reading and name are set. Every other field keeps its default, so the record is not
// deleted and its balances are zero.
OldCustomer customer(qint32 code, const QString& name, const QString& furi = QStringLiteral("ﾃｽﾄ")) {
    OldCustomer c;
    c.kcode = code;
    c.texts[0] = furi;
    c.texts[1] = name;
    return c;
}

// Brace initialisation follows this declaration order: num, del, nkcode, nkname, ndate, nkin,
// n_code, n_name, biko, kijitu. biko comes before kijitu here, although bytes() writes kijitu
// first.
struct OldPayment {
    qint32 num = 0;
    int del = 0;
    qint32 nkcode = 0;
    QString nkname;
    double ndate = 0;
    qint64 nkin = 0;
    int n_code = 0;
    QString n_name, biko;
    double kijitu = 0;

    QByteArray bytes() const {
        Bytes o;
        // The fixed byte sits between the name and the date. n_code goes out as a single byte.
        o.i32(num).u8(del).i32(nkcode).text(nkname).u8(0x77).date(ndate).money(nkin).u8(n_code).text(n_name);
        o.date(kijitu).text(biko);
        return o.b;
    }
};

struct OldHeader {
    qint32 num = 0;
    int del = 0;
    double date = 0;
    QString title;
    int hasuu = 0, zeisyori = 0;
    // Each of the five amounts is a raw value, so 10005000 in the first slot stands for 1000.5.
    qint64 money[5] = {0, 0, 0, 0, 0};  // zeinuki, kazei, zei, zeikomi, genka (raw)
    qint32 kcode = 0;
    QStringList texts = QStringList(11, QString());  // name1 .. tanto
    int ikatu = 0;
    QString old_num;

    QByteArray bytes() const {
        Bytes o;
        // The record writes number, deletion byte, a fixed byte, date, title and two one-byte
        // fields. Then come the five amounts, the customer code, eleven texts, a flag and the old
        // slip number.
        o.i32(num).u8(del).u8(0x33).date(date).text(title).u8(hasuu).u8(zeisyori);
        for (qint64 m : money) o.money(m);
        o.i32(kcode);
        for (const QString& t : texts) o.text(t);
        o.u8(ikatu).text(old_num);
        return o.b;
    }
};

// The date defaults to 40000 and the customer to 1001, so the header reads and stores unless a
// test changes it. name1 is texts[0].
OldHeader header(qint32 num, const QString& name1) {
    OldHeader h;
    h.num = num;
    h.date = 40000;
    h.kcode = 1001;
    h.texts[0] = name1;
    return h;
}

struct OldLine {
    qint32 num = 0;
    int del = 0;
    qint32 skcode = 0;
    double sdate = 0;
    QString rui, hinmei, hikazei, sunpou;
    qint64 skazu = 0;
    QString tani;
    qint64 tanka = 0, gentan = 0, skin = 0, genka = 0;
    QString ritu;

    QByteArray bytes() const {
        Bytes o;
        // The fixed byte follows the date, before the first of the four texts. Tests that cut into
        // a line at byte offsets depend on this order.
        o.i32(num).u8(del).i32(skcode).date(sdate).u8(0x11).text(rui).text(hinmei).text(hikazei).text(sunpou);
        o.money(skazu).text(tani).money(tanka).money(gentan).money(skin).money(genka).text(ritu);
        return o.b;
    }
};

// The date defaults to 40000 and the customer code to 1001. Tests pass another skcode to make one
// line fail a table check.
OldLine line(qint32 num, const QString& item, qint32 skcode = 1001) {
    OldLine l;
    l.num = num;
    l.skcode = skcode;
    l.sdate = 40000;
    l.hinmei = item;
    return l;
}

// The record is 24 bytes: four 4-byte counters and one 8-byte start date in the order shown.
// SetFileReadErrorChangesNothing cuts it to 23 bytes.
QByteArray setRecord(qint32 num, qint32 kcode, double kaisi, qint32 meinum, qint32 nknnum) {
    Bytes o;
    o.i32(num).i32(kcode).date(kaisi).i32(meinum).i32(nknnum);
    return o.b;
}

template <typename R>
QByteArray join(const std::initializer_list<R>& recs) {
    // Records are concatenated with nothing between them, which is how the readers expect
    // consecutive records.
    QByteArray out;
    for (const R& r : recs) out += r.bytes();
    return out;
}

QString notConverted(const char* file) {
    // This is the notice for a file that is missing or lost as a whole. The name is inserted as
    // given, so the letter case passed here must match what the import reports.
    return QStringLiteral("「") + QString::fromUtf8(file) + QStringLiteral("」は変換できませんでした。");
}

QString movedNotice(const QString& folder) {
    // The folder path returned by the import is placed inside the square brackets.
    return QStringLiteral("旧データのファイルは次のフォルダに移しました。\r\n\r\n[ ") + folder + QStringLiteral(" ]");
}

// The one notice of a file imported in part.
QString partNotice(const char* file, const QString& code, int read, int deleted, int stored, int notStored,
                   const QString& first, int damaged, int bytes) {
    QString m = QStringLiteral("「") + QString::fromUtf8(file) + QStringLiteral("」の一部が変換できませんでした。");
    // The read-error code appears only when some bytes were damaged. Customer and slip-header
    // notices pass no code at all, so their text never has one.
    if (damaged > 0 && !code.isEmpty()) m += QStringLiteral(" ") + code;
    // The English locale groups thousands with commas, so 2048 prints as "2,048" whatever the
    // machine's locale.
    auto n = [](int v) { return QLocale(QLocale::English).toString(v); };
    m += QStringLiteral("\r\n\r\n読み込んだデータ：") + n(read) + QStringLiteral(" 件（うち削除済み ") + n(deleted) +
         QStringLiteral(" 件）\r\n変換したデータ：") + n(stored) + QStringLiteral(" 件");
    // This line is added only when a record failed to store. `first` names the first such record
    // together with its position.
    if (notStored > 0) m += QStringLiteral("\r\n登録できなかったデータ：") + n(notStored) + QStringLiteral(" 件（") + first + QStringLiteral("）");
    // This line reports how many separate damaged places there were and their total size in bytes.
    if (damaged > 0)
        m += QStringLiteral("\r\n読み込めなかった箇所：") + n(damaged) + QStringLiteral(" か所（") + n(bytes) + QStringLiteral(" バイト）");
    return m;
}

// ---------------------------------------------------------------- fixture

class ImportPrev : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // The import reads flat files from the fixture's temporary folder, which is also the
        // folder put() writes into.
        settings = folder.path();
    }

    void put(const QString& name, const QByteArray& bytes) {
        QFile f(folder.file(name));
        // ASSERT is usable here because the function returns void. A failed open or a short write
        // stops the test before the import runs on half a file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    // Every column of the rows of a query, as text.
    QList<QStringList> table(const QString& sql) {
        store::SqlTable t;
        // EXPECT, not ASSERT, because gtest's fatal assertions need a void function. On a failed
        // query the loop below sees whatever the table holds and the comparison fails.
        EXPECT_TRUE(db.query(sql, t)) << sql.toStdString() << ": " << db.lastError().toStdString();
        QList<QStringList> out;
        for (int r = 0; r < t.RowCount(); ++r) {
            QStringList row;
            // Every value goes through text(), so amounts compare as strings such as "15000.5" and
            // flags as "true" or "".
            for (int c = 0; c < t.ColCount(); ++c) row << t.text(r, c);
            out << row;
        }
        return out;
    }
    QStringList column(const QString& sql) {
        QStringList out;
        // value(0) yields an empty string for a row without columns, instead of reading out of
        // range.
        for (const QStringList& r : table(sql)) out << r.value(0);
        return out;
    }
    // The folders the import moved old files into, oldest name first.
    QStringList backupFolders() {
        QDir b(folder.file("BACKUP"));
        QStringList out;
        // Only subfolders are listed, sorted by name, each as a full path that the tests can
        // compare with what moveToBackup returned.
        for (const QString& e : b.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) out << b.filePath(e);
        return out;
    }
    static QByteArray readBytes(const QString& path) {
        QFile f(path);
        // A missing file yields a marker that no real content equals, so a comparison fails
        // instead of matching an empty read.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QString settings;
};

}  // namespace

// ---------------------------------------------------------------- readers

TEST(FlatFile, TextLimitsAndBounds) {
    struct Case {
        qint32 length;
        int available;  // bytes that follow the length
        bool limited;
        bool ok;
        qint64 posAfter;  // -1: end of the file
    };
    // Tracing the cases: with the limit, 256 reads and leaves the position at 4 + 256 = 260, while
    // 257 fails with the position still at 4, just past the length field. A negative length fails
    // the same way in both modes. A length running past the end fails and moves the position to
    // the end.
    const Case cases[] = {
        {0, 0, true, true, 4},        {256, 256, true, true, 260},  {257, 257, true, false, 4},
        {300, 300, false, true, 304}, {-1, 10, true, false, 4},     {-1, 10, false, false, 4},
        {20, 5, true, false, -1},     {std::numeric_limits<qint32>::max(), 3, false, false, -1},
    };
    for (const Case& c : cases) {
        Bytes o;
        // The length field is followed by exactly `available` bytes of 'A', so any read that
        // succeeds must return that many 'A'.
        o.i32(c.length).raw(QByteArray(c.available, 'A'));
        store::FlatFile f(o.b);
        QString s;
        EXPECT_EQ(f.readText(s, c.limited), c.ok) << c.length;
        // posAfter -1 stands for the file's size, that is, the end.
        EXPECT_EQ(f.pos(), c.posAfter < 0 ? f.size() : c.posAfter) << c.length;
        if (c.ok) {
            EXPECT_EQ(s, QString(c.length, QChar('A')));
        }
    }
}

TEST(FlatFile, FieldsAreLittleEndianAndCutFieldsFail) {
    Bytes o;
    // -2, a byte of 200, a negative amount and a fractional date check sign, width and byte order.
    // The trailing backslash must come back unchanged from the cp932 round trip.
    o.i32(-2).u8(200).money(-123456789).date(45000.25).text(QStringLiteral("株式会社\\"));
    store::FlatFile f(o.b);
    std::int32_t i = 0;
    std::uint8_t b = 0;
    Money m;
    double d = 0;
    QString s;
    ASSERT_TRUE(f.readInt(i) && f.readByte(b) && f.readMoney(m) && f.readDate(d) && f.readText(s));
    EXPECT_EQ(i, -2);
    EXPECT_EQ(b, 200);
    EXPECT_EQ(m.raw(), -123456789);
    EXPECT_EQ(d, 45000.25);
    EXPECT_EQ(s, QStringLiteral("株式会社\\"));
    EXPECT_TRUE(f.atEnd());
    EXPECT_FALSE(f.readByte(b));

    // A field cut short by the end of the file fails and leaves the position at the end.
    store::FlatFile cut(QByteArray("\x01\x02\x03", 3));
    // Three bytes cannot make a four-byte integer. The failed read still consumes them.
    EXPECT_FALSE(cut.readInt(i));
    EXPECT_TRUE(cut.atEnd());

    // Dates the previous edition could not hold make the record unreadable.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300,
                       -1e7, 2958466.0}) {
        Bytes x;
        x.date(bad);
        store::FlatFile ff(x.b);
        EXPECT_FALSE(ff.readDate(d)) << bad;
    }
    // The accepted bounds are read back bit for bit, so the reader neither rounds nor clamps a
    // date it accepts.
    for (double good : {-693593.0, 0.0, 2958465.99}) {
        Bytes x;
        x.date(good);
        store::FlatFile ff(x.b);
        EXPECT_TRUE(ff.readDate(d)) << good;
        EXPECT_EQ(d, good);
    }
}

TEST(FlatFile, CustomerRecordClosingDayAndFlags) {
    OldCustomer c = customer(1001, QStringLiteral("山田商店"));
    // A deletion byte of 3 still counts as deleted, so any non-zero value does.
    c.del = 3;
    // A closing day of 40 is read as 31.
    c.sime = 40;
    c.ikatu = 1;
    c.mei = 0;
    store::FlatFile f(c.bytes());
    store::KyakuRec r;
    ASSERT_TRUE(store::KOKYAKU_ReadRec(f, r));
    EXPECT_TRUE(f.atEnd());
    EXPECT_TRUE(r.del);
    EXPECT_EQ(r.sime, 31);
    EXPECT_TRUE(r.ikatu);
    EXPECT_FALSE(r.mei_prn);
    EXPECT_EQ(r.kname1, QStringLiteral("山田商店"));

    // The honorific of a slip header and the non-taxable mark and rate of a line have no
    // limit; every other text has.
    OldHeader h = header(1, QStringLiteral("x"));
    // keisyou is texts[5] and is read at 300 bytes, while ktanto (texts[6]) already fails at 257.
    // Limited texts stop at 256 bytes.
    h.texts[5] = QString(300, 'k');  // keisyou
    store::FlatFile fh(h.bytes());
    store::DataRec d;
    ASSERT_TRUE(store::SEQ1_READ_Rec(fh, d));
    EXPECT_EQ(d.keisyou.size(), 300);
    h.texts[6] = QString(257, 't');  // ktanto
    store::FlatFile fh2(h.bytes());
    EXPECT_FALSE(store::SEQ1_READ_Rec(fh2, d));

    OldLine l = line(1, QStringLiteral("x"));
    // hikazei at 400 and ritu at 500 both read. sunpou at 257 breaks the whole record.
    l.hikazei = QString(400, '1');
    l.ritu = QString(500, '9');
    store::FlatFile fl(l.bytes());
    store::SeqRec s;
    ASSERT_TRUE(store::SEQ2_READ_Rec(fl, s));
    EXPECT_EQ(s.ritu.size(), 500);
    l.sunpou = QString(257, 's');
    store::FlatFile fl2(l.bytes());
    EXPECT_FALSE(store::SEQ2_READ_Rec(fl2, s));
}

// ---------------------------------------------------------------- the whole import

TEST_F(ImportPrev, StartUpImportFillsEveryTable) {
    makeSchema();

    OldCustomer full;
    full.kcode = 1001;
    // The texts hold a CR LF and a tab, which the stored row drops, and an apostrophe and a
    // backslash, which it keeps.
    full.texts = {QStringLiteral("ﾔﾏﾀﾞｼｮｳﾃﾝ"), QStringLiteral("山田商店"), QStringLiteral("本店"),
                  QStringLiteral("100-0001"), QStringLiteral("東京都千代田区\r\n千代田1-1"), QStringLiteral("O'Neil ビル\\"),
                  QStringLiteral("様"), QStringLiteral("山田\t太郎"), QStringLiteral("03-1234-5678"),
                  QStringLiteral("03-1234-5679")};
    full.hasuu = 2;
    full.zeisyori = 1;
    // The closing day 40 is stored as 31, and the start date 44000.5 as 44000. The balances come
    // out as whole amounts, 1234567 and -5.
    full.sime = 40;
    full.kzan = yen(1234567);
    full.szan = -yen(5);
    full.kaisi = 44000.5;
    full.ikatu = 1;
    full.mei = 1;
    OldCustomer gone = customer(1002, QStringLiteral("削除済"));
    gone.del = 1;
    // Code 999 in the file replaces the seeded sundry row instead of clashing with it. Its closing
    // day 20 is kept as is.
    OldCustomer sundry = customer(999, QStringLiteral("旧諸口"), QStringLiteral("ｼｮｸﾁ"));
    sundry.sime = 20;
    sundry.kzan = yen(300);
    sundry.szan = yen(200);
    sundry.kaisi = 39000;
    put("kokyaku.db", join({full, gone, sundry}));

    // nkin 150005000 is 15000.5. The date's .75 is dropped, and the CR LF in the remark is
    // removed.
    OldPayment p1{11, 0, 1001, QStringLiteral("山田商店"), 45000.75, 150005000, 2, QStringLiteral("振込"),
                  QStringLiteral("備考\r\nあり"), 45030};
    // This deleted payment must not appear among the stored rows.
    OldPayment p2{12, 1, 1001, QStringLiteral("削除"), 45001, yen(1), 0, QString(), QString(), 0};
    OldPayment p3{13, 0, 999, QStringLiteral("旧諸口"), 45002, -yen(70), 0, QString(), QString(), 0};
    put("nyuukin.db", join({p1, p2, p3}));

    OldHeader h7;
    h7.num = 7;
    h7.date = 45010.9;
    h7.title = QStringLiteral("工事一式");
    h7.hasuu = 1;
    h7.zeisyori = 0;
    // These fractional totals keep their fraction in the table: 1000.5 and 1100.5.
    h7.money[0] = 10005000;  // 1000.5
    h7.money[1] = yen(1000);
    h7.money[2] = yen(100);
    h7.money[3] = 11005000;
    h7.money[4] = yen(600);
    h7.kcode = 1001;
    h7.texts = {QStringLiteral("山田商店"), QStringLiteral("本店"),  QStringLiteral("100-0001"), QStringLiteral("東京都"),
                QStringLiteral("1-1"),      QStringLiteral("御中"),  QStringLiteral("山田"),     QStringLiteral("03"),
                QStringLiteral("04"),       QStringLiteral("ﾔﾏﾀﾞ"), QStringLiteral("佐藤")};
    h7.ikatu = 1;
    h7.old_num = QStringLiteral("A-1");
    OldHeader hGone = header(9, QStringLiteral("削除"));
    hGone.del = 1;
    OldHeader h8 = header(8, QStringLiteral("旧諸口"));
    h8.kcode = 999;
    put("seikyuu1.db", join({h7, hGone, h8}));

    OldLine l1 = line(7, QStringLiteral("配管工事"));
    l1.rui = QStringLiteral("工");
    l1.hikazei = QString();
    l1.sunpou = QStringLiteral("20A");
    l1.skazu = 15000;  // 1.5
    l1.tani = QStringLiteral("式");
    l1.tanka = yen(1000);
    l1.gentan = yen(600);
    l1.skin = yen(1500);
    l1.genka = yen(900);
    l1.ritu = QStringLiteral("60.0");
    l1.sdate = 45010.9;
    OldLine lGone = line(7, QStringLiteral("削除行"));
    lGone.del = 1;
    OldLine l2 = line(7, QStringLiteral("部材"));
    l2.hikazei = QStringLiteral("1");
    // This line belongs to slip 8 and the sundry customer 999. Its line number starts again at 1.
    OldLine l3 = line(8, QStringLiteral("運賃"), 999);
    put("seikyuu2.db", join({l1, lGone, l2, l3}));

    put("set.db", setRecord(120, 1050, 44652.0, 33, 40));
    // The index files and KIDOU_CHK hold junk. Only their names matter, since the import moves or
    // removes them.
    put("main.idx", "idx");
    put("kokyaku.idx", "idx");
    put("KIDOU_CHK", "\r\n");

    ScriptedDialogs dlg;
    // Answering 6 accepts. DeclinedOrNothingToImport answers 7 and nothing is imported.
    dlg.expect(QStringLiteral("旧販売管理のデータを変換しますか？"), 6);
    store::Counters counters;
    // Passing Counters lets the caller receive the set.db values directly. They are checked below
    // against the same numbers in the tables.
    EXPECT_TRUE(store::offerPreviousEditionImport(gw, settings, &counters));
    EXPECT_EQ(dlg.pending(), 0);
    ASSERT_EQ(dlg.shown().size(), 1);
    EXPECT_EQ(dlg.shown()[0].caption, QStringLiteral("確認"));
    EXPECT_EQ(dlg.shown()[0].button1, QStringLiteral("はい(Y)"));
    EXPECT_EQ(dlg.shown()[0].button2, QStringLiteral("いいえ(N)"));

    // Customers: the sundry customer of the file replaces the seeded one; deleted ones stay out.
    const auto k = table("SELECT * FROM kokyaku ORDER BY kcode");
    ASSERT_EQ(k.size(), 2);
    // Flags are stored as text: "true" when set and "" otherwise, which is why the sundry row ends
    // in empty fields. The last column is not filled from the file.
    EXPECT_EQ(k[0], (QStringList{"999", "", "ｼｮｸﾁ", "旧諸口", "", "", "", "", "", "", "", "", "0", "0", "20", "300",
                                 "200", "39000", "", "", ""}));
    EXPECT_EQ(k[1], (QStringList{"1001", "", "ﾔﾏﾀﾞｼｮｳﾃﾝ", "山田商店", "本店", "100-0001", "東京都千代田区千代田1-1",
                                 "O'Neil ビル\\", "様", "山田太郎", "03-1234-5678", "03-1234-5679", "2", "1", "31",
                                 "1234567", "-5", "44000", "true", "true", ""}));
    // del and kmail are text even when empty. kzan and kaisi are integers even though the file
    // held fixed-point money and a fractional date.
    EXPECT_EQ(column("SELECT typeof(del) || typeof(kmail) || typeof(kzan) || typeof(kaisi) FROM kokyaku"),
              (QStringList{"texttextintegerinteger", "texttextintegerinteger"}));
    // The stored customer reads back as a record.
    store::SqlTable t;
    ASSERT_TRUE(db.query("SELECT * FROM kokyaku WHERE kcode=1001", t));
    store::KyakuRec kr;
    // The stored row passes readKyakuRec, so the columns and types written by the import suit the
    // ordinary reader.
    EXPECT_TRUE(store::readKyakuRec(t, kr));

    // Payments.
    const auto n = table("SELECT * FROM newkin ORDER BY num");
    ASSERT_EQ(n.size(), 2);
    // kijitu comes before biko in the table, the reverse of the file order. The remark's CR LF is
    // gone.
    EXPECT_EQ(n[0], (QStringList{"11", "", "1001", "山田商店", "45000", "15000.5", "2", "振込", "45030", "備考あり"}));
    EXPECT_EQ(n[1], (QStringList{"13", "", "999", "旧諸口", "45002", "-70", "0", "", "0", ""}));
    // A fractional amount is stored as real (15000.5) and a whole one as integer (-70).
    EXPECT_EQ(column("SELECT typeof(nkin) FROM newkin ORDER BY num"), (QStringList{"real", "integer"}));

    // Slip headers.
    const auto s1 = table("SELECT * FROM seq1 ORDER BY num");
    ASSERT_EQ(s1.size(), 2);
    // The date 45010.9 becomes 45010. The flag is stored as "true", the old slip number "A-1" is
    // kept, and the last column stays empty.
    EXPECT_EQ(s1[0], (QStringList{"7", "", "45010", "工事一式", "1", "0", "1000.5", "1000", "100", "1100.5", "600",
                                  "1001", "山田商店", "本店", "100-0001", "東京都", "1-1", "御中", "山田", "03", "04",
                                  "ﾔﾏﾀﾞ", "佐藤", "true", "A-1", ""}));
    EXPECT_EQ(s1[1], (QStringList{"8", "", "40000", "", "0", "0", "0", "0", "0", "0", "0", "999", "旧諸口", "", "",
                                  "", "", "", "", "", "", "", "", "", "", ""}));

    // Slip lines: ids run on, line numbers restart with each slip.
    const auto s2 = table("SELECT * FROM seq2 ORDER BY id");
    ASSERT_EQ(s2.size(), 3);
    // skazu 15000 raw is 1.5, and sdate 45010.9 becomes 45010. The empty del column shows the line
    // is not deleted.
    EXPECT_EQ(s2[0], (QStringList{"1", "7", "1", "", "1001", "45010", "工", "配管工事", "", "20A", "1.5", "式",
                                  "1000", "600", "1500", "900", "60.0"}));
    EXPECT_EQ(s2[1], (QStringList{"2", "7", "2", "", "1001", "40000", "", "部材", "1", "", "0", "", "0", "0", "0", "0",
                                  ""}));
    EXPECT_EQ(s2[2], (QStringList{"3", "8", "1", "", "999", "40000", "", "運賃", "", "", "0", "", "0", "0", "0", "0",
                                  ""}));

    // Counters: one row each; the statement counter keeps its seed row.
    EXPECT_EQ(column("SELECT id FROM seq_bangou"), QStringList{"120"});
    EXPECT_EQ(column("SELECT id FROM newkin_bangou"), QStringList{"40"});
    EXPECT_EQ(column("SELECT id FROM kokyaku_bangou"), QStringList{"1050"});
    // meisai_bangou stays at 1 although set.db holds 33. That value only reaches
    // Counters.SET_MEINUM.
    EXPECT_EQ(column("SELECT id FROM meisai_bangou"), QStringList{"1"});
    EXPECT_EQ(column("SELECT date FROM kaisi_date"), QStringList{"44652"});
    EXPECT_EQ(column("SELECT id2 FROM seq_bangou"), QStringList{"dummy"});
    EXPECT_EQ(counters.SET_NUM, 120);
    EXPECT_EQ(counters.SET_KCODE, 1050);
    EXPECT_EQ(counters.KAISI_DATE, 44652);
    EXPECT_EQ(counters.SET_MEINUM, 33);
    EXPECT_EQ(counters.SET_NKNNUM, 40);

    // The flat files have moved into one new folder under BACKUP, the read-test marker is gone
    // and the database stays. Nothing was skipped, so nothing more was said.
    for (const char* name : {"kokyaku.db", "nyuukin.db", "seikyuu1.db", "seikyuu2.db", "set.db", "main.idx",
                             "kokyaku.idx", "KIDOU_CHK"})
        EXPECT_FALSE(QFile::exists(folder.file(name))) << name;
    const QStringList kept = backupFolders();
    ASSERT_EQ(kept.size(), 1);
    // KIDOU_CHK is missing from the moved files, so the marker was removed, not kept.
    EXPECT_EQ(QDir(kept[0]).entryList(QDir::Files, QDir::Name),
              (QStringList{"kokyaku.db", "kokyaku.idx", "main.idx", "nyuukin.db", "seikyuu1.db", "seikyuu2.db",
                           "set.db"}));
    // set.db arrives byte for byte in the backup folder.
    EXPECT_EQ(readBytes(QDir(kept[0]).filePath("set.db")), setRecord(120, 1050, 44652.0, 33, 40));
    EXPECT_TRUE(QFile::exists(path));

    // The integrity check that follows at start-up accepts the imported data.
    store::Counters after;
    LockWatch any(db);
    // On failure, any messages the check showed are printed to help find the cause.
    EXPECT_TRUE(store::DATA_CHK(gw, after).ok()) << any.messages().join('|').toStdString();
    EXPECT_EQ(after.SET_NUM, 120);
}

TEST_F(ImportPrev, DeclinedOrNothingToImport) {
    makeSchema();
    {
        // No kokyaku.db: no question at all.
        ScriptedDialogs dlg;
        // set.db alone does not raise the question. kokyaku.db is the file whose presence matters
        // here.
        put("set.db", setRecord(5, 6, 1, 7, 8));
        EXPECT_FALSE(store::offerPreviousEditionImport(gw, settings));
        EXPECT_TRUE(dlg.shown().isEmpty());
    }
    {
        ScriptedDialogs dlg;
        put("kokyaku.db", customer(1001, "a").bytes());
        put("KIDOU_CHK", "");
        // Answering 7 declines. The function returns false, and nothing below may have changed.
        dlg.expect(QStringLiteral("旧販売管理のデータを変換しますか？"), 7);
        EXPECT_FALSE(store::offerPreviousEditionImport(gw, settings));
    }
    // Only the seeded sundry row exists. The slip counter keeps its seed, and all three files stay
    // where they were.
    EXPECT_EQ(rows("kokyaku"), 1);
    EXPECT_EQ(column("SELECT id FROM seq_bangou"), QStringList{"1"});
    EXPECT_TRUE(QFile::exists(folder.file("kokyaku.db")));
    EXPECT_TRUE(QFile::exists(folder.file("set.db")));
    EXPECT_TRUE(QFile::exists(folder.file("KIDOU_CHK")));
}

TEST_F(ImportPrev, MissingFilesAreReportedInOrderAndTheRestStillRuns) {
    makeSchema();
    // Names in other letter cases are found and removed too.
    put("KOKYAKU.DB", join({customer(1001, QStringLiteral("甲")), customer(1002, QStringLiteral("乙"))}));
    put("Main.Idx", "x");
    LockWatch watch(db);
    // This runs without a question and returns the backup folder it moved the files into.
    const QString moved = store::importPreviousEdition(gw, settings);
    // Each missing file gets its own notice in the fixed order nyuukin, seikyuu1, seikyuu2, set.
    // The customers are still stored, and the move notice comes last.
    EXPECT_EQ(watch.messages(),
              (QStringList{notConverted("nyuukin.db"), notConverted("seikyuu1.db"), notConverted("seikyuu2.db"),
                           notConverted("set.db"), movedNotice(moved)}));
    watch.expectNoneInTransaction();
    // With no 999 in the file, the seeded sundry row stays and sorts first.
    EXPECT_EQ(column("SELECT kname1 FROM kokyaku ORDER BY kcode"), (QStringList{"諸口", "甲", "乙"}));
    // No flat file of any of these spellings is left in the settings folder.
    EXPECT_TRUE(QDir(settings).entryList({"*.db", "*.DB", "*.idx", "*.Idx"}, QDir::Files).isEmpty());
    EXPECT_EQ(backupFolders(), QStringList{moved});
    // Moved files keep their original letter case.
    EXPECT_EQ(QDir(moved).entryList(QDir::Files, QDir::Name), (QStringList{"KOKYAKU.DB", "Main.Idx"}));
}

TEST_F(ImportPrev, TablesAlreadyHoldingDataAreLeftAlone) {
    makeSchema();
    // Each of the four tables gets one row before the import runs.
    run("INSERT INTO kokyaku (kcode, kname1) VALUES(1001, '既存')");
    run("INSERT INTO newkin (num, nkname) VALUES(1, '既存')");
    run("INSERT INTO seq1 (num, name1) VALUES(1, '既存')");
    run("INSERT INTO seq2 (id, num, hinmei) VALUES(1, 1, '既存')");
    put("kokyaku.db", customer(1005, QStringLiteral("新")).bytes());
    put("nyuukin.db", OldPayment{5, 0, 1005, "新", 1, 0, 0, "", "", 0}.bytes());
    put("seikyuu1.db", header(5, QStringLiteral("新")).bytes());
    put("seikyuu2.db", line(5, QStringLiteral("新")).bytes());
    put("set.db", setRecord(50, 1100, 45000, 2, 9));
    LockWatch watch(db);
    store::importPreviousEdition(gw, settings);
    EXPECT_TRUE(watch.messages().isEmpty()) << watch.messages().join('|').toStdString();
    // Customer 1005 from the file is not added, because the table already had rows. Passing a
    // table over shows no notice.
    EXPECT_EQ(column("SELECT kcode FROM kokyaku ORDER BY kcode"), (QStringList{"999", "1001"}));
    EXPECT_EQ(column("SELECT num FROM newkin"), QStringList{"1"});
    EXPECT_EQ(column("SELECT num FROM seq1"), QStringList{"1"});
    EXPECT_EQ(column("SELECT hinmei FROM seq2"), QStringList{"既存"});
    // set.db is always taken.
    EXPECT_EQ(column("SELECT id FROM seq_bangou"), QStringList{"50"});
    // The file of a table passed over is still moved away.
    EXPECT_FALSE(QFile::exists(folder.file("seikyuu2.db")));
}

// ---------------------------------------------------------------- customers

TEST_F(ImportPrev, CustomerReaderSlidesOverACorruptedRun) {
    makeSchema();
    QByteArray bytes = customer(1001, QStringLiteral("前"), QStringLiteral("ﾏｴ")).bytes();
    // Seven 0xFF bytes lie between two records. No record reads from them, and reading picks up
    // again at customer 1002.
    bytes += QByteArray(7, char(0xFF));
    bytes += customer(1002, QStringLiteral("後ろ一"), QStringLiteral("ｳｼﾛ")).bytes();
    bytes += customer(1003, QStringLiteral("後ろ二"), QStringLiteral("ｳｼﾛ")).bytes();
    put("kokyaku.db", bytes);
    LockWatch watch(db);
    bool complete = true;
    // A partial import still returns true. Only `complete` reports the loss.
    EXPECT_TRUE(store::KOKYAKU_to_SQLite_KAI(gw, settings, &complete));
    EXPECT_FALSE(complete);
    // The counts are 3 read, 0 deleted, 3 stored and none refused, with one damaged place of 7
    // bytes. The customer notice carries no code.
    EXPECT_EQ(watch.messages(), QStringList{partNotice("kokyaku.db", {}, 3, 0, 3, 0, {}, 1, 7)});
    watch.expectNoneInTransaction();
    EXPECT_EQ(column("SELECT kcode || ':' || kname1 FROM kokyaku ORDER BY kcode"),
              (QStringList{"999:諸口", "1001:前", "1002:後ろ一", "1003:後ろ二"}));
}

namespace {

// Deterministic bytes from which no record reads.
QByteArray garbage(int n, quint32 seed = 12345) {
    QByteArray out;
    for (int i = 0; i < n; ++i) {
        // A linear congruential step with the C library's well-known constants. char() keeps bits
        // 16 to 23 of the state, so a given seed always yields the same bytes.
        seed = seed * 1103515245u + 12345u;
        out.append(char(seed >> 16));
    }
    return out;
}

// A file of damaged records as the review found them, with what the import must make of it.
struct DamageCase {
    const char* what;
    const char* file;
    // The bytes are built lazily, only when their case runs.
    std::function<QByteArray()> bytes;
    // This query returns a single count that must equal `stored`.
    const char* count;   // query counting the stored rows
    int stored;
    QString notice;
};

}  // namespace

// Every damage costs the records it covers and no more, and is told in one notice per file.
TEST_F(ImportPrev, DamagedFilesLoseOnlyTheDamagedRecords) {
    // Sizes of the records the cases cut into.
    const int line1500 = line(1500, QStringLiteral("品名1500")).bytes().size();
    const DamageCase cases[] = {
        {"twelve deleted customers before three bad bytes", "kokyaku.db",
         [] {
             // There are 2 good customers, 12 deleted ones, 3 bad bytes and then 50 good ones.
             // That makes 64 read, 12 of them deleted and 52 stored, and the damage is just the 3
             // bytes.
             QByteArray b = join({customer(1001, "一"), customer(1002, "二")});
             for (int i = 0; i < 12; ++i) {
                 OldCustomer gone = customer(2001 + i, "削除");
                 gone.del = 1;
                 b += gone.bytes();
             }
             b += QByteArray("\x07\x00\xFE", 3);
             for (int i = 0; i < 50; ++i) b += customer(1003 + i, QStringLiteral("客%1").arg(i)).bytes();
             return b;
         },
         "SELECT COUNT(*) FROM kokyaku WHERE kcode<>999", 52,
         partNotice("kokyaku.db", {}, 64, 12, 52, 0, {}, 1, 3)},
        {"2 KB of garbage before 1,000 customers", "kokyaku.db",
         [] {
             // The whole 2048-byte run counts as one damaged place, and all 1000 customers behind
             // it are recovered.
             QByteArray b = garbage(2048);
             for (int i = 0; i < 1000; ++i) b += customer(1001 + i, QStringLiteral("客%1").arg(i)).bytes();
             return b;
         },
         "SELECT COUNT(*) FROM kokyaku WHERE kcode<>999", 1000,
         partNotice("kokyaku.db", {}, 1000, 0, 1000, 0, {}, 1, 2048)},
        {"2 KB of garbage before 1,000 slip headers", "seikyuu1.db",
         [] {
             // A different seed from the customer case.
             QByteArray b = garbage(2048, 777);
             for (int i = 0; i < 1000; ++i) b += header(1 + i, QStringLiteral("得意先%1").arg(i)).bytes();
             return b;
         },
         "SELECT COUNT(*) FROM seq1", 1000, partNotice("seikyuu1.db", {}, 1000, 0, 1000, 0, {}, 1, 2048)},
        {"a text length longer than the rest of the file", "seikyuu2.db",
         [] {
             QByteArray b;
             for (int i = 1; i <= 3000; ++i) {
                 QByteArray r = line(i, QStringLiteral("品名%1").arg(i)).bytes();
                 // The non-taxable mark of line 1500 (a text without limit) claims nearly 2 GB.
                 if (i == 1500) r.replace(34, 4, QByteArray("\xF0\xFF\xFF\x7F", 4));
                 b += r;
             }
             return b;
         },
         "SELECT COUNT(*) FROM seq2", 2999,
         partNotice("seikyuu2.db", "Read Error(172)", 2999, 0, 2999, 0, {}, 1, line1500)},
        {"one byte missing inside a line", "seikyuu2.db",
         [] {
             QByteArray b;
             for (int i = 1; i <= 3000; ++i) {
                 QByteArray r = line(i, QStringLiteral("品名%1").arg(i)).bytes();
                 // Offset 31 lies inside hinmei's eight bytes (26 to 33). The record shrinks by
                 // one, and the loss is reported as line1500 - 1 bytes.
                 if (i == 1500) r.remove(31, 1);  // inside the item name
                 b += r;
             }
             return b;
         },
         "SELECT COUNT(*) FROM seq2", 2999,
         partNotice("seikyuu2.db", "Read Error(172)", 2999, 0, 2999, 0, {}, 1, line1500 - 1)},
        {"a payment cut off by the end of the file", "nyuukin.db",
         [] {
             QByteArray b = join({OldPayment{1, 0, 1001, "一", 45000, yen(10), 1, "現金", "", 0},
                                  OldPayment{2, 0, 1001, "二", 45001, yen(20), 1, "", "", 0}});
             // The first 12 bytes are number, flag, customer and three of the four bytes of the
             // name's length. All 12 are reported as damage.
             return b + OldPayment{3, 0, 1001, "三", 45002, yen(30), 1, "", "", 0}.bytes().left(12);
         },
         "SELECT COUNT(*) FROM newkin", 2, partNotice("nyuukin.db", "Read Error(112)", 2, 0, 2, 0, {}, 1, 12)},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder other;
        store::Database fresh;
        // Each case gets its own folder and database, so rows stored by one case cannot count in
        // the next.
        ASSERT_TRUE(fresh.open(other.file("selvo.qdb")));
        store::SqlGateway g(&fresh);
        // The database must be prepared by SYOKIKA before the import can store into it.
        ASSERT_TRUE(store::SYOKIKA(g, other.file("selvo.qdb")));
        QFile f(other.file(c.file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is written here directly, because put() writes into the fixture's folder, not
        // this case's.
        f.write(c.bytes());
        f.close();
        LockWatch watch(fresh);
        bool complete = true;
        const QString file = QString::fromUtf8(c.file);
        // The import is chosen by file name. nyuukin.db is the remaining case.
        const bool ok = file == "kokyaku.db"    ? store::KOKYAKU_to_SQLite_KAI(g, other.path(), &complete)
                        : file == "seikyuu1.db" ? store::SEIKYUU_1_to_SQLite_KAI(g, other.path(), &complete)
                        : file == "seikyuu2.db" ? store::SEIKYUU_2_to_SQLite(g, other.path(), &complete)
                                                : store::NEWKIN_to_SQLite(g, other.path(), &complete);
        EXPECT_TRUE(ok);
        // Every case loses something, so `complete` must come back false even though the call
        // succeeds.
        EXPECT_FALSE(complete);
        EXPECT_EQ(watch.messages(), QStringList{c.notice});
        watch.expectNoneInTransaction();
        store::SqlTable t;
        ASSERT_TRUE(fresh.query(QString::fromUtf8(c.count), t));
        EXPECT_EQ(t.text(0, 0), QString::number(c.stored));
    }
}

TEST_F(ImportPrev, LinesAfterDamageKeepTheirNumbering) {
    makeSchema();
    QByteArray bytes = join({line(7, QStringLiteral("一")), line(7, QStringLiteral("二"))});
    bytes += garbage(40);
    bytes += join({line(7, QStringLiteral("三")), line(8, QStringLiteral("四"))});
    put("seikyuu2.db", bytes);
    LockWatch watch(db);
    EXPECT_TRUE(store::SEIKYUU_2_to_SQLite(gw, settings));
    EXPECT_EQ(watch.messages(), QStringList{partNotice("seikyuu2.db", "Read Error(172)", 4, 0, 4, 0, {}, 1, 40)});
    EXPECT_EQ(column("SELECT id || ':' || num || ':' || gyo || ':' || hinmei FROM seq2 ORDER BY id"),
              (QStringList{"1:7:1:一", "2:7:2:二", "3:7:3:三", "4:8:1:四"}));
}

// A record that cannot be stored is skipped and counted; the good records of its file stay.
TEST_F(ImportPrev, RecordsThatCannotBeStoredAreSkippedAndCounted) {
    makeSchema();
    OldCustomer gone = customer(1005, QStringLiteral("削除"));
    gone.del = 1;
    // The duplicate 1001 and code 0 fail to store. The deleted 1005 is skipped before storing, so
    // it is counted as deleted, not as a failure.
    put("kokyaku.db", join({customer(1001, QStringLiteral("一")), gone, customer(1001, QStringLiteral("重複")),
                            customer(0, QStringLiteral("零")), customer(1002, QStringLiteral("三"))}));
    put("nyuukin.db", join({OldPayment{1, 0, 1001, "一", 45000, 0, 0, "", "", 0},
                            OldPayment{2, 1, 1001, "削除", 45000, 0, 0, "", "", 0},
                            OldPayment{1, 0, 1001, "重複", 45000, 0, 0, "", "", 0},
                            OldPayment{3, 0, 1001, "三", 45000, 0, 0, "", "", 0}}));
    OldHeader hGone = header(9, QStringLiteral("削除"));
    hGone.del = 1;
    put("seikyuu1.db", join({header(5, QStringLiteral("一")), hGone, header(0, QStringLiteral("零")),
                             header(5, QStringLiteral("重複甲")), header(6, QStringLiteral("三"))}));
    put("seikyuu2.db", join({line(7, QStringLiteral("一")), line(0, QStringLiteral("零"), 1002),
                             line(7, QStringLiteral("二"))}));
    LockWatch watch(db);
    struct Run {
        std::function<bool(bool*)> import;
        QString notice;
    };
    // In every file the first record that fails is the second one not marked deleted. The notice
    // names it by name, except for a slip line, which it names by customer code (1002).
    const Run runs[] = {
        {[&](bool* c) { return store::KOKYAKU_to_SQLite_KAI(gw, settings, c); },
         partNotice("kokyaku.db", {}, 5, 1, 2, 2, "2個目[ 重複 ]でエラー", 0, 0)},
        {[&](bool* c) { return store::NEWKIN_to_SQLite(gw, settings, c); },
         partNotice("nyuukin.db", "Read Error(112)", 4, 1, 2, 1, "2個目[ 重複 ]でエラー", 0, 0)},
        {[&](bool* c) { return store::SEIKYUU_1_to_SQLite_KAI(gw, settings, c); },
         partNotice("seikyuu1.db", {}, 5, 1, 2, 2, "2個目[ 零 ]でエラー", 0, 0)},
        {[&](bool* c) { return store::SEIKYUU_2_to_SQLite(gw, settings, c); },
         partNotice("seikyuu2.db", "Read Error(172)", 3, 0, 2, 1, "2個目[ 1002 ]でエラー", 0, 0)},
    };
    for (const Run& r : runs) {
        // The messages are cleared between runs so each notice is checked on its own, while the
        // rows of all four imports build up in one database.
        watch.seen.clear();
        bool complete = true;
        EXPECT_TRUE(r.import(&complete));
        EXPECT_FALSE(complete);
        EXPECT_EQ(watch.messages(), QStringList{r.notice});
        watch.expectNoneInTransaction();
    }
    // Customer codes 1001 and 1002 from the file sit beside the seeded 999. The duplicate and code
    // 0 are absent.
    EXPECT_EQ(column("SELECT kcode || kname1 FROM kokyaku ORDER BY kcode"), (QStringList{"999諸口", "1001一", "1002三"}));
    EXPECT_EQ(column("SELECT num || nkname FROM newkin ORDER BY num"), (QStringList{"1一", "3三"}));
    EXPECT_EQ(column("SELECT num || name1 FROM seq1 ORDER BY num"), (QStringList{"5一", "6三"}));
    EXPECT_EQ(column("SELECT id || ':' || num || ':' || gyo || ':' || hinmei FROM seq2 ORDER BY id"),
              (QStringList{"1:7:1:一", "2:7:2:二"}));
}

TEST_F(ImportPrev, ALostTransactionKeepsNothingOfItsFile) {
    makeSchema();
    // A statement that ends the transaction from inside the insert, as a full disk would.
    run("CREATE TRIGGER stop BEFORE INSERT ON newkin WHEN NEW.num=2 BEGIN SELECT RAISE(ROLLBACK, 'full'); END");
    put("nyuukin.db", join({OldPayment{1, 0, 1001, "一", 45000, 0, 0, "", "", 0},
                            OldPayment{2, 0, 1001, "二", 45000, 0, 0, "", "", 0},
                            OldPayment{3, 0, 1001, "三", 45000, 0, 0, "", "", 0}}));
    LockWatch watch(db);
    bool complete = true;
    // Unlike a partial loss, losing the transaction makes the import return false.
    EXPECT_FALSE(store::NEWKIN_to_SQLite(gw, settings, &complete));
    EXPECT_FALSE(complete);
    // The SQL error comes first, then the notice that the file was not converted.
    EXPECT_EQ(watch.messages(), (QStringList{"SQL Error(002)", notConverted("nyuukin.db")}));
    watch.expectNoneInTransaction();
    EXPECT_EQ(rows("newkin"), 0);
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(ImportPrev, FractionalBalancesAreStoredAsWholeYenAndReadBack) {
    makeSchema();
    struct Case {
        qint64 raw;  // amount times 10000 in the old file
        qint64 yen;  // stored and read back
    };
    // Traced: 12345000 raw is 1234.5, stored as 1235; 12344999 gives 1234; -5000 is -0.5 and gives
    // -1; -4999 gives 0. Halves move away from zero.
    const Case cases[] = {{12345000, 1235}, {12344999, 1234}, {-5000, -1}, {-4999, 0}, {-12345000, -1235},
                          {yen(300), 300},  {0, 0}};
    QByteArray bytes;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        OldCustomer c = customer(1001 + i, QStringLiteral("客"));
        c.kzan = cases[i].raw;
        // szan takes the negated value, so both signs pass through the same rounding.
        c.szan = -cases[i].raw;
        bytes += c.bytes();
    }
    put("kokyaku.db", bytes);
    // No dialog is scripted for this import.
    ScriptedDialogs dlg;
    EXPECT_TRUE(store::KOKYAKU_to_SQLite_KAI(gw, settings));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].raw);
        store::SqlTable t;
        ASSERT_TRUE(db.query("SELECT * FROM kokyaku WHERE kcode=?", t, {1001 + i}));
        store::KyakuRec r;
        ASSERT_TRUE(store::readKyakuRec(t, r));
        // Read back, the raw value is exactly a whole yen times 10000.
        EXPECT_EQ(r.kzan.raw(), cases[i].yen * 10000);
        EXPECT_EQ(r.szan.raw(), -cases[i].yen * 10000);
    }
}

TEST_F(ImportPrev, TruncatedCustomerFileKeepsTheWholeRecords) {
    makeSchema();
    QByteArray bytes = join({customer(1001, QStringLiteral("一")), customer(1002, QStringLiteral("二"))});
    // Only the first 20 bytes of the third record are written. Both whole records are kept, and
    // the fragment counts as one damaged place of 20 bytes.
    bytes += customer(1003, QStringLiteral("三")).bytes().left(20);
    put("kokyaku.db", bytes);
    LockWatch watch(db);
    EXPECT_TRUE(store::KOKYAKU_to_SQLite_KAI(gw, settings));
    EXPECT_EQ(watch.messages(), QStringList{partNotice("kokyaku.db", {}, 2, 0, 2, 0, {}, 1, 20)});
    EXPECT_EQ(column("SELECT kcode FROM kokyaku ORDER BY kcode"), (QStringList{"999", "1001", "1002"}));
}

TEST_F(ImportPrev, WholeFilesSayNothing) {
    makeSchema();
    put("kokyaku.db", join({customer(1001, QStringLiteral("一")), customer(1002, QStringLiteral("二"))}));
    put("seikyuu2.db", join({line(7, QStringLiteral("一")), line(8, QStringLiteral("二"))}));
    LockWatch watch(db);
    // `complete` starts false, so seeing true proves the import wrote it.
    bool complete = false;
    EXPECT_TRUE(store::KOKYAKU_to_SQLite_KAI(gw, settings, &complete));
    EXPECT_TRUE(complete);
    complete = false;
    EXPECT_TRUE(store::SEIKYUU_2_to_SQLite(gw, settings, &complete));
    EXPECT_TRUE(complete);
    EXPECT_TRUE(watch.messages().isEmpty());
}

// ---------------------------------------------------------------- the old files kept

TEST(MoveToBackup, FilesGoIntoANewFolderNamedByTheTime) {
    TempFolder settings;
    // A lower-case folder stands in for BACKUP. The import must find it and not create a second
    // one.
    ASSERT_TRUE(QDir(settings.path()).mkdir("backup"));  // found whatever the case of its name
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(settings.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // A fixed time makes the folder name predictable.
    const QDateTime when(QDate(2026, 12, 14), QTime(9, 30, 5));
    {
        bool all = false;
        // With nothing to move, the result is an empty path and `all` is still set true.
        EXPECT_EQ(store::moveToBackup(settings.path(), when, &all), QString());  // nothing to move
        EXPECT_TRUE(all);
    }
    write("KOKYAKU.DB", "customers");
    write("set.db", "counters");
    // The database file and other.db are not among the names that get moved, so both must stay.
    write("selvo.qdb", "database");
    write("other.db", "not ours");
    bool all = false;
    const QString first = store::moveToBackup(settings.path(), when, &all);
    EXPECT_TRUE(all);
    // The folder is named from the time: year, month and day, an underscore, then hours, minutes
    // and seconds.
    EXPECT_EQ(first, settings.file("backup/20261214_093005"));
    EXPECT_EQ(QDir(first).entryList(QDir::Files, QDir::Name), (QStringList{"KOKYAKU.DB", "set.db"}));
    QFile moved(QDir(first).filePath("KOKYAKU.DB"));
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), "customers");
    EXPECT_EQ(QDir(settings.path()).entryList(QDir::Files, QDir::Name), (QStringList{"other.db", "selvo.qdb"}));

    // The same second again: a folder of its own beside the first.
    write("set.db", "again");
    // A second move in the same second gets "_2", and a third gets "_3". An earlier folder is
    // never reused.
    EXPECT_EQ(store::moveToBackup(settings.path(), when), settings.file("backup/20261214_093005_2"));
    write("set.db", "and again");
    EXPECT_EQ(store::moveToBackup(settings.path(), when), settings.file("backup/20261214_093005_3"));
}

// ---------------------------------------------------------------- slip headers

TEST_F(ImportPrev, SlipHeaderFailuresAreReportedAndTheRestImported) {
    makeSchema();
    OldHeader gone = header(9, QStringLiteral("削除"));
    gone.del = 1;
    QByteArray bytes = join({header(5, QStringLiteral("一")), gone, header(5, QStringLiteral("重複甲")),
                             header(6, QStringLiteral("三"))});
    // Five damaged bytes lie between the good headers.
    bytes += QByteArray(5, char(0xFE));  // a damaged run
    // 重複乙 repeats slip 6 after the damage and fails too. The notice still names the first failure,
    // 重複甲.
    bytes += join({header(6, QStringLiteral("重複乙")), header(10, QStringLiteral("五"))});
    put("seikyuu1.db", bytes);
    LockWatch watch(db);
    EXPECT_TRUE(store::SEIKYUU_1_to_SQLite_KAI(gw, settings));
    // Six are read (5, deleted 9, 5, 6, 6, 10), one of them deleted. Three are stored, two
    // refused, and there is one damaged place of 5 bytes.
    EXPECT_EQ(watch.messages(), QStringList{partNotice("seikyuu1.db", {}, 6, 1, 3, 2, "2個目[ 重複甲 ]でエラー", 1, 5)});
    watch.expectNoneInTransaction();
    EXPECT_EQ(column("SELECT num || name1 FROM seq1 ORDER BY num"), (QStringList{"5一", "6三", "10五"}));
}

// ---------------------------------------------------------------- payments

TEST_F(ImportPrev, PaymentReadErrorsArePassedOver) {
    makeSchema();
    // The second record's name claims 300 bytes: that record is lost, the reader finds the
    // next one behind it; the last record is cut short by the end of the file.
    Bytes bad;
    // 4 + 1 + 4 + 4 = 13 bytes: number, flag, customer and a name length of 300, above the
    // 256-byte limit.
    bad.i32(99).u8(0).i32(1001).i32(300);
    QByteArray bytes = OldPayment{1, 0, 1001, "一", 45000, yen(10), 1, "現金", "", 0}.bytes();
    bytes += bad.b;
    bytes += OldPayment{2, 0, 1001, "二", 45001, yen(20), 1, "", "", 0}.bytes();
    bytes += OldPayment{3, 0, 1001, "三", 45002, yen(30), 1, "", "", 0}.bytes().left(12);
    put("nyuukin.db", bytes);
    LockWatch watch(db);
    EXPECT_TRUE(store::NEWKIN_to_SQLite(gw, settings));
    // There are two damaged places: the 13-byte broken record and the 12-byte tail.
    EXPECT_EQ(watch.messages(), QStringList{partNotice("nyuukin.db", "Read Error(112)", 2, 0, 2, 0, {}, 2, 13 + 12)});
    watch.expectNoneInTransaction();
    EXPECT_EQ(column("SELECT num || nkname || nkin FROM newkin ORDER BY num"), (QStringList{"1一10", "2二20"}));
}

// ---------------------------------------------------------------- slip lines

TEST_F(ImportPrev, SlipLineReadErrorsArePassedOver) {
    makeSchema();
    Bytes bad;  // its category claims a negative length
    // 22 bytes: number 4, flag 1, customer 4, date 8, the fixed byte, then a category length of
    // -4.
    bad.i32(7).u8(0).i32(1001).date(45000).u8(0).i32(-4);
    QByteArray bytes = line(7, QStringLiteral("一")).bytes();
    bytes += bad.b;
    // 四 returns to slip 7 after slip 8 and is numbered 1. Numbering restarts whenever the slip
    // number changes, not once per slip.
    bytes += join({line(7, QStringLiteral("二")), line(8, QStringLiteral("三")), line(7, QStringLiteral("四"))});
    // This is a 30-byte fragment at the end of the file.
    bytes += line(7, QStringLiteral("五")).bytes().left(30);
    put("seikyuu2.db", bytes);
    LockWatch watch(db);
    EXPECT_TRUE(store::SEIKYUU_2_to_SQLite(gw, settings));
    EXPECT_EQ(watch.messages(),
              QStringList{partNotice("seikyuu2.db", "Read Error(172)", 4, 0, 4, 0, {}, 2, bad.b.size() + 30)});
    watch.expectNoneInTransaction();
    EXPECT_EQ(column("SELECT id || ':' || num || ':' || gyo || ':' || hinmei FROM seq2 ORDER BY id"),
              (QStringList{"1:7:1:一", "2:7:2:二", "3:8:1:三", "4:7:1:四"}));
}

TEST_F(ImportPrev, SlipLineInsertFailureSkipsOnlyThatLine) {
    makeSchema();
    // seq2 is rebuilt with a CHECK that refuses customer 13, so exactly one insert fails while the
    // others commit.
    run("DROP TABLE seq2");
    run("CREATE TABLE seq2 (id integer PRIMARY KEY, num integer, gyo integer, del text, skcode integer, sdate "
        "integer, rui text, hinmei text, hikazei text, sunpou text, skazu numeric, tani text, tanka numeric, gentan "
        "numeric, skin numeric, genka numeric, ritu text, CHECK (skcode <> 13))");
    put("seikyuu2.db", join({line(7, QStringLiteral("一")), line(7, QStringLiteral("二"), 13),
                             line(7, QStringLiteral("三"))}));
    LockWatch watch(db);
    EXPECT_TRUE(store::SEIKYUU_2_to_SQLite(gw, settings));
    EXPECT_EQ(watch.messages(),
              QStringList{partNotice("seikyuu2.db", "Read Error(172)", 3, 0, 2, 1, "2個目[ 13 ]でエラー", 0, 0)});
    watch.expectNoneInTransaction();
    EXPECT_EQ(column("SELECT id || ':' || gyo || ':' || hinmei FROM seq2 ORDER BY id"), (QStringList{"1:1:一", "2:2:三"}));
}

// ---------------------------------------------------------------- counters

TEST_F(ImportPrev, SetFileReadErrorChangesNothing) {
    makeSchema();
    // 23 of the 24 bytes are written, so the only record is cut short.
    put("set.db", setRecord(50, 1100, 45000, 2, 9).left(23));
    LockWatch watch(db);
    store::Counters c;
    // -7 shows that Counters is left untouched when set.db cannot be read.
    c.SET_NUM = -7;
    EXPECT_FALSE(store::KAISI_DATE_to_SQLite(gw, settings, &c));
    EXPECT_EQ(watch.messages(), QStringList{"Read Error(122)"});
    EXPECT_EQ(c.SET_NUM, -7);
    EXPECT_EQ(column("SELECT id FROM seq_bangou"), QStringList{"1"});
    // Both tables keep their seeds, 1 and 0.
    EXPECT_EQ(column("SELECT date FROM kaisi_date"), QStringList{"0"});
}

TEST_F(ImportPrev, SetFileFailureRollsBackEveryCounter) {
    makeSchema();
    // Without newkin_bangou, the payment counter cannot be written.
    run("DROP TABLE newkin_bangou");
    // Bytes after the whole record do not stop the read. The failure comes from the dropped table.
    put("set.db", setRecord(50, 1100, 45000.8, 2, 9) + QByteArray("trailing"));
    put("seikyuu1.db", header(1, "x").bytes());
    LockWatch watch(db);
    EXPECT_FALSE(store::KAISI_DATE_to_SQLite(gw, settings));
    // The second message names the payment counter value 9 taken from set.db.
    EXPECT_EQ(watch.messages(), (QStringList{"SQL Error(002)", "入金番号[ 9 ]でエラー"}));
    watch.expectNoneInTransaction();
    // The start date and customer counter return to their seeds too, so all the counters of set.db
    // are rolled back together.
    EXPECT_EQ(column("SELECT id FROM seq_bangou"), QStringList{"1"});
    EXPECT_EQ(column("SELECT date FROM kaisi_date"), QStringList{"0"});
    EXPECT_EQ(column("SELECT id FROM kokyaku_bangou"), QStringList{"1001"});

    // The whole import removes the flat files even though a part of it failed.
    watch.seen.clear();
    // The whole import now runs against the broken counter table.
    const QString moved = store::importPreviousEdition(gw, settings);
    // The missing files each get a notice in order. set.db's two messages follow, and the move
    // notice comes last.
    EXPECT_EQ(watch.messages(),
              (QStringList{notConverted("kokyaku.db"), notConverted("nyuukin.db"), notConverted("seikyuu2.db"),
                           "SQL Error(002)", "入金番号[ 9 ]でエラー", movedNotice(moved)}));
    // The slip header from seikyuu1.db was still stored despite set.db's failure.
    EXPECT_EQ(rows("seq1"), 1);
    // The files are kept for another try, out of the settings folder.
    EXPECT_FALSE(QFile::exists(folder.file("set.db")));
    EXPECT_FALSE(QFile::exists(folder.file("seikyuu1.db")));
    // Trailing bytes included, set.db is kept unchanged for a later attempt.
    EXPECT_EQ(readBytes(QDir(moved).filePath("set.db")), setRecord(50, 1100, 45000.8, 2, 9) + QByteArray("trailing"));
    EXPECT_TRUE(QFile::exists(QDir(moved).filePath("seikyuu1.db")));
}

TEST_F(ImportPrev, SetFileMessagesForEachCounter) {
    struct Case {
        const char* dropped;
        QString message;
    };
    // Each case drops one table, and the message names the value meant for it. The start date
    // 45000.8 is shown as 45000.
    const Case cases[] = {{"kaisi_date", "開始日付[ 45000 ]でエラー"},
                          {"seq_bangou", "請求番号[ 50 ]でエラー"},
                          {"kokyaku_bangou", "顧客番号[ 1100 ]でエラー"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dropped);
        TempFolder other;
        store::Database fresh;
        ASSERT_TRUE(fresh.open(other.file("selvo.qdb")));
        store::SqlGateway g(&fresh);
        ASSERT_TRUE(store::SYOKIKA(g, other.file("selvo.qdb")));
        ASSERT_TRUE(fresh.exec(QStringLiteral("DROP TABLE ") + c.dropped));
        QFile f(other.file("set.db"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(setRecord(50, 1100, 45000.8, 2, 9));
        f.close();
        LockWatch watch(fresh);
        EXPECT_FALSE(store::KAISI_DATE_to_SQLite(g, other.path()));
        EXPECT_EQ(watch.messages(), (QStringList{"SQL Error(002)", c.message}));
        watch.expectNoneInTransaction();
    }
}

// ---------------------------------------------------------------- the copy

namespace {

struct ChooserScope {
    // The chooser is swapped in for the test's lifetime. The destructor restores the previous one,
    // so later tests see it again.
    explicit ChooserScope(store::PreviousEditionChooser c) { old = store::setPreviousEditionChooser(std::move(c)); }
    ~ChooserScope() { store::setPreviousEditionChooser(old); }
    store::PreviousEditionChooser old;
};

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The folder is not checked here. A test whose target path is a directory sees the failed open
    // stop it.
    f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

const QString kPick = QStringLiteral("次で、旧Zepharo販売管理のフォルダを選択してください。");
const QString kNoData = QStringLiteral("選択したフォルダには、データが見つかりませんでした。\r\n\r\n中止します。");

// The chosen folder is shown inside the square brackets and must match exactly.
QString confirmFolder(const QString& folder) {
    return QStringLiteral("対象となるフォルダは\r\n\r\n[ ") + folder + QStringLiteral(" ] です。\r\n\r\nよろしいですか？");
}

}  // namespace

TEST(DataFromOld, CopiesTheSevenFilesReplacingTheOldOnes) {
    TempFolder settings, old;
    // The source uses an upper-case name, which must arrive in the settings folder as lower case.
    writeFile(old.file("KOKYAKU.DB"), "customers");
    writeFile(old.file("seikyuu1.db"), "headers");
    writeFile(old.file("main.idx"), "index");
    writeFile(old.file("other.db"), "not ours");
    writeFile(settings.file("set.db"), "stale counters");
    writeFile(settings.file("Nyuukin.db"), "stale payments");
    writeFile(settings.file("keep.txt"), "mine");

    QString started;
    // The chooser returns a file, and the folder holding that file becomes the source. The
    // starting folder is recorded for the check below.
    ChooserScope scope([&](const QString& start) {
        started = start;
        return old.file("seikyuu1.db");
    });
    ScriptedDialogs dlg;
    // The first dialog only informs. The confirmation is answered 6.
    dlg.expect(kPick).expect(confirmFolder(old.path()), 6);
    EXPECT_TRUE(store::DATA_from_OLD(settings.path(), QStringLiteral("/start/here")));
    EXPECT_EQ(started, QStringLiteral("/start/here"));
    // The information dialog has a single button.
    EXPECT_EQ(dlg.shown()[0].button1, QStringLiteral("確認"));
    EXPECT_TRUE(dlg.shown()[0].button2.isEmpty());

    // Copies arrive under lower-case names whatever the source's case.
    EXPECT_EQ(readFile(settings.file("kokyaku.db")), "customers");
    EXPECT_EQ(readFile(settings.file("seikyuu1.db")), "headers");
    EXPECT_EQ(readFile(settings.file("main.idx")), "index");
    EXPECT_EQ(readFile(settings.file("keep.txt")), "mine");
    // The previous edition's names are removed from the settings folder even when the source lacks
    // them. other.db is never copied.
    for (const char* gone : {"set.db", "Nyuukin.db", "other.db", "seikyuu2.db", "kokyaku.idx"})
        EXPECT_FALSE(QFile::exists(settings.file(gone))) << gone;
    // The previous edition's folder is left as it was.
    EXPECT_EQ(readFile(old.file("KOKYAKU.DB")), "customers");
}

TEST(DataFromOld, CancelRefusalAndMissingData) {
    TempFolder settings, old;
    writeFile(settings.file("set.db"), "mine");
    {
        // An empty path means the chooser was cancelled, so nothing is copied.
        ChooserScope scope([](const QString&) { return QString(); });
        ScriptedDialogs dlg;
        dlg.expect(kPick);
        EXPECT_FALSE(store::DATA_from_OLD(settings.path(), old.path()));
    }
    writeFile(old.file("set.db"), "theirs");
    ChooserScope scope([&](const QString&) { return old.file("set.db"); });
    {
        ScriptedDialogs dlg;
        // A folder with only set.db gets the no-data notice, so set.db alone does not count as
        // data.
        dlg.expect(kPick).expect(kNoData);
        EXPECT_FALSE(store::DATA_from_OLD(settings.path(), old.path()));
    }
    writeFile(old.file("kokyaku.db"), "theirs");
    {
        ScriptedDialogs dlg;
        // Answering 7 to the confirmation refuses the copy.
        dlg.expect(kPick).expect(confirmFolder(old.path()), 7);
        EXPECT_FALSE(store::DATA_from_OLD(settings.path(), old.path()));
    }
    // None of the three refusals changed the settings folder.
    EXPECT_EQ(readFile(settings.file("set.db")), "mine");
    EXPECT_FALSE(QFile::exists(settings.file("kokyaku.db")));
}

TEST(DataFromOld, CopyErrorAndTheSettingsFolderItself) {
    TempFolder settings, old;
    writeFile(old.file("kokyaku.db"), "theirs");
    writeFile(old.file("set.db"), "theirs");
    // A folder where a file should go cannot be replaced.
    ASSERT_TRUE(QDir(settings.path()).mkdir("set.db"));
    {
        ChooserScope scope([&](const QString&) { return old.file("kokyaku.db"); });
        ScriptedDialogs dlg;
        dlg.expect(kPick).expect(confirmFolder(old.path()), 6).expect(QStringLiteral("コピーエラー"));
        EXPECT_FALSE(store::DATA_from_OLD(settings.path(), old.path()));
    }
    // Picking the settings folder itself keeps the files that lie there.
    ASSERT_TRUE(QDir(settings.path()).rmdir("set.db"));
    writeFile(settings.file("kokyaku.db"), "already here");
    {
        // Choosing the settings folder itself succeeds and copies nothing over the files already
        // there.
        ChooserScope scope([&](const QString&) { return settings.file("kokyaku.db"); });
        ScriptedDialogs dlg;
        dlg.expect(kPick).expect(confirmFolder(settings.path()), 6);
        EXPECT_TRUE(store::DATA_from_OLD(settings.path(), old.path()));
    }
    EXPECT_EQ(readFile(settings.file("kokyaku.db")), "already here");
}

TEST(DataFromOld, StartUpOfferFollowsThePreviousEditionsFolder) {
    // The variable is saved, and whether it was set, so both can be restored at the end.
    const QByteArray saved = qgetenv("programfiles");
    const bool hadIt = qEnvironmentVariableIsSet("programfiles");
    TempFolder settings, programs;
    const QString old = QDir(programs.path()).filePath(QStringLiteral("Zepharo販売管理"));

    // No such folder: nothing is asked and start-up goes on.
    qputenv("programfiles", programs.path().toLocal8Bit());
    EXPECT_TRUE(store::previousEditionFolder().isEmpty());
    {
        ScriptedDialogs dlg;
        EXPECT_TRUE(store::offerCopyFromPreviousEdition(settings.path()));
        EXPECT_TRUE(dlg.shown().isEmpty());
    }
    // Once the named folder exists and holds kokyaku.db, previousEditionFolder finds it.
    ASSERT_TRUE(QDir().mkpath(old));
    writeFile(QDir(old).filePath("kokyaku.db"), "theirs");
    EXPECT_EQ(store::previousEditionFolder(), old);
    const QString ask = QStringLiteral("旧Zepharo販売管理2007のデータをコピーしますか？");
    {
        ScriptedDialogs dlg;
        // Declining the copy returns true, and start-up goes on without copying.
        dlg.expect(ask, 7);
        EXPECT_TRUE(store::offerCopyFromPreviousEdition(settings.path()));
    }
    EXPECT_FALSE(QFile::exists(settings.file("kokyaku.db")));
    QString started;
    {
        ChooserScope scope([&](const QString& start) {
            started = start;
            return QString();
        });
        ScriptedDialogs dlg;
        dlg.expect(ask, 6).expect(kPick);
        EXPECT_FALSE(store::offerCopyFromPreviousEdition(settings.path()));  // cancelled: start-up stops
    }
    // The chooser opens at the previous-edition folder that was found.
    EXPECT_EQ(started, old);
    {
        // The chooser returns kokyaku.db inside the folder it was started in, so the found folder
        // becomes the source.
        ChooserScope scope([&](const QString& start) { return QDir(start).filePath("kokyaku.db"); });
        ScriptedDialogs dlg;
        dlg.expect(ask, 6).expect(kPick).expect(confirmFolder(old), 6);
        EXPECT_TRUE(store::offerCopyFromPreviousEdition(settings.path()));
    }
    EXPECT_EQ(readFile(settings.file("kokyaku.db")), "theirs");

    // The environment is restored so later tests see it as before.
    if (hadIt)
        qputenv("programfiles", saved);
    else
        qunsetenv("programfiles");
}
