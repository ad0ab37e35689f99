/*
 * Recovers rows from the raw bytes of an SQLite database by testing each page on its own.
 * tableLeafRows reads the page size and encoding from the file header, then has Reader list the
 * free pages, locate the cells of a leaf page and check that the page adds up. Only then are
 * payloads joined from their overflow pages and decoded by record(). Lengths and page numbers
 * taken from the image are untrusted, so they are checked before they are used to read, and chains
 * of pages have a hop limit.
 */
#include "engine/db_pages.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <set>

namespace lumi::db_pages {

namespace {

constexpr std::uint8_t kTableLeaf = 0x0D;
constexpr std::size_t kHeaderSize = 100;

// Does no bounds check: the caller makes sure that `at + bytes` lies within `b`. The bytes 10 00
// (hex) give 4096.
std::uint64_t bigEndian(std::string_view b, std::size_t at, std::size_t bytes) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < bytes; ++i) v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
    return v;
}

// SQLite's varint: up to eight bytes of seven bits, then one of eight.
bool varint(std::string_view b, std::size_t& at, std::uint64_t& v) {
    v = 0;
    for (int i = 0; i < 9; ++i) {
        if (at >= b.size()) return false;
        const auto c = static_cast<std::uint8_t>(b[at++]);
        // The ninth byte gives all its eight bits, making 8 * 7 + 8 = 64. Shorter numbers end at
        // the first byte without the high bit: 81 00 (hex) is 1 * 128 + 0 = 128.
        if (i == 8) {
            v = (v << 8) | c;
            return true;
        }
        v = (v << 7) | (c & 0x7f);
        if (!(c & 0x80)) return true;
    }
    return true;
}

// Reads pages out of an image it only views, so the image must outlive it. An incomplete page at
// the end of the image is not counted.
class Reader {
public:
    Reader(std::string_view image, std::size_t pageSize, std::size_t usable)
        : image_(image), pageSize_(pageSize), usable_(usable), pages_(image.size() / pageSize) {}

    std::size_t pages() const { return pages_; }
    // Page `n` (from 1), cut to its usable bytes.
    std::string_view page(std::size_t n) const {
        // `n` must be from 1 to pages(); the subtraction would wrap for 0.
        return image_.substr((n - 1) * pageSize_, usable_);
    }

    // The pages on the free list; stops quietly where the list is damaged.
    std::set<std::size_t> freePages() const {
        std::set<std::size_t> free;
        // The file header keeps the first trunk page's number at byte 32. A trunk holds the next
        // trunk's number, a count of leaves, then the leaf numbers, four bytes each.
        std::size_t trunk = bigEndian(image_, 32, 4);
        for (std::size_t hops = 0; trunk >= 1 && trunk <= pages_ && hops < pages_; ++hops) {
            // A trunk already in the set means that the chain loops or crosses itself.
            if (!free.insert(trunk).second) break;
            const std::string_view p = page(trunk);
            const std::size_t leaves = bigEndian(p, 4, 4);
            // The count must fit behind the two leading numbers: with 4096 usable bytes, at most
            // 4088 / 4 = 1022 leaves.
            if (leaves > (usable_ - 8) / 4) break;
            for (std::size_t i = 0; i < leaves; ++i) free.insert(bigEndian(p, 8 + 4 * i, 4));
            trunk = bigEndian(p, 0, 4);
        }
        return free;
    }

    // Where a table leaf cell's parts lie on its page.
    struct Cell {
        std::int64_t rowid = 0;
        std::size_t payloadAt = 0;  // on the page
        std::size_t total = 0;      // payload bytes in all
        std::size_t local = 0;      // payload bytes on the page
        std::size_t end = 0;        // one past the cell on the page
    };

    std::optional<Cell> cell(std::string_view p, std::size_t at) const {
        std::uint64_t size = 0;
        std::uint64_t id = 0;
        // varint() moves `at` past each number, so afterwards it stands on the payload. A size
        // larger than the whole image is refused here, before it enters any sum.
        if (!varint(p, at, size) || !varint(p, at, id) || size > image_.size()) return std::nullopt;
        Cell c;
        c.rowid = static_cast<std::int64_t>(id);
        c.payloadAt = at;
        c.total = size;
        // How much of the payload stays on the page, as SQLite's file format defines it.
        const std::size_t maxLocal = usable_ - 35;
        c.local = c.total;
        if (c.total > maxLocal) {
            // With 4096 usable bytes maxLocal is 4061 and minLocal 489. A payload of 5000 gives k
            // = 489 + 4511 % 4092 = 908, which stays here while the other 4092 bytes fill one
            // overflow page exactly. A payload of 4580 gives k = 4580, over the limit, so only 489
            // stay.
            const std::size_t minLocal = (usable_ - 12) * 32 / 255 - 23;
            const std::size_t k = minLocal + (c.total - minLocal) % (usable_ - 4);
            c.local = k <= maxLocal ? k : minLocal;
        }
        // A payload that spills is followed by the four-byte number of its first overflow page.
        c.end = at + c.local + (c.local < c.total ? 4 : 0);
        if (c.end > p.size()) return std::nullopt;
        return c;
    }

