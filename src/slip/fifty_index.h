#pragma once
// The 50-sound index panel without its window: the kana table, the key a kana button
// searches for, the slip searches of the panel (by customer name, slip number and old slip
// number) and where the panel goes beside the slip window. No widget header here.
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

#include "store/gateway.h"

namespace slip {

// The table of kana buttons: ten rows of five cells, "" for a cell without a button. The
// last cell of the last row holds the close button, not a kana.
const QList<QStringList>& kanaTable();
// The key a kana button searches the customer list for: its caption in half-width katakana.
QString kanaButtonKey(const QString& caption);

// The slip number the slip window shows (its number box), when it shows one.
std::optional<qint64> shownSlipNumber(const QString& bangouText);

enum class SlipNameSearch {
    Newest,  // the newest slip whose customer name contains the text
    Older,   // the next older one than the shown slip
    Newer,   // the next newer one than the shown slip
};
// Number of the slip found by customer name (the text is matched anywhere in `name1`, bound
// as a value); `shown` is the shown slip's number for Older and Newer. Empty when none is
// found or the query fails (after the gateway's own notice).
std::optional<qint64> findSlipByName(store::SqlGateway& gw, const QString& text, SlipNameSearch how,
                                     qint64 shown = 0);
// The slip whose number equals the typed number.
std::optional<qint64> findSlipByNumber(store::SqlGateway& gw, const QString& typed);
// The slip whose old number equals the typed text (the lowest number when several do).
std::optional<qint64> findSlipByOldNumber(store::SqlGateway& gw, const QString& typed);

// Where the panel goes at its first activation: to the right of the slip window, moved left
// so that it ends inside the work area; a panel at least as tall as the work area takes its
// height, grows wider by `scrollBarWidth` and moves to the work area's right edge.
QRect fiftyIndexFirstPlace(const QRect& panel, const QRect& slipWindow, const QRect& workArea, int scrollBarWidth);

}  // namespace slip
