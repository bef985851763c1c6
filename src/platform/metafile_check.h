#pragma once
// A metafile comes from outside (a logo the user names), and the libraries that draw one trust
// every count and offset in it. These checks walk the records first and refuse a file whose
// records, counts, bitmaps or header fields do not fit inside it, or whose bitmaps are larger
// than any logo needs, before a library ever sees it.
#include <QByteArray>

#include "platform/metafile_bytes.h"

namespace metafile {

// A Windows metafile, placeable or plain, whose every record lies within the file, ends with
// the end-of-file record and holds what its counts and bitmap headers say.
bool wmfFits(const QByteArray& bytes);

// An enhanced metafile whose header (description included) and every record lie within the
// file, ending with the end-of-file record, with counts, offsets and bitmaps that fit.
bool emfFits(const QByteArray& bytes);

}  // namespace metafile
