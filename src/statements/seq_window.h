#pragma once
// TSEQ, the statement window (caption "請求明細書"): a work window created anew by the slip
// window's 請求 button and shown in its place. Thin: the controls mirror StatementCore, which
// does every computation; each handler copies the user's inputs into the core, runs it and
// shows the result.
#include <QFont>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/page_store.h"
#include "statements/statement.h"

class GridView;
class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QStatusBar;
class QToolBar;
class QToolButton;
class TSaNumEdit;

class TSEQ : public QWidget {
    Q_OBJECT
public:
    // What the window needs of the program.
    struct Links {
        store::Database* db = nullptr;  // DB_CALL
        QString settingsFolder;         // CALL_MYDOC_PATH
        QFont gridFont;                 // the slip grid's font
        int rowHeight = 0;              // the slip grid's default row height (0: the grid's own)
        int nameFontSize = 0;           // font size of the slip window's NAME1
        QRect mainGeometry;             // the slip window (its frame's left and top): where this one opens
        QRect workArea;                 // empty: the primary screen's
        std::function<void()> closed;            // shows the slip window again
        std::function<void()> openCustomerList;  // 顧客
        std::function<void()> openFiftyIndex;    // 50音
        // Reloads the customer list from a fiscal year's table, when the list exists.
        std::function<void(const QString& prefix)> reloadCustomerList;
        std::function<void()> hideCustomerList;  // at destruction
        std::function<bool()> Sunpou;            // the slip window's 形状・寸法 box (ticked when unset)
        std::function<bool()> A5;                // the slip window's Ａ5用紙 box
        std::function<void(bool)> setA5;
        std::function<bool()> RYOSYUU_PREV;      // the slip window's receipt-preview flag
        std::function<void(bool)> setRYOSYUU_PREV;
    };

    explicit TSEQ(Links links, QWidget* parent = nullptr);
    ~TSEQ() override;

    // False when creation stopped (no fiscal year): the window must not be shown.
    bool created() const { return created_; }

    statements::StatementCore& core() { return *core_; }
    StringGrid* SG0 = nullptr;
    GridView* SG0View = nullptr;

    // ---- controls -----------------------------------------------------------------------------
    QToolBar* ToolBar1 = nullptr;
    QToolButton *SpeedButton4 = nullptr, *SpeedButton6 = nullptr, *SpeedButton30 = nullptr, *SpeedButton3 = nullptr,
                *SpeedButton7 = nullptr, *SpeedButton11 = nullptr, *SpeedButton111 = nullptr, *SpeedButton38 = nullptr;
    QLineEdit *KCODE = nullptr, *KNAME = nullptr;
    QCheckBox* CUSTOM_DATE = nullptr;
    QDateEdit *DTP1 = nullptr, *DTP2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QDateEdit* DTP5 = nullptr;
    QToolButton *SpeedButton5 = nullptr, *SpeedButton2 = nullptr, *SpeedButton1 = nullptr;
    QLineEdit *BEGIN_TXT = nullptr, *END_TXT = nullptr;
    TSaNumEdit* SZAN = nullptr;
    QLineEdit *SIME = nullptr, *ZEISYORI = nullptr, *CenterEdit2 = nullptr;
    QList<TSaNumEdit*> KIN;  // KIN_1 .. KIN_6
    QCheckBox* KURI_CHK = nullptr;
    QList<QToolButton*> SP;  // SP1 .. SP12
    QButtonGroup* monthGroup = nullptr;
    QLineEdit *DATE1 = nullptr, *DATE2 = nullptr;
    QCheckBox* DATE_CHECK = nullptr;
    QDateEdit* DTP6 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QList<QLabel*> statusPanels;

    // ---- the preview hand-off --------------------------------------------------------------
    TPrintPreview PP1;
    int PREV_PAGE = 1;
    double PREV_ZOOM = 0.75;
    bool PRN_CANCEL = false;
    QString TADASIGAKI;  // the last proviso of the statement receipts

    bool START_FLG = true;

    // ---- operations ---------------------------------------------------------------------------
    void SEQ_CALL(const QString& code);
    void SP1Click(int month);
    void CUSTOM_DATEMouseUp();
    void KURI_CHKClick();
    void SpeedButton1Click();  // 前回データ
    void SpeedButton5Click();  // previous fiscal year
    void SpeedButton2Click();  // next fiscal year
    void SpeedButton3Click();  // 最上行
    void SpeedButton7Click();  // 最下行
    void SpeedButton6Click();   // 印刷
    void SpeedButton30Click();  // ﾌﾟﾚﾋﾞｭｰ
    // The statement, or while a receipt preview is open the receipt, printed from the preview.
    void printFromPreview();
    void SpeedButton11Click();   // 領収
    void SpeedButton11MouseUp(Qt::MouseButton button);
    void PRINT_RYOSYUU();
    void PRINT_RYOSYUU_S();
    bool receiptPreviewOpen() const;
    void FRESIZE();
    void FormActivate();
    // Shows the core's fields in the controls.
    void showCore();
    QRect workArea() const;
    // Grid text colours 1 .. 11 (SET2.ixi "[文字1]=" …) and the focus colour ("[色]=").
    QList<QColor> textColours;
    QColor focusColour;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildUi();
    void applyFontSizes();
    void setUpGrid();
    void fitWidth();
    void SG0DrawCell(QPainter& p, const QRect& rect, int col, int row, int state);
    void readInputs();
    int visibleRows() const;

    Links links_;
    std::unique_ptr<statements::StatementCore> core_;
    bool created_ = false;
    bool activated_ = false;
    bool RESIZE_FLG = false;
    bool showing_ = false;
};
