// The files the game rewrites whole from memory (the settings, the best times, the deal of the day's
// results and the last games), each replaced by every kind of thing a damaged disk, a careless user
// or a hostile file can leave at its path. Nothing
// that is there may be lost: a file that was read is kept, a damaged one is moved aside byte for byte,
// and one that cannot be read at all is left exactly as it is while the game plays on in memory.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "felt/io/FileService.h"
#include "felt/io/KeyValueStore.h"
#include "felt/io/Plist.h"
#include "game/store/WritableDir.h"
#include "store/DailyResults.h"
#include "store/RankingUtil.h"
#include "store/RecentGames.h"

using felt::Variant;
using felt::VariantList;
using felt::VariantMap;

namespace {

// One store as the game uses it: loaded at start, then one change written through.
struct Store {
    const char* name;
    const char* fileName;
    std::string document;                   // a valid file of it
    std::function<void()> load;             // as a start of the game
    std::function<bool()> holdsDocument;    // the values of `document` were read
    std::function<bool()> isFresh;          // nothing was read
    std::function<void()> change;           // one change, written through
    std::function<bool()> holdsChange;      // in memory
    std::function<bool(const VariantMap&)> fileHoldsChange;  // on the disk, with `document`'s values or not
};

constexpr float kTimes[] = {60, 70, 80};  // the best times of the valid file

std::vector<Store> stores() {
    felt::KeyValueStore& settings = felt::KeyValueStore::shared();
    const auto ranking = [] { return RankingUtil::getInstance(); };
    const auto times = [ranking] {
        std::vector<float> out;
        for (const Variant& v : ranking()->getRanking()) out.push_back(v.asFloat());
        return out;
    };
    return {
        {"settings", "settings.plist", felt::plist::write({{"clearCntKey", 41}, {"soundKey", true}}),
         [&settings] { settings.reload(), settings.hasKey(""); },
         [&settings] { return settings.getInt("clearCntKey", 0) == 41 && settings.getBool("soundKey", false); },
         [&settings] { return !settings.hasKey("clearCntKey") && !settings.hasKey("soundKey"); },
         [&settings] { settings.setInt("playCntKey", 7); },
         [&settings] { return settings.getInt("playCntKey", 0) == 7; },
         [](const VariantMap& disk) { return disk.count("playCntKey") && disk.at("playCntKey").asInt() == 7; }},
        {"best times", "ranking",
         felt::plist::write({{"ranking", VariantList{Variant(60.0f), Variant(70.0f), Variant(80.0f)}}}),
         [ranking] { ranking()->loadData(); },
         [times] {
             const std::vector<float> held = times();
             return std::all_of(std::begin(kTimes), std::end(kTimes),
                                [&](float t) { return std::count(held.begin(), held.end(), t) == 1; });
         },
         [times] {
             const std::vector<float> held = times();
             return std::none_of(std::begin(kTimes), std::end(kTimes),
                                 [&](float t) { return std::count(held.begin(), held.end(), t) > 0; });
         },
         [ranking] { ranking()->setTime(65); },
         [times] {
             const std::vector<float> held = times();
             return std::find(held.begin(), held.end(), 65.0f) != held.end();
         },
         [](const VariantMap& disk) {
             const auto it = disk.find("ranking");
             if (it == disk.end()) return false;
             for (const Variant& v : it->second.asValueVector())
                 if (v.asFloat() == 65.0f) return true;
             return false;
         }},
        {"results of the deals of the day", DailyResults::FILE_NAME,
         felt::plist::write({{DailyResults::DAYS_KEY,
                              VariantMap{{"2026-12-24", VariantMap{{"won", Variant(true)}, {"time", Variant(60.0f)}}}}},
                             {DailyResults::BEST_STREAK_KEY, Variant(1)}}),
         [] { DailyResults::getInstance()->loadData(); },
         [] {
             const auto day = DailyResults::getInstance()->result(*CalendarDay::parse("2026-12-24"));
             return day && day->won && day->seconds == 60.0f;
         },
         [] { return !DailyResults::getInstance()->result(*CalendarDay::parse("2026-12-24")); },
         [] { DailyResults::getInstance()->recordWin(*CalendarDay::parse("2026-12-25"), 65); },
         [] {
             const auto day = DailyResults::getInstance()->result(*CalendarDay::parse("2026-12-25"));
             return day && day->won && day->seconds == 65.0f;
         },
         [](const VariantMap& disk) {
             const auto it = disk.find(DailyResults::DAYS_KEY);
             return it != disk.end() && it->second.asValueMap().count("2026-12-25") == 1;
         }},
        {"last games", RecentGames::FILE_NAME,
         felt::plist::write({{RecentGames::GAMES_KEY,
                              VariantList{VariantMap{{"won", Variant(true)}, {"time", Variant(60.0f)}},
                                          VariantMap{{"won", Variant(false)}, {"time", Variant(70.0f)}}}}}),
         [] { RecentGames::getInstance()->loadData(); },
         [] {
             const auto& games = RecentGames::getInstance()->games();
             return std::count(games.begin(), games.end(), RecentGames::Game{true, 60}) == 1 &&
                    std::count(games.begin(), games.end(), RecentGames::Game{false, 70}) == 1;
         },
         [] {
             const auto& games = RecentGames::getInstance()->games();
             return std::none_of(games.begin(), games.end(),
                                 [](const RecentGames::Game& g) { return g.seconds == 60 || g.seconds == 70; });
         },
         [] { RecentGames::getInstance()->record(true, 65); },
         [] {
             const auto& games = RecentGames::getInstance()->games();
             return std::count(games.begin(), games.end(), RecentGames::Game{true, 65}) >= 1;
         },
         [](const VariantMap& disk) {
             const auto it = disk.find(RecentGames::GAMES_KEY);
             if (it == disk.end()) return false;
             for (const Variant& v : it->second.asValueVector())
                 if (v.asValueMap().count("time") && v.asValueMap().at("time").asFloat() == 65.0f) return true;
             return false;
         }},
    };
}

enum class Outcome {
    FRESH,            // nothing there: defaults, the change makes the file
    READ,             // read as it is, the change is written into it
    SET_ASIDE,        // moved to NAME.damaged, defaults, the change makes a fresh file
    SET_ASIDE_KEPT,   // moved aside, what could be read in it kept and written back at once
    LEFT_ALONE,       // not read and never written: defaults and the change in memory only
};

// What is at a path, to tell that nothing changed there.
struct Snapshot {
    bool exists = false;
    mode_t mode = 0;
    std::string bytes;   // a regular file's
    std::string target;  // a symbolic link's
    std::vector<std::string> names;  // a directory's

