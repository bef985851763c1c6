#pragma once
// 顧客履歴: the side window that lists every slip line of the slip window's customer, newest
// first; a line is copied into the slip or its slip called up from the grid's menu. Created
// on first use, hidden on close, reloaded at every opening. The logic lives in history.h.
#include <QRect>
#include <QWidget>

#include "admin/history_geometry.h"
#include "admin/history_slip_line.h"
#include "store/database.h"
#include "store/gateway.h"

class GridView;
class QAction;
class QMenu;
class QPainter;
class StringGrid;

class TFRIREKI : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        store::Database* db = nullptr;  // DB_CALL
        QString settingsFolder;         // CALL_MYDOC_PATH
        sidewindow::SlipLinks links;
        QRect workArea;                 // empty: the screen's
    };
    explicit TFRIREKI(Setup setup, QWidget* parent = nullptr);
    ~TFRIREKI() override;

    StringGrid* SGR = nullptr;
    GridView* SGRView = nullptr;
    QMenu* PopupMenu10 = nullptr;
    QAction* N10 = nullptr;  // 閉じる
    QAction* N1 = nullptr;   // 伝票読込み
    QAction* N55 = nullptr;  // 伝票に一行読込み

    // Loads the history of the slip window's customer code; a failure says
    // "データの読込みができませんでした。".
    void FormShow();
    void FRESIZE();
    void N10Click() { close(); }
    void N1Click();
    void N55Click();
    // Rewrites RIREKI.ixi once per run, when it differs from the window.
    void RIREKI_INI_WRITE();
    void FONT_SIZE(const QFont& font, int rowHeight);
    sidegeometry::Geometry currentGeometry() const;
    bool creating() const { return creating_; }
    QRect workArea() const;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate();
    void FormActivate();
    void SGRDrawCell(QPainter& p, const QRect& rect, int col, int row, int state);
    void fitWidths();
    int textWidth(const QString& text) const;

    Setup setup_;
    store::SqlGateway gw_;
    bool creating_ = true;
    bool written_ = false;
    bool fitting_ = false;
    bool fittingWidths_ = false;
    bool loading_ = false;
    int selectedRow_ = -1;
};
