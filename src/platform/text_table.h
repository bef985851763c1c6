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

    std::int32_t intern(std::string_view utf8);
    std::int32_t intern(const QString& s);

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        std::int32_t id = -1;
    };
    static std::uint64_t hash(std::string_view v);
    void grow();

    QStringList& texts_;
    std::vector<Slot> slots_;
    std::string bytes_;
};
