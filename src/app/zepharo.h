#pragma once
// The main window: the slip window and the frame of the program. Its creation runs the
// whole start-up; its first activation ends the program when start-up failed; closing asks
// before anything is lost; destruction removes only the locks this process holds.
#include <QMainWindow>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/money.h"
#include "platform/page_store.h"
#include "platform/picture.h"
#include "slip/settings_files.h"
#include "slip/slip_data.h"
#include "store/database.h"
#include "store/gateway.h"
#include "store/schema.h"

class PreparingWindow;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;
class QFrame;
class QWidget;
class SalesListLauncher;
class TFBUHIN;
class TF50ON;
class TFKENSAKU;
class TFKOKYAKU;
class TNYUKIN;
class TMOTO;
class TSEQ;
namespace slip {
struct KokyakuPickTarget;
}
class TSYUUKEI2;
class TSYUUKEI;
class TFRIREKI;
class SlipGrid;
class StringGrid;
class TCenterEdit;
class TSaNumEdit;
class UsedMarker;

class TZEPHARO : public QMainWindow {
    Q_OBJECT
public:
    // `programFolder` is the folder of the program file, which is the settings folder unless
    // USE_ixi_PATH.ixi there names another.
    explicit TZEPHARO(const QString& programFolder, QWidget* parent = nullptr);
    ~TZEPHARO() override;

    // Windows major and minor version; on Linux the check always passes unless a test
    // injects another answer.
    static std::function<std::pair<int, int>()> GET_OS_VERSION;
    // Whether the database library is usable (a test may inject a failure).
    static std::function<bool()> LIBRARY_CHECK;

    // Helpers shared with every other window.
    store::Database* DB_CALL() { return &DB_OBJ; }
    QString CALL_DB_PATH() const { return DB_PATH; }
    QString CALL_MYDOC_PATH() const { return MYDOC_PATH; }
    // The folder of the program file (the settings folder unless it was moved elsewhere).
    QString programFolder() const { return programFolder_; }
    bool Q_DB_NIL() { return DB_OBJ.Q_DB_NIL(); }
    QString INI_IN(const QString& file, const QString& key) const;
    QString INI_IN_KIDOU_PATH(const QString& file, const QString& key) const;
    store::SqlGateway& gateway() { return gw_; }
    // The folder of the database in use, with a trailing slash.
    QString databaseFolder() const;

    void FormCreate();
    void FormActivate();
    // Returns false when the close is cancelled.
    bool FormClose();
    void FormDestroy();

    // Whether the first activation ended the program (start-up failed).
    bool terminated() const { return terminated_; }
    // Runs when the user's close went through its questions: the program ends there.
    std::function<void()> closed;

    // State of the main window.
    bool KIDOU_FLG = false;
    bool END_FLG = false;
    bool SYOKAI_FLG = false;
    bool USED_FLG = false;
    bool YOMI_TEST_FLG = false;
    bool EDIT_FLG = false;
    bool SINKI_FLG = false;
    bool HENKAN_MODE = false;
    bool RIEKI_MODE = false;
    bool ZERO_PRINT = false;
    bool RUI_MODE = false;
    bool KAISI_NG = false;
    int HASUU_MODE = 0;
    store::Counters counters;
    // Totals of the last recalculation; printing and saving read these.
    Money SUM_GOUKEI, SUM_KAZEI, SUM_ZEI, SUM_ZEINUKI, SUM_GENKA;
    // Recomputes the slip from the grid and shows the totals.
    void Keisan();
    void markup(bool allRows);

