#pragma once
// The payment grid SG1 on screen: nine text columns, never edited in place. Over the current
// cell lies one of four editors that writes every change into the cell at once: the text
// editor Edit1 (columns 1, 2, 3, 7, 8; with the date picker SG_DTP beside it in 3 and 7), the
// number editor NumEdit1 (column 4) and the class box BUNRUI_BOX (column 6). Their keys move
// the cursor, which moves the editor with it.
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

#include "platform/string_grid.h"

class GridView;
class QComboBox;
class QDateEdit;
class QFrame;
class QMenu;
class QPainter;
class TLeftEdit;
class TSaNumEdit;

class PaymentGrid : public QWidget {
    Q_OBJECT
public:
    explicit PaymentGrid(QWidget* parent = nullptr);
    ~PaymentGrid() override;

    StringGrid* SG1 = nullptr;
    GridView* SG1View = nullptr;
    QFrame* EditP = nullptr;
    TLeftEdit* Edit1 = nullptr;
    QFrame* NumP = nullptr;
    TSaNumEdit* NumEdit1 = nullptr;
    QComboBox* BUNRUI_BOX = nullptr;
    QDateEdit* SG_DTP = nullptr;

    // What the grid asks of its window. Every member may stay empty.
    // The customer look-up of the code column: code and name, nothing when unknown.
    std::function<std::optional<std::pair<QString, QString>>(const QString& code)> lookUp;
    // K_CHECK on the current row.
    std::function<void(const QString& code)> kCheck;
    // The customer list for the note column: true when the editor opens as well.
    std::function<bool()> customerListForNote;
    // Double click in the code or name editor: the customer list brought in.
    std::function<void()> customerListFromEditor;
    std::function<void()> beep;
    std::function<void(const QString&)> notice;
    // The width the grid needs changed (columns resized); the window follows it.
    std::function<void()> widthChanged;

    // Layout: titles, widths 51, 60, 240, 82, 90, -1, 180, 82, 150; two fixed rows.
    void setUp(int rows);
    static QList<int> defaultWidths();
    void setGridFont(const QFont& f, int rowHeight);
    // The menus the editors carry.
    void setEditorMenu(QMenu* m);
    void setClassMenu(QMenu* m);

    // The editor of the current column opened over the current cell and focused.
    void OpenEditorForCurrent();
    // The grid takes the focus and the editor of its current cell opens.
    void GridTakeFocus();
    void INP_EDIT();
    void INP_NUMERIC();
    void INP_BUNRUI();
    void hideEditors();
    // Sum over the shown columns of (width + 1), the scroll bar and the border.
    int FittedWidth() const;
    // First data row: the row after the fixed rows.
    int firstDataRow() const { return SG1->FixedRows(); }
    void moveTo(int col, int row);

    // Keys of the editors (public for the window's shortcuts; tests type into the editors).
    void Edit1KeyDown(int& key, Qt::KeyboardModifiers mods);
    void NumEdit1KeyDown(int& key, Qt::KeyboardModifiers mods);
    void BoxKeyDown(int& key, Qt::KeyboardModifiers mods);
    // A wheel turn over `over`; always handled.
    void FormMouseWheel(QWidget* over, int angleDelta);

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SG1DrawCell(QPainter& p, const QRect& rect, int col, int row, int state);
    void placePanel(QWidget* panel, int extra);
    void Edit1Change();
    void NumEdit1Change();
    void SG_DTPCloseUp();
    void nextFromText(int col, int row);
    void rowStep(int delta, int lowest, int highest);

    bool numDirty_ = false;   // the number editor was changed by the user since it opened
    bool opening_ = false;    // an editor is being filled (its change is no user change)
    bool lastKeyUp_ = false;
};
