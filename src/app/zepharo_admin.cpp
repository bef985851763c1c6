// The settings command of the slip window: the settings window opened modally, and what the
// slip window takes over from PRINT.ixi when it closes.
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QToolButton>

#include "admin/conversion_window.h"
#include "admin/parts_window.h"
#include "admin/settings_window.h"
#include "app/zepharo.h"
#include "platform/picture.h"
#include "controls/grid_view.h"
#include "platform/files.h"
#include "platform/string_grid.h"
#include "slip/customer_list_window.h"
#include "slip/fifty_index_window.h"
#include "slip/sales_list_window.h"
#include "slip/slip_grid.h"
#include "slip/slip_store.h"

namespace {
const QString kPrint = QStringLiteral("PRINT.ixi");
}

// Connects the admin commands to this window. openSettingsWindow is the hook that the tool bar's
// settings button, Ctrl+minus and F11 call. The slip grid's parts hooks let the grid query and
// drive the parts window FBUHIN without owning it. Each hook checks FBUHIN for null, because the
// window is created only on first use and forgetParts clears the pointer again.
void TZEPHARO::wireAdmin() {
    openSettingsWindow = [this] { SpeedButton1Click(); };
    connect(speedButton(QStringLiteral("SpeedButton23")), &QToolButton::clicked, this, [this] { SpeedButton23Click(); });
    connect(speedButton(QStringLiteral("SpeedButton3")), &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    slipGrid->partsVisible = [this] { return FBUHIN && FBUHIN->isVisible(); };
    slipGrid->onRaiseParts = [this] {
        if (FBUHIN) FBUHIN->raise();
    };
    // An open parts window is shown, raised and given focus on its grid; with none,
    // SpeedButton23Click creates one.
    slipGrid->onAutoParts = [this] {
        if (FBUHIN) {
            FBUHIN->show();
            FBUHIN->raise();
            FBUHIN->SG2View->setFocus();
        } else {
            SpeedButton23Click();
        }
    };
    slipGrid->onCloseParts = [this] { forgetParts(); };
}

// The first call builds the parts window with a Setup of callbacks back into this window and
// parents it to this. Later calls only show and raise the same window.
void TZEPHARO::SpeedButton23Click() {
    if (!FBUHIN) {
        TFBUHIN::Setup s;
        s.settingsFolder = CALL_MYDOC_PATH();
        s.slip = slipGrid;
        s.focusName = [this] { NAME1->setFocus(); };
        s.setSunpou = [this](bool on) {
            Sunpou->setChecked(on);
            slipGrid->SunpouClick(on);
        };
        FBUHIN = new TFBUHIN(s, this);
        FBUHIN->show();
        return;
    }
    FBUHIN->show();
    FBUHIN->raise();
}

void TZEPHARO::forgetParts() {
    if (!FBUHIN) return;
    // A list that cannot be saved keeps its window, so that its rows are not lost.
    if (!FBUHIN->forget()) {
        FBUHIN->show();
        return;
    }
    // The member is cleared before deleteLater, so partsVisible and the other hooks see no window
    // at once, while the object is destroyed later from the event loop.
    TFBUHIN* w = FBUHIN;
    FBUHIN = nullptr;
    w->deleteLater();
}

// True when there is no parts window or when it agrees to close for exit.
bool TZEPHARO::closePartsForExit() { return !FBUHIN || FBUHIN->closeForExit(); }

// The other windows are hidden or closed first, so the conversion window runs alone. This window
// stays hidden while the modal TFSHELL runs, and it is shown again unless terminate ran.
void TZEPHARO::SpeedButton3Click() {
    if (F50ON) F50ON->hide();
    if (FKOKYAKU) FKOKYAKU->hide();
    forgetParts();
    if (salesList) salesList->close();
    closeHistoryAndSearch();

    bool ended = false;
    TFSHELL::Setup s;
    s.settingsFolder = CALL_MYDOC_PATH();
    s.programFolder = programFolder_;
    s.dbPath = CALL_DB_PATH();
    s.db = DB_CALL();
    s.mainWindow = frameGeometry();
    s.runSlip = [this](const std::function<bool(slip::SlipContext&)>& f) { return runSlip(f); };
    s.forgetPartsWindow = [this] { forgetParts(); };
    // ended is captured by reference and read after exec returns, while this function's frame is
    // still live.
    s.terminate = [this, &ended] {
        // The program ends at once: no closing questions, the locks still removed on destruction.
        ended = true;
        terminated_ = true;
        QCoreApplication::exit(0);
    };
    hide();
    {
        TFSHELL w(s, this);
        w.exec();
    }
    if (ended) return;
    show();
}

// The helper windows are closed first. The logo entry and RUI_MODE are recorded before TSetHanyou
// runs, so the code after it reloads only what changed. logoBefore is empty when PRINT.ixi does
// not exist.
void TZEPHARO::SpeedButton1Click() {
    forgetParts();
    if (F50ON) F50ON->hide();
    if (FKOKYAKU) FKOKYAKU->hide();
    if (salesList) salesList->close();
    closeHistoryAndSearch();
    const QString logoBefore = files::exists(MYDOC_PATH, kPrint) ? INI_IN(kPrint, QStringLiteral("[ロゴ]=")) : QString();
    const bool ruiBefore = RUI_MODE;

    bool ended = false;
    TSetHanyou::Setup s;
    s.db = DB_CALL();
    s.settingsFolder = CALL_MYDOC_PATH();
    s.dbPath = CALL_DB_PATH();
    s.slipWindow = frameGeometry();
    s.slip.setGridTitle = [this](int col, const QString& t) { SG1->setCell(col, 0, t); };
    // The order matches setCaption's kind numbers 1 to 6 and the captionKeys loop below. For
    // example, kind 3 sets JURYOU's text. The array of pointers is copied into the lambda.
    QCheckBox* const kinds[6] = {NOUHIN, SEIKYUU, JURYOU, HIKAE, HATYUU, IRAI};
    s.slip.setCaption = [kinds](int kind, const QString& t) {
        if (kind >= 1 && kind <= 6) kinds[kind - 1]->setText(t);
    };
    s.slip.setRiekiMode = [this](bool on) {
        RIEKI_MODE = on;
        slipGrid->setRiekiMode(on);
    };
    s.CALL_KAISI_DATE = [this] { return slip::CALL_KAISI_DATE(gw_); };
    s.KAISI_NG = [this] { return KAISI_NG; };
    // Registering a fiscal start clears KAISI_NG and stores the day in counters.
    s.fiscalRegistered = [this](qint64 day) {
        KAISI_NG = false;
        counters.KAISI_DATE = day;
    };
    s.closeDatabase = [this] { return Q_DB_NIL(); };
    s.terminate = [this, &ended] {
        // The program ends at once: no closing questions, the locks still removed on destruction.
        ended = true;
        terminated_ = true;
        QCoreApplication::exit(0);
    };
    s.openUrl = openUrl;
    s.website = QUrl(QString::fromLatin1(kWebSite));
    {
        TSetHanyou w(s, this);
        w.exec();
    }
    if (ended) return;

    // What the window left in PRINT.ixi is what the slip window now shows, registered or not.
    slipGrid->ApplyTitles(slipgrid::ReadTitles(MYDOC_PATH));
    // Only the value "1" turns the mode on; a missing or different value turns it off.
    const bool rieki = INI_IN(kPrint, QStringLiteral("[利益率]=")) == QStringLiteral("1");
    RIEKI_MODE = rieki;
    slipGrid->setRiekiMode(rieki);
    const char* captionKeys[6] = {"[納品書]=", "[請求書]=", "[受領書]=", "[伝票控]=", "[注文書]=", "[見積依頼書]="};
    const char* captions[6] = {"納品書", "請求書", "受領書", "伝票控", "発注書", "見積依頼書"};
    for (int i = 0; i < 6; ++i) {
        const QString c = INI_IN(kPrint, QString::fromUtf8(captionKeys[i]));
        // An empty entry falls back to the default caption at the same index.
        kinds[i]->setText(c.isEmpty() ? QString::fromUtf8(captions[i]) : c);
    }

    Keisan();
    const QString logo = INI_IN(kPrint, QStringLiteral("[ロゴ]="));
    // The logo is reloaded only when its entry differs from logoBefore.
    if (logo != logoBefore) {
        // A logo that cannot be read prints nothing, as at start-up.
        readLogo(QFileInfo::exists(logo) ? logo : QString());
    }
    ZERO_PRINT = INI_IN(kPrint, QStringLiteral("[ゼロ印字]=")) == QStringLiteral("1");
    RUI_MODE = INI_IN(kPrint, QStringLiteral("[RUI_CHK]=")) == QStringLiteral("1");
    // The grid changes mode only on a change. Turning the mode on also sets column 1 to a width of
    // 20; turning it off leaves the width as it is.
    if (RUI_MODE != ruiBefore) {
        slipGrid->setRuiMode(RUI_MODE);
        if (RUI_MODE) SG1->setColWidth(1, 20);
    }
}
