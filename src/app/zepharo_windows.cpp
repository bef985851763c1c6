// The side windows of the slip window: created on first use, then shown and hidden.
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>

#include "app/zepharo.h"
#include "controls/aligned_edits.h"
#include "controls/grid_view.h"
#include "platform/string_grid.h"
#include "slip/sales_list_window.h"
#include "slip/slip_grid.h"

namespace {
// Right button released over a tool button: its second command.
class RightRelease : public QObject {
public:
    RightRelease(QObject* parent, std::function<void()> f) : QObject(parent), run_(std::move(f)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
            run_();
            return true;
        }
        return false;
    }

private:
    std::function<void()> run_;
};
}  // namespace

void TZEPHARO::wireSideWindows() {
    salesList = std::make_unique<SalesListLauncher>(this, [this](bool customerMode) {
        TFURIAGE::Setup s;
        s.db = DB_CALL();
        s.settingsFolder = CALL_MYDOC_PATH();
        s.fontSize = slipGrid->SG1View->font().pointSize();
        s.rowHeight = SG1->rowHeight();
        s.customerMode = customerMode;
        s.customerCode = [this] { return KCODE->text(); };
        s.runSlip = [this](const std::function<bool(slip::SlipContext&)>& f) { return runSlip(f); };
        return s;
    });
    QToolButton* uriage = speedButton(QStringLiteral("SpeedButton45"));
    connect(uriage, &QToolButton::clicked, this, [this] { salesList->SpeedButton45Click(); });
    uriage->installEventFilter(new RightRelease(uriage, [this] { salesList->SpeedButton45RightClick(KCODE->text()); }));
    slipCtx.hooks.closeSalesList = [this] { salesList->close(); };
    slipCtx.hooks.reloadSalesList = [this] { salesList->reload(); };
}