    // Screen customisation.
    static std::function<std::optional<int>(int initial)> chooseColour;  // colour dialog; nullopt on Cancel
    void SpeedButton2Click();   // ﾌｫｰｶｽ色
    void SpeedButton15Click();  // ｸﾞﾘｯﾄﾞ色
    void SpeedButton17Click();  // 文字色
    void SpeedButton22Click();  // slip grid widths to the defaults
    void SpeedButton24Click();  // parts grid widths to the defaults
    void saveWidthPreset(int setting);  // N25Click, N26Click
    void loadWidthPreset(int setting);  // N27Click, N28Click
    void changeFontSize(int step);      // N57Click (+1), N58Click (-1)
    // The name field's width: up to 5 pixels before the honorific box (300 at the default size).
    int nameWidth() const;
    void FONT_SIZE(int size);
    void FRESIZE();
    void applyGridColours();
    void wireCustomisation();
    void digitOverflow();
    void showTotals(const struct KeisanResult& r);
    // The slips' logo: read beside the start, or after a settings register, and taken when a
    // slip first needs it, so that a costly file holds up no window.
    void readLogo(const QString& path);
    Picture logo() const;  // waits, with the wait cursor, for a reading not yet done
    mutable Picture LOGO_PIC;
    mutable std::unique_ptr<PendingPicture> logoReading_;
    QTimer* logoReaped_ = nullptr;  // ends a finished reader's process before the logo is needed

    // Controls of the slip window.
    QCheckBox *NOUHIN = nullptr, *SEIKYUU = nullptr, *JURYOU = nullptr, *HIKAE = nullptr, *HATYUU = nullptr,
              *IRAI = nullptr;
    QCheckBox* NIGOU = nullptr;       // 様式２号
    QCheckBox* DATE_CHECK = nullptr;  // 日付なし
    QCheckBox* A5 = nullptr;          // A5 paper for the slip sets
    QGroupBox* PRN_S = nullptr;       // 伝票行数
    QList<QRadioButton*> PRN_S_items;  // ５行, ７行, 24行, 36行
    int PRN_S_index() const;
    void setPRN_S_index(int i);
    QCheckBox* Sunpou = nullptr;
    QComboBox* KEISYOU = nullptr;
    QComboBox* Tanto = nullptr;
    TCenterEdit* KCODE = nullptr;
    QComboBox* NameX = nullptr;
    QLineEdit* NAME1 = nullptr;
    QLineEdit *NAME2 = nullptr, *FURI = nullptr, *YUBIN = nullptr, *ADD1 = nullptr, *ADD2 = nullptr, *KTANTO = nullptr,
              *Tel = nullptr, *FAX = nullptr, *MAIL = nullptr;
    QRadioButton *SOTOZEI = nullptr, *UTIZEI = nullptr, *HIKAZEI = nullptr;
    QComboBox* IKKATU = nullptr;
    QComboBox* ComboBox1 = nullptr;  // rounding
    TCenterEdit* SIMEBI = nullptr;
    TSaNumEdit *KZAN = nullptr, *SZAN = nullptr;
    TCenterEdit* KAISIBI = nullptr;
    QLineEdit* OLD_NUM = nullptr;
    TSaNumEdit* KAKERITU = nullptr;  // markup rate, up to three integer digits
    TSaNumEdit* MARUME = nullptr;    // rounding digit 0 to 9, or empty
    QLabel* Label7 = nullptr;
    QLineEdit* TOTALKIN = nullptr;
    QLineEdit* Bangou = nullptr;
    QFrame* EditP3 = nullptr;
    QDateEdit* DTP1 = nullptr;
    QDateEdit* DTP5 = nullptr;
    QLabel* MSG2 = nullptr;
    QTimer* Timer1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QList<QLabel*> statusPanels;  // panels 0..5
    StringGrid* SG1 = nullptr;
    QWidget* sg1View = nullptr;
    SlipGrid* slipGrid = nullptr;
    QWidget* sg1Holder = nullptr;
    QWidget* P2 = nullptr;  // bottom bar with the function keys

    // Commands of the slip window.
    QToolBar* ToolBar1 = nullptr;
    QMap<QString, QToolButton*> speedButtons;  // by control name, "SpeedButton4" ...
    QToolButton* speedButton(const QString& name) const { return speedButtons.value(name); }
    QList<QAction*> MainMenu1;                 // hidden items carrying the shortcuts, in menu order
    QAction* menuItem(const QString& name) const;
    QList<QLabel*> fkeyBar;                    // StaticText7 .. StaticText18
    QMenu* PopupMenu13 = nullptr;
    QMenu* PopupMenu3 = nullptr;
    int FKEY_SLOT = 0;
    Qt::KeyboardModifiers LAST_SHIFT;
    bool PRN_CANCEL = false;
    bool RYOSYUU_PREV = false;
    bool FUUTOU_PREV = false;
    // The focus colour "[色]=" as a Windows colour value.
    int focusColour = 65535;

