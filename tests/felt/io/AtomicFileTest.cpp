/*
 * Runs writeFileAtomically on real files in a fresh temporary directory and judges it by what a
 * later read finds: one whole version of the content. The tests go from plain replacement through
 * failing writes and a writer killed at random moments to several threads writing one path. Where
 * the writer lives to finish its call, the directory listing must also show that no temporary file
 * stayed behind.
 */
#include "felt/io/AtomicFile.h"

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/FileSizeLimit.h"

#include "felt/io/FileService.h"
#include "felt/io/TempDir.h"

namespace felt {
namespace {

using felt::testing::TempDir;

std::string contentOf(const std::string& path) { return FileService::readBytes(path, 1u << 24).value_or("<none>"); }

TEST(AtomicFile, ReplacesTheFileAndLeavesNothingElse) {
    TempDir dir;
    const std::string path = dir.file("cards");
    EXPECT_TRUE(writeFileAtomically(path, "first"));
    EXPECT_TRUE(writeFileAtomically(path, "second, longer"));
    EXPECT_TRUE(writeFileAtomically(path, ""));
    EXPECT_EQ(contentOf(path), "");
    EXPECT_TRUE(writeFileAtomically(path, "last"));
    EXPECT_EQ(contentOf(path), "last");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"cards"});
}

using testsupport::FileSizeLimit;

TEST(AtomicFile, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    const std::string path = dir.file("settings.plist");
    ASSERT_TRUE(writeFileAtomically(path, "old content"));

    {
        FileSizeLimit limit(4096);
        // 1 MiB can't fit under the 4096 byte limit. The guard has its own block so that the later
        // steps run without the limit.
        EXPECT_FALSE(writeFileAtomically(path, std::string(1 << 20, 'n')));  // fails half way
    }
    EXPECT_EQ(contentOf(path), "old content");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"settings.plist"});

    // The rename fails: the target is a directory.
    ASSERT_EQ(::mkdir(dir.file("taken").c_str(), 0700), 0);
    EXPECT_FALSE(writeFileAtomically(dir.file("taken"), "x"));
    // No directory to write in.
    EXPECT_FALSE(writeFileAtomically(dir.file("absent/file"), "x"));
    EXPECT_FALSE(writeFileAtomically(dir.path() + "/", "x"));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"settings.plist", "taken"}));
}

TEST(AtomicFile, AKillAtAnyInstantLeavesTheOldOrTheNewFile) {
    TempDir dir;
    const std::string path = dir.file("cards");
    // The versions differ in both letter and length, so a cut file, or one version written over
    // the other, equals neither.
    const std::string versions[] = {std::string(256 * 1024, 'A'), std::string(300 * 1024, 'B')};
    ASSERT_TRUE(writeFileAtomically(path, versions[0]));
    std::mt19937 random(11);
    for (int round = 0; round < 20; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never leaves this loop, so it can't return into the test runner. It starts
            // with versions[1], as the parent has already written versions[0].
            for (unsigned i = 1;; ++i) writeFileAtomically(path, versions[i % 2]);
        }
        ::usleep(1000 + random() % 20000);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // The child has been reaped by now, so nobody writes during the read. A killed writer
        // can't tidy up, which is why the directory listing isn't checked here.
        const std::string content = contentOf(path);
        EXPECT_TRUE(content == versions[0] || content == versions[1]) << "round " << round << ": torn, "
                                                                      << content.size() << " bytes";
    }
}

TEST(AtomicFile, ConcurrentWritersNeverTearTheFile) {
    // A saved image written on a worker thread may race a save on the game thread: each writer needs
    // its own temporary file, or one would rename the other's half-written bytes into place.
    TempDir dir;
    const std::string path = dir.file("ranking");
    constexpr int kThreads = 6;
    constexpr int kWrites = 15;
    std::vector<std::thread> threads;
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Letter and length both follow from t: thread 2 writes 65538 times 'c'.
            const std::string bytes(64 * 1024 + t, static_cast<char>('a' + t));
            // Each thread touches only its own element of failures, so no lock is needed, and the
            // sums are read after the joins.
            for (int i = 0; i < kWrites; ++i) failures[t] += !writeFileAtomically(path, bytes);
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0);
    const std::string content = contentOf(path);
    // Stops the test before content[0] is used on an empty or unreadable file.
    ASSERT_GE(content.size(), 64u * 1024);
    // Any thread may have renamed last. The first letter tells which, and the rest must agree: 'c'
    // gives t = 2, so 65538 bytes of 'c'.
    const int t = content[0] - 'a';
    ASSERT_TRUE(t >= 0 && t < kThreads);
    EXPECT_EQ(content, std::string(64 * 1024 + t, content[0]));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"ranking"});
}

}  // namespace
}  // namespace felt
