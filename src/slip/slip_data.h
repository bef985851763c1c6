#pragma once
// The slip as the slip window holds it, in plain data: every header control that saving,
// loading, the change check and customer registration touch, the detail grid, the marks of
// the shown slip and the totals of its last recalculation.
//
// The window copies its controls into a SlipData before a command and back afterwards
// (the `refresh` hook of SlipHooks tells it when a command changed what is shown while it
// still runs). Nothing here includes a widget header, so the commands are tested without
// windows.
#include <QString>
#include <functional>
#include <optional>

#include "platform/dialogs.h"
#include "platform/money.h"
#include "slip/calc.h"
#include "store/gateway.h"
#include "store/records.h"
#include "store/write_wait.h"

class StringGrid;

namespace slip {

// Text the mail box shows while it is empty; it is never stored.
inline const QString kMailPlaceholder = QStringLiteral("メールアドレス");
// Items of the taxation box (IKKATU) and of the rounding box (ComboBox1).
inline const QString kDenpyouGoto = QStringLiteral("伝票毎課税");
inline const QString kIkkatuKazei = QStringLiteral("一括課税");
QString ikkatuText(int index);
QString hasuuText(int index);  // "切り捨て", "切り上げ", "四捨五入"
// Texts of the tax modes 0, 1, 2: "外税", "内税", "非課税".
QString zeisyoriText(int mode);

// Code of the sundry customer (諸口).
inline const QString kSundryCode = QStringLiteral("999");

// The rows of one slip as the database held them when the window last read or wrote them. A
// re-save or a delete writes only while the stored slip still equals them, so that a slip
// another installation changed or deleted meanwhile is never overwritten or removed unseen.
struct StoredRows {
    qint64 num = 0;          // the slip number they belong to; 0 when nothing is known
    bool linesRead = false;  // the lines were read too
    store::SqlTable header;  // its seq1 row
    store::SqlTable lines;   // its seq2 rows, every one, ordered by gyo and id
};

struct SlipData {
    // ---- header controls
    QString Bangou;   // slip number box (filled by the program)
    QString OLD_NUM;  // 旧№
    qint64 DTP1 = 0;  // slip date, day number
    QString KCODE;    // customer code; empty for a customer typed by hand
    QString NAME1, NAME2, FURI, YUBIN, ADD1, ADD2;
    QString KEISYOU;  // honorific box text
    QString KTANTO;   // the customer's person in charge
    QString Tel, FAX;
    QString Tanto;    // own person in charge
    QString MAIL;     // the box text; kMailPlaceholder counts as empty
    QString SIMEBI;   // closing day as typed ("31" month end)
    QString KZAN, SZAN;  // balances as plain number text
    QString KAISIBI;     // balance date as shown ("yyyy/MM/dd")
    qint64 DTP5 = 0;     // balance date, day number
    int ComboBox1 = 0;   // rounding box index: 0 切り捨て, 1 切り上げ, 2 四捨五入
    int HASUU_MODE = 0;  // rounding mode of the shown slip
    bool SOTOZEI = true, UTIZEI = false, HIKAZEI = false;  // tax mode radio buttons
    int IKKATU = 0;      // taxation box index: 0 伝票毎課税, 1 一括課税
    QString TOTALKIN;    // total box

    // ---- detail grid (owned by the window)
    StringGrid* SG1 = nullptr;

    // ---- marks
    bool SINKI_FLG = true;   // new: not yet stored under its number
    bool EDIT_FLG = false;   // changed since loaded, saved or blanked
    bool HENKAN_MODE = false;    // batch conversion running: no period check, no success notices
    bool YOMI_TEST_FLG = false;  // start-up read test running: the change check does nothing
    bool BUSY_HELD = false;      // the save lock is held by this window
    bool ZERO_PRINT = false;     // settings the recalculation reads
    bool RIEKI_MODE = false;

    // ---- totals of the last recalculation
    Money SUM_GOUKEI, SUM_KAZEI, SUM_ZEI, SUM_ZEINUKI, SUM_GENKA;
    KeisanResult lastKeisan;  // texts of the status panels as well

    // ---- values kept by the window's module
    qint64 KAISI_DATE = 0;  // fiscal-year start, day number
    QString NEW_KCODE;      // code given by the last customer registration
    store::DataRec DataRec;    // header of the slip last read
    store::DataRec DataRec2;   // stored header read by the change check
    store::SeqRec SeqRec2;     // stored line read by the change check
    store::KyakuRec KyakuRec;  // customer last read
    StoredRows STORED;         // the shown slip's rows as last loaded or saved
    qint64 RESERVED_NUM = 0;   // number reserved for the shown new slip when a save had to change it

