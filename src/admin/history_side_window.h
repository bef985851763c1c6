#pragma once
// What the history and search windows share: a side window beside the slip window holding
// one list grid, created on first use and hidden on close, its geometry key file applied at
// creation and rewritten once per run, the grid following the window's height and the slip
// grid's font, the whole row selected, Esc back to the customer name, and the grid's menu
// opened on the row under the right button.
#include <QPoint>
#include <QRect>
#include <QWidget>

#include "admin/history_geometry.h"
#include "admin/history_paint.h"
#include "admin/history_slip_line.h"
#include "store/database.h"

class GridView;
class QMenu;
class QPainter;
class StringGrid;

class SideGridWindow : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        store::Database* db = nullptr;  // DB_CALL
        QString settingsFolder;         // CALL_MYDOC_PATH
        sidewindow::SlipLinks links;
        QRect workArea;                 // empty: the screen's
    };
    struct Form {
        QString tag;           // dialog tag and registry name
        QString caption;
        QString geometryFile;  // key file in the settings folder
        int startWidth = 0;    // window size before the geometry file
        int startHeight = 0;
        int gridWidth = 0;     // grid size before the geometry file
        int gridHeight = 0;
        QColor titleColour;
        bool numberNewRows = false;  // rows added to fill the window carry their numbers
    };
    ~SideGridWindow() override;

    // Loads the window's list (the show handler).
    virtual void FormShow() = 0;
    // Row count raised to fill the grid's height, which follows the window.
    void FRESIZE();
    void FONT_SIZE(const QFont& font, int rowHeight);
    // Rewrites the geometry file once per run, when it differs from the window.
    void writeGeometryOnce();
    sidegeometry::Geometry currentGeometry() const;
    bool creating() const { return creating_; }
    QRect workArea() const;

protected:
    SideGridWindow(Setup setup, Form form, QWidget* parent);
    // The grid with its titles and widths; called by the derived constructor first.
    void buildGrid(const QStringList& titles, const QList<int>& widths, int rows);
    // The grid's menu, opened on the row under the right button.
    QMenu* buildMenu();
    // Applies the geometry file and the slip grid's font; called by the derived constructor last.
    void place();
    // Paints a cell of the grid in the given style.
    void paint(QPainter& p, const QRect& rect, int col, int row, int state, sidewindow::PaintStyle style);
    // Run once, at the first activation, after the window was fitted.
    virtual void firstActivation() {}
    // The grid as wide as its shown columns, the window as wide as the grid within the work
    // area; whenever a column width changes after the first activation.
    void fitWidths();
    // Lets go of the rows of the list when the window is hidden: the grid keeps only the rows
    // that fill the window.
    virtual void releaseList();
    // The columns of fontScaled_ at their widths of buildGrid times `factor` (the font size
    // over the smallest one).
    virtual void scaleColumns(double factor);

    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    Setup setup_;
    Form form_;
    StringGrid* grid_ = nullptr;
    GridView* view_ = nullptr;
    QMenu* menu_ = nullptr;
    bool loading_ = false;  // the list is being loaded: its widths are fitted after
    QList<int> baseWidths_;   // the widths buildGrid gave the columns
    QList<int> fontScaled_;   // the columns of a fixed width, which grow with the font
    static constexpr int kBaseFontSize = 9;  // the smallest font of the slip grid

private:
    void FormActivate();

    bool creating_ = true;
    bool written_ = false;
    bool fitting_ = false;
    bool fittingWidths_ = false;
    int selectedRow_ = -1;
};