    bool operator==(const Snapshot& o) const {
        return exists == o.exists && mode == o.mode && bytes == o.bytes && target == o.target && names == o.names;
    }
};

Snapshot snapshot(const std::string& path) {
    Snapshot s;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return s;
    s.exists = true;
    s.mode = st.st_mode;
    if (S_ISREG(st.st_mode)) {
        std::error_code ec;
        const auto saved = std::filesystem::status(path, ec).permissions();
        std::filesystem::permissions(path, std::filesystem::perms::owner_read, std::filesystem::perm_options::add, ec);
        s.bytes = felt::FileService::readBytes(path, 64u << 20).value_or("<unreadable>");
        std::filesystem::permissions(path, saved, ec);
    } else if (S_ISLNK(st.st_mode)) {
        s.target = std::filesystem::read_symlink(path).string();
    } else if (S_ISDIR(st.st_mode)) {
        for (const auto& entry : std::filesystem::directory_iterator(path)) s.names.push_back(entry.path().string());
    }
    return s;
}

// Makes something at `path`; `document` is the store's valid file.
using Make = std::function<void(const std::string& path, const std::string& document)>;

void writeBytes(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

void makeSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path) << path;
    std::copy(path.begin(), path.end(), address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
    ::close(fd);  // the socket file stays
}

// A document of `document` with one more entry that cannot be read, the rest well-formed.
std::string withUnreadableEntry(const std::string& document) {
    std::string doc = document;
    doc.insert(doc.find("<dict>") + 6, "\n\t<key>when</key>\n\t<date>2026-01-01T00:00:00Z</date>");
    return doc;
}

struct Kind {
    const char* name;
    Make make;
    Outcome outcome;
};

std::vector<Kind> kinds() {
    return {
        {"nothing", [](const std::string&, const std::string&) {}, Outcome::FRESH},
        {"the store's own file", [](const std::string& p, const std::string& d) { writeBytes(p, d); }, Outcome::READ},
        {"a link to the store's own file",
         [](const std::string& p, const std::string& d) {
             writeBytes(p + ".real", d);
             ASSERT_EQ(::symlink((p + ".real").c_str(), p.c_str()), 0);
         },
         Outcome::READ},
        {"a FIFO", [](const std::string& p, const std::string&) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         Outcome::LEFT_ALONE},
        {"a socket", [](const std::string& p, const std::string&) { makeSocket(p); }, Outcome::LEFT_ALONE},
        {"a link to nothing",
         [](const std::string& p, const std::string&) { ASSERT_EQ(::symlink((p + ".gone").c_str(), p.c_str()), 0); },
         Outcome::LEFT_ALONE},
        {"a link to itself",
         [](const std::string& p, const std::string&) { ASSERT_EQ(::symlink(p.c_str(), p.c_str()), 0); },
         Outcome::LEFT_ALONE},
        {"a loop of two links",
         [](const std::string& p, const std::string&) {
             ASSERT_EQ(::symlink((p + ".b").c_str(), p.c_str()), 0);
             ASSERT_EQ(::symlink(p.c_str(), (p + ".b").c_str()), 0);
         },
         Outcome::LEFT_ALONE},
        {"a directory",
         [](const std::string& p, const std::string& d) {
             ASSERT_EQ(::mkdir(p.c_str(), 0700), 0);
             writeBytes(p + "/inside", d);
         },
         Outcome::LEFT_ALONE},
        {"a link to an endless device",
         [](const std::string& p, const std::string&) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); },
         Outcome::LEFT_ALONE},
        {"a valid file over the size bound",
         [](const std::string& p, const std::string& d) {
             writeBytes(p, d + std::string(felt::plist::kMaxDocumentBytes, ' '));
         },
         Outcome::SET_ASIDE},
        {"its last 10 bytes missing",
         [](const std::string& p, const std::string& d) { writeBytes(p, d.substr(0, d.size() - 10)); },
         Outcome::SET_ASIDE},
        {"empty", [](const std::string& p, const std::string&) { writeBytes(p, ""); }, Outcome::SET_ASIDE},
        {"garbage",
         [](const std::string& p, const std::string&) { writeBytes(p, std::string("\x00\xFF\x13garbage\x7F", 12)); },
         Outcome::SET_ASIDE},
        {"a property list of another shape",
         [](const std::string& p, const std::string&) {
             writeBytes(p, "<plist><array><integer>1</integer></array></plist>");
         },
         Outcome::SET_ASIDE},
        {"damaged, and the name for the copy taken by a directory",
         [](const std::string& p, const std::string&) {
             writeBytes(p, "garbage");
             ASSERT_EQ(::mkdir((p + ".damaged").c_str(), 0700), 0);
             writeBytes(p + ".damaged/older", "kept");
         },
         Outcome::LEFT_ALONE},
        {"readable but for one entry",
         [](const std::string& p, const std::string& d) { writeBytes(p, withUnreadableEntry(d)); },
         Outcome::SET_ASIDE_KEPT},
    };
}

