#pragma once
// 顧客履歴: the side window that lists every slip line of the slip window's customer, newest
// first; a line is copied into the slip or its slip called up from the grid's menu. Reloaded
// at every opening. The logic lives in history.h, the window frame in history_side_window.h.
#include "admin/history_side_window.h"

class QAction;

class TFRIREKI : public SideGridWindow {
    Q_OBJECT
public:
    using Setup = SideGridWindow::Setup;
    explicit TFRIREKI(Setup setup, QWidget* parent = nullptr);

    StringGrid* SGR = nullptr;
    GridView* SGRView = nullptr;
    QMenu* PopupMenu10 = nullptr;
    QAction* N10 = nullptr;  // 閉じる
    QAction* N1 = nullptr;   // 伝票読込み
    QAction* N55 = nullptr;  // 伝票に一行読込み

    // Loads the history of the slip window's customer code; a failure says
    // "データの読込みができませんでした。".
    void FormShow() override;
    void N10Click() { close(); }
    void N1Click();
    void N55Click();
    void RIREKI_INI_WRITE() { writeGeometryOnce(); }

protected:
    void firstActivation() override { fitWidths(); }
    void scaleColumns(double factor) override;

private:
    int textWidth(const QString& text) const;
};
