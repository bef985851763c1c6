#pragma once
// Pages sent by mail: every recorded page written as a placeable Windows metafile or as a JPEG
// file into the export folder "MetaFile" of the settings folder, named by the export name,
// "-", the page number (from 1) and ".WMF" or ".jpg". Also the check of export names.
#include <QByteArray>
#include <QString>
#include <functional>

#include "platform/page_store.h"
#include "print/page_view.h"

namespace pageexport {

enum class Format { Wmf, Jpeg };

// Resolution of the exported files, units (pixels) per inch.
constexpr int kFileDpi = 96;

// The export folder of a settings folder (trailing slash or not).
QString ExportFolder(const QString& settingsFolder);
// Creates the export folder with any missing parents; false when it cannot be had.
bool EnsureExportFolder(const QString& settingsFolder);
// "<name>-<page>.WMF" or "<name>-<page>.jpg".
QString FileName(const QString& name, int page, Format format);

// The file image (MAKE_PAGE_FILE) played into a placeable 16-bit metafile at 96 units per
// inch: the page's calls in the page's own printer pixels, text in CP932 with the advances the
// layout measured, so the page keeps its places in every program that reads it.
QByteArray WmfBytes(const PageView& fileImage);
bool WriteWmf(const PageView& fileImage, const QString& path);
// The file image rendered at its size (24-bit) and written as a JPEG file.
bool WriteJpeg(const PageView& fileImage, const QString& path);

// The notice of a refused export name.
QString badNameMessage();

// Whether the name may be used as an export name. Refused: any of \ / : . ; * ? " < > |, and
// also an empty name or one holding a control character, which would make no usable file name.
bool IsExportName(const QString& name);

// 0 when the name may be used as an export name; else 1 after the notice (dialog tag
// `callerTag`).
int FNAME_CHECK(const QString& name, const QString& callerTag = QStringLiteral("PREV"));

struct ExportResult {
    int written = 0;        // files written
    QString failedPath;     // the file that could not be written; empty when all went well
    bool refused = false;   // the export name was refused; nothing was written
    bool ok() const { return failedPath.isEmpty() && !refused; }
};

// Writes every page of the store (1 .. PageCount) under the export name; nothing when the
// store holds fewer pages than `currentPage` (an empty store). A name that FNAME_CHECK would
// refuse writes nothing either (so no name can lead out of the export folder), silently: the
// caller asks with FNAME_CHECK first. `onPage` (may be empty) is told each page's file image
// before it is written. Stops at the first file that cannot be written; the files already
// written stay.
ExportResult ExportPages(const TPrintPreview& PP1, int currentPage, const QString& name,
                         const QString& settingsFolder, Format format,
                         const std::function<void(const PageView&)>& onPage = {});

}  // namespace pageexport