// For the run of a scope, file permissions are checked as another user (root reads any file).
class AsAnotherUser {
public:
    AsAnotherUser() { ok_ = ::geteuid() != 0 || ::seteuid(kNobody) == 0; }
    ~AsAnotherUser() {
        if (::geteuid() == kNobody) ::seteuid(0);
    }
    AsAnotherUser(const AsAnotherUser&) = delete;
    AsAnotherUser& operator=(const AsAnotherUser&) = delete;
    bool ok() const { return ok_; }

private:
    static constexpr uid_t kNobody = 65534;
    bool ok_;
};

// One kind of thing at one store's path, through a start, two changes and a second start (as another
// user when `asAnotherUser`), then the outcome is checked.
void check(const Store& store, const Kind& kind, Outcome outcome, bool asAnotherUser = false) {
    SCOPED_TRACE(std::string(store.name) + ": " + kind.name + (asAnotherUser ? " (as another user)" : ""));
    WritableDir dir;
    const std::string path = dir.file(store.fileName);
    const std::string aside = path + ".damaged";
    kind.make(path, store.document);
    if (::testing::Test::HasFatalFailure()) return;
    const Snapshot before = snapshot(path);
    const Snapshot asideBefore = snapshot(aside);
    felt::FileService::shared().getWritablePath();  // prepared here, not by the load

    std::string loadMessage, changeMessage, again;
    bool holdsChange, holdsDocument, isFresh, holdsChangeAgain, holdsDocumentAgain;
    {
        std::optional<AsAnotherUser> user;
        if (asAnotherUser) user.emplace();
        ASSERT_TRUE(!user || user->ok()) << "cannot act as another user";
        ::testing::internal::CaptureStderr();
        store.load();
        loadMessage = ::testing::internal::GetCapturedStderr();
        ::testing::internal::CaptureStderr();
        store.change();
        store.change();
        changeMessage = ::testing::internal::GetCapturedStderr();
        holdsChange = store.holdsChange();
        holdsDocument = store.holdsDocument();
        isFresh = store.isFresh();

        // The next start.
        ::testing::internal::CaptureStderr();
        store.load();
        again = ::testing::internal::GetCapturedStderr();
        holdsChangeAgain = store.holdsChange();
        holdsDocumentAgain = store.holdsDocument();
    }

    const bool said = !loadMessage.empty();
    EXPECT_EQ(std::count(loadMessage.begin(), loadMessage.end(), '\n'), said ? 1 : 0) << loadMessage;
    EXPECT_EQ(changeMessage, "") << "said once, at the start";
    EXPECT_TRUE(holdsChange) << "the change is held in memory in every case";
    const VariantMap disk = felt::FileService::shared().readVariantMap(path);

    switch (outcome) {
        case Outcome::FRESH:
        case Outcome::READ:
            EXPECT_FALSE(said) << loadMessage;
            EXPECT_EQ(holdsDocument, outcome == Outcome::READ);
            EXPECT_TRUE(store.fileHoldsChange(disk));
            EXPECT_FALSE(snapshot(aside).exists);
            break;
        case Outcome::SET_ASIDE:
        case Outcome::SET_ASIDE_KEPT: {
            EXPECT_NE(loadMessage.find(path + " is "), std::string::npos) << loadMessage;
            EXPECT_NE(loadMessage.find("kept as " + aside), std::string::npos) << loadMessage;
            const Snapshot kept = snapshot(aside);
            EXPECT_TRUE(kept.exists && S_ISREG(kept.mode));
            EXPECT_TRUE(kept.bytes == before.bytes) << "the damaged file is kept byte for byte";
            EXPECT_EQ(holdsDocument, outcome == Outcome::SET_ASIDE_KEPT) << "what could be read is kept";
            EXPECT_TRUE(store.fileHoldsChange(disk));
            break;
        }
        case Outcome::LEFT_ALONE:
            EXPECT_NE(loadMessage.find(path), std::string::npos) << loadMessage;
            EXPECT_NE(loadMessage.find("left as it is"), std::string::npos) << loadMessage;
            EXPECT_TRUE(snapshot(path) == before) << "not replaced, not moved, not written";
            EXPECT_TRUE(snapshot(aside) == asideBefore);
            EXPECT_TRUE(isFresh);
            break;
    }
    if (outcome == Outcome::LEFT_ALONE) {
        EXPECT_TRUE(snapshot(path) == before) << "a second start leaves it too";
    } else {
        EXPECT_EQ(again, "") << "a file set aside is not reported again";
        EXPECT_TRUE(holdsChangeAgain) << "the change survived the restart";
        EXPECT_EQ(holdsDocumentAgain, outcome == Outcome::READ || outcome == Outcome::SET_ASIDE_KEPT);
    }
}

}  // namespace

