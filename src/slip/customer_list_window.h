#pragma once
// TFKOKYAKU, the customer list window (caption "顧客一覧"): the one customer picker of the
// program. A thin window over slip::CustomerList: it shows the grid SG_K, runs the list's
// loads, searches, sort, marks and delete, and hands a picked customer to the first visible
// window among its pick targets. Closing only hides it.
//
// The window knows no other window: everything it does to them goes through `links`, which
// the program wires when it creates the list (see Links).
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

#include "controls/fit_width.h"
#include "slip/customer_list.h"

class GridView;
class QAction;
class QMenu;
class QPainter;

class TFKOKYAKU : public QWidget {
    Q_OBJECT
public:
    // What the list asks of other windows. Every member may stay empty.
    struct Links {
        // Windows a pick goes to, in order; the first visible one takes it (the slip window,
        // then TSEQ, TNYUKIN, TMOTO, TSYUUKEI, TSYUUKEI2).
        QList<slip::KokyakuPickTarget> pickTargets;
        // Which popup menu the grid carries (tested each time the window is shown).
        std::function<bool()> slipWindowVisible;
        std::function<bool()> ledgerExists;
        std::function<bool()> statementExists;
        std::function<bool()> aggregationExists;
        // Space toggles the print marks only while the ledger window is shown.
        std::function<bool()> ledgerVisible;
        // 範囲印刷開始: the ledger window's print command.
        std::function<void()> ledgerRangePrint;
        // 売上一覧顧客: the aggregation window's sales list of that customer.
        std::function<void(const QString& code)> aggregationSalesList;
        // After a delete: the slip window forgets the code when it shows that customer.
        std::function<void(const QString& code)> customerDeleted;
    };

    // `db`: DB_CALL; `settingsFolder`: CALL_MYDOC_PATH; `databaseFolder`: the folder of
    // CALL_DB_PATH. The grid takes the font and row height of the slip grid.
    TFKOKYAKU(store::Database* db, const QString& settingsFolder, const QString& databaseFolder,
              const QFont& gridFont, int rowHeight, QWidget* parent = nullptr);
    ~TFKOKYAKU() override;

    Links links;
    // The file 顧客リスト出力 writes to; empty cancels. Default: the platform's save dialog.
    static std::function<QString(QWidget* parent, const QString& suggested)> chooseExportFile;
    // The work area the window keeps inside; tests may replace it.
    static std::function<QRect()> workArea;

    // ---- controls and state -----------------------------------------------------------------
    slip::CustomerList list;
    StringGrid* SG_K = nullptr;  // the list's grid, read by other windows
    GridView* SG_KView = nullptr;
    QMenu* PopupMenu16 = nullptr;  // for the slip window
    QMenu* PopupMenu1 = nullptr;   // for the ledger window
    QMenu* PopupMenu2 = nullptr;   // for the aggregation window
    slip::KokyakuMenu attachedMenu = slip::KokyakuMenu::None;
    QMenu* currentPopupMenu() const;
    bool firstActivation() const { return firstActivation_; }

    // ---- operations other windows call --------------------------------------------------------
    int QKYAKU_ITIRAN(const QString& prefix);
    void FRESIZE();
    void K_SERCH(StringGrid* grid, int col, const QString& text, int start);
    void K_SERCH_GYAKU(StringGrid* grid, int col, const QString& text, int start);
    bool KOKYAKU_NTTFY_TIME(double loadTime) const { return list.KOKYAKU_NTTFY_TIME(loadTime); }
    qint64 GET_KAISI_DATE() { return list.GET_KAISI_DATE(); }
    int GET_SIMEBI(const QString& code) { return list.GET_SIMEBI(code).value_or(0); }
    bool SORT_NUMERIC(StringGrid* grid, int col);
    void KOKYAKU_INI_WRITE();
    // The slip grid's font changed: the list follows it.
    void setGridFont(const QFont& font, int rowHeight);
    // Puts the current row on `row` in column `col` with `ahead` rows below it in view when the
    // grid has them, then brings the window and its grid to the front with the focus.
    void showRow(int col, int row, int ahead);
    // Brings the window and its grid to the front and gives the grid the focus.
    void focusGrid();

    // ---- event handlers -----------------------------------------------------------------------
    void FormActivate();
    void FormShow();
    void FormResize() { FRESIZE(); }
    void FormClose();
    void FormDestroy();
    void SG_KDrawCell(QPainter& p, const QRect& rect, int col, int row, int state);
    void SG_KDblClick();  // the pick; also Enter
    void SG_KKeyDown(int& key, Qt::KeyboardModifiers mods);
    void MenuItem3Click() { hide(); }  // 閉じる (slip-window menu)
    void N4Click() { hide(); }         // 閉じる (ledger menu)
    void N6Click() { hide(); }         // 閉じる (aggregation menu)
    void N71Click();                   // 顧客名で並べ替え
    void N94Click();                   // 顧客コードで並べ替え
    void MenuItem6Click();             // 顧客削除
    void N7Click();                    // 顧客リスト出力
    void N2Click();                    // 全選択
    void N3Click();                    // 全選択解除
    void N1Click();                    // 範囲印刷開始
    void N5Click();                    // 売上一覧顧客

    // Fixed cell colour and the stripes of the list.
    static constexpr QRgb kFixedColour = 0xFFC4FFC4;   // RGB(196, 255, 196)
    static constexpr QRgb kStripeColour = 0xFFEEFFEE;  // RGB(238, 255, 238)

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildMenus();
    void fitWidthToColumns();
    void repaintGrid();
    QRect area() const;

    bool firstActivation_ = true;
    bool iniWritten_ = false;
    fitwidth::GridColumns columnFit_;
    int dragRow_ = -1;
    int lastPaintedRow_ = -1;
};
