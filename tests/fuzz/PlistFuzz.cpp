// The property-list reader on arbitrary bytes. Whatever part of a document it keeps must write a
// document that reads back complete and writes the very same bytes again: the writer never produces
// what its own reader refuses or changes. The quick reader of the writer's own spelling answers just as
// the general XML reader does.
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "felt/io/Plist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    felt::VariantMap map;
    const std::string_view input = fuzz::text(data, size);
    const bool whole = felt::plist::parse(input, map);
    const std::string written = felt::plist::write(map);
    felt::VariantMap general;
    FUZZ_CHECK(felt::plist::parseWithXmlReader(input, general) == whole);
    FUZZ_CHECK(felt::plist::write(general) == written);  // compared as text: NaN is not equal to itself
    felt::VariantMap again;
    FUZZ_CHECK(felt::plist::parse(written, again));
    const std::string rewritten = felt::plist::write(again);
    if (rewritten != written) std::fprintf(stderr, "written:\n%s\nread back and written:\n%s\n", written.c_str(), rewritten.c_str());
    FUZZ_CHECK(rewritten == written);
    return 0;
}
