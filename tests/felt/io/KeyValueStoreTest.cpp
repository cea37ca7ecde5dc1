/*
 * Checks KeyValueStore, which keeps typed settings in memory and in one plist file. A set outside
 * a batch reaches the file at once; inside nested Batch guards the changes gather in memory until
 * a commit or the end of the outermost guard. The tests compare three views: the store's own
 * answers, the file parsed separately by onDisk, and the getFileWrites counter. They also cover
 * damaged files, writes that fail and the shared store, whose file moves with the writable
 * directory.
 */
#include "felt/io/KeyValueStore.h"

#include <stdexcept>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "felt/io/AtomicFile.h"
#include "felt/io/FileService.h"
#include "felt/io/Plist.h"
#include "felt/io/TempDir.h"

namespace felt {
namespace {

using felt::testing::TempDir;

TEST(KeyValueStore, NeverWrittenKeysAnswerTheDefault) {
    TempDir dir;
    KeyValueStore store(dir.file("settings.plist"));
    EXPECT_TRUE(store.getBool("timeKey", true));
    EXPECT_FALSE(store.getBool("soundKey", false));
    EXPECT_EQ(store.getInt("particle_key", 4), 4);
    EXPECT_EQ(store.getFloat("volumeKey", -1.0f), -1.0f);
    EXPECT_EQ(store.getString("c_c_p_key", ""), "");
    EXPECT_EQ(store.getString("p_card_img_key", "fallback"), "fallback");
    EXPECT_TRUE(dir.names().empty());  // reading writes nothing
}

TEST(KeyValueStore, WrittenValuesSurviveTheProcessAndConvertAcrossTypes) {
    TempDir dir;
    const std::string path = dir.file("settings.plist");
    KeyValueStore store(path);
    EXPECT_TRUE(store.setBool("soundKey", true));
    EXPECT_TRUE(store.setInt("cardFaceTypeKey", 2));
    EXPECT_TRUE(store.setFloat("speedKey", 0.07f));
    EXPECT_TRUE(store.setFloat("volumeKey", 0.3f));
    EXPECT_TRUE(store.setString("c_c_p_key", "/data/tavolin8/colored_card.png"));
    EXPECT_TRUE(store.setString("count", "12"));
    EXPECT_TRUE(store.setInt("playCntKey", 5));
    EXPECT_TRUE(store.remove("playCntKey"));
    EXPECT_TRUE(store.setInt("gone", 1));
    EXPECT_TRUE(store.remove("gone"));

    KeyValueStore other(path);  // as a new process would see it
    // Both stores load from the file again, so the one that wrote the values can't answer from
    // memory.
    for (KeyValueStore* s : {&other, &store}) {
        s->reload();
        EXPECT_TRUE(s->getBool("soundKey", false));
        EXPECT_EQ(s->getInt("cardFaceTypeKey", 0), 2);
        // 0.07 has no exact float form, so the text in the file must carry enough digits to lead
        // back to the same float. Nine significant digits are enough for any float.
        EXPECT_EQ(s->getFloat("speedKey", 0.0f), 0.07f);  // bit for bit
        EXPECT_EQ(s->getFloat("volumeKey", -1.0f), 0.3f);
        EXPECT_EQ(s->getString("c_c_p_key", ""), "/data/tavolin8/colored_card.png");
        EXPECT_EQ(s->getInt("count", 0), 12);  // stored as a string
        EXPECT_EQ(s->getInt("soundKey", 0), 1);
        EXPECT_EQ(s->getString("cardFaceTypeKey", ""), "2");
        EXPECT_EQ(s->getInt("playCntKey", 0), 0);
        // A removed key must be gone, not stored with a zero or empty value.
        EXPECT_FALSE(s->hasKey("gone"));
    }
    EXPECT_EQ(dir.names(), std::vector<std::string>{"settings.plist"});
}

TEST(KeyValueStore, DamagedFileReadsAsItsReadablePartAndIsReplaced) {
    TempDir dir;
    const std::string path = dir.file("settings.plist");
    // The bytes are a std::string because the garbage case begins with a zero byte. Its length is
    // given explicitly, as a plain C string would end there.
    struct Case {
        const char* name;
        std::string bytes;
        int readableSpeed;  // -1: nothing readable
    } cases[] = {
        {"truncated", plist::write({{"speed", 3}, {"sound", true}}).substr(0, 80), -1},
        {"garbage", std::string("\x00\xFF\x13garbage\x7F", 12), -1},
        {"one bad entry", "<plist><dict><key>speed</key><integer>3</integer><key>bad</key><date>x</date>"
                          "</dict></plist>", 3},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeFileAtomically(path, c.bytes));
        KeyValueStore store(path);
        ::testing::internal::CaptureStderr();
        // The store was made before the capture began, so the message found below must come from
        // this first read. The file is loaded when it is needed, not in the constructor.
        EXPECT_EQ(store.getInt("speed", -1), c.readableSpeed) << c.name;
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("damaged"), std::string::npos) << c.name;
        // The damaged bytes are kept unchanged beside the file, because the next set replaces the
        // file itself.
        EXPECT_EQ(FileService::readBytes(path + ".damaged", 1 << 20).value_or(""), c.bytes) << c.name;

