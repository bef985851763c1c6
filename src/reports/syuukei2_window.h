#pragma once
// 集計 (TSYUUKEI2): the work window of the sales lists. The user picks a date range and shows
// the sales list, the per-person list or the item totals, sorts the lines, narrows the sales
// list to one customer through the customer list, and prints or previews what is shown.
//
// The window is thin: the lists, the item totals, the sorts and the files live in
// sales_lists.h, the reports in sales_reports.h.
#include <QColor>
#include <QDate>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/page_store.h"
#include "reports/sales_lists.h"
#include "reports/sales_reports.h"

class GridView;
class QButtonGroup;
class QDateEdit;
class QLabel;
class QMenu;
class QAction;
class QPainter;
class QStatusBar;
class QToolButton;
class StringGrid;
class QTimer;
namespace preview {
class SenderRegistration;
}
namespace store {
class Database;
}

class TSYUUKEI2 : public QWidget {
    Q_OBJECT
public:
    // What the window takes from the main window and the program.
    struct Setup {
        store::Database* db = nullptr;  // DB_CALL
        QString settingsFolder;         // CALL_MYDOC_PATH
        QFont gridFont;                 // font of the slip grid
        int rowHeight = 0;              // default row height of the slip grid (0: the grid's own)
        std::function<QStringList()> slipTitles;  // titles of the slip grid's columns 0 to 11
        std::function<bool()> sunpou;             // the slip window's 形状・寸法 box
        int numberDecimals = 2;                   // decimals of the slip window's numeric editor
        QList<QColor> textColours;                // "[文字1]=" … "[文字11]=" (index 1 to 11)
        QColor fixedTextColour = QColor(255, 255, 255);  // "[固定Font]="
        std::function<void()> showMainWindow;     // on close
        std::function<void()> hideCustomerList;   // on close and destruction
        std::function<void()> customerList;       // 顧客
        std::function<void()> fiftyIndex;         // 50音
        QRect workArea;  // the screen's work area; empty: the primary screen's
        // Lines read in each slice of a list's fill; 0 reads by time. Tests give a count, so
        // that a fill takes several slices however fast the machine is.
        int fillSliceLines = 0;
    };

    explicit TSYUUKEI2(Setup setup, QWidget* parent = nullptr);
    ~TSYUUKEI2() override;

    // ---- controls -----------------------------------------------------------------------
    QToolButton *SpeedButton4 = nullptr, *SpeedButton6 = nullptr, *SpeedButton3 = nullptr, *SpeedButton5 = nullptr,
                *SpeedButton15 = nullptr, *SpeedButton1 = nullptr, *SpeedButton12 = nullptr;
    QDateEdit *DTP1 = nullptr, *DTP2 = nullptr;
    QToolButton *URI_BTN = nullptr, *TAN_BTN = nullptr, *HIN_BTN = nullptr;
    StringGrid* SG1 = nullptr;
    GridView* SG1View = nullptr;
    StringGrid* SGH = nullptr;
    GridView* SGHView = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction *N1 = nullptr, *N3 = nullptr, *N2 = nullptr;
    QLabel* YAJIP = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QList<QLabel*> statusPanels;
    TPrintPreview PP1;

    // ---- state --------------------------------------------------------------------------
    bool KIDOU_FLG = true;
    int LIST_MODE = 255;
    QString DRAW_MODE;
    QString URI_CELL_W, TAN_CELL_W, HIN_CELL_W;
    bool URI_CELL_FLG = false, TAN_CELL_FLG = false, HIN_CELL_FLG = false;
    bool RESIZE_BUSY = false;
    int PREV_PAGE = 1;
    double PREV_ZOOM = 0.75;
    bool PRN_CANCEL = false;

    // ---- operations ---------------------------------------------------------------------
    void URI_ITIRAN(const QString& modeText);
    void SYUUKEI_CALL(const QString& code);
    void URI_BTNClick();
    void TAN_BTNClick();
    void HIN_BTNClick();
    void SpeedButton6Click();   // 印刷
    void SpeedButton15Click();  // ﾌﾟﾚﾋﾞｭｰ
    void SpeedButton3Click();   // 最上行
    void SpeedButton5Click();   // 最下行
    void sortClick(sales::SortKind kind);
    void URIAGE_INSATU();
    void HIN_INSATU();
    void FRESIZE();
    void FormActivate();
    // The grid on screen (SG1, or SGH while the item totals show).
    GridView* shownGridView() const;
    const sales::LoadResult& lastLoad() const { return lastLoad_; }
    // Whether a list is still being read into SG1.
    bool filling() const { return fill_ != nullptr; }
    // Reads the rest of the list being filled at once (printing, sorting and the last row
    // need all of it).
    void finishFill();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate();
    void buildUi();
    void rememberWidths();
    void fitToColumns(int extraNarrow);
    sales::TitleSource titles() const;
    sales::ReportInput reportInput(bool items);
    void drawCell(bool items, QPainter& p, const QRect& rect, int col, int row, int state);
    void keyDown(bool items, int& key);
    void fillStep();
    void fillDone();
    void cancelFill();
    void releaseLists();
    void restoreWidths();
    QRect workArea() const;
    int frameWidth() const;

    Setup setup_;
    sales::LoadResult lastLoad_;
    // The list being read, a slice at a time from the message loop.
    std::unique_ptr<sales::ListFill> fill_;
    QTimer* fillTimer_ = nullptr;
    bool rangeChangedDuringFill_ = false;
    // The last complete lines of all customers and their range: the per-person list of the
    // same range is made from them.
    std::shared_ptr<const sales::LineRows> allLines_;
    sales::LoadRange allLinesRange_;
    std::unique_ptr<preview::SenderRegistration> sender_;
    QButtonGroup* listButtons_ = nullptr;
};
