#pragma once
// Test helper: the bytes of a big-file archive written the way its format
// says, independently of the archive's own saver.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

typedef std::vector<std::pair<std::string, std::string>> YxArchiveEntries;

inline std::string YxLittleEndianWord(uint32_t value) {
    return std::string{char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

// "YXBG", the table's size, the table (names with their NUL and sizes), then
// the entries' bytes in order.
inline std::string YxArchiveBytes(const YxArchiveEntries &entries) {
    std::string table, data;
    for (const auto &[name, bytes] : entries) {
        table += name + '\0' + YxLittleEndianWord(uint32_t(bytes.size()));
        data += bytes;
    }
    return "YXBG" + YxLittleEndianWord(uint32_t(table.size())) + table + data;
}
