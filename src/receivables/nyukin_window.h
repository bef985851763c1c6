#pragma once
// TNYUKIN, the payment window (caption "入金"): a work window shown in place of the slip
// window. Payments are entered row by row in the payment grid, saved, deleted, loaded for a
// period, totalled per class, searched and printed as the payment list. A thin window over
// payment_store (the commands), payment_grid (the grid and its editors), payment_report
// (the list) and window_files (its files).
#include <QFont>
#include <QList>
#include <QMap>
#include <QMainWindow>
#include <QRect>
#include <functional>
#include <memory>

#include "controls/fit_width.h"
#include "platform/page_store.h"
#include "receivables/payment_report.h"
#include "receivables/payment_store.h"
#include "store/gateway.h"

class PaymentGrid;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QToolButton;
namespace preview {
class SenderRegistration;
}

class TNYUKIN : public QMainWindow {
    Q_OBJECT
public:
    // What the window takes from the slip window and asks of the other windows.
    struct Links {
        store::Database* db = nullptr;  // DB_CALL
        QString settingsFolder;         // CALL_MYDOC_PATH
        QString databaseFolder;         // folder of CALL_DB_PATH: the save lock
        QFont gridFont;                 // the slip grid's font and row height
        int rowHeight = 20;
        int nameFontSize = 0;           // the slip window's NAME1 (0: as built)
        int datePickerWidth = 0;        // the slip window's date picker (0: as built)
        std::function<QRect()> mainGeometry;      // the slip window, for the first activation
        std::function<void()> showMainWindow;     // closing shows the slip window again
        std::function<void()> hideCustomerList;
        std::function<void()> customerList;       // 顧客: created, shown or brought forward
        std::function<bool()> customerListForNote;  // the note column's rule; true: the editor opens
        std::function<void()> customerListFromEditor;  // double click in code or name
        std::function<void()> fiftyIndex;          // 50音
    };

    explicit TNYUKIN(Links links, QWidget* parent = nullptr);
    ~TNYUKIN() override;

    // The work area the window keeps inside; tests may replace it.
    static std::function<QRect()> workArea;

    // ---- controls
    QDateEdit* DTP1 = nullptr;
    QDateEdit* DTP2 = nullptr;
    QToolButton* SpeedButton16 = nullptr;  // 集　計
    QLineEdit* G_SERCH = nullptr;
    QToolButton* SpeedButton22 = nullptr;  // 次を検索
    PaymentGrid* grid = nullptr;
    StringGrid* SG1 = nullptr;
    QList<QLabel*> Panel1;                 // the bottom bar, "1 閉じる" … "12 登録"
    QList<QLabel*> statusPanels;
    QMap<QString, QToolButton*> toolButtons;  // by caption
    QMenu* PopupMenu1 = nullptr;           // the editors' menu
    QMenu* ClassMenu = nullptr;            // the class box's menu
    QList<QAction*> MainMenu1;             // hidden items with the function keys

    // ---- state
    receivables::PaymentContext ctx;
    store::SqlGateway gw;
    TPrintPreview PP1;
    int PREV_PAGE = 1;
    double PREV_ZOOM = 0.75;
    bool PRN_CANCEL = false;
    bool creating() const { return creating_; }

    // ---- commands
    void QITIRAN_ALL();          // 4 読込み
    void SpeedButton16Click();   // 集　計
    void HAKUSI_ASKED();         // 白紙
    void QTOUROKU();             // 12 登録
    void StaticText15Click();    // 9 行削除
    void rowInsert();            // 8 行挿入
    void copyFromAbove();        // 5上段ｺﾋﾟｰ
    void topRow();               // 最上行
    void bottomRow();            // 最下行
    void singleCustomer();       // データ抽出　（単一顧客）
    void sortByClass();          // 入金分類別ソート
    void search();               // Enter in G_SERCH
    void searchNext();           // 次を検索します。
    void addClass();             // 入金分類の登録
    void removeClass();          // 入金分類の削除
    void preview();              // ﾌﾟﾚﾋﾞｭｰ
    void INSATU();               // 印刷
    // A customer picked in the customer list.
    void pickCustomer(const QString& code, const QString& name);
    // The report's input from the grid and the period.
    receivables::PaymentListInput listInput() const;

    void HAKUSI();
    void FormActivate();
    void FRESIZE();
    void fitWidth();
    QStringList classes() const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildUi();
    void buildMenus();
    void placePeriod();
    int gridRows() const;
    void say(const QString& m);

    Links links_;
    QWidget* central_ = nullptr;
    QWidget* bottomBar_ = nullptr;
    QLabel* periodLabel_ = nullptr;  // から
    bool creating_ = true;
    bool resizing_ = false;
    bool fittingWidth_ = false;
    fitwidth::GridColumns columnFit_;
    std::unique_ptr<preview::SenderRegistration> sender_;
};