    void SpeedButton6Click();   // 印刷
    void SpeedButton16Click();  // 領収証
    void SpeedButton30Click();  // ﾌﾟﾚﾋﾞｭｰ
    void SpeedButton26Click();  // 説明
    void SpeedButton28Click();  // WWW
    void MENU_ITEM(int slot, int key);
    void N23Click();     // list registration: 追加
    void Delete1Click();  // list registration: 削除
    void fkeyClick(int slot);
    void focusCommand();
    // Home (row 1, column 2) or End (last row, column 8) of the grid, from any control.
    void gridHomeEnd(bool home);
    // The web page the WWW command opens: a constant of the program.
    static const char* const kWebSite;
    // Opening a document or page; tests replace it.
    static std::function<bool(const QUrl&)> openUrl;

    // Printing of the slip layouts; each is empty until its layout exists.
    std::function<void()> PRINTA4, PRINT7, PRINT24, PRINT36, PRINT_RYOSYUU, PRINT_RYOSYUU_S;
    std::function<void(StringGrid*)> PRINT_SEQ;
    // Preview twins: they draw into the window's page store and clear PRN_CANCEL when the
    // printer dialog was confirmed.
    std::function<void()> PP_PRINTA4, PP_PRINT7, PP_PRINT24, PP_PRINT36;
    std::function<void(StringGrid*)> PP_PRINT_SEQ;
    std::function<void()> showPreview;  // creates TPREV, shows it modally and releases it
    TPrintPreview PP1;  // the window's page store for previews
    int PREV_PAGE = 1;
    double PREV_ZOOM = 0.75;
    // The slip printed from the preview window: the layout chosen as by 印刷, without its
    // offer of form No. 2.
    void printSlipFromPreview();
    int LAST_GYO = 0;   // last used row, fixed by ENDHANTEI before printing
    // The slip as the layouts print it, read from the controls and the last totals.
    struct SlipPrintData slipPrintData() const;
    void wirePrinting();
    void wireReceipts();
    void wireEnvelopes();
    std::function<void()> FUUTOU, FUUTOU3;  // standard and 長形3号 envelopes
    QString TADASIGAKI;  // the last receipt proviso, kept for the session only
    void wireGrid();
    void routeWindowEvents();
    void setUpSlipGrid();
    std::function<bool()> SYOKEI_MAKE;
    std::function<bool()> RUI_CHK;  // the slip's lines are grouped by category
    StringGrid* SGD = nullptr;
    std::function<int()> lastUsedRow;    // SG_GYOKAZU
    std::function<void()> ENDHANTEI;
    std::function<void()> rowInsert, rowDelete, markupCurrentRow;
    std::function<bool()> gridEditorVisible;

    // The slip as the storage commands see it; copied from and back into the controls
    // around every command.
    slip::SlipData slipData;
    slip::SlipContext slipCtx;
    void toSlipData();
    void fromSlipData();
    // Runs a storage command on the shown slip; returns its result.
    bool runSlip(const std::function<bool(slip::SlipContext&)>& command);
    void wireStorage();
    void wireSideWindows();
    std::unique_ptr<SalesListLauncher> salesList;  // FURIAGE
    QPointer<TFKOKYAKU> FKOKYAKU;                  // customer list, created on first use
    QPointer<TF50ON> F50ON;                        // 50-sound index, created on first use
    TFKOKYAKU* customerList();                     // created and shown when missing, shown when hidden
    void SpeedButton25Click();                     // 顧客 (also NAME1's double click)
    void SpeedButton38Click();                     // 50音
    // Work windows of payments and the ledger: created anew at each press, shown in place of
    // the slip window, which comes back when they close.
    QPointer<TNYUKIN> NYUKIN;
    QPointer<TMOTO> MOTO;
    void SpeedButton29Click();  // 入金
    void SpeedButton14Click();  // 元帳
    void wireReceivables();
    void openWorkWindow(QWidget* w);
    // The customer list's pick targets, menus and ledger hooks for these windows.
    void addReceivablesLinks(TFKOKYAKU* list);
    // The work windows go before the connection they use.
    void deleteWorkWindows();
    // 請求: a new statement window shown in place of this one.
    QPointer<TSEQ> SEQ;
    void SpeedButton111Click();
    void wireStatements();
    slip::KokyakuPickTarget statementPickTarget();  // the customer list's pick into TSEQ
    QToolButton* headerButton(const QString& name) const { return speedButtons.value(name); }
    // Work windows of the aggregation: shown in place of the slip window.
    void wireReports();
    QPointer<TSYUUKEI2> SYUUKEI2;  // 集計, the window made last
    void SpeedButton19Click();     // 集計
    QPointer<TSYUUKEI> SYUUKEI;    // 年間, the window made last
    void SpeedButton13Click();     // 年間
    // What every work window's button does first: the customer list hidden, the sales list,
    // the customer history and the item search closed.
    void leaveForWorkWindow();
    QPointer<TFRIREKI> FRIREKI;    // customer history, created on first use
    QPointer<TFKENSAKU> FKENSAKU;  // item search, created on first use
    void SpeedButton31Click();     // 顧客履歴
    void openItemSearch();         // Alt in the grid's text editor on 品名 or 形状・寸法
    // Hides both windows; run before a work window, the settings or the conversion opens.
    void closeHistoryAndSearch();

