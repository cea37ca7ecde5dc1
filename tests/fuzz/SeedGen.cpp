// Writes the seed corpora from files the game itself writes: headless games played and saved at
// several points (fresh deal, mid-game, after recycling the stock, a long history), best-times files
// of 0 to 5 times, settings files after the dialogs' changes, and the generated atlases and particle
// definitions. Usage: fuzz_seedgen CORPUS_DIR (the folder holding one folder per target).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "SceneDriver.h"
#include "felt/io/Plist.h"
#include "scene/SavedGame.h"
#include "store/RankingUtil.h"

namespace fs = std::filesystem;

namespace {

fs::path corpus;

void keep(const std::string& from, const std::string& target, const std::string& name) {
    fs::create_directories(corpus / target);
    fs::copy_file(from, corpus / target / name, fs::copy_options::overwrite_existing);
    std::printf("%s/%s\n", target.c_str(), name.c_str());
}

std::vector<Card> shuffled(unsigned seed) {
    std::vector<Card> deal = fuzz::packDeal();
    std::mt19937 rng(seed);
    std::shuffle(deal.begin(), deal.end(), rng);
    for (std::size_t i = 0; i < deal.size(); ++i) deal[i].status = i < 28 ? Card::OPENED : Card::NOT_OPENED;
    return deal;
}

// One move a plain player would make: a King alone, else a pair adding up to 13 among the free
// cards and the two shown waste cards, else a draw. False when the game is over.
bool greedyMove(fuzz::SceneDriver& driver) {
    MainScene* game = driver.game();
    std::vector<CardSprite*> open;
    for (const auto& entry : game->getPyramid()->getActiveCards()) open.push_back(entry->sprite);
    for (CardSprite* waste : {game->getDeck()->getCard1(), game->getDeck()->getCard2()})
        if (waste) open.push_back(waste);
    for (CardSprite* a : open)
        if (a->getCard()->number == 13) {
            driver.tap(a->getPosition());
            return driver.settle();
        }
    for (std::size_t i = 0; i < open.size(); ++i)
        for (std::size_t j = i + 1; j < open.size(); ++j)
            if (open[i]->getCard()->number + open[j]->getCard()->number == 13) {
                driver.drag(open[i]->getPosition(), open[j]->getPosition());
                return driver.settle();
            }
    game->onDrawCommand();
    return driver.settle();
}

void savedGames() {
    auto& files = felt::FileService::shared();
    const std::string saved = MainScene::savedGamePath();
    // Each game: moves of a plain player, then a few random actions, before each save.
    const struct {
        unsigned deal;
        int moves;
        int actions;
        int saves;
    } games[] = {{0, 0, 0, 1}, {1, 3, 3, 3}, {2, 12, 4, 2}, {3, 70, 2, 1}, {4, 160, 0, 1}};
    for (const auto& g : games) {
        fuzz::clearWritableDir();
        fuzz::SceneDriver driver(g.deal == 0 ? fuzz::packDeal() : shuffled(g.deal));
        std::uint64_t seed = g.deal * 7919u + 1;
        for (int s = 0; s < g.saves && driver.running(); ++s) {
            for (int m = 0; m < g.moves && driver.running(); ++m) greedyMove(driver);
            driver.play(seed++, g.actions, [](MainScene*) {});
            if (!driver.running()) break;
            driver.game()->saveCardsInfo();
            if (!files.isFileExist(saved)) continue;  // won
            std::string reason;
            FUZZ_CHECK(SavedGame::isValid(files.readVariantMap(saved), &reason));
            keep(saved, "saved_game", "deal" + std::to_string(g.deal) + "-" + std::to_string(s) + ".plist");
            if (g.deal == 1 && s == 0) {
                // The same table as a won game with its rank, as the format allows.
                felt::VariantMap won = files.readVariantMap(saved);
                won["cleared"] = true;
                won["c_index"] = 2;
                FUZZ_CHECK(files.writeVariantMap(won, saved));
                keep(saved, "saved_game", "deal1-won.plist");
            }
            files.removeFile(saved);
        }
    }
}

void bestTimes() {
    fuzz::clearWritableDir();
    RankingUtil* ranking = RankingUtil::getInstance();
    const std::string file = fuzz::writableDir() + "ranking";
    ranking->reset();
    keep(file, "ranking", "empty.plist");
    const float times[] = {312.5f, 95.25f, 601, 95.25f, 1800.75f, 42};
    int count = 0;
    for (float t : times) {
        ranking->setTime(t);
        if (++count == 2 || count == 6) keep(file, "ranking", std::to_string(ranking->getRanking().size()) + "-times.plist");
    }
}

void settings() {
    fuzz::clearWritableDir();
    felt::KeyValueStore& store = felt::KeyValueStore::shared();
    const std::string file = fuzz::writableDir() + "settings.plist";
    {
        fuzz::SceneDriver driver(fuzz::packDeal());
        driver.play(3, 4, [](MainScene*) {});
    }
    keep(file, "settings", "after-play.plist");
    store.setBool("timeKey", false);
    store.setBool("soundKey", true);
    store.setFloat("volumeKey", 0.6f);
    store.setFloat("speedKey", 0.12f);
    store.setBool("flipKey", false);
    store.setInt("cardFaceTypeKey", 2);
    store.setInt("particle_key", 1);
    store.setFloat("card_s_x_Key", 1.05f);
    store.setFloat("card_s_y_Key", 0.9f);
    keep(file, "settings", "changed.plist");
    store.setInt("bgTypeKey", 3);
    store.setInt("c_r_key", 20);
    store.setInt("c_g_key", 120);
    store.setInt("c_b_key", 60);
    store.setInt("cardBgTypeKey", 3);
    store.setInt("c_c_r_key", 200);
    store.setInt("c_c_g_key", 30);
    store.setInt("c_c_b_key", 40);
    store.setString("c_c_p_key", fuzz::writableDir() + "no-such-card.png");
    keep(file, "settings", "colours.plist");
    store.setInt("bgTypeKey", 4);
    store.setString("back_img_key", felt::FileService::shared().fullPathForAsset("background_wood.png"));
    store.setString("p_back_s_img_key", felt::FileService::shared().fullPathForAsset("background_wood_s.png"));
    store.setInt("cardBgTypeKey", 4);
    store.setString("p_card_img_key", felt::FileService::shared().fullPathForAsset("card_back_red.png"));
    keep(file, "settings", "photos.plist");
}

void assets() {
    auto& files = felt::FileService::shared();
    for (int i = 1; i <= 4; ++i) {
        const std::string name = "particle_texture" + std::to_string(i) + ".plist";
        keep(files.fullPathForAsset(name), "particle", name);
    }
    keep(files.fullPathForAsset("cards/Card01.plist"), "atlas", "Card01.plist");
    // A small atlas of three frames, so that mutations reach the frame checks fast.
    felt::VariantMap atlas = files.readVariantMap(files.fullPathForAsset("cards/Card01.plist"));
    felt::VariantMap& frames = atlas["frames"].asValueMap();
    felt::VariantMap few;
    for (const char* name : {"c01.png", "h12.png", "s13.png"}) few[name] = frames.at(name);
    frames = few;
    const std::string small = fuzz::writableDir() + "small.plist";
    FUZZ_CHECK(files.writeVariantMap(atlas, small));
    keep(small, "atlas", "three-frames.plist");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    corpus = argv[1];
    fuzz::writableDir();
    savedGames();
    bestTimes();
    settings();
    assets();
    // The plain reader gets a few of each.
    for (const char* from : {"saved_game/deal1-1.plist", "ranking/5-times.plist", "settings/changed.plist",
                             "particle/particle_texture2.plist", "atlas/three-frames.plist"}) {
        const fs::path source = corpus / from;
        if (fs::exists(source)) keep(source.string(), "plist", source.parent_path().filename().string() + "-" +
                                                              source.filename().string());
    }
    return 0;
}
