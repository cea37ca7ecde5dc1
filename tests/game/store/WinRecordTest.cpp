/*
 * Checks how a win is recorded across two files, the settings with the win counter and streaks,
 * and the list of best times. The first test runs a table of cases: it prepares both files in a
 * temporary directory, loads the store and the ranking, records the win, then compares the result,
 * the memory and the disk with the table. The order matters, because unreadable files have to be
 * in place before the load, while the best times' write failure has to appear after it. The second
 * test takes the shared store and ranking through three wins and a reload.
 */
#include "store/WinRecord.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "felt/io/AtomicFile.h"
#include "felt/io/FileService.h"
#include "felt/io/KeyValueStore.h"
#include "felt/io/Plist.h"
#include "game/store/WritableDir.h"
#include "store/RankingUtil.h"
#include "store/WinStatistics.h"

using felt::Variant;
using felt::VariantList;
using felt::VariantMap;

namespace {

// Where the settings of a case live, and what is done to the files before the win.
enum class Trouble {
    NONE,
    SETTINGS_WRITE_FAILS,  // the settings' directory is a file: every write fails
    RANKING_WRITE_FAILS,   // a directory took the best times' place after they were read
    SETTINGS_UNREADABLE,   // a FIFO at the settings' path: left alone
    RANKING_UNREADABLE,    // a FIFO at the best times' path: left alone
};

// The outcome is split by file and by memory because the two can differ: with the settings
// unreadable, the win counts in memory while saved is false and the settings file stays as it was.
struct Case {
    const char* name;
    Trouble trouble;
    float seconds;
    bool rankTime;
    // Index of the time in the best times, from 0, or -1 when it was not entered: 65 among 60, 70,
    // 80, 90, 100 takes index 1.
    int rank;
    // False when a file that should have taken the win did not, even if the other one did. A
    // best-times file that cannot be written does no harm when the clock is hidden, as nothing has
    // to go there.
    bool saved;
    bool settingsFileWon;  // the settings file holds the win (else it is as before)
    bool rankingFileWon;   // the best-times file holds the time (else it is as before)
    bool settingsMemoryWon;
    bool rankingMemoryWon;
};

std::vector<float> timesOf(const VariantList& list) {
    std::vector<float> out;
    for (const Variant& v : list) out.push_back(v.asFloat());
    return out;
}

}  // namespace

