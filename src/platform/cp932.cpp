/*
 * Converts between QString and CP932 bytes with two shared iconv descriptors, one per direction,
 * each opened on first use. encode hands run() the text's UTF-16 bytes and decode hands it CP932
 * bytes. run() converts the whole input, growing its buffer and writing a replacement for each
 * input unit iconv rejects. byteLength and the QString leftBytes go through encode, and that
 * leftBytes cuts the byte form before decoding it back.
 */
#include "platform/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace cp932 {
namespace {

// iconv descriptors are reused; the program has one thread but tests may not.
struct Converter {
    iconv_t cd;
    std::mutex lock;
    Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    ~Converter() {
        if (cd != (iconv_t)-1) iconv_close(cd);
    }
};

QByteArray run(Converter& c, const QByteArray& in, const QByteArray& replacement, int inUnit) {
    QByteArray out;
    if (in.isEmpty() || c.cd == (iconv_t)-1) return out;
    std::lock_guard<std::mutex> g(c.lock);
    // Resets the descriptor's shift state, so that a conversion left unfinished by an earlier call
    // does not carry into this one.
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    // A first guess of four output bytes per input byte; E2BIG below doubles the buffer.
    out.resize(in.size() * 4 + 16);
    char* inPtr = const_cast<char*>(in.constData());
    size_t inLeft = size_t(in.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        size_t r = iconv(c.cd, &inPtr, &inLeft, &outPtr, &outLeft);
        // Any result other than -1 means iconv consumed all of the input.
        if (r != size_t(-1)) break;
        if (errno == E2BIG) {
            ptrdiff_t used = outPtr - out.data();
            out.resize(out.size() * 2);
            outPtr = out.data() + used;
            outLeft = size_t(out.size() - used);
            continue;
        }
        // EILSEQ or EINVAL: replace one input unit and go on.
        if (outLeft < size_t(replacement.size()) + 1) {
            ptrdiff_t used = outPtr - out.data();
            out.resize(out.size() * 2);
            outPtr = out.data() + used;
            outLeft = size_t(out.size() - used);
        }
        memcpy(outPtr, replacement.constData(), size_t(replacement.size()));
        outPtr += replacement.size();
        outLeft -= size_t(replacement.size());
        // At most inUnit bytes are skipped, and never past the end of the input; for encode that
        // is one UTF-16 unit of two bytes.
        size_t skip = std::min(inLeft, size_t(inUnit));
        inPtr += skip;
        inLeft -= skip;
    }
    out.resize(int(outPtr - out.data()));
    return out;
}

Converter& toSjis() {
    static Converter c("CP932", "UTF-16LE");
    return c;
}
Converter& fromSjis() {
    static Converter c("UTF-16LE", "CP932");
    return c;
}

}  // namespace

QByteArray encode(const QString& text) {
    QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    // Replace one UTF-16 unit at a time; a surrogate pair yields two '?' at worst.
    return run(toSjis(), utf16, QByteArray("?"), 2);
}

QString decode(const QByteArray& bytes) {
    // An invalid byte becomes U+30FB-free '?' so that lengths stay predictable.
    QByteArray q;
    q.append('?');
    q.append('\0');
    QByteArray out = run(fromSjis(), bytes, q, 1);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(out.constData()), out.size() / 2);
}

int byteLength(const QString& text) { return encode(text).size(); }

QByteArray leftBytes(const QByteArray& bytes, int n) {
    if (n <= 0) return {};
    if (bytes.size() <= n) return bytes;
    int i = 0;
    while (i < n) {
        int w = isLeadByte(static_cast<unsigned char>(bytes[i])) ? 2 : 1;
        // A lead byte whose pair would reach past n ends the cut before it. With n = 2 and the
        // bytes 'A' followed by a double-byte pair, i stops at 1 and one byte is kept.
        if (i + w > n) break;
        i += w;
    }
    return bytes.left(i);
}

QString leftBytes(const QString& text, int n) { return decode(leftBytes(encode(text), n)); }

}  // namespace cp932