        EXPECT_TRUE(store.setBool("flipKey", false));
        VariantMap onDisk;
        EXPECT_TRUE(plist::parse(FileService::readBytes(path, 1 << 20).value_or(""), onDisk)) << c.name;
        // Whatever could be read is carried into the new file: "one bad entry" keeps its speed of
        // 3, while the other two cases start without the key.
        EXPECT_EQ(onDisk.count("speed"), c.readableSpeed < 0 ? 0u : 1u) << c.name;
        EXPECT_FALSE(onDisk.at("flipKey").asBool()) << c.name;
    }
}

// Parses the file without going through a store, so it shows what is on disk and not what is in
// memory. A missing file gives an empty map, and at() on it then throws and fails the test.
VariantMap onDisk(const std::string& path) {
    VariantMap map;
    plist::parse(FileService::readBytes(path, 1 << 20).value_or(""), map);
    return map;
}

TEST(KeyValueStore, ABatchWritesTheFileOnceWhenItsOutermostGuardEnds) {
    TempDir dir;
    const std::string path = dir.file("settings.plist");
    KeyValueStore store(path);
    ASSERT_TRUE(store.setInt("clearCntKey", 4));
    // The counter already includes the first set, so the checks below count from here: the first
    // batch brings it to writes + 1.
    const auto writes = store.getFileWrites();
    {
        KeyValueStore::Batch batch(store);
        EXPECT_TRUE(store.setInt("clearCntKey", store.getInt("clearCntKey") + 1));
        EXPECT_EQ(store.getInt("clearCntKey"), 5);  // a read inside sees the new value at once
        {
            KeyValueStore::Batch inner(store);
            store.setFloat("winTimeSum", 125.4f);
            store.setInt("streak", 2);
        }
        EXPECT_EQ(store.getFileWrites(), writes);  // the inner guard's end writes nothing
        store.setBool("soundKey", false);
        // Removing and setting the same key in one batch must leave only the final state, 6, for
        // the file.
        store.remove("clearCntKey");
        store.setInt("clearCntKey", 6);
        EXPECT_EQ(onDisk(path).at("clearCntKey"), Variant(4));  // the file is as before the batch
    }
    EXPECT_EQ(store.getFileWrites(), writes + 1);
    EXPECT_EQ(onDisk(path), (VariantMap{{"clearCntKey", 6}, {"winTimeSum", 125.4f}, {"streak", 2},
                                        {"soundKey", false}}));

    {
        KeyValueStore::Batch batch(store);
        // streak is already 2, so the batch ends with nothing changed and the counter stays at
        // writes + 1.
        store.setInt("streak", 2);  // no change, nothing to write
    }
    EXPECT_EQ(store.getFileWrites(), writes + 1);

    // Leaving the scope early, by a return or an exception, still writes what was set.
    const auto setThenReturn = [&store] {
        KeyValueStore::Batch batch(store);
        store.setInt("streak", 3);
        // The return destroys the guard, which writes the 3. The 99 is never set.
        if (store.getInt("streak") == 3) return;
        store.setInt("streak", 99);
    };
    setThenReturn();
    EXPECT_EQ(onDisk(path).at("streak"), Variant(3));
    try {
        KeyValueStore::Batch batch(store);
        store.setInt("streak", 4);
        // Unwinding destroys the guard before the handler is entered, so the 4 is on disk by the
        // time the test goes on.
        throw std::runtime_error("a fault half way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(onDisk(path).at("streak"), Variant(4));
    // One write each for the first batch, the early return and the exception; the batch without a
    // change added none.
    EXPECT_EQ(store.getFileWrites(), writes + 3);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"settings.plist"});
}