TEST(WinRecord, BothFilesHoldTheWinOrNeitherDoes) {
    const Case cases[] = {
        {"a ranked win", Trouble::NONE, 65, true, 1, true, true, true, true, true},
        {"the clock hidden", Trouble::NONE, 65, false, -1, true, true, false, true, false},
        {"a time beaten five times", Trouble::NONE, 500, true, -1, true, true, false, true, false},
        {"the settings cannot be written", Trouble::SETTINGS_WRITE_FAILS, 65, true, -1, false, false, false, false,
         false},
        {"the best times cannot be written", Trouble::RANKING_WRITE_FAILS, 65, true, -1, false, false, false, false,
         false},
        {"the best times cannot be written, clock hidden", Trouble::RANKING_WRITE_FAILS, 65, false, -1, true, true,
         false, true, false},
        // A store whose file cannot be read keeps the win in memory; the other one records it.
        {"the settings left alone", Trouble::SETTINGS_UNREADABLE, 65, true, 1, false, false, true, true, true},
        {"the best times left alone", Trouble::RANKING_UNREADABLE, 65, true, 0, false, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WritableDir dir;
        // Five ascending times fill the list, so a new one that enters pushes out the 100, and a
        // 500 finds no place.
        const std::vector<float> before{60, 70, 80, 90, 100};
        const std::string rankingPath = dir.file("ranking");
        ASSERT_TRUE(felt::FileService::shared().writeVariantMap({{"ranking", VariantList(before.begin(), before.end())}},
                                                                rankingPath));
        std::string settingsPath = dir.file("settings.plist");
        if (c.trouble == Trouble::SETTINGS_WRITE_FAILS) {
            ASSERT_TRUE(felt::writeFileAtomically(dir.file("notADirectory"), "x"));
            // The parent of this path is a regular file, so the system can create nothing below
            // it.
            settingsPath = dir.file("notADirectory") + "/settings.plist";
        }
        // A recorded win has to turn these into 4 wins, a streak of 3 and 3 timed wins. A failed
        // one has to leave the whole map equal to this.
        const VariantMap settingsBefore{{"clearCntKey", 3}, {WinStatistics::STREAK_KEY, 2},
                                        {WinStatistics::BEST_STREAK_KEY, 2}, {WinStatistics::WIN_TIME_SUM_KEY, 200.0f},
                                        {WinStatistics::WIN_TIME_COUNT_KEY, 2}};
        if (c.trouble != Trouble::SETTINGS_WRITE_FAILS) {
            ASSERT_TRUE(felt::FileService::shared().writeVariantMap(settingsBefore, settingsPath));
        }
        if (c.trouble == Trouble::SETTINGS_UNREADABLE) {
            // mkfifo fails on a path that exists, so the file just written has to go first.
            ASSERT_EQ(::unlink(settingsPath.c_str()), 0);
            ASSERT_EQ(::mkfifo(settingsPath.c_str(), 0600), 0);
        }
        if (c.trouble == Trouble::RANKING_UNREADABLE) {
            ASSERT_EQ(::unlink(rankingPath.c_str()), 0);
            ASSERT_EQ(::mkfifo(rankingPath.c_str(), 0600), 0);
        }

        ::testing::internal::CaptureStderr();
        felt::KeyValueStore store(settingsPath);
        store.hasKey("");  // read at start
        RankingUtil* ranking = RankingUtil::getInstance();
        // The ranking is one instance shared by the cases; without this load it would still hold
        // the times of the case before.
        ranking->loadData();
        if (c.trouble == Trouble::RANKING_WRITE_FAILS) {
            // Done after the load, so the ranking has its five times in memory and meets the
            // obstacle when it writes. A file cannot be renamed over a directory.
            ASSERT_EQ(::unlink(rankingPath.c_str()), 0);
            ASSERT_TRUE(std::filesystem::create_directories(rankingPath + "/in-the-way"));
        }
        // The starting values come from memory and not from settingsBefore, since a case without a
        // readable settings file does not start from that map.
        const int wonBefore = store.getInt("clearCntKey", 0);
        const int streakBefore = WinStatistics::getStreak(&store);
        const std::vector<float> memoryBefore = timesOf(ranking->getRanking());

        const WinRecord::Result result = WinRecord::record(c.seconds, c.rankTime, &store, ranking);
        ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(result.rank, c.rank);
        EXPECT_EQ(result.saved, c.saved);

        // In memory.
        EXPECT_EQ(store.getInt("clearCntKey", 0), wonBefore + (c.settingsMemoryWon ? 1 : 0));
        EXPECT_EQ(WinStatistics::getStreak(&store), streakBefore + (c.settingsMemoryWon ? 1 : 0));
        // Builds the expected list: 65 goes in after 60, giving six times, and the cut to five
        // drops the 100. The min keeps a shorter list from being padded with zeros.
        std::vector<float> memoryAfter = memoryBefore;
        if (c.rankingMemoryWon) {
            memoryAfter.insert(std::upper_bound(memoryAfter.begin(), memoryAfter.end(), c.seconds), c.seconds);
            memoryAfter.resize(std::min<std::size_t>(memoryAfter.size(), 5));
        }
        EXPECT_EQ(timesOf(ranking->getRanking()), memoryAfter);

        // On the disk, as the next start reads it.
        if (c.trouble != Trouble::SETTINGS_UNREADABLE) {
            const VariantMap onDisk = felt::FileService::shared().readVariantMap(settingsPath);
            if (c.settingsFileWon) {
                EXPECT_EQ(onDisk.at("clearCntKey").asInt(), 4);
                EXPECT_EQ(onDisk.at(WinStatistics::STREAK_KEY).asInt(), 3);
                EXPECT_EQ(onDisk.at(WinStatistics::WIN_TIME_COUNT_KEY).asInt(), 3);
            } else {
                // Where the directory is a file, no settings were ever written, so an empty map is
                // expected. Otherwise the whole map has to be unchanged, not just the counter.
                EXPECT_EQ(onDisk, c.trouble == Trouble::SETTINGS_WRITE_FAILS ? VariantMap{} : settingsBefore);
            }
        }
        // In these three cases a regular file still lies at the ranking path; in the others a
        // directory or a FIFO has taken its place.
        if (c.trouble == Trouble::NONE || c.trouble == Trouble::SETTINGS_WRITE_FAILS ||
            c.trouble == Trouble::SETTINGS_UNREADABLE) {
            std::vector<float> expected = before;
            if (c.rankingFileWon) {
                expected.insert(std::upper_bound(expected.begin(), expected.end(), c.seconds), c.seconds);
                expected.resize(5);
            }
            EXPECT_EQ(timesOf(felt::FileService::shared().readVariantMap(rankingPath)["ranking"].asValueVector()),
                      expected);
        }
        if (c.trouble == Trouble::RANKING_UNREADABLE) {
            // lstat looks at the path without opening it, as opening a FIFO for reading can block
            // until a writer comes. The type also shows that no new file was put in its place.
            struct stat st;
            EXPECT_TRUE(::lstat(rankingPath.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << "left as it was";
        }
        if (c.trouble == Trouble::SETTINGS_UNREADABLE) {
            struct stat st;
            EXPECT_TRUE(::lstat(settingsPath.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << "left as it was";
        }
        std::filesystem::remove_all(rankingPath);
        felt::FileService::shared().setWritablePath(dir.path());  // lets the next failure speak again
    }
    // The shared ranking outlives this test, so it is loaded again once the last temporary
    // directory has gone.
    RankingUtil::getInstance()->loadData();
}

TEST(WinRecord, AWinIsOneWriteOfEachFileAndSurvivesARestart) {
    WritableDir dir;
    felt::KeyValueStore& store = felt::KeyValueStore::shared();
    RankingUtil* ranking = RankingUtil::getInstance();
    ranking->loadData();
    for (int won = 1; won <= 3; ++won) {
        const auto writes = store.getFileWrites();
        // The times are 99, 98 and 97, each faster than those before, so every win takes index 0.
        const WinRecord::Result result = WinRecord::record(100.0f - won, true);
        EXPECT_EQ(result.rank, 0);
        EXPECT_TRUE(result.saved);
        EXPECT_EQ(store.getFileWrites(), writes + 1) << "counter, streak, best streak, time sum and count";
    }
    // Both are read again, so the checks below see what reached the files: the average is (99 + 98
    // + 97) / 3 = 98.
    store.reload();
    ranking->loadData();
    EXPECT_EQ(store.getInt("clearCntKey", 0), 3);
    EXPECT_EQ(WinStatistics::getStreak(), 3);
    EXPECT_EQ(WinStatistics::getAverageWinTime(), 98.0f);
    EXPECT_EQ(timesOf(ranking->getRanking()), (std::vector<float>{97, 98, 99}));
}