    // True when the page's cells, free blocks and gaps add up to the page exactly, as they do
    // on every page SQLite writes; a page hit by garbage almost never does.
    bool wellFormed(std::string_view p, std::size_t header, const std::vector<Cell>& cells,
                    const std::vector<std::size_t>& starts) const {
        const std::size_t pointersEnd = header + 8 + 2 * cells.size();
        std::size_t contentStart = bigEndian(p, header + 5, 2);
        // The two-byte field cannot hold 65536, so the format writes it as 0.
        if (contentStart == 0) contentStart = 65536;
        if (contentStart < pointersEnd || contentStart > p.size()) return false;
        std::vector<std::pair<std::size_t, std::size_t>> used;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // SQLite never makes a cell shorter than four bytes.
            const std::size_t size = std::max<std::size_t>(cells[i].end - starts[i], 4);
            if (starts[i] < contentStart || starts[i] + size > p.size()) return false;
            used.emplace_back(starts[i], starts[i] + size);
        }
        // Free blocks form a chain: two bytes for the next block's offset, two for this one's
        // size, with 0 ending it.
        std::size_t block = bigEndian(p, header + 1, 2);
        for (std::size_t hops = 0; block != 0; ++hops) {
            if (block < contentStart || block + 4 > p.size() || hops > p.size() / 4) return false;
            const std::size_t size = bigEndian(p, block + 2, 2);
            if (size < 4 || block + size > p.size()) return false;
            used.emplace_back(block, block + size);
            const std::size_t next = bigEndian(p, block, 2);
            // The chain must run upwards without overlap, which also keeps it from looping.
            if (next != 0 && next < block + size) return false;
            block = next;
        }
        std::sort(used.begin(), used.end());
        std::size_t covered = 0;
        for (std::size_t i = 0; i < used.size(); ++i) {
            // Sorted by start, ranges can overlap only if some neighbours do, so comparing each
            // with the one before is enough.
            if (i > 0 && used[i].first < used[i - 1].second) return false;
            covered += used[i].second - used[i].first;
        }
        const std::size_t fragments = static_cast<std::uint8_t>(p[header + 7]);
        // Fragments are gaps too small to be free blocks; the page header keeps only their total.
        // If content starts at 4000 of 4096, cells of 60 bytes, a free block of 30 and 6 fragment
        // bytes make the 96 needed.
        return covered + fragments == p.size() - contentStart;
    }

    // A cell's whole payload, its overflow pages joined.
    std::optional<std::string> payload(std::string_view p, const Cell& c) const {
        const std::size_t at = c.payloadAt;
        const std::size_t total = c.total;
        const std::size_t local = c.local;
        std::string out(p.substr(at, local));
        std::size_t next = local < total ? bigEndian(p, at + local, 4) : 0;
        for (std::size_t hops = 0; out.size() < total; ++hops) {
            // Page 0 ends a chain, so meeting it before `total` bytes are gathered means that the
            // payload is cut short. The hop limit stops a chain that loops.
            if (next < 1 || next > pages_ || hops >= pages_) return std::nullopt;
            const std::string_view o = page(next);
            // Each overflow page begins with the next page's number, leaving usable_ - 4 bytes for
            // payload; the last one is taken only as far as needed.
            out.append(o.substr(4, std::min(usable_ - 4, total - out.size())));
            next = bigEndian(o, 0, 4);
        }
        return out;
    }

private:
    std::string_view image_;
    std::size_t pageSize_;
    std::size_t usable_;
    std::size_t pages_;
};

// Well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<std::uint8_t>(s[i]);
        std::size_t n = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The sequence's last byte, at i + n, must still be inside the text.
        if (i + n >= s.size()) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto d = static_cast<std::uint8_t>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Smallest code point that needs n following bytes. C0 80 (hex) decodes to 0, below 0x80,
        // and is refused as overlong.
        static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

