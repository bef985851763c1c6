/*
 * Gives each distinct UTF-8 byte string a dense index, using an open-addressed table with linear
 * probing over one shared byte block. With a QStringList, an index is the list's position of the
 * text's QString, and the constructor makes the empty text index 0. Without one, indexes count up
 * from 0. Spans record where each index's bytes lie, for holds().
 */
#include "platform/text_table.h"

#include <QByteArray>
#include <cstring>

TextTable::TextTable(QStringList& texts) : texts_(&texts), slots_(1024) { intern(std::string_view()); }

TextTable::TextTable() : slots_(1024) {}

std::int32_t TextTable::intern(std::string_view utf8) {
    const std::uint64_t h = hash(utf8);
    // The slot count is always a power of two (1024, doubled by grow()), so the mask wraps the
    // index.
    std::size_t i = std::size_t(h) & (slots_.size() - 1);
    for (;; i = (i + 1) & (slots_.size() - 1)) {
        Slot& s = slots_[i];
        // An empty slot ends the probe; grow() keeps the table at most half full, so one always
        // exists.
        if (s.id < 0) break;
        if (s.hash == h && s.length == utf8.size() && std::memcmp(bytes_.data() + s.offset, utf8.data(), utf8.size()) == 0)
            return s.id;
    }
    std::int32_t id = count_++;
    if (texts_) {
        id = std::int32_t(texts_->size());
        texts_->append(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    }
    slots_[i] = Slot{h, std::uint32_t(bytes_.size()), std::uint32_t(utf8.size()), id};
    if (spans_.size() <= std::size_t(id)) spans_.resize(std::size_t(id) + 1);
    spans_[std::size_t(id)] = Span{std::uint32_t(bytes_.size()), std::uint32_t(utf8.size())};
    bytes_.append(utf8);
    // For example, id 512 gives 513 * 2 > 1024, so a 1024-slot table doubles.
    if (std::size_t(id + 1) * 2 > slots_.size()) grow();
    return id;
}

std::int32_t TextTable::intern(const QString& s) {
    const QByteArray u = s.toUtf8();
    return intern(std::string_view(u.constData(), std::size_t(u.size())));
}

// Eight bytes at a time: names and addresses are tens of bytes long.
std::uint64_t TextTable::hash(std::string_view v) {
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ULL;
    // Seeding with the length keeps "a" and "a\0" apart, since the tail is zero-padded.
    std::uint64_t h = v.size() * kMul;
    std::size_t i = 0;
    for (; i + 8 <= v.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, v.data() + i, 8);
        h = (h ^ w) * kMul;
        h ^= h >> 32;
    }
    std::uint64_t tail = 0;
    if (v.size() > i) std::memcpy(&tail, v.data() + i, v.size() - i);
    h = (h ^ tail) * kMul;
    return h ^ (h >> 29);
}

void TextTable::grow() {
    std::vector<Slot> old(slots_.size() * 2);
    // After the swap, `old` holds the previous slots and slots_ the doubled empty ones.
    old.swap(slots_);
    for (const Slot& s : old) {
        if (s.id < 0) continue;
        std::size_t i = std::size_t(s.hash) & (slots_.size() - 1);
        while (slots_[i].id >= 0) i = (i + 1) & (slots_.size() - 1);
        slots_[i] = s;
    }
}