    // ---- derived values
    // 0 外税, 1 内税, 2 非課税 as the save writes it: UTIZEI, else HIKAZEI, else 0.
    int zeisyori() const { return UTIZEI ? 1 : (HIKAZEI ? 2 : 0); }
    // Checks exactly one tax mode button: 1 UTIZEI, 2 HIKAZEI, anything else SOTOZEI.
    void setZeisyori(int mode);
    // The mail address to store: empty while the box shows the placeholder.
    QString mailValue() const { return MAIL == kMailPlaceholder ? QString() : MAIL; }
    // The box text for a stored address: the placeholder when empty.
    void setMail(const QString& stored) { MAIL = stored.isEmpty() ? kMailPlaceholder : stored; }
    bool ikkatu() const { return IKKATU == 1; }
};

// What a command needs from the window besides its data. Every hook may stay empty.
struct SlipHooks {
    std::function<void()> refresh;            // copy SlipData into the controls and repaint
    std::function<void()> focusName1;         // focus the customer name box
    std::function<bool()> windowShown;        // whether the main window is visible (default: yes)
    std::function<void()> scrollGridTop;      // scroll the grid to its first row
    std::function<int()> blankRowCount;       // grid height / default row height + 10 (default 31)
    std::function<void()> beep;
    std::function<void(bool)> busyCursor;     // hourglass while waiting for the save lock
    std::function<void()> closeSalesList;     // hide the sales list when it exists
    std::function<void()> reloadSalesList;    // QDATA_ITIRAN of the sales list when it exists
    std::function<void()> closeHistoryWindow;  // hide the customer history when it exists
    std::function<void()> reloadCustomerList;  // customer list: QKYAKU_ITIRAN(""), FRESIZE, repaint
    std::function<void()> digitOverflow;      // "桁オーバーです。" handling of the recalculation
    std::function<void()> pumpMessages;       // between the slips of the read test
};

// Where a command works: the connection, the slip, the folders and the window's hooks.
struct SlipContext {
    store::SqlGateway* gw = nullptr;  // the main window's gateway (tag empty)
    SlipData* data = nullptr;
    QString databaseFolder;  // folder of the database file: save lock, KOKYAKU_NOTFY
    QString settingsFolder;  // folder of the program's settings
    SlipHooks hooks;
    // Save-lock waiting: further attempts and the pause between them (tests shorten them).
    int lockRetries = 344;
    int lockPauseMs = 34;
    // How long a save waits for another installation's write to end (tests shorten it).
    int writeWaitMs = store::kWriteWaitMs;

    SlipData& d() const { return *data; }
    store::SqlGateway& g() const { return *gw; }
    // The database lies on a shared folder (its folder is not the settings folder).
    bool sharedDatabase() const;
    void refresh() const {
        if (hooks.refresh) hooks.refresh();
    }
    void beep() const {
        if (hooks.beep) hooks.beep();
    }
    void focusName1() const {
        if (hooks.focusName1) hooks.focusName1();
    }
    bool windowShown() const { return hooks.windowShown ? hooks.windowShown() : true; }
};

// One write transaction that says nothing: "BEGIN IMMEDIATE TRANSACTION" at construction and
// a checked "COMMIT", neither shown through the gateway, so that no message box ever waits
// while this installation holds the database's write lock (or the save lock around it). The
// caller reports a failure after the rollback, with failureCause() after its messages. The
// destructor rolls back whatever was not committed.
class QuietTransaction {
public:
    // Begins, waiting up to `waitMs` for another installation's write to end.
    explicit QuietTransaction(store::Database& db, int waitMs = store::kWriteWaitMs);
    ~QuietTransaction();
    QuietTransaction(const QuietTransaction&) = delete;
    QuietTransaction& operator=(const QuietTransaction&) = delete;

    // Whether BEGIN succeeded and the transaction is still open.
    bool active() const { return began_ && !done_; }
    // COMMIT; on failure the transaction is rolled back and false returned.
    bool commit();
    void rollback();
    // Why BEGIN or COMMIT failed, in plain words (store::waitFailureCause as it stood then):
    // another installation's write that outlasted the wait, or a cause outside the program;
    // else why the last statement that failed inside the transaction did (a read-only folder,
    // a full disk, another installation's write: store::failureCauseOf). Empty while nothing
    // failed, so a save that waited and then went through names nothing.
    QString failureCause() const;

private:
    store::Database& db_;
    int waitMs_;
    bool began_ = false;
    bool done_ = false;
    QString cause_;
    quint64 failuresAtBegin_ = 0;
    // Notices asked for inside the transaction are shown once it has ended.
    std::optional<dialogs::HeldNotices> held_;
};

// Last row of the grid holding anything in columns 1 and up; 0 when none (END_GYO).
int END_GYO(const StringGrid& grid);

// Runs the slip arithmetic on SG1 with the slip's tax and rounding modes and keeps the
// totals in the data (Keisan of the slip window).
void runKeisan(const SlipContext& c);

}  // namespace slip