// Decodes a record: a header of serial types, then their values. Text that is not UTF-8
// marks a cell hit by garbage.
std::optional<std::vector<Field>> record(const std::string& payload, std::size_t maxColumns) {
    std::size_t at = 0;
    std::uint64_t headerSize = 0;
    if (!varint(payload, at, headerSize) || headerSize > payload.size() || headerSize < at)
        return std::nullopt;
    // Two cursors move together: `at` through the serial types, `body` through the values that
    // start where the header ends.
    std::size_t body = headerSize;
    std::vector<Field> fields;
    while (at < headerSize) {
        std::uint64_t serial = 0;
        // The second test catches a serial type that runs over the header's end into the values.
        if (!varint(payload, at, serial) || at > headerSize) return std::nullopt;
        if (fields.size() == maxColumns) return std::nullopt;
        Field f;
        // Indexed by serial type: sizes jump at the end, so type 5 takes six bytes and type 6
        // eight.
        static constexpr std::size_t kIntBytes[] = {0, 1, 2, 3, 4, 6, 8};
        if (serial == 0) {
            f.type = Field::Type::Null;
        } else if (serial <= 6) {
            const std::size_t n = kIntBytes[serial];
            if (body + n > payload.size()) return std::nullopt;
            std::uint64_t v = bigEndian(payload, body, n);
            // A one-byte FE (hex) has its top bit set, so the upper 56 bits are filled and it
            // reads as -2. Eight-byte values are complete already, and shifting by 64 would be
            // undefined.
            if (n < 8 && (v >> (8 * n - 1))) v |= ~std::uint64_t{0} << (8 * n);  // sign
            f.type = Field::Type::Integer;
            f.integer = static_cast<std::int64_t>(v);
            body += n;
        } else if (serial == 7) {
            if (body + 8 > payload.size()) return std::nullopt;
            f.type = Field::Type::Real;
            f.real = std::bit_cast<double>(bigEndian(payload, body, 8));
            body += 8;
        } else if (serial == 8 || serial == 9) {
            // These two types stand for the constants 0 and 1 and take no bytes in the body.
            f.type = Field::Type::Integer;
            f.integer = serial == 9;
        } else if (serial >= 12) {
            // Odd types are text, even ones blobs: 17 is a text of (17 - 12) / 2 = 2 bytes.
            const std::size_t n = (serial - 12) / 2;
            // `body` never passes the payload's end, so this subtraction cannot wrap, whereas body
            // + n could for a huge serial type.
            if (n > payload.size() - body) return std::nullopt;
            f.type = serial % 2 ? Field::Type::Text : Field::Type::Blob;
            f.bytes = payload.substr(body, n);
            if (f.type == Field::Type::Text && !validUtf8(f.bytes)) return std::nullopt;
            body += n;
        } else {
            return std::nullopt;  // 10 and 11 are reserved
        }
        fields.push_back(std::move(f));
    }
    return fields;
}

}  // namespace

// Rows come out in page order, and within a page in the order of its cell pointers, so one rowid
// may turn up more than once. An image without the SQLite signature gives an empty result.
std::vector<Row> tableLeafRows(std::string_view image, std::size_t maxColumns) {
    std::vector<Row> rows;
    if (image.size() < kHeaderSize ||
        image.substr(0, 16) != std::string_view("SQLite format 3\0", 16))
        return rows;
    std::size_t pageSize = bigEndian(image, 16, 2);
    // 65536 does not fit in two bytes; the header stores 1 for it.
    if (pageSize == 1) pageSize = 65536;
    // A damaged header: guess the size SQLite writes by default.
    if (pageSize < 512 || !std::has_single_bit(pageSize)) pageSize = 4096;
    const std::size_t reserved = static_cast<std::uint8_t>(image[20]);
    // SQLite needs at least 480 usable bytes; a reserved count that leaves fewer is ignored. This
    // also keeps the subtractions in cell() from wrapping.
    const std::size_t usable = pageSize - reserved < 480 ? pageSize : pageSize - reserved;
    // Only UTF-8 text is ours to read.
    const std::uint64_t encoding = bigEndian(image, 56, 4);
    if (encoding != 0 && encoding != 1) return rows;

    const Reader reader(image, pageSize, usable);
    const std::set<std::size_t> free = reader.freePages();
    for (std::size_t n = 1; n <= reader.pages(); ++n) {
        const std::string_view p = reader.page(n);
        // Page 1 starts with the file header, so its page header comes after it, yet its cell
        // offsets still count from the start of the page.
        const std::size_t header = n == 1 ? kHeaderSize : 0;
        if (static_cast<std::uint8_t>(p[header]) != kTableLeaf) continue;
        const std::size_t cells = bigEndian(p, header + 3, 2);
        const std::size_t pointers = header + 8;
        if (pointers + 2 * cells > p.size()) continue;
        std::vector<Reader::Cell> found;
        std::vector<std::size_t> starts;
        for (std::size_t i = 0; i < cells; ++i) {
            const std::size_t at = bigEndian(p, pointers + 2 * i, 2);
            // A cell cannot begin inside the page header or the pointer array.
            const auto c = at >= pointers + 2 * cells ? reader.cell(p, at) : std::nullopt;
            if (!c) break;
            found.push_back(*c);
            starts.push_back(at);
        }
        // One unreadable cell leaves `found` short and drops the whole page, since the page can no
        // longer be shown to add up.
        if (found.size() != cells || !reader.wellFormed(p, header, found, starts)) continue;
        for (const Reader::Cell& c : found) {
            const auto bytes = reader.payload(p, c);
            auto fields = bytes ? record(*bytes, maxColumns) : std::nullopt;
            // Here only the one row is lost: a broken overflow chain or record says nothing about
            // the page's other cells.
            if (!fields) continue;
            Row row;
            row.rowid = c.rowid;
            row.fields = std::move(*fields);
            row.onFreePage = free.count(n) > 0;
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

}  // namespace lumi::db_pages
