#pragma once
// A book of stored slips for the history and search tests, and a slip window stand-in: the
// real slip grid with its editors, a customer name box and the slip data the storage
// commands work on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "../slip/slip_store_fixture.h"
#include "admin/history_slip_line.h"
#include "controls/grid_view.h"
#include "painted_text.h"
#include "slip/slip_grid.h"

namespace historytest {

using sliptest::day;

struct Line {
    qint64 num;
    int gyo;
    int skcode;
    qint64 sdate;
    QString hinmei;
    QString sunpou;
    QString skazu, tani, tanka, gentan, skin, genka;
};

class Book : public sliptest::SlipStoreTest {
protected:
    void addSlip(qint64 num, int kcode, qint64 date, const QString& name1) {
        run(QStringLiteral("INSERT OR IGNORE INTO kokyaku (kcode, del, furi, kname1, kname2, zip, add1, add2, keisyou, "
                           "tantou, tel, fax, hasuu, zeisyori, sime, kzan, szan, kaisi, ikatu, mei_prn, kmail) VALUES "
                           "(?, '', '', ?, '', '', '', '', '', '', '', '', 0, 0, 31, 0, 0, 0, '', '', '')"),
            {kcode, name1});
        run(QStringLiteral("INSERT INTO seq1 VALUES (?, '', ?, '', 0, 0, 0, 0, 0, 0, 0, ?, ?, '', '', '', '', '', '', "
                           "'', '', '', '', '', '', '')"),
            {num, date, kcode, name1});
        // The counter past the stored slips, as a book that saved them has it.
        run(QStringLiteral("INSERT OR IGNORE INTO seq_bangou VALUES (?, 'dummy')"), {num + 1});
    }
    void addLine(const Line& l) {
        run(QStringLiteral("INSERT INTO seq2 (num, gyo, del, skcode, sdate, rui, hinmei, hikazei, sunpou, skazu, tani, "
                           "tanka, gentan, skin, genka, ritu) VALUES (?, ?, '', ?, ?, '', ?, '', ?, ?, ?, ?, ?, ?, ?, '')"),
            {l.num, l.gyo, l.skcode, l.sdate, l.hinmei, l.sunpou, l.skazu, l.tani, l.tanka, l.gentan, l.skin, l.genka});
    }
    // A slip with its lines (quantity 2, unit 個, price 100 and cost 80 unless given).
    void slip(qint64 num, int kcode, qint64 date, const QString& name1, const QStringList& items,
              const QString& sunpou = QString()) {
        addSlip(num, kcode, date, name1);
        int g = 0;
        for (const QString& item : items)
            addLine({num, ++g, kcode, date, item, sunpou, "2", QStringLiteral("個"), "100", "80", "200", "160"});
    }
};

// The slip window as the history and search windows see it.
struct SlipWindow {
    QWidget frame;
    QLineEdit* NAME1 = nullptr;
    SlipGrid* grid = nullptr;
    int keisan = 0;
    slip::SlipContext* ctx = nullptr;

    explicit SlipWindow(slip::SlipContext& c) : ctx(&c) {
        auto* layout = new QVBoxLayout(&frame);
        NAME1 = new QLineEdit(&frame);
        NAME1->setObjectName("NAME1");
        layout->addWidget(NAME1);
        grid = new SlipGrid(&frame);
        grid->SetupGrid();
        grid->ApplyDefaultWidths();
        grid->onRecalc = [this] { ++keisan; };
        layout->addWidget(grid);
        frame.resize(1100, 700);
        c.data->SG1 = grid->SG1;
        c.hooks.focusName1 = [this] { NAME1->setFocus(); };
    }
    sidewindow::SlipLinks links(const QString& code = QStringLiteral("100")) {
        sidewindow::SlipLinks l;
        l.slipGrid = grid;
        l.focusName1 = [this] { NAME1->setFocus(); };
        l.keisan = [this] {
            ++keisan;
            slip::runKeisan(*ctx);
        };
        l.runSlip = [this](const std::function<bool(slip::SlipContext&)>& f) { return f(*ctx); };
        l.customerCode = [code] { return code; };
        return l;
    }
};

// Real input on a window: a click at a point of a widget, sent to its window.
inline void clickAt(QWidget* w, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton) {
    QWindow* win = w->window()->windowHandle();
    const QPoint p = w->mapTo(w->window(), pos);
    QTest::mousePress(win, button, {}, p);
    QTest::mouseRelease(win, button, {}, p);
}

// Text committed by the input method into the focused editor, as Japanese text arrives.
inline void commitText(QWidget* editor, const QString& text) {
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(editor, &e);
}

// The centre of a grid cell in the grid view's own coordinates.
inline QPoint cellCentre(GridView* v, int col, int row) {
    return v->viewport()->mapTo(v, v->CellRect(col, row).center());
}

// Picks an item of an open popup menu by clicking it.
inline bool pickMenuItem(QMenu* menu, const QString& caption) {
    if (!menu->isVisible()) return false;
    for (QAction* a : menu->actions()) {
        if (a->text() != caption) continue;
        const QPoint p = menu->actionGeometry(a).center();
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, p);
        QApplication::processEvents();
        return true;
    }
    return false;
}

// The lines of one customer's slip whose figures are wider than the history's and the search's
// number columns at the default font: nine- and ten-digit prices and amounts, and a discount.
inline const QList<QStringList> kLargeFigures = {
    // 品名, 数量, 単価, 原単価, 金額, 原価計
    {"大口A", "3", "999999900", "800000000", "2999999700", "2400000000"},
    {"大口B", "10", "300000000", "240000000", "3000000000", "2400000000"},
    {"大口値引", "10", "-300005000", "0", "-3000050000", "0"},
};

}  // namespace historytest
