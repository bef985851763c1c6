// The geometry key file, the column-width file and the period file of the payment and ledger
// windows.
#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>
#include <cstring>

#include "../print/print_support.h"
#include "platform/daynum.h"
#include "receivables/window_files.h"
#include "temp_folder.h"

using namespace receivables;
using testsupport::TempFolder;

// Each case starts from a 1024 by 736 window in a 1280 by 1000 area. With no file, the height
// grows to the area's 1000. A width of 50 or a height of 40 is dropped and the start size kept.
// Left 600 with width 900 would end at 1500, so left becomes 1280 − 900 = 380. Width 2000 is cut
// to 1280 at left 0. Height 1200 becomes 1000 at top 0, and its grid height of 1100 is dropped to
// 0.
TEST(WindowFiles, GeometryKeys) {
    const QSize area(1280, 1000);
    struct Case {
        const char* what;
        QStringList lines;
        QRect window;
        int gridHeight;
    };
    const Case cases[] = {
        {"no file: as tall as the work area", {}, QRect(0, 0, 1024, 1000), 0},
        {"values taken", {"[TOP]=10", "[LEFT]=20", "[WIDTH]=900", "[HEIGHT]=700", "[SG_WIDTH]=5", "[SG_HEIGHT]=400"},
         QRect(20, 10, 900, 700), 400},
        {"small sizes ignored, negatives 0", {"[TOP]=-5", "[LEFT]=-3", "[WIDTH]=50", "[HEIGHT]=40", "[SG_HEIGHT]=50"},
         QRect(0, 0, 1024, 736), 0},
        {"wider than the screen, moved left", {"[LEFT]=600", "[WIDTH]=2000", "[HEIGHT]=736"}, QRect(0, 0, 1280, 736), 0},
        {"moved left to end inside", {"[LEFT]=600", "[WIDTH]=900", "[HEIGHT]=736"}, QRect(380, 0, 900, 736), 0},
        {"taller than the screen: top 0", {"[TOP]=50", "[HEIGHT]=1200", "[SG_HEIGHT]=1100"}, QRect(0, 0, 1024, 1000), 0},
    };
    for (const Case& c : cases) {
        TempFolder t;
        // An empty key list writes no file, which gives the no-file case.
        if (!c.lines.isEmpty()) printtest::writeKeyFile(t.file("MOTO.ixi"), c.lines);
        WindowGeometry start;
        start.window = QRect(0, 0, 1024, 736);
        const WindowGeometry g = readGeometry(t.path(), "MOTO.ixi", start, area);
        EXPECT_EQ(g.window, c.window) << c.what;
        EXPECT_EQ(g.gridHeight, c.gridHeight) << c.what;
    }
    TempFolder t;
    WindowGeometry g;
    g.window = QRect(3, 4, 500, 600);
    g.gridWidth = 470;
    g.gridHeight = 401;
    ASSERT_TRUE(writeGeometry(t.path(), "NEWKIN.ixi", g));
    EXPECT_EQ(printtest::readAll(t.file("NEWKIN.ixi")),
              QByteArray("[TOP]=4\r\n[LEFT]=3\r\n[WIDTH]=500\r\n[HEIGHT]=600\r\n[SG_WIDTH]=470\r\n[SG_HEIGHT]=401\r\n"));
}

TEST(WindowFiles, ColumnWidthsAndPeriods) {
    TempFolder t;
    const QString w = t.file("kokyaku_cell.ixi");
    ASSERT_TRUE(writeColumnWidths(w, {51, -1, 300}));
    // Each width is a 32-bit little-endian integer: 51 as 33 00 00 00, −1 as ff ff ff ff and 300
    // as 2c 01 00 00.
    EXPECT_EQ(printtest::readAll(w), QByteArray::fromHex("33000000ffffffff2c010000"));
    EXPECT_EQ(readColumnWidths(w, 3), QList<int>({51, -1, 300}));
    EXPECT_FALSE(readColumnWidths(w, 4).has_value());  // too short: the defaults stay
    EXPECT_FALSE(readColumnWidths(t.file("none"), 3).has_value());

    const QString p = t.file("NKDATE.ixi");
    ASSERT_TRUE(writePeriod(p, 45383, 45412));
    EXPECT_EQ(readPeriod(p), std::make_pair(qint64(45383), qint64(45412)));
    // Several pairs: the last counts; a value with a time of day is cut to its day.
    QByteArray b;
    // Four doubles of 8 little-endian bytes each make two pairs, and the three trailing bytes make
    // no full value. The last pair, 45000.75 and 45030.25, reads back as 45000 and 45030.
    for (double d : {40000.0, 40010.0, 45000.75, 45030.25}) {
        quint64 bits;
        std::memcpy(&bits, &d, 8);
        char raw[8];
        qToLittleEndian<quint64>(bits, raw);
        b.append(raw, 8);
    }
    b.append("xyz");
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
    f.close();
    EXPECT_EQ(readPeriod(p), std::make_pair(qint64(45000), qint64(45030)));
}
