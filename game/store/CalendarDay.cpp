/*
 * Turns calendar dates to and from text and a running day count, so that a day can serve as a
 * readable key and its neighbours be reached by adding one. Text goes through parse(), which
 * checks the day against the month's real length; today() puts the environment's date through the
 * same check before it turns to the local clock. dayNumber() and fromDayNumber() undo each other
 * for real dates.
 */
#include "store/CalendarDay.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<CalendarDay> CalendarDay::parse(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto number = [&](std::size_t from, std::size_t count) {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const CalendarDay day{number(0, 4), number(5, 2), number(8, 2)};
    // number() answers -1 for a non-digit, which fails these ranges too. The month is tested
    // before daysIn(), which would index outside its table for month 0 or 13.
    if (day.year < 1970 || day.month < 1 || day.month > 12 || day.day < 1 || day.day > daysIn(day.year, day.month))
        return std::nullopt;
    return day;
}

CalendarDay CalendarDay::today() {
    // An empty variable counts as unset and brings no message.
    if (const char* fixed = std::getenv(DATE_VARIABLE); fixed && *fixed) {
        if (const std::optional<CalendarDay> day = parse(fixed)) return *day;
        static bool said = false;
        if (!said) {
            said = true;
            std::fprintf(stderr, "tavolin8: %s=%.40s is not a date (YYYY-MM-DD); the clock's date is used\n",
                         DATE_VARIABLE, fixed);
        }
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return CalendarDay{};
    return CalendarDay{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// Howard Hinnant's days-from-civil and civil-from-days.
long long CalendarDay::dayNumber() const {
    const long long y = month <= 2 ? year - 1 : year;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Counts years from March, so a leap day falls at the year's end: number 0 gives era 4, yoe 369,
// doy 306 and mp 10, which is January the 1st, and the year moves on from 1969 to 1970.
CalendarDay CalendarDay::fromDayNumber(long long number) {
    const long long z = number + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return CalendarDay{static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0)), m, d};
}

std::string CalendarDay::text() const {
    char out[16];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d", year, month, day);
    return out;
}