TEST(KeyValueStore, ABatchCommitsAtOnceAndTakesBackWhatItChanged) {
    TempDir dir;
    // The file gets a directory of its own, so that the directory can be moved away later to make
    // writes fail.
    ASSERT_EQ(::mkdir(dir.file("data").c_str(), 0700), 0);
    const std::string path = dir.file("data/settings.plist");
    KeyValueStore store(path);
    ASSERT_TRUE(store.setInt("a", 1));
    ASSERT_TRUE(store.setInt("b", 2));
    const VariantMap start{{"a", 1}, {"b", 2}};
    auto writes = store.getFileWrites();
    {
        KeyValueStore::Batch batch(store);
        store.setInt("a", 5);
        // Set twice so that taking back must return to 1, the value before the batch, and not to
        // the 5 in between.
        store.setInt("a", 6);
        store.remove("b");
        store.setInt("c", 3);
        EXPECT_TRUE(batch.commit());
        EXPECT_EQ(onDisk(path), (VariantMap{{"a", 6}, {"c", 3}}));
        EXPECT_TRUE(batch.commit()) << "nothing more to write";
        EXPECT_EQ(store.getFileWrites(), writes + 1);
        // Taking back reaches behind the commit: a returns to 1, b comes back as 2 and c
        // disappears. The file still holds the committed values, so a second write has to follow.
        batch.takeBack();
        EXPECT_EQ(store.getInt("a"), 1);
        EXPECT_EQ(store.getInt("b"), 2);
        EXPECT_FALSE(store.hasKey("c"));
    }
    EXPECT_EQ(store.getFileWrites(), writes + 2) << "the file held the committed values: written back";
    EXPECT_EQ(onDisk(path), start);

    // Batches nest: an inner one takes back its own changes only.
    {
        KeyValueStore::Batch outer(store);
        store.setInt("x", 1);
        {
            KeyValueStore::Batch inner(store);
            store.setInt("x", 2);
            store.setInt("y", 2);
            // x must go back to 1, the outer batch's unwritten value, and not to being absent as
            // it is on disk. y did not exist before the inner batch, so it goes.
            inner.takeBack();
        }
        EXPECT_EQ(store.getInt("x"), 1);
        EXPECT_FALSE(store.hasKey("y"));
    }
    EXPECT_EQ(onDisk(path), (VariantMap{{"a", 1}, {"b", 2}, {"x", 1}}));
    // Brings memory and file back to the start values, on which the failure checks below rely.
    ASSERT_TRUE(store.remove("x"));

    // A commit that fails leaves the file as it was; taking back then needs no write at all.
    ASSERT_EQ(::rename(dir.file("data").c_str(), dir.file("away").c_str()), 0);
    // A plain file under the directory's name stops the directory from being made again, even for
    // root.
    ASSERT_TRUE(writeFileAtomically(dir.file("data"), "a file where the directory was"));
    writes = store.getFileWrites();
    ::testing::internal::CaptureStderr();
    {
        KeyValueStore::Batch batch(store);
        store.setInt("a", 9);
        EXPECT_FALSE(batch.commit());
        batch.takeBack();
        EXPECT_EQ(store.getInt("a"), 1);
    }
    ::testing::internal::GetCapturedStderr();
    // The counter includes attempts that fail: the commit adds one. After taking back, memory
    // equals the file again, so the end of the guard tries nothing.
    EXPECT_EQ(store.getFileWrites(), writes + 1) << "only the commit tried";
    EXPECT_TRUE(store.setInt("a", 1)) << "in step with the file: nothing to write";
    EXPECT_EQ(onDisk(dir.file("away/settings.plist")), start);
    FileService::shared().setWritablePath("");  // lets the next failure speak again
}

TEST(KeyValueStore, SharedStoreFollowsTheWritableDirectory) {
    TempDir a, b;
    // Both objects are shared by the whole process and outlive this test, so the directory set
    // here has to be reset at the end.
    FileService& files = FileService::shared();
    KeyValueStore& store = KeyValueStore::shared();

    files.setWritablePath(a.path());
    EXPECT_TRUE(store.setInt("newGamesKey", 3));
    EXPECT_EQ(store.getFilePath(), a.path() + "/settings.plist");
    files.setWritablePath(b.path());
    // The store must notice the new directory by itself: no reload is called between the change
    // and this read.
    EXPECT_EQ(store.getInt("newGamesKey", 0), 0);  // b has no settings
    files.setWritablePath(a.path());
    // The read in b answered 0, so this 3 must have been loaded again from a's file.
    EXPECT_EQ(store.getInt("newGamesKey", 0), 3);

    // Unwritable: the write answers false, the game goes on with the value in memory.
    ASSERT_TRUE(writeFileAtomically(b.file("file"), "x"));
    ::testing::internal::CaptureStderr();
    files.setWritablePath(b.file("file") + "/data");
    EXPECT_FALSE(store.setInt("newGamesKey", 4));
    ::testing::internal::GetCapturedStderr();
    // A false answer from a set means not saved, and not refused: the new value still counts for
    // as long as it stays in memory.
    EXPECT_EQ(store.getInt("newGamesKey", 0), 4);

    files.setWritablePath("");  // back to the default, resolved (and made) on next use
    store.reload();
}

}  // namespace
}  // namespace felt
