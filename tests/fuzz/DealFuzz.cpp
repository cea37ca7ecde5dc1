// The deal file of the automation interface: a deal that reads is 52 distinct cards, writes a file
// that reads back as the same deal, and every refusal names its reason.
#include <cstdint>
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "desktop/automation/DealFile.h"

using automation::DealFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const DealFile::Result result = DealFile::parse(fuzz::text(data, size));
    if (!result.error.empty()) {
        FUZZ_CHECK(result.errorLine >= 0);
        return 0;
    }
    FUZZ_CHECK(result.cards.size() == DealFile::kCards);
    std::set<std::string> names;
    for (const Card& card : result.cards) {
        const std::string name = DealFile::cardName(card);
        FUZZ_CHECK(name != "?");
        const auto back = DealFile::cardFromName(name);
        FUZZ_CHECK(back && back->isSame(card));
        names.insert(name);
    }
    FUZZ_CHECK(names.size() == DealFile::kCards);

    const DealFile::Result again = DealFile::parse(DealFile::format(result.cards));
    FUZZ_CHECK(again.error.empty() && again.cards.size() == result.cards.size());
    for (std::size_t i = 0; i < again.cards.size(); ++i) FUZZ_CHECK(again.cards[i].isSame(result.cards[i]));
    return 0;
}
