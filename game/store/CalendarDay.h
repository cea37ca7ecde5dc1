// A day of the calendar (proleptic Gregorian), as the player's clock names it: the key of the deal of
// the day and of its results. Days are counted from 1970-01-01 (day 0) so that neighbours differ by
// one. Pure values, any thread; today() reads the clock (and the environment) each call.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct CalendarDay {
    int year = 1970;
    int month = 1;  // 1-12
    int day = 1;    // 1-31, within the month

    // The environment variable that fixes today's date for tests and scripts ("YYYY-MM-DD").
    static constexpr const char* DATE_VARIABLE = "TAVOLIN8_DATE";

    // The local calendar day of the system clock, or the day of $TAVOLIN8_DATE when it is set. A value
    // that is not a date is said once on stderr and the clock is used.
    static CalendarDay today();
    // "YYYY-MM-DD" with years 1970-9999; nothing for any other text or a day the month lacks.
    static std::optional<CalendarDay> parse(std::string_view text);
    static CalendarDay fromDayNumber(long long number);

    // Days since 1970-01-01.
    long long dayNumber() const;
    // "YYYY-MM-DD".
    std::string text() const;

    bool operator==(const CalendarDay& other) const = default;
};
