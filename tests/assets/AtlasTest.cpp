// The four face atlases: each a property list whose 52 frames lie inside its texture, one card each.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "felt/io/Plist.h"

namespace {

// Parses each atlas's property list, loads the texture it names and checks the frames twice: first
// their geometry against the 1x atlas and the texture's bounds, then the alpha of sampled pixels.
// The parametrised test does this once per atlas and scale. Two plain tests load PNGs directly,
// one comparing the four styles and the other probing the card frame. The geometry checks must
// come before the sampling, because alphaAt does not check its coordinates.
const std::filesystem::path kAssets = ASSETS_DIR;

// A file that cannot be opened gives an empty string, so the caller has to notice the failure.
std::string readText(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// In texture pixels from the top left; x + w and y + h are the first column and row outside.
struct Rect {
    int x, y, w, h;
};

// Reads the pixel as a 32-bit word with alpha in the top byte, as cairo lays out ARGB32. The
// stride counts bytes, so the row offset is added before the cast and x after it. The point must
// lie inside the surface.
std::uint8_t alphaAt(cairo_surface_t* s, int x, int y) {
    const auto* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    return reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] >> 24;
}

// Uses EXPECT because a gtest ASSERT cannot stand in a function that returns a value; the caller
// must check the map itself before relying on it.
felt::VariantMap readPlist(const std::filesystem::path& plist) {
    felt::VariantMap root;
    EXPECT_TRUE(felt::plist::parse(readText(plist), root)) << plist;
    return root;
}

// An atlas at one scale: its name, pixels per point, and the name of its 1x twin.
struct AtlasFile {
    const char* name;
    int scale;
    // A 1x atlas names itself here, so its position checks compare it with itself at scale 1.
    const char* base;
};

// gtest finds this through the argument's namespace and prints the atlas name in messages instead
// of the struct's raw bytes.
void PrintTo(const AtlasFile& atlas, std::ostream* out) { *out << atlas.name; }

class Atlas : public ::testing::TestWithParam<AtlasFile> {};

TEST_P(Atlas, HoldsTheFiftyTwoFacesInsideItsTexture) {
    const std::filesystem::path plist = kAssets / GetParam().name;
    const int scale = GetParam().scale;
    felt::VariantMap root = readPlist(plist);
    ASSERT_FALSE(root.empty());
    // Every frame is where its 1x frame is, in pixels of this scale: the same points.
    felt::VariantMap base = readPlist(kAssets / GetParam().base);
    const felt::VariantMap& baseFrames = base["frames"].asValueMap();

    const felt::VariantMap& meta = root["metadata"].asValueMap();
    // A list without a scale counts as 1x, so only the larger atlases have to state theirs.
    EXPECT_EQ(meta.count("scale") ? meta.at("scale").asInt() : 1, scale);
    const std::string textureName = meta.count("texture") ? meta.at("texture").asString() : "";
    ASSERT_FALSE(textureName.empty());
    // The texture name is resolved against the property list's own folder, not the assets root.
    cairo_surface_t* tex = cairo_image_surface_create_from_png((plist.parent_path() / textureName).c_str());
    ASSERT_EQ(cairo_surface_status(tex), CAIRO_STATUS_SUCCESS) << textureName;
    const int texW = cairo_image_surface_get_width(tex), texH = cairo_image_surface_get_height(tex);
    EXPECT_EQ(meta.at("width").asInt(), texW);
    EXPECT_EQ(meta.at("height").asInt(), texH);

    const felt::VariantMap& frames = root["frames"].asValueMap();
    EXPECT_EQ(frames.size(), 52u) << "no frame besides the 52 faces";
    std::vector<Rect> seen;
    // Builds the names c01.png to s13.png, 4 × 13 = 52. Together with the size check above,
    // finding each of them proves that no other frame exists.
    for (char suit : std::string("cdhs")) {
        for (int rank = 1; rank <= 13; ++rank) {
            char name[16];
            std::snprintf(name, sizeof name, "%c%02d.png", suit, rank);
            SCOPED_TRACE(name);
            auto it = frames.find(name);
            ASSERT_NE(it, frames.end());
            const felt::VariantMap& f = it->second.asValueMap();
            const Rect r{f.at("x").asInt(), f.at("y").asInt(), f.at("w").asInt(), f.at("h").asInt()};
            EXPECT_EQ(r.w, 90 * scale);
            EXPECT_EQ(r.h, 128 * scale);
            ASSERT_TRUE(baseFrames.count(name));
            const felt::VariantMap& b = baseFrames.at(name).asValueMap();
            // A frame at x = 100 in the 1x atlas must sit at 300 in the 3x one.
            EXPECT_EQ(r.x, b.at("x").asInt() * scale);
            EXPECT_EQ(r.y, b.at("y").asInt() * scale);
            // These stop the test rather than just record a failure, since the alpha samples below
            // would otherwise read outside the pixel data.
            ASSERT_GE(r.x, 0);
            ASSERT_GE(r.y, 0);
            ASSERT_LE(r.x + r.w, texW);
            ASSERT_LE(r.y + r.h, texH);
            // Frames may touch but not overlap: one covering x 0 to 89 and the next starting at 90
            // pass, because the comparisons are strict.
            for (const Rect& o : seen)
                EXPECT_FALSE(r.x < o.x + o.w && o.x < r.x + r.w && r.y < o.y + o.h && o.y < r.y + r.h)
                    << "overlaps the frame at " << o.x << "," << o.y;
            seen.push_back(r);
            // A card fills its frame: opaque in the middle and along the edges, with rounded
            // (transparent) corners.
            EXPECT_EQ(alphaAt(tex, r.x + r.w / 2, r.y + r.h / 2), 255);
            // Samples one point in from the top edge, which is 3 pixels at 3x; the next line does
            // the same at the left.
            EXPECT_EQ(alphaAt(tex, r.x + r.w / 2, r.y + scale), 255);
            EXPECT_EQ(alphaAt(tex, r.x + scale, r.y + r.h / 2), 255);
            EXPECT_EQ(alphaAt(tex, r.x, r.y), 0);
            EXPECT_EQ(alphaAt(tex, r.x + r.w - 1, r.y + r.h - 1), 0);
        }
    }
    cairo_surface_destroy(tex);
}

// The prefix names this suite FaceStyles/Atlas, which keeps it apart from the plain Atlas suite
// below.
INSTANTIATE_TEST_SUITE_P(
    FaceStyles, Atlas,
    ::testing::Values(AtlasFile{"cards/Card01.plist", 1, "cards/Card01.plist"},
                      AtlasFile{"cards/Card02.plist", 1, "cards/Card02.plist"},
                      AtlasFile{"cards/Card03.plist", 1, "cards/Card03.plist"},
                      AtlasFile{"cards/Card04.plist", 1, "cards/Card04.plist"},
                      AtlasFile{"cards/Card01@2x.plist", 2, "cards/Card01.plist"},
                      AtlasFile{"cards/Card02@2x.plist", 2, "cards/Card02.plist"},
                      AtlasFile{"cards/Card03@2x.plist", 2, "cards/Card03.plist"},
                      AtlasFile{"cards/Card04@2x.plist", 2, "cards/Card04.plist"},
                      AtlasFile{"cards/Card01@3x.plist", 3, "cards/Card01.plist"},
                      AtlasFile{"cards/Card02@3x.plist", 3, "cards/Card02.plist"},
                      AtlasFile{"cards/Card03@3x.plist", 3, "cards/Card03.plist"},
                      AtlasFile{"cards/Card04@3x.plist", 3, "cards/Card04.plist"}),
    [](const ::testing::TestParamInfo<AtlasFile>& info) {
        std::string name = std::filesystem::path(info.param.name).stem().string();
        for (char& c : name)
            if (c == '@') c = '_';
        return name;
    });

// The four styles must differ: the same frame of two atlases never holds the same picture.
TEST(Atlas, StylesAreDistinct) {
    std::vector<std::vector<std::uint8_t>> aces;
    for (int i = 1; i <= 4; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "cards/Card%02d.png", i);
        cairo_surface_t* s = cairo_image_surface_create_from_png((kAssets / name).c_str());
        ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
        const auto* data = cairo_image_surface_get_data(s);
        // Copies the top 128 pixel rows, one card height at 1x; the copy is needed because the
        // surface is destroyed next.
        aces.emplace_back(data, data + cairo_image_surface_get_stride(s) * 128);  // the clubs row
        cairo_surface_destroy(s);
    }
    for (std::size_t a = 0; a < aces.size(); ++a)
        for (std::size_t b = a + 1; b < aces.size(); ++b) EXPECT_NE(aces[a], aces[b]) << a + 1 << " vs " << b + 1;
}

// The frame of colour and photo backs: opaque border, transparent inside (the picture shows there).
TEST(CardFrame, IsAnOpaqueBorderAroundATransparentWindow) {
    cairo_surface_t* s = cairo_image_surface_create_from_png((kAssets / "card_frame.png").c_str());
    ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    // The frame is 90 by 128, so these four points lie 2 pixels in from the top, left, right and
    // bottom edges.
    EXPECT_EQ(alphaAt(s, 45, 2), 255);
    EXPECT_EQ(alphaAt(s, 2, 64), 255);
    EXPECT_EQ(alphaAt(s, 87, 64), 255);
    EXPECT_EQ(alphaAt(s, 45, 125), 255);
    // The last two points lie 8 pixels in from two opposite corners, which limits how thick the
    // border may be there.
    for (auto [x, y] : {std::pair{45, 64}, {8, 8}, {81, 119}}) EXPECT_EQ(alphaAt(s, x, y), 0) << x << "," << y;
    cairo_surface_destroy(s);
}

}  // namespace
