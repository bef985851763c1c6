#pragma once
// TFBUHIN, the parts window "部品": two bars of twenty class buttons, the parts list of the
// chosen pair in the grid SG2, cell editors in edit mode, copying a part into the slip grid
// (double click, Enter, Space, or a drag onto it) and taking a slip line (a drop from it).
// The list files and their saving are parts_files; the row commands are parts_grid.
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <optional>

#include "controls/fit_width.h"
#include "admin/parts_files.h"

class GridView;
class QButtonGroup;
class QFrame;
class QLabel;
class QMenu;
class QToolButton;
class SlipGrid;
class StringGrid;
class TLeftEdit;
class TSaNumEdit;

class TFBUHIN : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        QString settingsFolder;  // with trailing slash
        QPointer<SlipGrid> slip;  // the slip window's grid (gone first when the program ends)
        QRect workArea;            // empty: the screen's
        std::function<void()> focusName;          // the slip window's NAME1 takes the focus
        std::function<void(bool)> setSunpou;      // the slip window's 形状・寸法 box (its own handler runs)
    };
    explicit TFBUHIN(Setup setup, QWidget* parent = nullptr);
    ~TFBUHIN() override;

    // Tests answer the colour dialog here; nullopt is Cancel.
    static std::function<std::optional<int>(int initial)> chooseColour;

    StringGrid* SG2 = nullptr;
    GridView* SG2View = nullptr;
    QFrame* EditP2 = nullptr;
    TLeftEdit* Edit2 = nullptr;
    QFrame* NumP2 = nullptr;
    TSaNumEdit* NumEdit2 = nullptr;
    QWidget* BUMON_Bar = nullptr;
    QWidget* BUHIN_Bar = nullptr;
    QToolButton* AUTOBTN = nullptr;
    QToolButton* INSBTN = nullptr;
    QToolButton* KIRIKAE_BTN = nullptr;
    QMenu* gridMenu = nullptr;
    QMenu* editorMenu = nullptr;
    QToolButton* BUMON_BTN(int n) const;
    QToolButton* BUHIN_BTN(int n) const;

    int BUMON_NO = 0;
    int BUHIN_NO = 0;
    bool BUHIN_EDIT_FLG = false;
    bool SG2_EDIT_MODE = false;
    bool activated() const { return !start_; }

    void FormActivate();
    // Saves a changed list (compared with its file first). False when it could not be
    // saved; the rows then stay on screen.
    bool BUHIN_KAKIDASI();
    // The window about to be forgotten by the slip window: its changed list is saved first.
    // False when it could not be saved: the window then stays, with its rows.
    bool forget();
    // The program is about to end: the changed list is saved now, while the exit can still
    // stop. False only when another PC changed the list and the user keeps this window's rows;
    // the window is then shown. Otherwise the window is done: its destruction saves nothing.
    bool closeForExit();
    // Widths from column 0 on; columns beyond the list keep theirs.
    void applyWidths(const QList<int>& widths);
    // Automatic dragging: a press and a move anywhere in the grid drag the pressed part out;
    // the grid returns to manual dragging when that drag ends.
    bool DragMode() const { return autoDrag_; }
    void setDragMode(bool automatic) { autoDrag_ = automatic; }
    void setGridFont(const QFont& f, int rowHeight);
    // The menu commands.
    void N35Click();  // 行挿入
    void N36Click();  // 行削除
    void N37Click();  // 行複写
    void N38Click();  // 行貼り付け
    void N82Click();  // 部品ソート
    void ON1Click();  // 編集モードON
    void OFF1Click(); // 編集モードOFF
    void N46Click();  // セル幅設定保存
    void N48Click();  // セル幅設定呼出
    void N49Click();  // グリッド色設定
    void N65Click();  // 全行一括削除
    void N1Click();   // 現在行以下を一括削除
    void N39Click();  // 閉じる
    // Copies the current part into the slip (double click, Enter, Space).
    void copyToSlip(bool doubleClick);
    bool BUHIN_INI_WRITE();

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The columns that grow with the grid's font, unless the user set their widths.
    void fitColumns();
    void buildBars();
    void buildGrid();
    void buildMenus();
    void readIni();
    void layoutBars();
    QRect workArea() const;
    // The window as wide as its grid (with its frame), never wider than the work area.
    void fitToGrid();
    // After the first activation the grid is as wide as its shown columns need.
    void followColumns();
    // How a class switch, 設定 or the exit leaves the shown list.
    enum class Leave {
        Saved,    // saved, or nothing to save
        Dropped,  // another PC changed it: this window's changes dropped, the list as stored shown
        Kept,     // another PC changed it: the user keeps this window's rows
        Failed    // not saved, and told why
    };
    // Saves a changed list; when another PC changed it meanwhile, offers to drop this
    // window's changes with the question given and load the list as stored.
    Leave leaveList(const QString& dropQuestion);
    parts::SaveResult save();
    void majorClicked(int n);
    void minorClicked(int n);
    void SG_YOMIKOMI();
    void BUMON_YOMIKOMI(int list);
    void SG2Row_FUKYU();
    // The editor of the current column over its cell: numeric for 数量, 単価 and 原単価, text
    // for the columns that take text, and with `everyColumn` text for the computed ones too.
    void showEditor(bool everyColumn = false);
    // Where an editor's panel stands: one pixel in from the cell's top-left as the grid's
    // client area has it, counted from the grid's own top-left.
    QPoint panelOrigin(const QRect& cell) const;
    // A wheel turn anywhere in the window: over the grid or an editor's panel it moves the
    // current row and places the editor of the current column; elsewhere it does nothing.
    void FormMouseWheel(QWidget* over, int angleDelta);
    // The class bars in the grid's default fixed colour, the button face.
    void resetBarColours();
    void fitTextEditor();
    void numericChanged();  // the numeric editor's text into its cell, the row recomputed
    void hideEditors();
    void editorMoved(int col, int row);
    void onEditKey(int& key, bool numeric);
    void markEdited() { BUHIN_EDIT_FLG = true; }
    void drawCell(QPainter& p, const QRect& r, int col, int row, int state);
    void startDrag();
    void SG2RowMoved(int to);
    bool rowMoveEvent(QEvent* e);
    void setModeButtons();
    bool refuse301();

    Setup setup_;
    QString partsFolder_;
    parts::Loaded loaded_;
    QList<int> rowMemo_;
    QButtonGroup* majors_ = nullptr;
    QButtonGroup* minors_ = nullptr;
    int barHeight_ = 101;
    bool start_ = true;
    bool activationQueued_ = false;
    bool sunpou_ = true;
    // The modes as this window last set them; the slip grid holds the working copy.
    bool autoMode_ = false;
    bool insMode_ = false;
    int gridWidth_ = 650;
    fitwidth::GridColumns columnFit_;
    bool fitting_ = false;
    QPoint pressPos_;
    bool pressed_ = false;
    bool autoDrag_ = false;
    int moveFrom_ = -1;  // the row carried by its number, -1 when none
    bool moving_ = false;
    bool focusedGrid_ = false;
};
