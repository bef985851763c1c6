#pragma once
// TMOTO, the customer ledger window (caption "売掛元帳"): a work window shown in place of the
// slip window. It shows the ledger of one customer and one fiscal year (ledger.h), moves back
// to archived years, prints and previews the ledger report (ledger_report.h) for the year or
// one month, and prints the ledgers of every customer marked in the customer list in one run.
// It writes nothing to the database.
#include <QDate>
#include <QFont>
#include <QMainWindow>
#include <QMap>
#include <functional>
#include <memory>

#include "controls/fit_width.h"
#include "platform/page_store.h"
#include "receivables/ledger.h"
#include "receivables/ledger_report.h"
#include "store/gateway.h"

class GridView;
class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QLabel;
class QPainter;
class QToolButton;
class StringGrid;
class TFKOKYAKU;
namespace preview {
class SenderRegistration;
}

class TMOTO : public QMainWindow {
    Q_OBJECT
public:
    struct Links {
        store::Database* db = nullptr;
        QString settingsFolder;
        QFont gridFont;
        int nameFontSize = 0;
        std::function<QRect()> mainGeometry;
        std::function<void()> showMainWindow;
        // The customer list when it exists (nullptr otherwise), and its 顧客 command.
        std::function<TFKOKYAKU*()> customerList;
        std::function<void()> openCustomerList;
        std::function<void()> fiftyIndex;
    };

    explicit TMOTO(Links links, QWidget* parent = nullptr);
    ~TMOTO() override;

    static std::function<QRect()> workArea;

    // ---- controls
    QLineEdit* KCODE = nullptr;
    QLineEdit* KNAME = nullptr;
    QLineEdit* BEGIN_TXT = nullptr;
    QLineEdit* END_TXT = nullptr;
    QToolButton* SpeedButton5 = nullptr;  // 年度 −1
    QToolButton* SpeedButton2 = nullptr;  // 年度 +1
    QToolButton* SpeedButton1 = nullptr;  // 前回データ
    QGroupBox* SENTAKU = nullptr;
    QButtonGroup* SENTAKU_items = nullptr;  // ids 0 … 12
    StringGrid* SG1 = nullptr;
    GridView* SG1View = nullptr;
    QMap<QString, QToolButton*> toolButtons;

    // ---- state
    store::SqlGateway gw;
    QDate DTP_BEGIN;
    int NENDO_OFFSET = 0;
    QString NENDO_PREFIX;
    receivables::MonthPeriods periods;
    bool FIRST_ACT = true;
    bool PREVIEW_MODE = false;
    bool RENZOKU_MODE = false;
    bool PRN_CANCEL = false;
    int PRN_START = 0, PRN_END = 0;
    TPrintPreview PP1;
    int PREV_PAGE = 1;
    double PREV_ZOOM = 0.75;
    // Whether creation found the fiscal year (otherwise the window closes at once).
    bool yearFound() const { return yearFound_; }

    // ---- operations
    void KIKAN();
    void DATA_YOMIKOMI(qint64 code);
    bool HANI();
    void SpeedButton6Click();  // 印刷 (and 範囲印刷開始 of the customer list)
    void SpeedButton8Click();  // ﾌﾟﾚﾋﾞｭｰ
    void RENZOKU_PRN();
    void SpeedButton5Click();  // 年度 −1
    void SpeedButton2Click();  // 年度 +1
    void SpeedButton1Click();  // 前回データ
    bool NENDO_HENKOU(const QString& text);
    void SpeedButton7Click();  // 最上行
    void SpeedButton10Click();  // 最下行
    void INSATU();             // the preview window's print
    int selectedMonth() const;
    QString selectedCaption() const;
    receivables::LedgerPrintInput printInput() const;
    void FRESIZE();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildUi();
    void FormActivate();
    void fitLayout();
    void emptyGrid();
    void showYear();
    void say(const QString& m);
    bool ask(const QString& m);
    void drawLines(QPainter& p, const QRect& rect, const QString& text, int wholeLines = -1);
    void SG1DrawCell(QPainter& p, const QRect& rect, int col, int row, int state);
    void reloadCustomerList();

    Links links_;
    bool yearFound_ = false;
    bool resizing_ = false;
    // Closed: the grid gave its rows back.
    bool rowsReleased_ = false;
    bool fitting_ = false;
    fitwidth::GridColumns columnFit_;
    std::unique_ptr<preview::SenderRegistration> sender_;
};
