#pragma once
// The main window: the slip window and the frame of the program. Its creation runs the
// whole start-up; its first activation ends the program when start-up failed; closing asks
// before anything is lost; destruction removes only the locks this process holds.
#include <QMainWindow>
#include <QPixmap>
#include <functional>
#include <memory>
#include <utility>

#include "store/database.h"
#include "store/gateway.h"
#include "store/schema.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QStatusBar;
class QTimer;
class QFrame;
class QWidget;
class StringGrid;
class UsedMarker;

class TZEPHARO : public QMainWindow {
    Q_OBJECT
public:
    // `programFolder` is the folder of the program file, which is the settings folder.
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

    // State of the main window.
    bool KIDOU_FLG = false;
    bool END_FLG = false;
    bool SYOKAI_FLG = false;
    bool USED_FLG = false;
    bool BUSY_HELD = false;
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
    QPixmap LOGO_PIC;

    // Controls of the slip window used by start-up and shut-down.
    QCheckBox *NOUHIN = nullptr, *SEIKYUU = nullptr, *JURYOU = nullptr, *HIKAE = nullptr, *HATYUU = nullptr,
              *IRAI = nullptr;
    QCheckBox* Sunpou = nullptr;
    QComboBox* KEISYOU = nullptr;
    QComboBox* Tanto = nullptr;
    QLineEdit* NAME1 = nullptr;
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

    // Hooks for the commands that other parts of the program provide; empty until they
    // exist, so calling them does nothing.
    std::function<void()> openSettingsWindow;       // 設定
    std::function<bool()> checkChangedSlip;         // changed-slip check before leaving a slip
    std::function<bool()> saveSlip;                 // 伝票登録; false when refused or failed
    std::function<bool(int position)> readTestStep; // shows slip n of the read test; false on a read error
    std::function<void()> blankSlip;                // 白紙

protected:
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void buildUi();
    void stop() { END_FLG = true; }
    bool openDatabase();
    bool probeTables(int& result);
    bool checkBusinessTables(bool& newDatabase);
    void readPrintSettings();
    void readLists();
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
    bool terminated_ = false;
    bool closing_ = false;
    bool destroyed_ = false;
};

// The program-wide reference to the main window.
extern TZEPHARO* ZEPHARO;
