/*
 * Reads and writes the class lists and parts lists kept as CP932 text files in the parts folder.
 * SG_YOMIKOMI fills a grid from a parts list and records the bytes it read in Loaded.
 * BUHIN_KAKIDASI takes a save lock, compares the file on disk with those bytes, and only then
 * writes listBytes or deletes the file. It then updates Loaded, so the next save compares against
 * what it wrote. ENDGYO finds the last row with content and so sets both the row limit check and
 * the number of lines written.
 */
#include "admin/parts_files.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "platform/cp932.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/keyfile.h"
#include "platform/string_grid.h"
#include "slip/row_line.h"
#include "store/save_lock.h"

namespace parts {

namespace {
const QString kTag = QStringLiteral("FBUHIN");
const QString kNotSaved = QStringLiteral("変更を保存できませんでした。");

// existed reports whether the file opened, so a missing file and an unreadable one both read as
// absent with no bytes.
QByteArray readBytes(const QString& path, bool* existed) {
    QFile f(path);
    *existed = f.open(QIODevice::ReadOnly);
    return *existed ? f.readAll() : QByteArray();
}

// Every character with a code of 32 or less is trimmed from both ends, so " A\t" gives "A", while
// characters above 32 stay.
QString stripped(const QString& s) {
    int b = 0, e = int(s.size());
    while (b < e && s.at(b).unicode() <= 32) ++b;
    while (e > b && s.at(e - 1).unicode() <= 32) --e;
    return s.mid(b, e - b);
}

// Removing CR and LF keeps a line break inside a cell from splitting one grid row into several
// file lines.
QString oneLine(QString s) {
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    return s;
}
}  // namespace

QString partsFolder(const QString& settingsFolder) {
    // An empty [BUHIN_PATH] entry means the settings folder itself; any other becomes a
    // forward-slash path ending in "/".
    QString p = keyfile::INI_IN(settingsFolder, QStringLiteral("NETWORK.ixi"), QStringLiteral("[BUHIN_PATH]="));
    if (p.isEmpty()) return settingsFolder;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/');
}

// classListName(3) gives "BUMON3.LST", and partsListName(2, 5) gives "BUHIN2_5.LST".
QString classListName(int n) { return QStringLiteral("BUMON%1.LST").arg(n); }
QString partsListName(int major, int minor) { return QStringLiteral("BUHIN%1_%2.LST").arg(major).arg(minor); }

QStringList readClassNames(const QString& folder, int n) {
    return files::readLines(files::resolve(folder, classListName(n))).mid(0, kClasses);
}

bool writeClassNames(const QString& folder, int n, const QStringList& memo, bool* written) {
    if (written) *written = false;
    const QString path = files::resolve(folder, classListName(n));
    const QStringList now = files::readLines(path);
    // The file counts as unchanged only when it has at least kClasses lines and each one, after
    // stripped, equals its memo line, a missing memo line comparing as empty; then nothing is
    // written and written stays false.
    bool same = now.size() >= kClasses;
    for (int i = 0; same && i < kClasses; ++i) same = stripped(now[i]) == (i < memo.size() ? memo[i] : QString());
    if (same) return true;
    if (written) *written = true;
    // What a write of this list stopped half-way (the program killed) left beside it.
    files::removeWriteLeftovers(path);
    return files::writeLines(path, memo.mid(0, kClasses));
}

int ENDGYO(const StringGrid& g) {
    // Scans from the bottom for the last row with text in column 1, 2, 4, 5, 6 or 7; other columns
    // do not count, and 0 means no such row.
    for (int r = g.RowCount() - 1; r >= 1; --r)
        for (int c : {1, 2, 4, 5, 6, 7})
            if (!g.cell(c, r).isEmpty()) return r;
    return 0;
}

Loaded SG_YOMIKOMI(StringGrid& grid, const QString& folder, int major, int minor) {
    Loaded l;
    // Every data row is cleared and renumbered first, so a missing file leaves an empty numbered
    // grid.
    for (int r = 1; r < grid.RowCount(); ++r) {
        grid.clearRow(r);
        grid.setCell(0, r, QString::number(r));
    }
    l.bytes = readBytes(files::resolve(folder, partsListName(major, minor)), &l.existed);
    if (!l.existed) return l;
    QStringList lines;
    // The lines as the file holds them; CR, LF and CR LF all end a line.
    const QString text = cp932::decode(l.bytes);
    lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // A text ending in a line break yields one empty last piece, which is dropped, so "a\r\nb\r\n"
    // and "a\r\nb" both give two lines.
    if (!lines.isEmpty() && lines.last().isEmpty() && (text.endsWith('\n') || text.endsWith('\r'))) lines.removeLast();
    for (int i = 0; i < lines.size(); ++i) {
        const int row = i + 1;
        // The grid grows to hold every line of the file and is never shrunk here.
        if (row >= grid.RowCount()) grid.setRowCount(row + 1);
        SetRowLine(grid, row, lines[i]);
        grid.setCell(0, row, QString::number(row));
    }
    // trailingEmptyRow records whether the last line holds the comma run that listBytes writes for
    // an empty row, found after its first character.
    if (!lines.isEmpty()) l.trailingEmptyRow = lines.last().indexOf(QStringLiteral(",,,,,,,,,,,"), 1) >= 1;
    return l;
}

QByteArray listBytes(const StringGrid& grid) {
    QByteArray out;
    // Rows up to the last with content are written and never past the grid's end; an empty row in
    // between keeps its number and the comma run, so file lines stay matched to rows.
    const int n = std::min(ENDGYO(grid), grid.RowCount() - 1);
    for (int r = 1; r <= n; ++r) {
        QStringList cells = grid.rowCells(r);
        // The number column is rewritten from r, whatever the grid held there.
        cells[0] = QString::number(r);
        const bool empty = std::all_of(cells.begin() + 1, cells.end(), [](const QString& c) { return c.isEmpty(); });
        const QString line = empty ? QString::number(r) + QStringLiteral(",,,,,,,,,,,") : oneLine(JoinRowLine(cells));
        out += cp932::encode(line) + "\r\n";
    }
    return out;
}

SaveResult BUHIN_KAKIDASI(const StringGrid& grid, const QString& folder, int major, int minor, Loaded& loaded) {
    const int n = ENDGYO(grid);
    // The row limit is checked before the lock is taken, so an oversized list changes nothing on
    // disk.
    if (n > kMaxRows) {
        dialogs::notice(QStringLiteral("部品リストは301行までです。\r\n\r\n変更は保存されませんでした。"), kTag);
        return SaveResult::TooManyRows;
    }
    store::SaveLock lock(folder, QStringLiteral("__BHN_BUSY__"), store::SaveLock::kPartsRetries,
                         store::SaveLock::kDefaultPauseMs, store::SaveLock::kPartsAbandonedSeconds);
    // The wait-cursor hook is set only in a widget application.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        lock.setWaitHook([](bool waiting) {
            if (waiting)
                QApplication::setOverrideCursor(Qt::WaitCursor);
            else
                QApplication::restoreOverrideCursor();
        });
    if (lock.take() == store::SaveLock::TakeResult::TimedOut) {
        // A folder that cannot be written ends the lock at once: nothing timed out.
        if (files::folderFault(folder) == files::Fault::ReadOnly)
            dialogs::noticeWithCause(kNotSaved, files::writeFailureCause(files::resolve(folder, partsListName(major, minor))),
                                     kTag);
        else
            dialogs::notice(QStringLiteral("タイムアウトしました。\r\n\r\n再度、登録してください。"), kTag);
        return SaveResult::TimedOut;
    }
    const QString path = files::resolve(folder, partsListName(major, minor));
    bool existed = false;
    const QByteArray onDisk = readBytes(path, &existed);
    // Any difference from what was loaded, including a file that appeared or vanished, means the
    // list was saved elsewhere in between; the lock is released and nothing is written.
    if (existed != loaded.existed || onDisk != loaded.bytes) {
        lock.release();
        dialogs::notice(QStringLiteral("部品リストが他で変更されています。\r\n\r\n変更は保存されませんでした。"), kTag);
        return SaveResult::ChangedOnDisk;
    }
    // A list with no content deletes the file instead of writing an empty one, and Loaded goes
    // back to an absent file.
    if (n == 0) {
        if (existed && !QFile::remove(path)) {
            lock.release();
            dialogs::notice(kNotSaved, kTag);
            return SaveResult::Failed;
        }
        lock.release();
        loaded = Loaded();
        return SaveResult::Deleted;
    }
    const QByteArray bytes = listBytes(grid);
    if (!files::writeWhole(path, bytes)) {
        const QString cause = files::writeFailureCause(path);
        lock.release();
        dialogs::noticeWithCause(kNotSaved, cause, kTag);
        return SaveResult::Failed;
    }
    lock.release();
    // Loaded now holds the written bytes, so the next save is compared with this save rather than
    // with the first load.
    loaded.existed = true;
    loaded.bytes = bytes;
    loaded.trailingEmptyRow = false;
    return SaveResult::Saved;
}

}  // namespace parts
