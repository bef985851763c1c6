#pragma once
// File helpers shared by every window: settings-folder paths, case-insensitive lookup
// and whole-file rewrites that never leave a half-written file behind.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace files {

// The folder joined with the name; when the exact name is missing, an existing entry whose
// name differs only in case is used instead (the key files were made on a system that
// ignores case).
QString resolve(const QString& folder, const QString& name);

// Whether a file of that name (any case) exists in the folder.
bool exists(const QString& folder, const QString& name);

// Writes the bytes to a temporary file beside the target, syncs it and renames it over the
// target. False on any error (a full disk included), with the target as it was.
bool writeWhole(const QString& path, const QByteArray& bytes);

// Removes what a rewrite of `path` that was stopped half-way (the process killed) left beside
// it: its temporary files, named after the file with a mark of this program's own and six
// letters or digits ("PRINT.ixi.~zepharo-write-a1B2c3"). A user's copy of the file under any
// other name ("PRINT.ixi.backup", "PRINT.ixi.250612") is never touched.
void removeWriteLeftovers(const QString& path);
// The same for each of the files at once.
void removeWriteLeftovers(const QStringList& paths);

// Called by every writeWhole with its temporary file once that holds every byte, just before it
// replaces the target: where a test stops a rewrite to kill it. None by default.
void setReplaceHook(std::function<void(const QString& temporaryPath)> hook);

// Lines encoded in CP932, each followed by CR LF, written whole.
bool writeLines(const QString& path, const QStringList& lines);

// The lines of a CP932 text file (CR LF, LF or CR ends a line); empty when missing.
QStringList readLines(const QString& path, bool* ok = nullptr);

// A failure whose cause lies outside the program.
enum class Fault { None, Full, ReadOnly, Gone };
// The fault a system error number tells: a full disk, a folder that cannot be written, or one
// that is gone (a share no longer connected).
Fault faultOf(int systemErrno);
// The state of a folder: missing, read-only (or without write access) or full; None otherwise.
Fault folderFault(const QString& folder);
// Why `path` could not be written, in plain words, when the cause is one of these: the state of
// its folder, or the error of this thread's last writeWhole when that was a failed write of
// `path`; empty otherwise.
QString writeFailureCause(const QString& path);

}  // namespace files
