// Calendar days: the text form read strictly, day numbers that count every day once across months,
// leap years and centuries, and today's date fixed by the environment for tests and scripts.
#include "store/CalendarDay.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

// Each text goes through parse, and an accepted one must come back from text() unchanged. Leap
// years follow the Gregorian rule: 2000 divides by 400 and has a 29 February, 1900 divides only by
// 100 and has none. Valid dates start at 1970-01-01, so the day before it is refused although it
// is a real date.
TEST(CalendarDay, ReadsOnlyRealDatesInTheirOneForm) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"2026-12-26", true},  {"2024-02-29", true},  {"2000-02-29", true},  {"1970-01-01", true},
        {"9999-12-31", true},  {"2026-02-29", false}, {"1900-02-29", false}, {"2026-04-31", false},
        {"2026-13-01", false}, {"2026-00-10", false}, {"2026-01-00", false}, {"1969-12-31", false},
        {"2026-1-05", false},  {"2026/01/05", false}, {"26-01-2026", false}, {"2026-01-05 ", false},
        {"", false},           {"2026-01-0x", false}, {"+026-01-05", false}, {"2026-01-05T00:00", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<CalendarDay> day = CalendarDay::parse(c.text);
        EXPECT_EQ(day.has_value(), c.valid);
        if (day) EXPECT_EQ(day->text(), c.text);
    }
}

TEST(CalendarDay, DayNumbersCountEveryDayOnce) {
    EXPECT_EQ(CalendarDay{}.dayNumber(), 0);
    // 30 years of 365 days make 10950, the leap days of 1972 to 1996 add 7, and January and
    // February 2000 add 31 + 29, which gives 11017.
    EXPECT_EQ(CalendarDay::parse("2000-03-01")->dayNumber(), 11017);
    EXPECT_EQ(CalendarDay::parse("2026-12-26")->dayNumber(), 20813);
    CalendarDay previous = CalendarDay::fromDayNumber(0);
    // 200 * 366 days reach into 2170, so the walk crosses both 2000, a leap year, and 2100, which
    // is not one. ASSERT ends it at the first wrong day, since every later day is compared with
    // the one before.
    for (long long n = 1; n < 200 * 366; ++n) {
        const CalendarDay day = CalendarDay::fromDayNumber(n);
        ASSERT_EQ(day.dayNumber(), n);
        const bool nextDay = day.day == previous.day + 1 && day.month == previous.month && day.year == previous.year;
        const bool nextMonth = day.day == 1 && (day.month == previous.month + 1 || (day.month == 1 && previous.month == 12));
        ASSERT_TRUE(nextDay || nextMonth) << previous.text() << " -> " << day.text();
        ASSERT_TRUE(CalendarDay::parse(day.text())) << day.text();
        previous = day;
    }
}

TEST(CalendarDay, TodayIsTheEnvironmentsDateOrTheLocalClocks) {
    const char* saved = std::getenv(CalendarDay::DATE_VARIABLE);
    // The value is copied because a later setenv may invalidate the pointer from getenv. After
    // this, saved only tells whether the variable was set.
    const std::string kept = saved ? saved : "";

    setenv(CalendarDay::DATE_VARIABLE, "2031-07-04", 1);
    EXPECT_EQ(CalendarDay::today(), (CalendarDay{2031, 7, 4}));

    const auto clock = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // tm_year counts from 1900 and tm_mon from 0.
        return CalendarDay{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    };
    for (const char* notADate : {"tomorrow", "2031-02-30"}) {
        SCOPED_TRACE(notADate);
        setenv(CalendarDay::DATE_VARIABLE, notADate, 1);
        ::testing::internal::CaptureStderr();
        const CalendarDay today = CalendarDay::today();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(today, clock()) << "the clock, around midnight maybe a day apart";
        if (std::string(notADate) == "tomorrow") EXPECT_NE(said.find("is not a date"), std::string::npos) << said;
    }
    unsetenv(CalendarDay::DATE_VARIABLE);
    EXPECT_EQ(CalendarDay::today(), clock());

    // The checks above are all EXPECT, so a failed one still reaches this restore. A variable that
    // was unset at the start stays unset.
    if (saved) setenv(CalendarDay::DATE_VARIABLE, kept.c_str(), 1);
}
