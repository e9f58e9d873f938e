#pragma once
// The start-up check that the database engine can do what the project store asks of it. The store
// compacts with "VACUUM INTO", which SQLite has from version 3.27 on; an older library makes the
// program stop at start with a message.

#include <QString>

// The oldest SQLite library the store works with, as SQLite numbers its versions (3.27.0).
inline constexpr int MinSQLiteVersionNumber = 3027000;

// The version of the SQLite library the program runs with ("3.40.1").
QString GetSQLiteVersionString();

// Keeps the digits and the first "." of s, drops every other character and reads the rest as a decimal
// number; no digits give 0. "2.81.1117.0" gives 2.811117, "3.40.1" gives 3.401.
// Only good for showing or comparing versions whose parts have the same number of digits: read this
// way 3.9 would count as newer than 3.27, so the check itself compares SQLite's version number.
double VersionToFloat(const QString &s);

// True when the running SQLite library is at least 3.27.0.
bool IsSQLiteVersionSufficient();
// The same test for a version number in SQLite's form (major*1000000 + minor*1000 + patch).
bool IsSQLiteVersionSufficient(int versionNumber);
