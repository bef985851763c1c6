#pragma once
// 品名検索: the side window that lists every stored slip line whose item name holds the text of
// the slip grid's cell editor, however its kana width or letter case was written; a line is
// copied into the slip or its slip called up from the grid's menu. Every opening from the
// editor searches again. The first screen of lines shows at once and the rest comes while
// the window waits for the user, as the aggregation lists fill. The logic lives in
// item_search.h, the window frame in history_side_window.h.
#include "admin/history_side_window.h"
#include "admin/item_search.h"

#include <memory>

class QAction;
class QTimer;

class TFKENSAKU : public SideGridWindow {
    Q_OBJECT
public:
    using Setup = SideGridWindow::Setup;
    explicit TFKENSAKU(Setup setup, QWidget* parent = nullptr);

    StringGrid* SGS = nullptr;
    GridView* SGSView = nullptr;
    QMenu* PopupMenu11 = nullptr;
    QAction* MenuItem7 = nullptr;  // 閉じる
    QAction* N1 = nullptr;         // 伝票に一行読込み
    QAction* MenuItem8 = nullptr;  // 請求№呼び出し

    // The search: the selected text of the slip grid's editor Edit1, else its whole text;
    // nothing happens while the editor is empty (the last result stays).
    void QHINMEI_KENSAKU();
    void FormShow() override { QHINMEI_KENSAKU(); }
    void MenuItem7Click() { close(); }
    void N1Click();
    void MenuItem8Click();
    void KENSAKU_INI_WRITE() { writeGeometryOnce(); }
    const itemsearch::LineIndex& lineIndex() const { return index_; }
    itemsearch::LineIndex& lineIndex() { return index_; }
    // Whether the lines of the last search are still being read.
    bool filling() const { return fill_ != nullptr; }
    // Reads the rest of the lines at once.
    void finishFill();
    // Stored lines read per slice of the fill after the first screen (0: as many as about 40 ms allow).
    int fillSliceLines = 0;

protected:
    void firstActivation() override;
    void releaseList() override;
    void scaleColumns(double factor) override;

private:
    void search(const QString& text, bool withSunpou);
    void fillStep();
    void fillDone();
    void stopFill();
    // The text columns fitted to the lines found, the grid to its columns and the window to the grid.
    void fitGrid();
    // 品名 and 形状・寸法 start at the slip grid's widths and grow with a larger font to the
    // widest found text, up to what they hold at the default font and as far as the work area
    // holds the window.
    void fitTextColumns();

    QPoint mouseDown_;             // last press in the grid, for the menu of a double click
    itemsearch::LineIndex index_;  // the stored item texts and the lines of the last search
    std::unique_ptr<itemsearch::SearchFill> fill_;  // the search whose lines are being read
    QTimer* fillTimer_ = nullptr;
    QString lastText_;             // the text of the last search, searched again when the
    bool lastWithSunpou_ = true;   // window shows without a text after it let go of its rows
    bool released_ = false;
};
