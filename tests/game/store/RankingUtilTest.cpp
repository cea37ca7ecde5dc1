/*
 * Checks the list of best times, both in memory and in the file "ranking", and the texts made from
 * it. Most tests write a file, load it into the single RankingUtil instance and add times. They
 * then compare the returned place, the list in memory and the file read afresh. Places count from
 * 0, and -1 means that the time was not kept. Loading replaces the list in memory, so a file
 * changed on disk has no effect until loadData runs.
 */
#include "store/RankingUtil.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include <gtest/gtest.h>

#include "felt/io/FileService.h"
#include "game/store/WritableDir.h"

using felt::Language;
using felt::Variant;
using felt::VariantList;
using felt::VariantMap;

namespace {

class RankingUtilTest : public ::testing::Test {
protected:
    // The instance outlives each test, so loading here drops the times the previous test left in
    // memory. dir is a member and therefore already constructed at this point.
    void SetUp() override { ranking()->loadData(); }

    static RankingUtil* ranking() { return RankingUtil::getInstance(); }

    // Writes the best-times file and reloads it, as a restart of the app would.
    void store(const VariantMap& map) {
        // A failed ASSERT in a helper leaves only the helper, so the calling test goes on after
        // it.
        ASSERT_TRUE(felt::FileService::shared().writeVariantMap(map, dir.file("ranking")));
        ranking()->loadData();
    }
    void storeTimes(const std::vector<float>& times) {
        VariantList list(times.begin(), times.end());
        store({{"ranking", list}});
    }
    std::vector<float> times() const { return floats(ranking()->getRanking()); }
    // Reads the file anew, so a time that is only in memory does not count as saved.
    std::vector<float> fileTimes() const {
        return floats(
            felt::FileService::shared().readVariantMap(dir.file("ranking"))["ranking"].asValueVector());
    }
    static std::vector<float> floats(const VariantList& list) {
        std::vector<float> out;
        for (const Variant& v : list) out.push_back(v.asFloat());
        return out;
    }

    WritableDir dir;
};

}  // namespace

TEST_F(RankingUtilTest, FirstClearEver) {
    EXPECT_TRUE(times().empty());
    EXPECT_EQ(ranking()->setTime(125.4f), 0);
    EXPECT_EQ(fileTimes(), std::vector<float>{125.4f});
    // getDataStr takes a place counted from 0 and labels it with the rank one higher. 125.4 s is 2
    // min 5.4 s, and the fraction is cut off.
    EXPECT_EQ(ranking()->getDataStr(Language::ENGLISH, 0, true), "1st  02:05");
    EXPECT_EQ(ranking()->getDataStr(Language::ENGLISH, 1, true), "2nd  --:--");
    EXPECT_EQ(ranking()->getDataStr(Language::ENGLISH, 1, false), "--:--");
    EXPECT_EQ(ranking()->getDataStr(Language::ENGLISH, 0, false), "02:05");
    EXPECT_EQ(ranking()->getDataStr(Language::JAPANESE, 0, true), "1位  02:05");
    EXPECT_EQ(ranking()->getDataStr(Language::FRENCH, 4, true), "5th  --:--");
    // Place -1 would be rank 0, which has no label, and no time is stored there.
    EXPECT_EQ(ranking()->getDataStr(Language::ENGLISH, -1, true), "Not supported num  --:--");
}

TEST_F(RankingUtilTest, InsertionOrderTiesAndTheSixthTime) {
    storeTimes({60, 70, 80, 90, 100});
    // With the file gone, its absence after the two refused times shows that neither call wrote.
    ASSERT_TRUE(felt::FileService::shared().removeFile(dir.file("ranking")));
    // An equal time goes behind the older one, so 100 would be sixth and is refused.
    EXPECT_EQ(ranking()->setTime(100), -1);
    EXPECT_EQ(ranking()->setTime(500), -1);
    EXPECT_FALSE(felt::FileService::shared().isFileExist(dir.file("ranking"))) << "nothing written";
    EXPECT_EQ(times(), (std::vector<float>{60, 70, 80, 90, 100}));

    // 65 goes in at place 1, and the slowest time, 100, drops off the end.
    EXPECT_EQ(ranking()->setTime(65), 1);
    EXPECT_EQ(times(), (std::vector<float>{60, 65, 70, 80, 90}));
    EXPECT_EQ(fileTimes(), times());
    EXPECT_EQ(ranking()->setTime(1), 0);
    EXPECT_EQ(fileTimes(), (std::vector<float>{1, 60, 65, 70, 80}));

    storeTimes({60, 70, 80});
    EXPECT_EQ(ranking()->setTime(70), 2) << "an equal time goes after the older one";
    EXPECT_EQ(times(), (std::vector<float>{60, 70, 70, 80}));
    // The list holds four times here, so even a slow one gets the free fifth place.
    EXPECT_EQ(ranking()->setTime(200), 4);
    EXPECT_EQ(fileTimes(), (std::vector<float>{60, 70, 70, 80, 200}));
}

