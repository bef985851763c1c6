#pragma once
// 品名検索: the side window that lists every stored slip line whose item name holds the text of
// the slip grid's cell editor, however its kana width or letter case was written; a line is
// copied into the slip or its slip called up from the grid's menu. Created on first use,
// hidden on close; every opening from the editor searches again. The logic lives in
// item_search.h.
#include <QPoint>
#include <QRect>
#include <QWidget>

#include "admin/history_geometry.h"
#include "admin/history_slip_line.h"
#include "admin/item_search.h"
#include "store/database.h"

class GridView;
class QAction;
class QMenu;
class QPainter;
class StringGrid;

class TFKENSAKU : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        store::Database* db = nullptr;  // DB_CALL
        QString settingsFolder;         // CALL_MYDOC_PATH
        sidewindow::SlipLinks links;
        QRect workArea;                 // empty: the screen's
    };
    explicit TFKENSAKU(Setup setup, QWidget* parent = nullptr);
    ~TFKENSAKU() override;

    StringGrid* SGS = nullptr;
    GridView* SGSView = nullptr;
    QMenu* PopupMenu11 = nullptr;
    QAction* MenuItem7 = nullptr;  // 閉じる
    QAction* N1 = nullptr;         // 伝票に一行読込み
    QAction* MenuItem8 = nullptr;  // 請求№呼び出し

    // The search: the selected text of the slip grid's editor Edit1, else its whole text;
    // nothing happens while the editor is empty (the last result stays).
    void QHINMEI_KENSAKU();
    void FormShow() { QHINMEI_KENSAKU(); }
    void FRESIZE();
    void MenuItem7Click() { close(); }
    void N1Click();
    void MenuItem8Click();
    void KENSAKU_INI_WRITE();
    void FONT_SIZE(const QFont& font, int rowHeight);
    sidegeometry::Geometry currentGeometry() const;
    bool creating() const { return creating_; }
    const itemsearch::LineIndex& lineIndex() const { return index_; }
    QRect workArea() const;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate();
    void FormActivate();
    void SGSDrawCell(QPainter& p, const QRect& rect, int col, int row, int state);

    Setup setup_;
    bool creating_ = true;
    bool written_ = false;
    bool fitting_ = false;
    int selectedRow_ = -1;
    QPoint mouseDown_;  // last press in the grid, for the menu of a double click
    itemsearch::LineIndex index_;  // the stored lines, read again only after a change
};
