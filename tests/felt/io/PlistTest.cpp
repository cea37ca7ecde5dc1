/*
 * Puts maps through the property-list writer and texts through its two readers, and checks that
 * they agree. Values go out through plist::write and come back through plist::parse, which reads
 * the writer's own spelling directly, or through plist::parseWithXmlReader, the general reader.
 * Whole maps are mostly compared wrapped in Variant, and elsewhere as written text. The map from
 * everyKind is the common sample: it is round-tripped, cut, altered byte by byte and compared with
 * a stored document, so a change to it reaches several tests at once.
 */
#include "felt/io/Plist.h"

#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "felt/base/VariantPrinter.h"
#include "felt/io/FileService.h"

namespace felt {
namespace {

// The stored document every-kind.plist must match what the writer makes of this map, so an entry
// added or changed here needs that file renewed too. The damage test parses the written text again
// for every byte in it, so each entry also adds to its running time.
VariantMap everyKind() {
    // Puts mixed kinds and an empty list below the top level, where they pass through the nested
    // paths of writer and readers.
    VariantMap inner{{"row", VariantList{Variant(1), Variant(2.5f), Variant("x")}}, {"none", VariantList{}}};
    return VariantMap{
        {"zero", 0},
        {"negative", -7},
        {"intMin", INT_MIN},
        {"intMax", INT_MAX},
        {"clock", 125.4f},
        {"speed", 0.07f},
        {"scale", 0.97f},
        {"negativeZero", -0.0f},
        {"tiny", 1e-38f},
        {"floatMax", std::numeric_limits<float>::max()},
        {"infinity", std::numeric_limits<float>::infinity()},
        {"doubleTenth", 0.1},
        {"doubleClock", 125.4},  // its shortest text "125.4" also spells the float 125.4f
        {"doubleHuge", 1e300},
        {"yes", true},
        {"no", false},
        {"empty", ""},
        {"space", " "},
        {"newline", "\n"},
        {"crlf", "a\r\nb\rc"},
        {"markup", "a&b<c>d]]>e &amp; \"q\" 'a'"},
        {"japanese", "日本語のテキスト"},
        {"emoji", "\xF0\x9F\x82\xA1 ace"},
        {"tab", "\tindented\t"},
        {"<key & \"quoted\">", "odd key"},
        {"ключ", "unicode key"},
        {"emptyList", VariantList{}},
        {"emptyMap", VariantMap{}},
        {"nested", VariantList{Variant(inner), Variant(VariantList{Variant(VariantMap{{"deep", true}})})}},
    };
}

TEST(Plist, EveryKindAndNestingRoundTripsExactly) {
    // Comparing against the map kept here, not a second call, also shows that writing left it
    // unchanged.
    const VariantMap original = everyKind();
    const std::string xml = plist::write(original);
    VariantMap back;
    ASSERT_TRUE(plist::parse(xml, back)) << xml;
    EXPECT_EQ(Variant(back), Variant(original));
    // Compared exactly, not within a tolerance: the shortest text of a float must read back as the
    // same float.
    EXPECT_EQ(back.at("clock").asFloat(), 125.4f);
    EXPECT_EQ(back.at("speed").asFloat(), 0.07f);
    // As a double, 125.4f is about 125.4000015, so this fails if the value passed through a float
    // on the way.
    EXPECT_EQ(back.at("doubleClock").asDouble(), 125.4);
    // Negative zero equals zero, so the equality of the whole maps cannot notice a lost sign; only
    // the sign bit shows it.
    EXPECT_TRUE(std::signbit(back.at("negativeZero").asDouble()));

    // Floats are written in their shortest form, and the same map always gives the same text.
    EXPECT_NE(xml.find("<real>125.4</real>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<real>0.07</real>"), std::string::npos) << xml;
    // Writing what was read must give the same text again, which also catches a number that came
    // back equal but is spelled differently.
    EXPECT_EQ(plist::write(back), xml);
}

TEST(Plist, StringsThatAreNotXmlTextRoundTripAsBytesInAValidDocument) {
    // A file name in Latin-1 or with control characters, as a data directory may be named: the store
    // must give back the very bytes, and the document must stay UTF-8 XML that any reader takes.
    const struct {
        const char* name;
        // Bytes that contain a NUL are built with an explicit length, because a plain literal
        // would end at the NUL. Literals are split after some hex escapes, since "\x01b" would be
        // read as one escape.
        std::string bytes;
        bool asText;  // written as <string>, else as <data>
    } cases[] = {
        {"UTF-8 path", "/home/jos\xC3\xA9/.local/share/tavolin8/back_thum.png", true},
        {"Latin-1 path", "/home/jos\xE9/.local/share/tavolin8/back_thum.png", false},
        {"control characters", std::string("a\x01" "b\0c\x1B[31m", 9), false},
        {"U+FFFE and U+FFFF", "\xEF\xBF\xBE\xEF\xBF\xBF", false},
        {"a lone surrogate", "\xED\xA0\x80", false},
        {"an overlong slash", "\xC0\xAF", false},
        {"a cut sequence", "caf\xC3", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"one byte", "\xFF", false},
        {"two bytes", "\xFF\xFE", false},
        {"three bytes", "\xFF\xFE\xFD", false},
        {"DEL, tab and line ends", "a\x7F\tb\nc\rd", true},
    };
    // The rows of one, two and three bytes cover the ways base64 can end: FF is "/w==", FF FE is
    // "//4=" and FF FE FD is "//79" without padding.
    for (const auto& c : cases) {
        // The bytes stand once as a dict value and once as an array element, so both places must
        // choose the same form.
        const VariantMap map{{"back_img_key", c.bytes}, {"list", VariantList{Variant(c.bytes)}}};
        const std::string xml = plist::write(map);
        // Together these two checks demand exactly one of the forms in the document: a value and
        // an array element that disagreed would leave both tags in the text and fail one check.
        EXPECT_EQ(xml.find("<string>") != std::string::npos, c.asText) << c.name << "\n" << xml;
        EXPECT_EQ(xml.find("<data>") != std::string::npos, !c.asText) << c.name << "\n" << xml;
        VariantMap quick, general;
        ASSERT_TRUE(plist::parse(xml, quick)) << c.name;
        // Called directly because parse may never reach the general reader for text in the
        // writer's own spelling.
        ASSERT_TRUE(plist::parseWithXmlReader(xml, general)) << c.name;
        EXPECT_EQ(quick.at("back_img_key").asString(), c.bytes) << c.name;
        EXPECT_EQ(Variant(quick), Variant(map)) << c.name;
        EXPECT_EQ(Variant(general), Variant(map)) << c.name;
        EXPECT_EQ(plist::write(quick), xml) << c.name;
        // The whole document is UTF-8 that XML can hold: read as a string itself, it reads back as text.
        const VariantMap asString{{"doc", xml}};
        EXPECT_NE(plist::write(asString).find("<string>"), std::string::npos) << c.name;
    }
}

// Bad bytes in a value can be kept as <data>, but a <key> has no such form, so a key is repaired
// and does not round-trip.
TEST(Plist, WriterKeepsTheDocumentWellFormed) {
    // A key must be text: invalid UTF-8, NUL and other control characters in a key become U+FFFD.
    // NONE has no property-list form and is left out.
    const VariantMap map{{std::string("k\xFF" "y\x01", 4), "v"},
                         {"none", Variant()},
                         {"list", VariantList{Variant(1), Variant(), Variant(2)}}};
    VariantMap back;
    ASSERT_TRUE(plist::parse(plist::write(map), back));
    // Each of the two bad bytes becomes one U+FFFD. The NONE in the list closes up, so 2 moves
    // from index 2 to index 1; the reader, by contrast, leaves a NONE where an array element is
    // unreadable.
    const VariantMap expected{{"k\uFFFDy\uFFFD", "v"}, {"list", VariantList{Variant(1), Variant(2)}}};
    EXPECT_EQ(Variant(back), Variant(expected));
}

// One input with the two answers expected of parse: the map it fills and the flag it returns. They
// are separate because a false return can still come with a map of what was readable.
struct DamagedCase {
    const char* name;
    std::string xml;
    VariantMap readable;
    bool whole = false;  // nothing was left out
};

// Puts the body into a dict root as it stands, without escaping, so that a case can hold broken
// markup or raw bytes.
std::string doc(const std::string& dictBody) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + dictBody +
           "</dict></plist>";
}

// The standard fixes the sequence of mt19937 for a given seed, so these bytes are the same in each
// run and a failure can be repeated. The cast keeps the low eight bits of each number.
std::string garbage() {
    std::mt19937 random(7);
    std::string bytes(4096, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// Input that is cut short or has no dict as its root leaves an empty map, even if whole pairs came
// before the cut. In a well-formed dict only the bad pair is lost. The integer limits are exact:
// 2147483647 is kept, 2147483648 is dropped and not wrapped or clamped.
TEST(Plist, DamagedOrForeignInputReadsAsEmptyOrTheReadablePart) {
    const std::string good = plist::write(everyKind());
    // For keys out of step, a second key replaces the one waiting: "lost" gives way to "a", which
    // takes 1, and the 2 then has no key and is dropped. Base64 must be exact once white space is
    // gone: "6S9h" gives E9 2F 61, while "AB==" is refused because B leaves a set bit beyond its
    // one byte.
    const DamagedCase cases[] = {
        {"empty input", "", {}},
        {"truncated", good.substr(0, good.size() / 2), {}},
        {"cut before the end tag", good.substr(0, good.rfind("</plist>")), {}},
        {"garbage bytes", garbage(), {}},
        {"binary property list", std::string("bplist00\xD1\x01\x02\x51\x61\x10\x01\x08\x0B", 16), {}},
        {"root is an array", "<plist><array><integer>1</integer></array></plist>", {}},
        {"not a property list", "<html><body>hi</body></html>", {}},
        {"text only", "just words", {}},
        {"malformed numbers",
         doc("<key>a</key><integer>x1</integer><key>b</key><integer>1.5</integer>"
             "<key>c</key><real>1.2.3</real><key>d</key><integer> +42 </integer><key>e</key><real>-2.5</real>"),
         {{"d", 42}, {"e", -2.5f}}},
        {"integers outside 32 bits are dropped",
         doc("<key>big</key><integer>2147483648</integer><key>small</key><integer>-2147483649</integer>"
             "<key>max</key><integer>2147483647</integer><key>huge</key><integer>99999999999999999999</integer>"),
         {{"max", INT_MAX}}},
        {"unknown elements",
         doc("<key>when</key><date>2024-01-01T00:00:00Z</date><key>blob</key><blob>AAEC</blob>"
             "<key>ok</key><true/>"),
         {{"ok", true}}},
        {"data reads as the string of its bytes, line breaks and all",
         doc("<key>blob</key><data>AAEC</data><key>path</key><data>\n\tL2hvbWUvam9z\n\t6S9h\n</data>"
             "<key>none</key><data></data><key>one</key><data>/w==</data><key>two</key><data>//4=</data>"),
         {{"blob", std::string("\0\x01\x02", 3)}, {"path", "/home/jos\xE9/a"}, {"none", ""}, {"one", "\xFF"},
          {"two", "\xFF\xFE"}},
         true},
        {"malformed base64 is left out",
         doc("<key>short</key><data>AAE</data><key>padFirst</key><data>A=AA</data><key>padInside</key>"
             "<data>AA=A</data><key>afterPad</key><data>AA==AAAA</data><key>bits</key><data>AB==</data>"
             "<key>alphabet</key><data>AA-_</data><key>element</key><data>AA<x/>AA</data>"
             "<key>tooMuchPad</key><data>A===</data><key>ok</key><data>AAAA</data>"),
         {{"ok", std::string(3, '\0')}}},
        {"keys and values out of step",
         doc("<key>lost</key><key>a</key><integer>1</integer><integer>2</integer><key>b</key><false/>"
             "<key>dangling</key>"),
         {{"a", 1}, {"b", false}}},
        {"string holding an element", doc("<key>s</key><string>a<b/>c</string><key>t</key><string>x</string>"),
         {{"t", "x"}}},
        {"non-UTF-8 strings and keys are dropped",
         doc("<key>latin</key><string>caf\xE9</string><key>k\xFF</key><integer>1</integer>"
             "<key>surrogate</key><string>\xED\xA0\x80</string><key>overlong</key><string>\xC0\xAF</string>"
             "<key>ok</key><string>caf\xC3\xA9</string>"),
         {{"ok", "caf\xC3\xA9"}}},
        {"characters XML cannot hold are dropped like bad UTF-8",
         doc("<key>x\x01</key><integer>1</integer><key>y</key><string>a&#2;b</string>"
             "<key>z</key><string>\xEF\xBF\xBE</string><key>ok</key><string>tab\tline\nend</string>"),
         {{"ok", "tab\tline\nend"}}},
        {"declared Latin-1 is converted",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><dict><key>s</key><string>caf\xE9</string>"
         "</dict></plist>",
         {{"s", "caf\xC3\xA9"}},
         true},
        {"an unreadable array element keeps the others in place",
         doc("<key>row</key><array><integer>1</integer><integer>bad</integer><integer>3</integer></array>"),
         {{"row", VariantList{Variant(1), Variant(), Variant(3)}}}},
        {"stray text in a dict", doc("noise<key>a</key><integer>1</integer>"), {{"a", 1}}},
    };
    for (const DamagedCase& c : cases) {
        // The old entry must be gone in every case, which shows that parse replaces the contents
        // of the map and does not add to them.
        VariantMap out{{"stale", 1}};
        EXPECT_EQ(plist::parse(c.xml, out), c.whole) << c.name;
        EXPECT_EQ(Variant(out), Variant(c.readable)) << c.name;
    }
}

// Counts the containers on the deepest path: a scalar is 0, an empty list 1, a map holding an
// empty list 2. It calls itself once per level, so it relies on the reader's bound to keep the
// stack small.
int depthOf(const Variant& v) {
    int deepest = 0;
    if (v.getType() == Variant::Type::LIST) {
        for (const Variant& item : v.asValueVector()) deepest = std::max(deepest, depthOf(item));
        return deepest + 1;
    }
    if (v.getType() == Variant::Type::MAP) {
        for (const auto& [key, item] : v.asValueMap()) deepest = std::max(deepest, depthOf(item));
        return deepest + 1;
    }
    return 0;
}

// Writes all the openings and then all the closings: depth 2 with array tags gives two opened and
// two closed around nothing. An empty `close` leaves them open. The key "after" shows whether
// reading goes on correctly behind the nested value.
std::string nested(int depth, const std::string& open, const std::string& close) {
    std::string xml = "<plist><dict><key>deep</key>";
    for (int i = 0; i < depth; ++i) xml += open;
    for (int i = 0; i < depth; ++i) xml += close;
    return xml + "<key>after</key><integer>5</integer></dict></plist>";
}

TEST(Plist, DeepNestingIsCutAtTheBound) {
    const std::string inputs[] = {
        nested(100000, "<array>", "</array>"),
        nested(100000, "<dict><key>k</key>", "</dict>"),
        nested(100000, "<array>", ""),  // and never closed
    };
    for (const std::string& xml : inputs) {
        VariantMap out;
        EXPECT_FALSE(plist::parse(xml, out));
        // An upper limit only, because the input that is never closed need not give any nested
        // value.
        EXPECT_LE(depthOf(Variant(out)), plist::kMaxDepth);
    }
    VariantMap out;
    plist::parse(inputs[0], out);
    // The part below the cut must be skipped up to its matching end tag; otherwise this key would
    // be lost or land in the wrong container.
    EXPECT_EQ(out.at("after").asInt(), 5);
    // Here the depth is exact. The root map counts as one of the levels, so the value under "deep"
    // may have kMaxDepth - 1 of its own.
    EXPECT_EQ(depthOf(Variant(out)), plist::kMaxDepth);

    // Nesting up to the bound reads back whole; what the reader would cut is not written.
    Variant deep(VariantMap{{"leaf", 1}});
    // The leaf map is one level, the loop adds kMaxDepth + 5 and the map below one more, so the
    // whole is seven levels past the bound.
    for (int i = 0; i < plist::kMaxDepth + 5; ++i) deep = Variant(VariantList{deep});
    const VariantMap map{{"deep", deep}};
    VariantMap back;
    // True, although levels are missing: the writer has already cut them, so the reader finds
    // nothing to leave out.
    EXPECT_TRUE(plist::parse(plist::write(map), back));
    EXPECT_EQ(depthOf(Variant(back)), plist::kMaxDepth);
}

// The three steps up lead from this file to tests/felt/io, tests/felt and then tests. The path is
// the one the compiler was given, so a relative one works only from a matching working directory.
const std::string kSourceDir = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().string();

// If the file gives no bytes, the result is a text naming its path. As an expected document it
// shows up in the mismatch, and as an input it parses to an empty map, which the caller refuses.
std::string bytesOf(const std::string& path) {
    return FileService::readBytes(path, plist::kMaxDocumentBytes).value_or("<missing " + path + ">");
}

// What the writer cannot write as it is: bad text, NONE, NaN, and nesting past the bound.
VariantMap unwritable() {
    // The length 22 is needed to carry the string past the NUL in its middle.
    VariantMap map{{"bad", std::string("a\xFF" "b\x01" "c\0d\x7f\xED\xA0\x80\xEF\xBF\xBE|\xC0\xAF|\xF4\x90\x80\x80", 22)},
                   {"none", Variant()},
                   {"nan", std::numeric_limits<double>::quiet_NaN()},
                   {"ninf", -std::numeric_limits<double>::infinity()},
                   {"list", VariantList{Variant(1), Variant(), Variant(2), Variant(VariantList{Variant()}),
                                        Variant(VariantMap{{"n", Variant()}})}}};
    // Lists at even d and maps at odd d wrap the leaf in turn, so the cut meets both kinds. Each
    // level carries its d, counted from the inside, so the text shows which levels were kept.
    Variant deep(VariantMap{{"leaf", 1}});
    for (int d = 0; d < 70; ++d)
        deep = d % 2 ? Variant(VariantMap{{"k", deep}, {"n", d}}) : Variant(VariantList{deep, Variant(d)});
    map["deep"] = deep;
    return map;
}

// Files already on players' machines were written by an earlier writer, and that one's readers must
// read what this one writes: the bytes stay the same. The expected documents in data/plist_written
// were made by that earlier writer; a file the game wrote is its own expected document.
TEST(Plist, WriterGivesTheSameBytesAsTheFilesAlreadyWritten) {
    const std::string corpus = kSourceDir + "/fuzz/corpus/";
    const std::string written = kSourceDir + "/felt/data/plist_written/";
    // Where both paths are the same, reading and writing again must reproduce the file. The other
    // inputs are spelled differently from the writer's output and have their expected text under
    // plist_written.
    const struct {
        std::string input;     // parsed, then written again (empty: `map` instead)
        std::string expected;  // the earlier writer's document
    } cases[] = {
        {corpus + "saved_game/deal0-0.plist", corpus + "saved_game/deal0-0.plist"},
        {corpus + "saved_game/deal1-won.plist", corpus + "saved_game/deal1-won.plist"},
        {corpus + "saved_game/deal4-0.plist", corpus + "saved_game/deal4-0.plist"},
        {corpus + "settings/colours.plist", corpus + "settings/colours.plist"},
        {corpus + "settings/photos.plist", corpus + "settings/photos.plist"},
        {corpus + "ranking/5-times.plist", corpus + "ranking/5-times.plist"},
        {corpus + "ranking/empty.plist", corpus + "ranking/empty.plist"},
        {corpus + "atlas/three-frames.plist", corpus + "atlas/three-frames.plist"},
        {corpus + "atlas/Card01.plist", written + "atlas-Card01.plist"},
        {corpus + "particle/particle_texture1.plist", written + "particle-particle_texture1.plist"},
        {corpus + "particle/particle_texture2.plist", written + "particle-particle_texture2.plist"},
        {corpus + "particle/particle_texture3.plist", written + "particle-particle_texture3.plist"},
        {corpus + "particle/particle_texture4.plist", written + "particle-particle_texture4.plist"},
        {corpus + "plist/regress-array-of-unreadable-values.plist",
         written + "plist-regress-array-of-unreadable-values.plist"},
        {corpus + "plist/regress-control-characters.plist", written + "plist-regress-control-characters.plist"},
        {corpus + "saved_game/regress-stock-counter-off-by-one.plist",
         written + "saved_game-regress-stock-counter-off-by-one.plist"},
        {corpus + "saved_game/regress-newest-waste-card-shown-second.plist",
         written + "saved_game-regress-newest-waste-card-shown-second.plist"},
        {"", written + "every-kind.plist"},
        {"", written + "unwritable.plist"},
    };
    for (const auto& c : cases) {
        VariantMap map;
        if (!c.input.empty()) {
            // The returned flag is ignored because some of these files hold values that cannot be
            // read. What must not happen is an empty map, which would make the comparison below
            // meaningless.
            plist::parse(bytesOf(c.input), map);
            ASSERT_FALSE(map.empty()) << c.input;
        } else {
            // Only the last two rows have no input, and the name of the expected file tells which
            // map they mean.
            map = c.expected.find("every-kind") != std::string::npos ? everyKind() : unwritable();
        }
        ::testing::internal::CaptureStderr();
        // This is an EXPECT and not an ASSERT, since leaving the test here would skip the call
        // that ends the capture of stderr.
        EXPECT_EQ(plist::write(map), bytesOf(c.expected)) << (c.input.empty() ? c.expected : c.input);
        // Written in one pass over a string of the counted length, not by the plain fallback.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << (c.input.empty() ? c.expected : c.input);
    }
}

// parse reads the writer's own spelling without an XML tree and hands anything else to the general
// reader; on every near miss of that spelling the two must answer alike.
TEST(Plist, QuickReaderAnswersAsTheGeneralReaderOnDamagedWrittenDocuments) {
    // These additions bring in a small map inside a list and an empty map beside it, with a
    // negative integer, so the damage below also falls on those shapes.
    VariantMap small = everyKind();
    small["h"] = VariantList{Variant(VariantMap{{"Type", 1}, {"fromX", -1}}), Variant(VariantMap{})};
    const std::string good = plist::write(small);
    // Checks only that both readers agree in flag and contents, not that either is right; the
    // fixed cases in the other tests do that.
    const auto expectAlike = [](const std::string& xml, const std::string& what) {
        VariantMap quick, general;
        const bool quickWhole = plist::parse(xml, quick);
        EXPECT_EQ(quickWhole, plist::parseWithXmlReader(xml, general)) << what;
        EXPECT_EQ(plist::write(quick), plist::write(general)) << what;  // as text: NaN is unequal to itself
    };
    expectAlike(good, "as written");
    // Each position gets one cut and ten replaced bytes. The replacements can break or open a tag,
    // start an entity, change a digit, add white space, or put in a byte that XML cannot hold.
    for (std::size_t at = 0; at < good.size(); ++at) {
        expectAlike(good.substr(0, at), "cut at " + std::to_string(at));
        for (const char byte : {'<', '>', '&', '/', '\r', ' ', 'x', '7', '\0', '\xFF'}) {
            std::string changed = good;
            changed[at] = byte;
            // The byte is shown as a number, for example 60 for '<', because NUL or FF would not
            // print.
            expectAlike(changed, "byte " + std::to_string(at) + " made " + std::to_string(byte));
        }
    }
    const std::string inserts[] = {"&#xD;", "&quot;", "&#13;", "&amp", "<!-- c -->", "<![CDATA[x]]>", "\r\n",
                                   "<key>k</key>", "<true/>", "<integer>1</integer>", "</dict>"};
    for (const std::string& insert : inserts) {
        // Places the insert before each tag from the root dict onwards. When no '<' is left, find
        // returns npos, which is not below the size, and the loop ends.
        for (std::size_t at = good.find("<dict>"); at < good.size(); at = good.find('<', at + 1)) {
            expectAlike(good.substr(0, at) + insert + good.substr(at), insert + " at " + std::to_string(at));
        }
    }
    // Nesting past the bound, which the general reader cuts.
    std::string tooDeep = plist::write({{"deep", Variant(VariantList{})}});
    std::string opened, closed;
    for (int i = 0; i < plist::kMaxDepth + 2; ++i) opened += "<array>", closed += "</array>";
    // The 8 is the length of "<array/>", the writer's form of an empty list. It gives way to
    // kMaxDepth + 2 open arrays around one value, so the rest of the document keeps the writer's
    // spelling.
    tooDeep.replace(tooDeep.find("<array/>"), 8, opened + "<true/>" + closed);
    expectAlike(tooDeep, "deeper than the bound");
}

TEST(Plist, OversizedDocumentsAreRefusedUnparsed) {
    // Too many bytes, or few bytes spelling too many tree nodes: both would cost unbounded memory.
    std::string bytes = doc("<key>s</key><string>");
    // The padding alone is as long as the limit, so with the text before it the document is over.
    bytes.append(plist::kMaxDocumentBytes, 'x');
    bytes += "</string>";
    std::string tags = doc("<key>a</key><array>");
    // The loop includes kMaxTags itself and so writes one element more than the limit, before any
    // other tag is counted.
    for (std::size_t i = 0; i <= plist::kMaxTags; ++i) tags += "<true/>";
    tags += "</array>";
    // Makes sure that the limit on bytes is not what refuses this document.
    ASSERT_LT(tags.size(), plist::kMaxDocumentBytes);
    for (const std::string* xml : {&bytes, &tags}) {
        // A refused document must also empty the map, so that a caller who ignores the flag does
        // not go on with old values.
        VariantMap out{{"stale", 1}};
        EXPECT_FALSE(plist::parse(*xml, out));
        EXPECT_TRUE(out.empty());
    }
}

}  // namespace
}  // namespace felt
