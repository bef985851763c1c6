#pragma once
// Distinct texts of a long query result by their UTF-8 bytes: a text read again costs a lookup
// instead of a string, and each distinct text is one QString that every row refers to by its
// index. Lists of hundreds of thousands of rows keep their texts here.
//
// The table is open-addressed with the hash beside each entry and the bytes of all texts in
// one block: a lookup touches one entry and, on a hash match, one place in the block (a
// node-based map chases three pointers per lookup, which dominates a read of every row).
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TextTable {
public:
    // The texts go into `texts`, the empty text first (index 0).
    explicit TextTable(QStringList& texts);
    // Byte strings that are only told apart: indexes from 0 in the order first seen, no texts.
    TextTable();

    std::int32_t intern(std::string_view utf8);
    std::int32_t intern(const QString& s);
    // Whether `id` is the index this table gave to these bytes: a column that repeats the text
    // of the row before is then known without a lookup.
    bool holds(std::int32_t id, std::string_view utf8) const {
        if (id < 0 || std::size_t(id) >= spans_.size()) return false;
        const Span& s = spans_[std::size_t(id)];
        return s.length == utf8.size() && std::string_view(bytes_.data() + s.offset, s.length) == utf8;
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        std::int32_t id = -1;
    };
    static std::uint64_t hash(std::string_view v);
    void grow();

    // Where the bytes of each index are; indexes that others put into `texts` have none.
    struct Span {
        std::uint32_t offset = 0;
        std::uint32_t length = UINT32_MAX;
    };
    QStringList* texts_ = nullptr;
    std::int32_t count_ = 0;  // indexes given without texts
    std::vector<Slot> slots_;
    std::vector<Span> spans_;
    std::string bytes_;
};
