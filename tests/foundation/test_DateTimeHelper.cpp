/*
 * Checks the conversions between ISO text, records of day and seconds, floating-point dates and
 * file times. Dates are counted in days, so the tests multiply a difference by 24 to get hours and
 * use 1/86400 for one second. The fixture fixes the time zone, on which the UTC and file time
 * cases depend.
 */
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "foundation/utillib/bkUtilLib.h"

using namespace korvale;

namespace {

class DateTimeHelperTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A zone with summer time, so local/UTC conversions are really exercised.
        setenv("TZ", "Europe/Berlin", 1);
        // The C library takes over a changed TZ when tzset runs, so the call follows both the
        // setting and the removal.
        tzset();
    }
    void TearDown() override
    {
        unsetenv("TZ");
        tzset();
    }
    const foundation::bkUtilLib::DateTimeHelper& helper = foundation::bkUtilLib::dateTimeHelper();
};

// Day 0 is 1899-12-30, which makes 1900-01-01 day 2. Seconds count from midnight: 09:05 is 32700.
// Format 2 shows the seconds and format 4 drops them.
TEST_F(DateTimeHelperTest, dayNumbersCountFromTheEndOf1899)
{
    EXPECT_EQ(helper.ParseIsoDateTime("1899-12-30T00:00:00").Day, 0);
    EXPECT_EQ(helper.ParseIsoDateTime("1900-01-01T00:00:00").Day, 2);
    const auto record = helper.ParseIsoDateTime("2013-11-01T09:05:00");
    EXPECT_EQ(record.Day, 41579);
    EXPECT_FLOAT_EQ(record.Seconds, 9 * 3600 + 5 * 60);
    EXPECT_EQ(helper.FormatTimeOfDay(record.Seconds, 2), "09:05:00");
    EXPECT_EQ(helper.FormatTimeOfDay(record.Seconds, 4), "09:05");
}

// 30 February shows that the day is checked against its month. A failed parse gives day 0, the
// same number as the real date 1899-12-30.
TEST_F(DateTimeHelperTest, unreadableIsoTextGivesAnEmptyRecord)
{
    for (const char* text : {"", "yesterday", "2013-13-01T00:00:00", "2013-02-30T00:00:00", "2013-11-01T25:00:00"})
        EXPECT_EQ(helper.ParseIsoDateTime(text).Day, 0) << text;
}

TEST_F(DateTimeHelperTest, utcAndLocalConvertBothWaysAcrossSummerTime)
{
    const auto winter = helper.RecordToDate(helper.ParseIsoDateTime("2013-01-15T12:00:00"));
    const auto summer = helper.RecordToDate(helper.ParseIsoDateTime("2013-07-15T12:00:00"));
    EXPECT_NEAR((helper.UtcToLocal(winter) - winter) * 24, 1.0, 1e-6);
    EXPECT_NEAR((helper.UtcToLocal(summer) - summer) * 24, 2.0, 1e-6);
    EXPECT_NEAR(helper.LocalToUtc(helper.UtcToLocal(summer)), summer, 1e-6);
}

TEST_F(DateTimeHelperTest, fileTimesBecomeLocalDatesToTheSecond)
{
    // 2013-11-01 08:05:00.75 UTC as a file time; Berlin is one hour ahead then.
    foundation::bkUtilLib::FileTime ft;
    // File times count 100-nanosecond ticks from 1601: the first number is the Unix time, the
    // second the seconds between 1601 and 1970, and 7500000 ticks are the 0.75 seconds. The
    // tolerance below is far under a second, so the fraction must be cut off, not rounded up to
    // 09:05:01.
    ft.Ticks = (1383293100LL + 11644473600LL) * 10000000 + 7500000;
    const auto date = helper.FileTimeToDate(ft);
    const auto expected = helper.RecordToDate(helper.ParseIsoDateTime("2013-11-01T09:05:00"));
    EXPECT_NEAR(date, expected, 1e-9);
}

TEST_F(DateTimeHelperTest, recordRoundTrip)
{
    const auto now = helper.CurrentDateTime(0);
    const auto record = helper.DateToRecord(now);
    // A record may lose the fraction of a second, hence the tolerance of one second.
    EXPECT_NEAR(helper.RecordToDate(record), now, 1.0 / 86400);
    EXPECT_GT(record.Day, 45000);
}

} // namespace
