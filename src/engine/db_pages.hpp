#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumi::db_pages {

// One column of a row, as SQLite's record format stores it.
struct Field {
    enum class Type { Null, Integer, Real, Text, Blob };
    Type type = Type::Null;
    std::int64_t integer = 0;
    double real = 0.0;
    std::string bytes;  // text or blob
};

struct Row {
    std::int64_t rowid = 0;
    std::vector<Field> fields;
    bool onFreePage = false;  // a free page may hold an older copy of a row still in use
};

// Every row on every table leaf page of an SQLite database image, read page by page without
// walking any b-tree, so the rows of pages no interior page leads to any more are found too.
// Rows with more than `maxColumns` columns are passed over; damaged cells are skipped.
std::vector<Row> tableLeafRows(std::string_view image, std::size_t maxColumns);

}  // namespace lumi::db_pages
