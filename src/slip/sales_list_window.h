#pragma once
// 売上一覧: the side window that lists the stored sales slips, newest first, and calls a slip
// up into the slip window with a double click or Enter. Created on first use, hidden on
// close, reloaded by every slip save while it exists. A window created for one customer lists
// only the slips of the code that the slip window's code box holds at each load.
//
// The window is thin: the query, the rows, the fitting arithmetic, the geometry file and the
// call-up live in sales_list.h.
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <vector>

#include "controls/fit_width.h"
#include "slip/sales_list.h"
#include "slip/slip_data.h"
#include "store/database.h"
#include "store/gateway.h"

class GridView;
class QAction;
class QMenu;
class QPainter;
class StringGrid;

class TFURIAGE : public QWidget {
    Q_OBJECT
public:
    // Runs a command on the slip window's shown slip (TZEPHARO::runSlip).
    using SlipRunner = std::function<bool(const std::function<bool(slip::SlipContext&)>&)>;

    struct Setup {
        store::Database* db = nullptr;  // the program's connection (DB_CALL)
        QString settingsFolder;         // CALL_MYDOC_PATH
        int fontSize = 0;               // font size of the slip grid SG1 (0: the window's)
        int rowHeight = 0;              // default row height of SG1 (0: the grid's own)
        bool customerMode = false;      // list only the slips of customerCode()
        std::function<QString()> customerCode;  // the slip window's code box KCODE
        SlipRunner runSlip;             // how a slip is called up into the slip window
        QRect workArea;                 // the screen's work area; empty: the primary screen's
    };

    explicit TFURIAGE(Setup setup, QWidget* parent = nullptr);
    ~TFURIAGE() override;

    StringGrid* SGG = nullptr;
    GridView* SGGView = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* N1 = nullptr;  // 閉じる
    QAction* N2 = nullptr;  // 旧№表示のON/OFF

    // (Re)loads the list; shows "Error(301)" when the load failed.
    saleslist::LoadStatus QDATA_ITIRAN();
    // The list is out of date (a slip was saved): it reloads once control returns to the
    // event loop if it is still shown then, else when it is next shown. A save that hides the
    // list right after it therefore never waits for a reload nobody sees.
    void reloadSoon();
    bool reloadPending() const { return stale_; }
    // Fits the grid's height to whole rows of the window and adds 10 rows when short.
    void FRESIZE();
    // Writes URIAGE.ixi when it holds other values than the window now has. False when the
    // file could not be written.
    bool URIAGE_INI_WRITE();

    void FormActivate();
    // 閉じる / Esc / the window's close button: the geometry is written and the window hidden.
    void FormClose();
    void SGGDblClick();
    void N1Click() { FormClose(); }
    void N2Click();
    // The slip grid's font size and default row height, taken by the open list when the slip
    // window changes them.
    void FONT_SIZE(int pointSize, int rowHeight);

    bool customerMode() const { return setup_.customerMode; }
    bool name2() const { return name2_; }
    bool activated() const { return !firstActivation_; }
    bool oldNumHidden() const;
    // The geometry URIAGE_INI_WRITE compares with the file.
    saleslist::Geometry currentGeometry() const;
    QRect workArea() const;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate();
    void FormDestroy();
    void SGGDrawCell(QPainter& p, const QRect& rect, int col, int row, int state);
    void SGGKeyDown(int& key, Qt::KeyboardModifiers mods);
    // The grid as wide as its shown columns and the window as wide as the grid, within the
    // work area; run whenever a column width changes after the first activation.
    void fitWidths();
    int textWidth(const QString& text) const;

    Setup setup_;
    store::SqlGateway gw_;
    bool firstActivation_ = true;
    bool name2_ = false;
    bool fitting_ = false;
    bool fittingWidths_ = false;
    fitwidth::GridColumns columnFit_;
    bool loading_ = false;
    bool stale_ = false;
    // The current row when the hidden list gave its rows back.
    int keptRow_ = -1;
    bool reloadPosted_ = false;
    int selectedRow_ = -1;
};

// The sales list as the slip window reaches it: the program-wide reference FURIAGE and the
// commands of the 売上 button.
class SalesListLauncher {
public:
    // Makes the setup of a new window; `customerMode` for the right button's list.
    using SetupFactory = std::function<TFURIAGE::Setup(bool customerMode)>;
    // `owner` becomes the parent of every window created (they are top-level windows).
    SalesListLauncher(QWidget* owner, SetupFactory factory);
    ~SalesListLauncher();
    SalesListLauncher(const SalesListLauncher&) = delete;
    SalesListLauncher& operator=(const SalesListLauncher&) = delete;

    // FURIAGE: the window made last, or null before the first.
    TFURIAGE* FURIAGE() const { return current_.data(); }

    // 売上 (SpeedButton45Click): a visible list takes the focus; a hidden one is shown and
    // fitted; otherwise a list of all slips is created and shown. An existing list keeps the
    // mode it was created in.
    void SpeedButton45Click();
    // The right button released over 売上, with the slip window's code box: an empty code
    // gives "顧客コードの指定がありません。"; else a visible list is closed, and otherwise a new
    // list of that customer's slips is created and shown.
    void SpeedButton45RightClick(const QString& kcode);
    // Hooks of the slip window (SlipHooks::closeSalesList and reloadSalesList). The reload
    // reaches a shown list at once and a hidden one when it is next shown (reloadSoon).
    void close();
    void reload();
    // The open list follows the slip grid's font size.
    void FONT_SIZE(int pointSize, int rowHeight);

private:
    TFURIAGE* create(bool customerMode);

    QWidget* owner_;
    SetupFactory factory_;
    QPointer<TFURIAGE> current_;
    std::vector<QPointer<TFURIAGE>> all_;
};