TEST(UnusableFiles, EveryKindOfThingAtEachStoresPath) {
    for (const Store& store : stores()) {
        for (const Kind& kind : kinds()) check(store, kind, kind.outcome);
    }
    felt::KeyValueStore::shared().reload();
    RankingUtil::getInstance()->loadData();
    DailyResults::getInstance()->loadData();
    RecentGames::getInstance()->loadData();
}

// A file without read permission. Root reads it anyway, and then it is the store's own file; as any
// other user it is left alone. Run as root, both are checked (the second as another user).
TEST(UnusableFiles, AFileWithoutReadPermission) {
    const Kind unreadable{"mode 000",
                          [](const std::string& p, const std::string& d) {
                              writeBytes(p, d);
                              ASSERT_EQ(::chmod(p.c_str(), 0), 0);
                              ASSERT_EQ(::chmod(p.substr(0, p.rfind('/')).c_str(), 0755), 0);
                          },
                          Outcome::LEFT_ALONE};
    for (const Store& store : stores()) {
        if (::geteuid() == 0) check(store, unreadable, Outcome::READ);
        check(store, unreadable, Outcome::LEFT_ALONE, ::geteuid() == 0);
    }
    felt::KeyValueStore::shared().reload();
    RankingUtil::getInstance()->loadData();
    DailyResults::getInstance()->loadData();
    RecentGames::getInstance()->loadData();
}
