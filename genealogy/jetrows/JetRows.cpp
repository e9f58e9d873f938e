// wf-jetrows: prints some columns of one table of a Jet database, for the Legacy reader.
//   wf-jetrows FILE TABLE COLUMN...
// It runs apart from the program because a damaged Jet file can crash the library that reads it; a
// crash here ends only this process, and the reader reports it.
//
// Output on stdout, binary:
//   'R' then, per column, a 32-bit little-endian length and that many bytes of UTF-8   one row
//       (the length's top bit set: the value was longer than the helper can give, and is cut)
//   'E'                                                                                 the end
//   'X', a code byte, a 32-bit length and the name it concerns                           a failure
// Codes: 1 the file is not a Jet database (or its catalogue cannot be read), 2 the table is missing,
// 3 the column is missing.

#include <glib.h>

#include <mdbtools.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr size_t BindSize = 4 * 1024 * 1024; // values come whole up to this size
// A memo that filled BindSize is read again whole into this much. The library reads at most 16 MB of
// a memo's stored bytes, which make at most twice as many bytes of UTF-8: every memo fits. (Each value
// the library converts costs an allocation of the bind size, so only long memos get the large one.)
constexpr size_t LongBindSize = 64 * 1024 * 1024;
constexpr uint32_t CutMark = 0x80000000u;

void put32(uint32_t v)
{
    const unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::fwrite(b, 1, 4, stdout);
}

int fail(char code, const char *name)
{
    std::fputc('X', stdout);
    std::fputc(code, stdout);
    put32(uint32_t(std::strlen(name)));
    std::fputs(name, stdout);
    std::fflush(stdout);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return fail(1, "");
    MdbHandle *mdb = mdb_open(argv[1], MDB_NOFLAGS);
    if (!mdb)
        return fail(1, argv[1]);
    mdb_set_bind_size(mdb, BindSize);
    // A Jet database always lists its own system tables; a file whose catalogue cannot be read, or
    // lists nothing (an empty file, a header over damaged pages), is no database to read tables from.
    if (!mdb_read_catalog(mdb, MDB_ANY) || mdb->num_catalog == 0) {
        mdb_close(mdb);
        return fail(1, argv[1]);
    }
    MdbTableDef *table = mdb_read_table_by_name(mdb, argv[2], MDB_TABLE);
    if (!table) {
        mdb_close(mdb);
        return fail(2, argv[2]);
    }
    mdb_read_columns(table);
    mdb_rewind_table(table);
    const int columns = argc - 3;
    std::vector<char *> values(static_cast<size_t>(columns));
    std::vector<int> lengths(static_cast<size_t>(columns));
    std::vector<MdbColumn *> bound(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i) {
        values[size_t(i)] = static_cast<char *>(g_malloc0(BindSize + 1));
        const int number = mdb_bind_column_by_name(table, argv[3 + i], values[size_t(i)], &lengths[size_t(i)]);
        if (number > 0)
            bound[size_t(i)] = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, number - 1));
        if (number == -1) {
            const int rc = fail(3, argv[3 + i]);
            for (int j = 0; j <= i; ++j)
                g_free(values[size_t(j)]);
            mdb_free_tabledef(table);
            mdb_close(mdb);
            return rc;
        }
    }
    while (mdb_fetch_row(table)) {
        std::fputc('R', stdout);
        for (int i = 0; i < columns; ++i) {
            const size_t n = lengths[size_t(i)] > 0 ? std::min(size_t(lengths[size_t(i)]), BindSize) : 0;
            const MdbColumn *column = bound[size_t(i)];
            if (n + 1 >= BindSize && column && column->col_type == MDB_MEMO && column->cur_value_len > 0) {
                // The memo filled the buffer and may go on: read again, whole. The row's page is still
                // the one the library holds.
                mdb_set_bind_size(mdb, LongBindSize);
                char *whole = mdb_col_to_string(mdb, mdb->pg_buf, column->cur_value_start, column->col_type,
                                                column->cur_value_len);
                mdb_set_bind_size(mdb, BindSize);
                const size_t length = whole ? std::strlen(whole) : 0;
                const bool cut = length + 1 >= LongBindSize;
                put32(uint32_t(length) | (cut ? CutMark : 0));
                std::fwrite(whole, 1, length, stdout);
                g_free(whole);
                continue;
            }
            put32(uint32_t(n));
            std::fwrite(values[size_t(i)], 1, n, stdout);
        }
    }
    std::fputc('E', stdout);
    std::fflush(stdout);
    for (char *v : values)
        g_free(v);
    mdb_free_tabledef(table);
    mdb_close(mdb);
    return 0;
}