    // Hooks for the commands that other parts of the program provide; empty until they
    // exist, so calling them does nothing.
    std::function<void()> openSettingsWindow;       // 設定
    void SpeedButton1Click();                       // 設定: the settings window, then its settings taken over
    QPointer<TFBUHIN> FBUHIN;                       // parts window, created on first use
    void SpeedButton23Click();                      // 部品
    void SpeedButton3Click();                       // 変換: the conversion window, modal, the slip window hidden
    void forgetParts();                             // the parts window closed and forgotten
    bool closePartsForExit();                       // its list saved before the exit; false stops the exit
    void wireAdmin();
    std::function<bool()> checkChangedSlip;         // leaving the slip: change check and save offer
    std::function<bool()> saveSlip;                 // 伝票登録; false when refused or failed
    std::function<void()> blankSlip;                // 白紙

    // No tool-bar menu: the right button belongs to the tool buttons' second commands.
    QMenu* createPopupMenu() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildUi();
    void buildHeader(QWidget* central);
    void buildHeaderButtons(QWidget* header);
    void buildToolBar();
    void buildMainMenu();
    void buildFunctionKeyBar(QWidget* bar);
    void buildPopupMenus();
    void wireHeaderFields();
    void blankSlipAsked();
    void enterMail();
    void leaveMail();
    void updateMailColour();
    bool handleFormKey(QKeyEvent* e);
    enum class SlipRun { Print, Preview, PrintWithoutOffer };
    void runSlipLayout(SlipRun run);
    void stop() { END_FLG = true; }
    bool openDatabase();
    // The lookup indexes a book lacks, built with the preparing window showing their progress.
    void buildLookupIndexes(PreparingWindow& preparing);
    // Moves NETWORK.ixi into BACKUP/ under a dated name; the path used, empty when there was none.
    QString setAsideNetworkFile();
    bool probeTables(int& result);
    bool checkBusinessTables(bool& newDatabase);
    void readPrintSettings();
    void readLists();
    void readWindowSettings();
    void applyStartupColumnWidths();
    slipfiles::Set2Settings collectSet2() const;
    slipfiles::SeikyuuSettings collectSeikyuu() const;
    bool writeCloseFiles();
    void runReadTest();
    void showNetworkNotice();
    void backupDatabase();

    QString programFolder_;
    QString MYDOC_PATH;
    QString DB_PATH;
    store::Database DB_OBJ;
    store::SqlGateway gw_;
    std::unique_ptr<UsedMarker> used_;
    // Start-up's window while it waits or builds; it leaves once the main window is shown.
    QPointer<PreparingWindow> preparing_;
    bool terminated_ = false;
    bool sharedDb_ = false;
    bool fitting_ = false;
    bool closing_ = false;
    bool destroyed_ = false;
    QString overflowTold_;  // the overflowing lines last told about
};

// The program-wide reference to the main window.
extern TZEPHARO* ZEPHARO;
