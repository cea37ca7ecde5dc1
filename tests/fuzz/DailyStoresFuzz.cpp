// The two files of the deal of the day and the chart as the game reads them at start-up: the first
// byte picks the file ("daily" when even, "recent" when odd), the rest is its content. Whatever it
// holds, what is kept is well-formed (real dates, won days with a time, at most the bound of entries,
// times that are finite and not negative), a file not taken whole is kept aside byte for byte, and
// after one more result the file reads back as held.
#include <cmath>
#include <cstdint>

#include "FuzzSupport.h"
#include "felt/io/FileService.h"
#include "store/DailyResults.h"
#include "store/RecentGames.h"

namespace {

void checkDaily(const std::string& path, std::string_view bytes) {
    DailyResults* daily = DailyResults::getInstance();
    daily->loadData();
    FUZZ_CHECK(!daily->isFileLeftAlone());
    const auto aside = felt::FileService::readBytes(path + ".damaged", 1 << 20);
    FUZZ_CHECK(!aside || *aside == bytes);
    FUZZ_CHECK(daily->days().size() <= static_cast<std::size_t>(DailyResults::MAX_DAYS));
    for (const auto& [number, day] : daily->days()) {
        FUZZ_CHECK(CalendarDay::parse(CalendarDay::fromDayNumber(number).text()));
        FUZZ_CHECK(std::isfinite(day.seconds) && day.seconds >= 0);
    }
    const CalendarDay today{2026, 12, 26};
    FUZZ_CHECK(daily->streak(today) >= 0 && daily->streak(today) <= daily->bestStreak());

    daily->recordWin(today, 61.5f);
    const auto held = daily->days();
    const int best = daily->bestStreak();
    daily->loadData();
    FUZZ_CHECK(daily->days().size() == held.size());
    FUZZ_CHECK(daily->bestStreak() == best);
    FUZZ_CHECK(daily->result(today) && daily->result(today)->won);
}

void checkRecent(const std::string& path, std::string_view bytes) {
    RecentGames* recent = RecentGames::getInstance();
    recent->loadData();
    FUZZ_CHECK(!recent->isFileLeftAlone());
    const auto aside = felt::FileService::readBytes(path + ".damaged", 1 << 20);
    FUZZ_CHECK(!aside || *aside == bytes);
    FUZZ_CHECK(recent->games().size() <= static_cast<std::size_t>(RecentGames::MAX_GAMES));
    for (const RecentGames::Game& game : recent->games()) FUZZ_CHECK(std::isfinite(game.seconds) && game.seconds >= 0);

    recent->record(true, 42);
    const std::vector<RecentGames::Game> held = recent->games();
    recent->loadData();
    FUZZ_CHECK(recent->games() == held);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzz::clearWritableDir();
    const bool daily = data[0] % 2 == 0;
    const std::string path = fuzz::writableDir() + (daily ? DailyResults::FILE_NAME : RecentGames::FILE_NAME);
    const std::string_view bytes = fuzz::text(data + 1, size - 1);
    fuzz::writeFile(path, bytes);
    if (daily) checkDaily(path, bytes);
    else checkRecent(path, bytes);
    return 0;
}
