#pragma once
// 年間集計 (TSYUUKEI): the work window of the annual receivables table. It recomputes the
// table, sorts it, jumps to a month, searches it, steps to earlier fiscal years, prints or
// previews the 売掛管理表 for three months and closes the fiscal year.
//
// The window is thin: the table lives in annual.h, the update in annual_update.h and the
// report in annual_report.h.
#include <QDate>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/page_store.h"
#include "reports/annual_report.h"

class GridView;
class QAction;
class QButtonGroup;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QProgressBar;
class QRadioButton;
class QStatusBar;
class QToolButton;
class StringGrid;
namespace preview {
class SenderRegistration;
}
namespace store {
class Database;
}

class TSYUUKEI : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        store::Database* db = nullptr;  // DB_CALL
        QString settingsFolder;         // CALL_MYDOC_PATH
        QString databaseFolder;         // folder of CALL_DB_PATH (the save lock)
        QFont gridFont;                 // font of the slip grid
        int rowHeight = 0;              // default row height of the slip grid
        std::function<void()> showMainWindow;  // on close
        std::function<void()> fiftyIndex;      // 50音
        std::function<QDate()> today;          // the date of the update's mid-term question
        QRect workArea;  // empty: the primary screen's
    };

    explicit TSYUUKEI(Setup setup, QWidget* parent = nullptr);
    ~TSYUUKEI() override;

    // ---- controls -----------------------------------------------------------------------
    QToolButton *SpeedButton4 = nullptr, *SpeedButton19 = nullptr, *SpeedButton60 = nullptr, *SpeedButton7 = nullptr,
                *SpeedButton10 = nullptr, *SpeedButton61 = nullptr, *SpeedButton13 = nullptr, *SpeedButton16 = nullptr,
                *SpeedButton17 = nullptr, *SpeedButton2 = nullptr;
    QToolButton *SpeedButton8 = nullptr, *SpeedButton9 = nullptr, *SpeedButton11 = nullptr;
    QList<QToolButton*> monthButtons;  // "1" … "12"
    QToolButton *SpeedButton5 = nullptr, *SpeedButton6 = nullptr;  // year −1, +1
    QLineEdit *BEGIN_TXT = nullptr, *END_TXT = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton* SpeedButton62 = nullptr;
    StringGrid* SG1 = nullptr;
    GridView* SG1View = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QLabel* YAJIP = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QList<QLabel*> statusPanels;
    QProgressBar* progress = nullptr;
    QFrame* Panel1 = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QList<QRadioButton*> RadioItems;
    QButtonGroup* radioGroup = nullptr;
    QToolButton *SpeedButton14 = nullptr, *SpeedButton15 = nullptr;
    TPrintPreview PP1;

    // ---- state --------------------------------------------------------------------------
    QDate DTP_BEGIN, DTP_END;
    int NENDO_OFFSET = 0;
    QString NENDO_PREFIX;
    int NEXT_GYO = 2;
    int SERCH_COL = -2;
    bool FIRST_ACT = true;
    bool RESIZE_BUSY = false;
    bool previewMode = false;
    int F = 1;
    int PREV_PAGE = 1;
    double PREV_ZOOM = 0.75;
    bool PRN_CANCEL = false;

    // ---- operations ---------------------------------------------------------------------
    void SpeedButton2Click();   // F5集計
    void SpeedButton8Click();   // 金額順
    void SpeedButton9Click();   // あいう順
    void SpeedButton11Click();  // コード順
    void TUKI_SERC(const QString& caption);
    void Edit1Search();         // Enter in the search box
    void SpeedButton62Click();  // 次を検索
    void SpeedButton5Click();   // 年度 −1
    void SpeedButton6Click();   // 年度 +1
    void SpeedButton19Click();  // 更新
    void SpeedButton13Click();  // 印刷: the month panel
    void SpeedButton16Click();  // ﾌﾟﾚﾋﾞｭｰ: the month panel
    void SpeedButton14Click();  // 印刷開始 / ﾌﾟﾚﾋﾞｭｰ
    void INSATU();
    void FRESIZE();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void FormCreate();
    void buildUi();
    void FormActivate();
    void afterSort();
    void emptyForYear();
    void showYear(bool earlier);
    void goTo(int col, int row);
    void SG1DrawCell(QPainter& p, const QRect& rect, int col, int row, int state);
    void SG1KeyDown(int& key);
    QRect workArea() const;
    annual::AnnualReportInput reportInput();
    void placeYearAndSearch();

    QLabel* karaLabel_ = nullptr;
    QLabel* searchLabel_ = nullptr;

    Setup setup_;
    std::unique_ptr<preview::SenderRegistration> sender_;
};
