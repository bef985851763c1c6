#pragma once
// Shift-JIS (code page 932) text at the edges of the program: key files, list files and
// the files of older editions. Everything inside works on QString.
#include <QByteArray>
#include <QString>

namespace cp932 {

// Unconvertible characters become '?', as the platform's own conversion did.
QByteArray encode(const QString& text);
QString decode(const QByteArray& bytes);

// Length of the text in CP932 bytes.
int byteLength(const QString& text);

// Whether byte b starts a double-byte character.
inline bool isLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// At most n bytes of the CP932 text, never cutting a double-byte character in two.
QByteArray leftBytes(const QByteArray& bytes, int n);
QString leftBytes(const QString& text, int n);

}  // namespace cp932
