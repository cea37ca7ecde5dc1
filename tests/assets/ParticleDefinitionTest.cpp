// The removal effects' definition files and the reader they go through.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>

#include "felt/io/Plist.h"
#include "felt/scene/ParticleDefinition.h"

namespace {

using felt::ParticleDefinition;
using felt::Variant;
using felt::VariantList;
using felt::VariantMap;

// Checks the four shipped effect files, then the reader itself with maps built in the tests. Files
// go from text through felt::plist::parse to a VariantMap and from there through
// ParticleDefinition::fromMap, which answers whether it accepted the values. The reader tests
// cover defaults, a round trip through text, refused values and the accepted limits.
const std::filesystem::path kAssets = ASSETS_DIR;

std::string readText(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(ParticleEffects, AreFourDistinctShortBurstsWithTheirTextures) {
    // Holds one string per effect, so two that look alike collapse into one and the final count
    // falls below 4.
    std::set<std::string> looks;
    for (int i = 1; i <= 4; ++i) {
        const std::string name = "particle_texture" + std::to_string(i) + ".plist";
        SCOPED_TRACE(name);
        VariantMap map;
        ASSERT_TRUE(felt::plist::parse(readText(kAssets / name), map));
        ParticleDefinition d;
        ASSERT_TRUE(ParticleDefinition::fromMap(map, d));
        EXPECT_TRUE(std::filesystem::is_regular_file(kAssets / d.texture)) << d.texture;
        // Short: the last particle is gone 0.3 to 0.6 s after the start; a few dozen particles.
        const float end = d.duration + d.life + d.lifeVariance;
        EXPECT_GE(end, 0.3f);
        EXPECT_LE(end, 0.6f);
        // Needed besides the time window above, because the reader also accepts a duration of -1.
        EXPECT_GE(d.duration, 0.0f) << "a removal effect must end by itself";
        EXPECT_GE(d.totalParticles, 12);
        EXPECT_LE(d.totalParticles, 80);
        // Without a positive rate of its own, an effect is taken to emit its pool once per life:
        // 40 particles with a life of 0.4 s give 100 a second. The duration must then be at least
        // 0.36 s to reach 90% of the pool.
        const float rate = d.emissionRate > 0 ? d.emissionRate : d.totalParticles / d.life;
        EXPECT_GE(rate * d.duration, d.totalParticles * 0.9f) << "the burst emits its whole pool";
        // Two effects count as the same only if texture, blending, red, blue and vertical gravity
        // all agree.
        looks.insert(d.texture + (d.additive ? "+" : "") + std::to_string(d.startColor.r) +
                     std::to_string(d.startColor.b) + std::to_string(d.gravityY));
    }
    EXPECT_EQ(looks.size(), 4u);
}

TEST(ParticleDefinitionReader, MissingKeysTakeTheDefaults) {
    ParticleDefinition d;
    ASSERT_TRUE(ParticleDefinition::fromMap(VariantMap{{"totalParticles", 7}, {"speed", 3.5}}, d));
    // Compares with a fresh object instead of literal numbers, so changing a default does not
    // break this test.
    const ParticleDefinition defaults;
    EXPECT_EQ(d.totalParticles, 7);
    EXPECT_FLOAT_EQ(d.speed, 3.5f);
    EXPECT_FLOAT_EQ(d.life, defaults.life);
    EXPECT_FLOAT_EQ(d.endColor.a, defaults.endColor.a);
    EXPECT_EQ(d.texture, defaults.texture);
}

TEST(ParticleDefinitionReader, ReadsBackWhatItWrites) {
    ParticleDefinition d;
    d.texture = "particles/star.png";
    // This and the end size use -1, the one negative value the reader accepts for them.
    d.duration = -1;
    d.totalParticles = 33;
    d.endSize = -1;
    // These fractions are exact in binary, so the trip through text need not round them.
    d.startColor = {0.25f, 0.5f, 0.75f, 1};
    d.additive = true;
    d.tangentialAcceleration = -12.5f;
    VariantMap text;
    // Goes through written text, not just the map, so the value types that parse produces must
    // suit fromMap as well.
    ASSERT_TRUE(felt::plist::parse(felt::plist::write(d.toMap()), text));
    ParticleDefinition back;
    ASSERT_TRUE(ParticleDefinition::fromMap(text, back));
    // Comparing whole maps covers every key toMap writes, so a field added there is checked
    // without a new line here.
    EXPECT_EQ(back.toMap(), d.toMap());
}

// Each case is one damaged or hostile value; the whole definition is refused and `out` is untouched.
TEST(ParticleDefinitionReader, RefusesBadValuesAndLeavesTheOutputAlone) {
    // Each map holds a single key. Missing keys take their defaults, so a refusal can only come
    // from the value shown.
    const std::pair<const char*, VariantMap> cases[] = {
        {"negative count", {{"totalParticles", -1}}},
        {"absurd count", {{"totalParticles", 5000000}}},
        {"fractional count", {{"totalParticles", 2.5}}},
        {"count as text", {{"totalParticles", "40"}}},
        {"negative life", {{"life", -0.5}}},
        {"negative variance", {{"speedVariance", -3}}},
        {"absurd size", {{"startSize", 1e7}}},
        {"negative end size other than -1", {{"endSize", -2}}},
        {"duration below -1", {{"duration", -5}}},
        {"duration between -1 and 0", {{"duration", -0.5}}},
        {"infinite gravity", {{"gravityY", std::numeric_limits<double>::infinity()}}},
        {"not a number", {{"angle", std::numeric_limits<double>::quiet_NaN()}}},
        {"colour channel above one", {{"startColor", VariantList{1.0, 1.5, 1.0, 1.0}}}},
        {"colour with three channels", {{"endColor", VariantList{1.0, 1.0, 1.0}}}},
        {"colour as text", {{"endColor", "red"}}},
        {"texture leaves the assets", {{"texture", "../../etc/passwd"}}},
        {"absolute texture", {{"texture", "/etc/passwd"}}},
        {"texture not a string", {{"texture", 4}}},
        {"flag as text", {{"additive", "yes"}}},
    };
    for (const auto& [what, map] : cases) {
        SCOPED_TRACE(what);
        ParticleDefinition out;
        // Marks the output with values no case supplies, so a reader that stored part of a
        // definition or reset it before refusing would be caught.
        out.totalParticles = 99;
        out.texture = "kept.png";
        EXPECT_FALSE(ParticleDefinition::fromMap(map, out));
        EXPECT_EQ(out.totalParticles, 99);
        EXPECT_EQ(out.texture, "kept.png");
    }
}

TEST(ParticleDefinitionReader, AcceptsTheEdgesOfTheRanges) {
    // These sit right beside refused values: -1 passes as a duration while -0.5 and -5 do not, and
    // a colour channel may be 1 but not 1.5. Whole numbers are accepted for colours, and 1 for the
    // flag.
    const VariantMap cases[] = {
        {{"duration", -1}},
        {{"endSize", -1}},
        {{"totalParticles", 0}},
        {{"startColor", VariantList{0, 0, 0, 0}}},
        {{"endColor", VariantList{1, 1, 1, 1}}},
        {{"additive", 1}},
        {{"texture", ""}},
        {{"texture", "particles/spark.png"}},
    };
    for (const VariantMap& map : cases) {
        ParticleDefinition out;
        // Each map has exactly one key, so its first key names the failing case.
        EXPECT_TRUE(ParticleDefinition::fromMap(map, out)) << map.begin()->first;
    }
}

}  // namespace