TEST_F(RankingUtilTest, RankLabels) {
    const std::tuple<Language, int, const char*> cases[] = {
        {Language::ENGLISH, 1, "1st"},
        {Language::ENGLISH, 2, "2nd"},
        {Language::ENGLISH, 3, "3rd"},
        {Language::ENGLISH, 4, "4th"},
        {Language::ENGLISH, 5, "5th"},
        {Language::JAPANESE, 3, "3位"},
        {Language::JAPANESE, 5, "5位"},
        {Language::OTHER, 1, "1st"},
        {Language::ENGLISH, 0, "Not supported num"},
        {Language::ENGLISH, 6, "Not supported num"},
        {Language::JAPANESE, -1, "Not supported num"},
    };
    // getRankingStr takes the rank itself, from 1 to 5, unlike getDataStr, which takes a place
    // from 0.
    for (const auto& [language, rank, text] : cases) {
        EXPECT_EQ(RankingUtil::getRankingStr(language, rank), text) << rank;
    }
}

TEST_F(RankingUtilTest, TimeText) {
    const float inf = std::numeric_limits<float>::infinity();
    // The clock shows minutes within the hour: 3725 s is 62 min 5 s and reads 02:05. Negative, NaN
    // and infinite times read 00:00. In the large case, floats near 3.6e9 lie 256 apart and 3840
    // is 15 x 256, so the sum is exact: a million hours plus 64 min, which reads 04:00.
    const std::pair<float, const char*> cases[] = {
        {0, "00:00"},
        {59.99f, "00:59"},
        {60, "01:00"},
        {125.4f, "02:05"},
        {3599.9f, "59:59"},
        {3600, "00:00"},
        {3725, "02:05"},
        {-0.5f, "00:00"},
        {-125, "00:00"},
        {NAN, "00:00"},
        {inf, "00:00"},
        {-inf, "00:00"},
        {3.6e9f, "00:00"},
        {3.6e9f + 3840, "04:00"},  // beyond a 32-bit int: whole hours, then 64 min
        {std::numeric_limits<float>::max(), nullptr},
    };
    for (const auto& [time, text] : cases) {
        const std::string shown = RankingUtil::getTimeStr(time);
        if (text) {
            EXPECT_EQ(shown, text) << time;
        } else {
            // Any huge time still shows a valid clock.
            ASSERT_EQ(shown.size(), 5u) << shown;
            // stoi throws when there is no number to read, which fails the test as well.
            EXPECT_LE(std::stoi(shown.substr(0, 2)), 59);
            EXPECT_LE(std::stoi(shown.substr(3)), 59);
        }
    }
}

TEST_F(RankingUtilTest, ResetSurvivesARestart) {
    storeTimes({60, 70});
    ranking()->reset();
    EXPECT_TRUE(times().empty());
    ranking()->loadData();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ranking()->getDataStr(Language::ENGLISH, i, false), "--:--");
    // The key must remain with an empty list, because a file without it is treated as damaged at
    // the next load.
    EXPECT_TRUE(felt::FileService::shared().readVariantMap(dir.file("ranking")).count("ranking"));
}

