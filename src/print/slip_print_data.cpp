/*
 * Keeps PRINT.ixi as a list of raw lines with key lookups, and gives the slip data its grid access
 * and the digits of the ticked kinds.
 */
#include "print/slip_print_data.h"

#include "platform/files.h"
#include "platform/keyfile.h"
#include "platform/print_units.h"
#include "platform/string_grid.h"

PrintSettings PrintSettings::load(const QString& folder) {
    PrintSettings s;
    s.lines_ = files::readLines(files::resolve(folder, QStringLiteral("PRINT.ixi")));
    return s;
}

PrintSettings PrintSettings::fromLines(const QStringList& lines) {
    PrintSettings s;
    s.lines_ = lines;
    return s;
}

QString PrintSettings::value(const QString& key) const { return keyfile::valueIn(lines_, key); }

int PrintSettings::intValue(const QString& key, int def) const { return printunits::toIntDef(value(key), def); }

double PrintSettings::floatValue(const QString& key, double def) const {
    return printunits::toFloatDef(value(key), def);
}

void PrintSettings::set(const QString& key, const QString& value) {
    for (QString& l : lines_) {
        // A line matches when the key appears anywhere in it. The whole line is then replaced by
        // the key and value, and only the first match changes.
        if (l.contains(key)) {
            l = key + value;
            return;
        }
    }
    lines_ << key + value;
}

QString SlipPrintData::cell(int col, int row) const {
    // A row or column out of range gives an empty string rather than failing.
    if (row < 0 || row >= SG1.size()) return {};
    const QStringList& r = SG1.at(row);
    return col >= 0 && col < r.size() ? r.at(col) : QString();
}

void SlipPrintData::setGrid(const StringGrid& grid) {
    SG1.clear();
    SG1.reserve(grid.RowCount());
    for (int r = 0; r < grid.RowCount(); ++r) SG1 << grid.rowCells(r);
}

QString SlipPrintData::kinds() const {
    QString k;
    // Digits follow the fixed kind order, not the order of ticking; with no kind ticked the result
    // is "".
    if (NOUHIN) k += QLatin1Char('1');
    if (SEIKYUU) k += QLatin1Char('2');
    if (JURYOU) k += QLatin1Char('3');
    if (HIKAE) k += QLatin1Char('4');
    if (HATYUU) k += QLatin1Char('5');
    if (IRAI) k += QLatin1Char('6');
    return k;
}
