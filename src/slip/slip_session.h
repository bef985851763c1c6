#pragma once
// A slip window's state without the window: its grid, the slip's data and the context the
// slip routines take, all on one database and settings folder. For the programs that load and
// save slips with no window shown (timings, workers of several processes).
#include <QString>

#include "platform/string_grid.h"
#include "slip/slip_data.h"

namespace slip {

struct SlipSession {
    StringGrid grid{12, 31};
    SlipData data;
    SlipContext c;

    SlipSession(store::SqlGateway* gw, const QString& databaseFolder, const QString& settingsFolder) {
        data.SG1 = &grid;
        c.gw = gw;
        c.data = &data;
        c.databaseFolder = databaseFolder;
        c.settingsFolder = settingsFolder;
    }
    // The context points into the session itself.
    SlipSession(const SlipSession&) = delete;
    SlipSession& operator=(const SlipSession&) = delete;
};

}  // namespace slip
