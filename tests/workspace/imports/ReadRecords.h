#pragma once
// Every record a text data reader gives, in order, for the tests that compare them with what was written.

#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

// Reads to the end; a reader that has no record left gives no fields either.
template <class Reader>
std::vector<QStringList> ReadRecords(Reader &reader)
{
    std::vector<QStringList> rows;
    QStringList fields;
    while (reader.ReadRecord(fields))
        rows.push_back(fields);
    EXPECT_TRUE(fields.isEmpty());
    return rows;
}
