/*
 * Tests for geometryfile. apply reads "[KEY]=value" lines into a Geometry, measured against a work
 * area, under a set of Rules; each option changes how one value is clamped, filled or ignored, and
 * apply reports through a flag whether the grid size was set. writeIfChanged writes the six keys
 * only when the stored file differs from the geometry. differs compares stored lines with a
 * geometry either as text or through a number reader.
 */
#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/geometry_file.h"
#include "temp_folder.h"

using geometryfile::Geometry;
using geometryfile::Rules;

namespace {

// Trims the text, then reads it as a 64-bit integer, so " 1" gives 1 while "" or "x" gives
// nothing.
std::optional<qint64> plainNumber(const QString& v) {
    bool ok = false;
    const qint64 n = v.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// Only the number reader is set and every other option keeps its default, so each case below
// differs from the plain rules in one field.
Rules plainRules() {
    Rules r;
    r.number = plainNumber;
    return r;
}

}  // namespace

// The options that set one window's file apart from another's, each against the plain rules.
TEST(GeometryFile, WindowOptions) {
    // Geometry fields run top, left, width, height, grid width, grid height, the same order
    // writeIfChanged writes its keys in.
    const QSize work(1280, 1000);
    const Geometry start{0, 0, 1000, 700, 900, 500};
    struct Case {
        const char* what;
        QStringList lines;
        Rules rules;
        Geometry want;
        // gridSet is the flag apply is expected to report; startWidth replaces the starting width
        // for the one case that needs a window wider than the area.
        bool gridSet = false;
        int startWidth = 1000;
    };
    Rules origin = plainRules();
    origin.origin = QPoint(40, 30);
    Rules belowZero = plainRules();
    belowZero.leftMayGoBelowZero = true;
    Rules fill = plainRules();
    fill.missingHeightFillsArea = true;
    Rules fillEmpty = fill;
    fillEmpty.emptyIsMissing = true;
    Rules bottom = plainRules();
    bottom.keepBottomInside = true;
    Rules atMost = plainRules();
    atMost.sgWidth = geometryfile::GridWidth::AtMostArea;
    atMost.sgHeight = geometryfile::GridHeight::AtMostArea;
    Rules within = plainRules();
    within.sgHeight = geometryfile::GridHeight::WithinArea;
    Rules areaLess = plainRules();
    areaLess.sgHeight = geometryfile::GridHeight::AreaLessWindow;
    Rules frameLess = plainRules();
    frameLess.sgHeight = geometryfile::GridHeight::WindowLessFrame;
    frameLess.frameExtra = 30;
    // Plain case traced: TOP=-4 is raised to 0, LEFT=600 becomes 1280 - 1000 = 280 so the window
    // ends at the area's edge, HEIGHT=1200 is cut to 1000, and both grid keys leave 900x500 as it
    // was.
    const Case cases[] = {
        {"plain", {"[TOP]=-4", "[LEFT]=600", "[HEIGHT]=1200", "[SG_WIDTH]=300", "[SG_HEIGHT]=300"}, plainRules(),
         {0, 280, 1000, 1000, 900, 500}},
        {"origin: left stops at the area's edge", {"[LEFT]=900", "[WIDTH]=1280", "[HEIGHT]=1200"}, origin,
         {30, 40, 1280, 1000, 900, 500}},
        {"origin: a left inside is taken as it stands", {"[LEFT]=10", "[TOP]=5"}, origin, {5, 10, 1000, 700, 900, 500}},
        {"left below zero", {"[LEFT]=10"}, belowZero, {0, 10, 1000, 700, 900, 500}},
        {"left below zero: wider than the area", {"[LEFT]=10"}, belowZero, {0, -320, 1600, 700, 900, 500}, false, 1600},
        {"missing height fills the area", {"[TOP]=5"}, fill, {5, 0, 1000, 1000, 900, 500}},
        {"an empty height is kept", {"[HEIGHT]="}, fill, {0, 0, 1000, 700, 900, 500}},
        {"an empty height counts as missing", {"[HEIGHT]="}, fillEmpty, {0, 0, 1000, 1000, 900, 500}},
        {"bottom kept inside", {"[TOP]=600"}, bottom, {300, 0, 1000, 700, 900, 500}},
        {"grid at most the area", {"[SG_WIDTH]=2000", "[SG_HEIGHT]=1100"}, atMost, {0, 0, 1000, 700, 1280, 1000}, true},
        {"grid keys of 50 ignored", {"[SG_WIDTH]=50", "[SG_HEIGHT]=50"}, atMost, {0, 0, 1000, 700, 900, 500}},
        {"grid within the area", {"[SG_HEIGHT]=-3"}, within, {0, 0, 1000, 700, 900, 0}, true},
        {"grid: area less window", {"[SG_HEIGHT]=1100", "[HEIGHT]=800"}, areaLess, {0, 0, 1000, 800, 900, 200}, true},
        {"grid: window less frame", {"[SG_HEIGHT]=750"}, frameLess, {0, 0, 1000, 700, 900, 670}, true},
    };
    for (const Case& c : cases) {
        Geometry s = start;
        s.width = c.startWidth;
        // The flag starts at the opposite of the expected answer, so a call that never writes it
        // fails the check.
        bool gridSet = !c.gridSet;
        EXPECT_EQ(geometryfile::apply(c.lines, s, work, c.rules, &gridSet), c.want) << c.what;
        EXPECT_EQ(gridSet, c.gridSet) << c.what;
    }
}

// The second call finds the same six values already stored, writes nothing and returns false; ok
// stays true because nothing went wrong.
TEST(GeometryFile, RewrittenOnlyWhenAValueDiffers) {
    testsupport::TempFolder t;
    const Geometry g{1, 2, 300, 400, 5, 6};
    bool ok = false;
    EXPECT_TRUE(geometryfile::writeIfChanged(t.path(), "A.ixi", g, &ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(files::readLines(t.file("A.ixi")),
              QStringList({"[TOP]=1", "[LEFT]=2", "[WIDTH]=300", "[HEIGHT]=400", "[SG_WIDTH]=5", "[SG_HEIGHT]=6"}));
    EXPECT_FALSE(geometryfile::writeIfChanged(t.path(), "A.ixi", g, &ok));
    EXPECT_TRUE(ok);
    // " 1" is another text for 1: it differs unless the window reads numbers.
    const QStringList spaced = {"[TOP]= 1", "[LEFT]=2", "[WIDTH]=300", "[HEIGHT]=400", "[SG_WIDTH]=5", "[SG_HEIGHT]=6"};
    // Without a number reader the values are compared as text, so " 1" is not "1".
    EXPECT_TRUE(geometryfile::differs(spaced, g));
    EXPECT_FALSE(geometryfile::differs(spaced, g, plainNumber));
    // Dropping the TOP line leaves a key missing, which counts as a difference even when numbers
    // are read.
    EXPECT_TRUE(geometryfile::differs(spaced.mid(1), g, plainNumber));
}
