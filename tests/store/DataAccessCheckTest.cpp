#include "store/DataAccessCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(DataAccessCheck, VersionToFloatTable)
{
    struct Case {
        const char *text;
        double value;
    };
    const Case cases[] = {
        {"2.81.1117.0", 2.811117},
        {"6.0.6001.18000", 6.0600118},
        {"2.10.3711", 2.103711},
        {"2.0.3002", 2.03002},
        {"3.40.1", 3.401},
        {"", 0},
        {"abc", 0},
        {".", 0},
        {"v2.1 (build 7)", 2.17},
        {".5", 0.5},
        {"12", 12},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(VersionToFloat(QString::fromLatin1(c.text)), c.value) << c.text;
    // A run of digits too long for a double does not throw or wrap.
    EXPECT_EQ(VersionToFloat(QString(400, QLatin1Char('9')) + "." + QString(10, QLatin1Char('9'))), 0);
}

TEST(DataAccessCheck, SQLiteVersion)
{
    EXPECT_TRUE(IsSQLiteVersionSufficient(3027000));
    EXPECT_TRUE(IsSQLiteVersionSufficient(3040001));
    EXPECT_FALSE(IsSQLiteVersionSufficient(3026000));
    // 3.9 read as a decimal looks newer than 3.27; the check must not be fooled by that.
    EXPECT_FALSE(IsSQLiteVersionSufficient(3009002));
    EXPECT_TRUE(IsSQLiteVersionSufficient()); // the library we build with is 3.40
    EXPECT_TRUE(GetSQLiteVersionString().startsWith("3."));
}

} // namespace