TEST_F(RankingUtilTest, DamagedFilesReadAsEmpty) {
    // One bad element discards the whole list, even the valid 60 beside the string.
    const std::pair<const char*, VariantMap> cases[] = {
        {"no ranking key", {{"other", VariantList{Variant(5.0f)}}}},
        {"ranking not a list", {{"ranking", 5.0f}}},
        {"a string among the times", {{"ranking", VariantList{Variant(60.0f), Variant("70")}}}},
        {"a nested list", {{"ranking", VariantList{Variant(VariantList{})}}}},
        {"a boolean", {{"ranking", VariantList{Variant(true)}}}},
    };
    for (const auto& [name, map] : cases) {
        ::testing::internal::CaptureStderr();
        store(map);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(times().empty()) << name;
        EXPECT_NE(said.find("kept as " + dir.file("ranking.damaged")), std::string::npos) << name << ": " << said;
        // The damaged copy must equal this round's map, so each round has to replace the copy left
        // by the one before.
        EXPECT_EQ(felt::FileService::shared().readVariantMap(dir.file("ranking.damaged")), map) << name;
        // A damaged file must not block later saving: the next time takes first place and the file
        // then holds it alone.
        EXPECT_EQ(ranking()->setTime(42), 0) << name;
        EXPECT_EQ(fileTimes(), std::vector<float>{42}) << name;
    }

    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // loadData reads it.
    std::ofstream(dir.file("ranking"))
        << "<?xml version=\"1.0\"?><plist><dict><key>ranking</key><array><real>1";
    ::testing::internal::CaptureStderr();
    ranking()->loadData();
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(times().empty()) << "truncated file";

    felt::FileService::shared().removeFile(dir.file("ranking"));
    ranking()->loadData();
    EXPECT_TRUE(times().empty()) << "missing file";
}

TEST_F(RankingUtilTest, LongerListStaysUntilTheNextRanking) {
    store({{"ranking", VariantList{Variant(10), Variant(20.0f), Variant(30.0f), Variant(40.0f),
                                   Variant(50.0f), Variant(60.0f), Variant(70.0f)}}});
    EXPECT_EQ(times().size(), 7u) << "integers are numbers too";
    // Place 5 exists in this longer list, so its time of 60 s is shown, but rank 6 has no label.
    EXPECT_EQ(ranking()->getDataStr(Language::ENGLISH, 5, true), "Not supported num  01:00");
    EXPECT_EQ(ranking()->getDataStr(Language::ENGLISH, 0, false), "00:10");
    EXPECT_EQ(ranking()->setTime(100), -1);
    EXPECT_EQ(ranking()->setTime(55), -1) << "beaten by five stored times, not a sixth place";
    EXPECT_EQ(times().size(), 7u);
    // Adding a time cuts the list back to five: 15 enters at place 1, and 50, 60 and 70 go.
    EXPECT_EQ(ranking()->setTime(15), 1);
    EXPECT_EQ(fileTimes(), (std::vector<float>{10, 15, 20, 30, 40}));
}

TEST_F(RankingUtilTest, RecordTimeKeepsATimeOnlyWhenTheFileTookIt) {
    storeTimes({60, 70});
    bool saved = false;
    EXPECT_EQ(ranking()->recordTime(65, saved), 1);
    EXPECT_TRUE(saved);
    EXPECT_EQ(fileTimes(), (std::vector<float>{60, 65, 70}));

    // The file cannot be replaced: a directory in the way of the temporary file's rename.
    ASSERT_TRUE(felt::FileService::shared().removeFile(dir.file("ranking")));
    // A file cannot be renamed over a directory, so the save fails at its last step.
    ASSERT_TRUE(std::filesystem::create_directories(dir.file("ranking") + "/in-the-way"));
    ::testing::internal::CaptureStderr();
    // The place is -1 both for a failed write and for a time that is too slow; saved tells them
    // apart. It is still true from the call above, so recordTime has to clear it.
    EXPECT_EQ(ranking()->recordTime(1, saved), -1);
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(saved);
    EXPECT_EQ(times(), (std::vector<float>{60, 65, 70})) << "the list as it was";

    // The directory has to go first, or storeTimes could not write its file.
    std::filesystem::remove_all(dir.file("ranking"));
    storeTimes({1, 2, 3, 4, 5});
    EXPECT_EQ(ranking()->recordTime(9, saved), -1);
    EXPECT_TRUE(saved) << "nothing to write";
    felt::FileService::shared().setWritablePath(dir.path());  // lets the next failure speak again
}

TEST_F(RankingUtilTest, SaveDataClampsTheIndex) {
    storeTimes({60, 70});
    VariantList& list = const_cast<VariantList&>(ranking()->getRanking());
    // Index 9 is limited to the end of the two times, giving 60, 70, 99. Index -4 is then limited
    // to 0, which puts 1 in front.
    ranking()->saveData(list, 99, 9);
    ranking()->saveData(list, 1, -4);
    EXPECT_EQ(fileTimes(), (std::vector<float>{1, 60, 70, 99}));
}
