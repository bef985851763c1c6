#pragma once
// The program's life as main() runs it: the application set-up and the main window's start.
// Tests of the whole program call the same functions, so they meet the program as it runs.
#include <QString>

class QApplication;
class TZEPHARO;

namespace program {

// Name, message dialog, end rule and window placement of the application. Work windows hide
// the main window and message boxes have no parent, so the program must not end when the last
// visible window closes: it ends only through the main window's own close (or a start-up
// failure, or a set-up that ends it at once). Every window is kept wholly on the work area.
void setUp(QApplication& app);

// Creates the main window on the program folder (its start-up runs), shows it and runs its
// first activation from the event loop, also when the window system never activates it.
// The caller owns the window and deletes it after the event loop ends.
TZEPHARO* start(const QString& programFolder);

}  // namespace program
