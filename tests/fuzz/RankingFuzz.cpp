// The best-times file as the game reads it at start-up: whatever the file holds, the list shown is
// all numbers, a file not taken whole is kept aside byte for byte, its lines format, a new clear time
// is ranked, and what is written reads back the same.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "felt/core/Application.h"
#include "felt/io/Plist.h"
#include "store/RankingUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::clearWritableDir();
    const std::string path = fuzz::writableDir() + "ranking";
    const std::string_view bytes = fuzz::text(data, size);
    fuzz::writeFile(path, bytes);
    RankingUtil* ranking = RankingUtil::getInstance();
    ranking->loadData();

    felt::VariantMap read;
    const bool whole = felt::plist::parse(bytes, read);
    const auto list = read.find(MAP_KEY);
    const bool taken = whole && list != read.end() && list->second.getType() == felt::Variant::Type::LIST &&
                       std::all_of(list->second.asValueVector().begin(), list->second.asValueVector().end(),
                                   [](const felt::Variant& v) {
                                       return v.getType() == felt::Variant::Type::FLOAT ||
                                              v.getType() == felt::Variant::Type::INTEGER;
                                   });
    const auto aside = felt::FileService::readBytes(path + ".damaged", 1 << 20);
    FUZZ_CHECK(taken ? !aside : aside && *aside == bytes);
    FUZZ_CHECK(!ranking->isFileLeftAlone());

    for (const felt::Variant& time : ranking->getRanking()) {
        const auto type = time.getType();
        FUZZ_CHECK(type == felt::Variant::Type::FLOAT || type == felt::Variant::Type::INTEGER);
    }
    for (const auto language : {felt::Language::ENGLISH, felt::Language::JAPANESE})
        for (int index = -1; index <= RankingUtil::MAX_RANKS + 1; ++index) {
            FUZZ_CHECK(!ranking->getDataStr(language, index, true).empty());
            FUZZ_CHECK(ranking->getDataStr(language, index, false).size() >= 5);  // "mm:ss" or "--:--"
        }

    // A clear time from the input's first bytes, so that every place and odd values get tried.
    float time = 95.5f;
    if (size >= sizeof time) std::memcpy(&time, data, sizeof time);
    const int place = ranking->setTime(time);
    FUZZ_CHECK(place >= -1 && place < RankingUtil::MAX_RANKS);
    const felt::VariantList held = ranking->getRanking();
    if (place >= 0) {
        FUZZ_CHECK(held.size() <= static_cast<std::size_t>(RankingUtil::MAX_RANKS));
        const float stored = held[place].asFloat();
        FUZZ_CHECK(stored == time || (stored != stored && time != time));  // NaN stays NaN
        ranking->loadData();
        const auto asFile = [](const felt::VariantList& list) { return felt::plist::write({{MAP_KEY, list}}); };
        FUZZ_CHECK(asFile(ranking->getRanking()) == asFile(held));
    }
    return 0;
}
