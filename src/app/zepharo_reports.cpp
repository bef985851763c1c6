// The aggregation work windows opened from the slip window's tool bar.
#include <QCheckBox>
#include <QToolButton>

#include "app/zepharo.h"
#include "controls/grid_painters.h"
#include "controls/grid_view.h"
#include "controls/sa_num_edit.h"
#include "platform/string_grid.h"
#include "reports/syuukei2_window.h"
#include "reports/syuukei_window.h"
#include "slip/customer_list_window.h"
#include "slip/fifty_index_window.h"
#include "slip/sales_list_window.h"
#include "slip/settings_files.h"
#include "slip/slip_grid.h"

void TZEPHARO::wireReports() {
    connect(speedButton(QStringLiteral("SpeedButton19")), &QToolButton::clicked, this, [this] { SpeedButton19Click(); });
    connect(speedButton(QStringLiteral("SpeedButton13")), &QToolButton::clicked, this, [this] { SpeedButton13Click(); });
}

// leaveForWorkWindow runs before anything is built. The new window is then shown and the slip
// window hidden.
void TZEPHARO::SpeedButton19Click() {
    leaveForWorkWindow();
    TSYUUKEI2::Setup s;
    s.db = DB_CALL();
    s.settingsFolder = CALL_MYDOC_PATH();
    s.gridFont = slipGrid->SG1View->font();
    s.rowHeight = SG1->rowHeight();
    // Read when called, so the window sees column headings (row 0, columns 0 to 11) as they are at
    // that moment.
    s.slipTitles = [this] {
        QStringList t;
        for (int c = 0; c < 12; ++c) t << SG1->cell(c, 0);
        return t;
    };
    s.sunpou = [this] { return Sunpou->isChecked(); };
    // With no NumEdit1 the window gets 2 decimals.
    s.numberDecimals = slipGrid->NumEdit1 ? slipGrid->NumEdit1->DecimalLength() : 2;
    const slipfiles::ScreenColors& colours = slipfiles::programColors();
    // The blank first colour lines the list up with the grid: column c+1 takes columnText[c], as
    // applyGridColours does.
    s.textColours << QColor();
    for (int c = 0; c < 11; ++c) s.textColours << WinColor(colours.columnText[size_t(c)]);
    s.fixedTextColour = WinColor(colours.fixedFont);
    s.showMainWindow = [this] { show(); };
    s.hideCustomerList = [this] {
        if (FKOKYAKU) FKOKYAKU->hide();
    };
    s.customerList = [this] {
        if (FKOKYAKU && FKOKYAKU->isVisible()) {
            // A visible list is raised here, not focused as the receivables windows do.
            FKOKYAKU->raise();
            return;
        }
        customerList();
    };
    s.fiftyIndex = [this] { SpeedButton38Click(); };
    // The window made before stays hidden until a new one replaces it.
    if (SYUUKEI2) SYUUKEI2->deleteLater();
    SYUUKEI2 = new TSYUUKEI2(s, this);
    SYUUKEI2->show();
    hide();
}

// Set up like SpeedButton19Click, with fewer callbacks. Any earlier window is removed by
// deleteLater, and the new one has the slip window as parent.
void TZEPHARO::SpeedButton13Click() {
    leaveForWorkWindow();
    TSYUUKEI::Setup s;
    s.db = DB_CALL();
    s.settingsFolder = CALL_MYDOC_PATH();
    s.databaseFolder = databaseFolder();
    s.gridFont = slipGrid->SG1View->font();
    s.rowHeight = SG1->rowHeight();
    s.showMainWindow = [this] { show(); };
    s.fiftyIndex = [this] { SpeedButton38Click(); };
    if (SYUUKEI) SYUUKEI->deleteLater();
    SYUUKEI = new TSYUUKEI(s, this);
    SYUUKEI->show();
    hide();
}
