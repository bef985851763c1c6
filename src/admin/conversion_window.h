#pragma once
// TFSHELL, the conversion window "データ変換": a folder tree and a file list over the file
// system, the conversion commands of the file list's menu and the network and settings-folder
// set-up of the tree's menu. The conversions and the set-up live in widget-free files beside it.
#include <QDialog>
#include <QRect>
#include <functional>

#include "admin/conversion_files.h"
#include "admin/conversion_slip.h"

class QFileSystemModel;
class QLabel;
class QMenu;
class QModelIndex;
class QToolButton;
class QTreeView;

namespace store {
class Database;
}

class TFSHELL : public QDialog {
    Q_OBJECT
public:
    struct Setup {
        QString settingsFolder;  // CALL_MYDOC_PATH, with a trailing slash
        QString programFolder;   // the program file's folder, with a trailing slash
        QString dbPath;          // CALL_DB_PATH
        store::Database* db = nullptr;
        QRect mainWindow;        // the slip window's frame: the window is at least as large
        QRect workArea;          // empty: the screen's
        conversion::SlipRunner runSlip;           // a command on the slip window's slip
        std::function<void()> forgetPartsWindow;  // the next parts window reads the lists anew
        std::function<void()> terminate;          // the program ends at once
    };
    explicit TFSHELL(Setup setup, QWidget* parent = nullptr);
    ~TFSHELL() override;

    QTreeView* TV1 = nullptr;
    QTreeView* LV1 = nullptr;
    QToolButton* SpeedButton4 = nullptr;  // 閉じる
    QLabel *SB1 = nullptr, *SB2 = nullptr, *SB3 = nullptr;  // the value panels
    QMenu* PopupMenu1 = nullptr;  // the file list's menu
    QMenu* PopupMenu2 = nullptr;  // the folder tree's menu
    QFileSystemModel* treeModel = nullptr;
    QFileSystemModel* listModel = nullptr;

    // The folder the file list shows, without a trailing slash.
    QString folderShown() const;
    // Moves the tree and the list to the folder; false when it does not exist.
    bool moveTo(const QString& folder);
    // The selected files in list order.
    QStringList selectedPaths() const;
    // The column widths applied at creation (LV1 columns 0 to 3).
    const int* columnMemory() const { return colWidths_; }
    bool creating() const { return creating_; }
    // The tree's width applied when the window is first shown.
    int treeWidth() const { return treeWidth_; }

    // Commands of the file list's menu.
    void N2Click();                                      // 選択を解除する。
    void selectAllWhere(const std::function<bool(const QString&)>& rule);
    void loadInvoice();                                  // 請求書を新規伝票に読み込む (1個のみ)
    void loadEstimate();                                 // 見積書を新規伝票に読み込む (1個のみ)
    void batchConvert(bool match);                       // match: customers; else 諸口 (aa1Click)
    void settingsConvert();
    void N4Click();                                      // 部門・部品データをコンバートする。
    // Commands of the folder tree's menu.
    void N10Click();                                     // 最新の情報に更新

protected:
    bool event(QEvent* e) override;
    void done(int r) override;
    void showEvent(QShowEvent* e) override;

private:
    void buildUi();
    void buildMenus();
    void applyIni();
    void FSHELL_INI_WRITE();
    void TV1Click(const QModelIndex& index);
    void applyColumnWidths();
    void withCursor(const std::function<void()>& f);
    void singleLoad(bool (*kind)(conversion::OldKind), const QString& wrongKind,
                    const std::function<bool(slip::SlipContext&, const QString&)>& read);
    void endProgram();

    Setup setup_;
    bool creating_ = true;
    bool written_ = false;
    int colWidths_[4] = {320, 90, 85, 100};
    int treeWidth_ = 318;
    bool shownOnce_ = false;
    bool followCurrent_ = false;  // the chosen folder is kept in view while the tree fills
};
