// The desktop host's photo preparation: what a picked file becomes in the writable directory, or
// which error the host answers, on a table of real files.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "HostImages.h"
#include "desktop/host/ImageProbe.h"
#include "desktop/host/PhotoPreparer.h"
#include "felt/backend/ImageFile.h"
#include "felt/io/KeyValueStore.h"

namespace {

namespace fs = std::filesystem;
using desktop::ImageSize;
using desktop::PhotoPreparer;
using desktop::PreparedPhoto;
using Status = PreparedPhoto::Status;
using hosttest::paint;

// Every regular file of `dir` with its content.
std::map<std::string, std::string> snapshot(const std::string& dir) {
    // Keyed by file name, so two snapshots compare with == whatever order the directory is listed
    // in.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = hosttest::readBytes(entry.path());
    return files;
}

// Takes ints so that callers can compute channels without narrowing errors in the braces. The
// casts wrap, so each value must already lie in 0 to 255.
felt::Color4B rgba(int r, int g, int b, int a = 255) {
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b),
            static_cast<std::uint8_t>(a)};
}

// Gives each test its own temporary tree: sources go into in/, prepared photos into out/. Keeping
// them apart lets a snapshot of out/ show just what a preparation did.
class HostPhotoTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tavolin8-photo-XXXXXX").string();
        // mkdtemp writes the final name over the X's, so it needs the string's own writable
        // buffer. root is set after it succeeds; on failure it stays empty and names no directory
        // for TearDown to remove.
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        root = pattern;
        fs::create_directories(root + "/in");
        fs::create_directories(root + "/out");
        // The slash at the end is needed: file names are appended to out directly, here and in the
        // paths the tests expect back.
        out = root + "/out/";
    }
    void TearDown() override { fs::remove_all(root); }

    std::string in(const std::string& name) const { return root + "/in/" + name; }
    // Uses EXPECT because gtest's ASSERT macros return without a value and so do not compile in a
    // function that returns a string. After a failed save the path is still returned, and the test
    // goes on.
    std::string savePng(const felt::Image& image, const std::string& name) const {
        EXPECT_TRUE(felt::saveImagePng(image, in(name)));
        return in(name);
    }
    std::string saveJpeg(const felt::Image& image, const std::string& name) const {
        EXPECT_TRUE(hosttest::writeJpeg(image, in(name)));
        return in(name);
    }
    // Photos prepared earlier, which a failed preparation must leave alone.
    void placeEarlierPhotos() const {
        // Each file's text contains its own name, so a file that was overwritten, emptied or
        // swapped with another differs in the snapshot.
        for (const char* name :
             {PhotoPreparer::kCardFile, PhotoPreparer::kBackgroundFile, PhotoPreparer::kThumbnailFile})
            hosttest::writeBytes(out + name, std::string("earlier ") + name);
        // A bystander that no preparation may touch, whether it succeeds or fails.
        hosttest::writeBytes(out + "settings.plist", "untouched");
    }

    std::string root, out;
};

// Red grows with x and green with y. Integer division keeps both below 255: a width of 3 gives red
// 0, 85 and 170.
felt::Image gradient(int width, int height) {
    return paint(width, height, [&](int x, int y) { return rgba(x * 255 / width, y * 255 / height, 128); });
}

// Runs each source through prepare over a set of earlier photos. A refused source must leave the
// output directory exactly as it was; an accepted one must replace its own files and no others.
TEST_F(HostPhotoTest, PreparesEachPickedFileOrAnswersTheRightError) {
    // A 1 x 1 GIF: header, screen with a two-colour table, a graphic control extension, the frame at
    // (0, 0) (its left edge at byte 28), its LZW data, the trailer.
    static const std::string kGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                                  "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                                  "\x02\x02" "D\x01\x00;",
                                  43);
    // The edits below work by byte offset. The header and screen take 13 bytes and the colour
    // table 6, so an insertion at 19 lands just before the extension. Each edit is made on a copy,
    // leaving kGif whole for the other cases.
    auto gifFile = [&](const std::string& bytes, const char* name) {
        hosttest::writeBytes(in(name), bytes);
        return in(name);
    };
    struct Case {
        const char* what;
        std::function<std::string()> make;  // the source file's path
        // Chooses the output: a 90 x 128 card without a thumbnail, or a 640 x 960 table picture
        // with a 90 x 135 thumbnail.
        bool isCard;
        Status status;
    };
    // The lambdas run in the loop, not while the table is built, so a source file is written just
    // before it is prepared. Cases may therefore reuse a name such as large.jpg.
    const Case cases[] = {
        {"a large JPEG for the table", [&] { return saveJpeg(gradient(3000, 2000), "large.jpg"); }, false,
         Status::OK},
        {"a large JPEG for a card", [&] { return saveJpeg(gradient(3000, 2000), "large.jpg"); }, true,
         Status::OK},
        {"a tiny PNG for a card", [&] { return savePng(gradient(3, 2), "tiny.png"); }, true, Status::OK},
        {"a tiny PNG for the table", [&] { return savePng(gradient(3, 2), "tiny.png"); }, false, Status::OK},
        {"a PNG with alpha for a card",
         [&] {
             // The left half is fully transparent. This case checks the status and the output
             // size; what happens to the alpha is checked in the crop test.
             return savePng(
                 paint(200, 100, [](int x, int) { return rgba(255, 255, 255, x < 100 ? 0 : 255); }),
                 "alpha.png");
         },
         true, Status::OK},
        {"a BMP for the table",
         [&] {
             // A 24-bit surface has no alpha channel, so this source reaches the preparer without
             // one. The null rectangle fills the whole surface.
             SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 50, 80, 24, SDL_PIXELFORMAT_RGB24);
             SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 10, 200, 30));
             EXPECT_EQ(SDL_SaveBMP(s, in("photo.bmp").c_str()), 0);
             SDL_FreeSurface(s);
             return in("photo.bmp");
         },
         false, Status::OK},
        {"a truncated PNG",
         [&] {
             // Half the file still holds the complete PNG header, so the size can be read and the
             // damage shows later, in the pixel data.
             const std::string whole = hosttest::readBytes(savePng(gradient(300, 300), "whole.png"));
             hosttest::writeBytes(in("cut.png"), whole.substr(0, whole.size() / 2));
             return in("cut.png");
         },
         true, Status::UNREADABLE},
        {"a truncated JPEG",
         [&] {
             // A decoder that fills in missing rows would still hand back a picture of the right
             // size. The expected status demands that a cut file is refused, not patched up.
             const std::string whole = hosttest::readBytes(saveJpeg(gradient(600, 400), "whole.jpg"));
             hosttest::writeBytes(in("cut.jpg"), whole.substr(0, whole.size() * 2 / 3));
             return in("cut.jpg");
         },
         false, Status::UNREADABLE},
        {"a JPEG with data after its end",
         [&] {
             // The file no longer finishes with the JPEG end marker, so testing the last two bytes
             // for completeness would wrongly refuse it. The run of 0xFF bytes also looks like
             // marker fill.
             hosttest::writeBytes(in("trailer.jpg"),
                                  hosttest::readBytes(saveJpeg(gradient(600, 400), "whole.jpg")) +
                                      std::string(5000, '\xFF') + "appended video");
             return in("trailer.jpg");
         },
         true, Status::OK},
        {"a GIF for a card", [&] { return gifFile(kGif, "dot.gif"); }, true, Status::OK},
        // SDL_image's GIF reader skips unknown bytes and may free a bad pointer on what follows.
        {"a GIF with stray bytes before its frame",
         [&] { return gifFile(std::string(kGif).insert(19, std::string(2, '\0')), "stray.gif"); }, true,
         Status::UNREADABLE},
        {"a GIF whose frame lies outside the picture",
         [&] { return gifFile(std::string(kGif).replace(28, 1, "\x01"), "outside.gif"); }, false,
         Status::UNREADABLE},
        {"a GIF cut before its trailer", [&] { return gifFile(std::string(kGif).substr(0, 40), "cut.gif"); },
         true, Status::UNREADABLE},
        // Its first code (7, read from 0x07) names no colour and no table entry yet.
        {"a GIF whose LZW data names an entry not yet made",
         [&] { return gifFile(std::string(kGif).replace(38, 1, "\x07"), "codes.gif"); }, true,
         Status::UNREADABLE},
        {"a text file named .png",
         [&] {
             // The content decides, not the extension: a PNG name on plain text must not get it
             // accepted.
             hosttest::writeBytes(in("notes.png"), "shopping: milk, eggs\n");
             return in("notes.png");
         },
         false, Status::UNREADABLE},
        {"an empty file",
         [&] {
             hosttest::writeBytes(in("empty.jpg"), "");
             return in("empty.jpg");
         },
         true, Status::UNREADABLE},
        {"a file that is not there", [&] { return in("gone.png"); }, true, Status::UNREADABLE},
        {"a directory", [&] { return root + "/in"; }, false, Status::UNREADABLE},
        {"a 20000 x 20000 PNG",
         [&] {
             // 20000 x 20000 is 400,000,000 pixels, yet the file takes only about 315 KB. It is
             // the picture's size, not the file's, that makes it too large.
             hosttest::writeBlankPng(in("huge.png"), 20000, 20000);
             return in("huge.png");
         },
         false, Status::TOO_LARGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written again for each case, since an accepted source before it has replaced some of
        // these files.
        placeEarlierPhotos();
        const auto before = snapshot(out);
        const PreparedPhoto photo = PhotoPreparer::prepare(c.make(), c.isCard, out);
        EXPECT_EQ(photo.status, c.status);
        if (c.status != Status::OK) {
            // Among the refusals in this table, outOfMemory() must be true for TOO_LARGE and false
            // for UNREADABLE.
            EXPECT_EQ(photo.outOfMemory(), c.status == Status::TOO_LARGE);
            // Compares names and contents, so a half-written or temporary file left behind by a
            // refusal fails here too.
            EXPECT_EQ(snapshot(out), before);
            continue;
        }
        // The prepared files replaced the earlier ones; nothing else is there.
        auto after = snapshot(out);
        // Replacing a file keeps the count the same, so a higher one means an extra file was left
        // in the directory.
        EXPECT_EQ(after.size(), before.size());
        // Checks one prepared file, then takes it out of `after`, so that what remains there must
        // be unchanged. A failed ASSERT leaves just this lambda, before the erase, and the closing
        // loop then looks at that file as well.
        auto expectImage = [&](const std::string& path, const char* name, int width, int height) {
            EXPECT_EQ(path, out + name);
            const auto image = felt::loadImageFile(path);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->width, width);
            EXPECT_EQ(image->height, height);
            after.erase(name);
        };
        if (c.isCard) {
            expectImage(photo.image, PhotoPreparer::kCardFile, 90, 128);
            EXPECT_EQ(photo.thumbnail, "");
        } else {
            // Both sizes have the ratio 2:3, so the thumbnail can show the same crop as the table
            // picture.
            expectImage(photo.image, PhotoPreparer::kBackgroundFile, 640, 960);
            expectImage(photo.thumbnail, PhotoPreparer::kThumbnailFile, 90, 135);
        }
        // After a card, the background, thumbnail and settings remain here; after a table photo,
        // the card and settings. before.at throws on a name that was not there earlier.
        for (const auto& [name, bytes] : after) EXPECT_EQ(bytes, before.at(name)) << name;
    }
}

// Uses pictures whose colours give away where the crop fell: a wide one, a tall one and one that
// is half transparent.
TEST_F(HostPhotoTest, TheCropKeepsTheCentreAndTheAlpha) {
    // Red | green | blue stripes across a wide picture: a card shows only the green middle.
    const std::string stripes =
        savePng(paint(400, 100,
                      [](int x, int) {
                          // At height 100 a 90:128 crop is about 70 columns wide. Centred in 400
                          // it covers roughly x 165 to 235, well inside the green stripe from 100
                          // to 299.
                          return x < 100 ? rgba(255, 0, 0) : x < 300 ? rgba(0, 255, 0) : rgba(0, 0, 255);
                      }),
                "stripes.png");
    ASSERT_TRUE(PhotoPreparer::prepare(stripes, true, out).ok());
    const auto card = felt::loadImageFile(out + PhotoPreparer::kCardFile);
    ASSERT_TRUE(card);
    // The left edge, middle and right edge: a crop that was off centre or squeezed in the full
    // width would bring in red or blue.
    for (int x : {0, 45, 89}) EXPECT_EQ(card->pixelAt(x, 64), rgba(0, 255, 0)) << x;

    // Bands above and below a tall picture are cut off the table; the thumbnail shows the same.
    const std::string tall = savePng(
        paint(100, 400, [](int, int y) { return y < 100 || y >= 300 ? rgba(0, 0, 0) : rgba(200, 100, 50); }),
        "tall.png");
    // A 2:3 crop of a picture 100 wide is 150 high. Centred in 400 it covers y 125 to 275, inside
    // the coloured band from 100 to 299, so even the first and last rows must have that colour.
    ASSERT_TRUE(PhotoPreparer::prepare(tall, false, out).ok());
    const auto table = felt::loadImageFile(out + PhotoPreparer::kBackgroundFile);
    const auto thumbnail = felt::loadImageFile(out + PhotoPreparer::kThumbnailFile);
    ASSERT_TRUE(table && thumbnail);
    for (int y : {0, 480, 959}) EXPECT_EQ(table->pixelAt(320, y), rgba(200, 100, 50)) << y;
    for (int y : {0, 134}) EXPECT_EQ(thumbnail->pixelAt(45, y), rgba(200, 100, 50)) << y;

    // Transparent on the left, opaque white on the right: the edge fades, it never turns grey.
    const std::string alpha =
        savePng(paint(100, 100, [](int x, int) { return x < 50 ? rgba(0, 0, 0, 0) : rgba(255, 255, 255); }),
                "half.png");
    ASSERT_TRUE(PhotoPreparer::prepare(alpha, true, out).ok());
    const auto faded = felt::loadImageFile(out + PhotoPreparer::kCardFile);
    ASSERT_TRUE(faded);
    EXPECT_EQ(faded->pixelAt(0, 64).a, 0);
    EXPECT_EQ(faded->pixelAt(89, 64), rgba(255, 255, 255));
    // The centred crop starts near x 14.8 and each card column spans about 0.78 source columns, so
    // column 45 falls close to x 50.4, beside the jump from transparent to opaque at 50.
    const felt::Color4B edge = faded->pixelAt(45, 64);
    EXPECT_GT(edge.a, 0);
    EXPECT_LT(edge.a, 255);
    // The transparent half is stored as black. Blending the channels without weighting them by
    // alpha would pull red down, to about 127 at an even mix; weighted by alpha it stays 255.
    EXPECT_EQ(edge.r, 255);
}

// Puts each orientation value into the same stored JPEG, prepares it as a card and as a table
// photo, and recognises the turn by the colours in the top corners.
TEST_F(HostPhotoTest, APhotoIsTurnedAsItsExifOrientationSaysBeforeTheCrop) {
    // A landscape photo in quadrants as stored: red | green over blue | white.
    const felt::Color4B red = rgba(255, 0, 0), green = rgba(0, 255, 0), blue = rgba(0, 0, 255),
                        white = rgba(255, 255, 255);
    // Kept as bytes, so that each case can insert its own Exif segment without encoding the
    // picture again.
    const std::string stored = hosttest::readBytes(saveJpeg(
        paint(160, 120,
              [&](int x, int y) { return y < 60 ? (x < 80 ? red : green) : (x < 80 ? blue : white); }),
        "stored.jpg"));
    // JPEG is lossy, so colours are compared loosely. Any two of the four differ by 255 in some
    // channel, so a tolerance below 48 cannot match two of them at once.
    auto near = [](felt::Color4B a, felt::Color4B b) {
        return std::abs(a.r - b.r) < 48 && std::abs(a.g - b.g) < 48 && std::abs(a.b - b.b) < 48;
    };
    // Turns a pixel into a word so that a failure reads clearly. EXPECT_EQ compares these as
    // pointers, which works because both sides get their literal from this one lambda; against a
    // literal written elsewhere use EXPECT_STREQ.
    auto name = [&](felt::Color4B c) {
        return near(c, red)     ? "red"
               : near(c, green) ? "green"
               : near(c, blue)  ? "blue"
               : near(c, white) ? "white"
                                : "?";
    };
    // The top corners of the picture as shown name the turn or mirror.
    const struct {
        // Value 6, for example, asks for a quarter turn clockwise: the stored bottom left, blue,
        // comes to the top left, and the stored top left, red, to the top right.
        int orientation;
        felt::Color4B topLeft, topRight;
    } cases[] = {{1, red, green}, {2, green, red}, {3, white, blue},  {4, blue, white},
                 {5, red, blue},  {6, blue, red},  {7, white, green}, {8, green, white}};
    for (const auto& c : cases)
        for (const bool isCard : {true, false}) {
            SCOPED_TRACE(std::to_string(c.orientation) + (isCard ? " card" : " table"));
            const std::string file = "turned" + std::to_string(c.orientation) + ".jpg";
            // Odd values are written big-endian and even ones little-endian, so both byte orders
            // go through the whole preparation.
            hosttest::writeBytes(in(file),
                                 hosttest::withOrientation(stored, c.orientation, c.orientation % 2));
            const PreparedPhoto photo = PhotoPreparer::prepare(in(file), isCard, out);
            ASSERT_TRUE(photo.ok());
            const auto image = felt::loadImageFile(photo.image);
            ASSERT_TRUE(image);
            ASSERT_EQ(image->width, isCard ? 90 : 640);
            // Sampled two pixels in from each edge. The centred crop trims the sides but keeps
            // part of all four quadrants, so each top corner still shows its own colour.
            EXPECT_EQ(name(image->pixelAt(2, 2)), name(c.topLeft));
            EXPECT_EQ(name(image->pixelAt(image->width - 3, 2)), name(c.topRight));
            if (isCard) continue;
            const auto thumbnail = felt::loadImageFile(photo.thumbnail);
            ASSERT_TRUE(thumbnail);
            EXPECT_EQ(name(thumbnail->pixelAt(2, 2)), name(c.topLeft));
        }

    // A damaged Exif block is no reason to refuse the photo: it is used as it is stored.
    ASSERT_TRUE(PhotoPreparer::prepare(in("stored.jpg"), true, out).ok());
    // Read now, because preparing the damaged photo below writes to the same card file.
    const std::string asStored = hosttest::readBytes(out + PhotoPreparer::kCardFile);
    // The block asks for value 6, a visible turn, so matching the unturned card proves that the
    // tag was ignored. Bytes 4 to 7 hold the offset of the first directory; below they are
    // replaced by one far past the block's end.
    const std::string block = hosttest::tiffBlock({{0x0112, 3, 1, 6}}, true);
    hosttest::writeBytes(
        in("damaged.jpg"),
        hosttest::withSegment(
            stored, hosttest::exifSegment(block.substr(0, 4) + "\xFF\xFF\xFF\xF0" + block.substr(8))));
    ASSERT_TRUE(PhotoPreparer::prepare(in("damaged.jpg"), true, out).ok());
    EXPECT_EQ(hosttest::readBytes(out + PhotoPreparer::kCardFile), asStored);
}

TEST_F(HostPhotoTest, ALimitBelowThePictureRefusesIt) {
    const std::string photo = saveJpeg(gradient(400, 300), "photo.jpg");
    desktop::PhotoLimits limits;
    // One less than the picture's 120,000 pixels, so the smallest possible excess must already be
    // refused.
    limits.maxPixels = 400 * 300 - 1;
    EXPECT_EQ(PhotoPreparer::prepare(photo, true, out, limits).status, Status::TOO_LARGE);
    // Restores the default pixel limit, so the next refusal can come from the file size alone.
    limits = {};
    limits.maxFileBytes = 100;
    EXPECT_EQ(PhotoPreparer::prepare(photo, true, out, limits).status, Status::TOO_LARGE);
    // No earlier photos were placed in this test, so an empty directory shows that neither refusal
    // wrote anything.
    EXPECT_TRUE(snapshot(out).empty());
}

// The directory is missing rather than write-protected, so saving fails even for root, who may
// ignore permission bits. The preparer must report that and must not create the directory itself.
TEST_F(HostPhotoTest, AnUnwritableDirectoryIsASaveError) {
    const std::string photo = savePng(gradient(20, 20), "photo.png");
    EXPECT_EQ(PhotoPreparer::prepare(photo, false, root + "/no-such-dir/").status, Status::NOT_SAVED);
    EXPECT_FALSE(fs::exists(root + "/no-such-dir"));
}

// Fills the results by hand: no image exists at these paths, so storing must depend on the status
// and the strings, not on files.
TEST_F(HostPhotoTest, StoresThePathsOfAPreparedPhotoOnly) {
    felt::KeyValueStore store(root + "/settings.plist");
    PreparedPhoto card;
    card.status = Status::OK;
    card.image = out + "picked_card.png";
    PhotoPreparer::store(card, true, store);
    PreparedPhoto table;
    table.status = Status::OK;
    table.image = out + "picked_background.png";
    table.thumbnail = out + "picked_background_s.png";
    PhotoPreparer::store(table, false, store);
    EXPECT_EQ(store.getString("card_img_key"), out + "picked_card.png");
    EXPECT_EQ(store.getString("back_img_key"), out + "picked_background.png");
    EXPECT_EQ(store.getString("back_s_img_key"), out + "picked_background_s.png");

    PreparedPhoto failed;
    failed.status = Status::UNREADABLE;
    // A path that must never reach the store. If the status were ignored, it would replace the
    // card's or the table's path saved above.
    failed.image = "elsewhere";
    PhotoPreparer::store(failed, true, store);
    PhotoPreparer::store(failed, false, store);
    EXPECT_EQ(store.getString("card_img_key"), out + "picked_card.png");
    EXPECT_EQ(store.getString("back_img_key"), out + "picked_background.png");
}

// Feeds the probe bare headers with no pixel data behind them, so the size has to come from the
// header fields. Damaged or unknown input must give no size at all.
TEST(HostImageProbe, ReadsTheSizeFromEachHeader) {
    auto le16 = [](int v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)};
    };
    // Also used for a negative number: -20 becomes EC FF FF FF, the way a BMP marks rows stored
    // from the top, and the probe must answer 20.
    auto le32 = [&](int v) { return le16(v & 0xFFFF) + le16(v >> 16 & 0xFFFF); };
    auto le24 = [&](int v) { return le16(v & 0xFFFF) + std::string(1, static_cast<char>(v >> 16 & 0xFF)); };
    // The length field says 100 although the samples are shorter, so the probe may not insist that
    // it matches the bytes it was given.
    const std::string riff = std::string("RIFF") + le32(100) + "WEBP";
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<ImageSize> size;
    };
    // Ends right after the height: 00 00 4E 20 is 20000 and 00 00 01 02 is 258. The explicit
    // length is needed because the literal contains zero bytes.
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x4e\x20\0\0\x01\x02", 24);
    // The segment length 4 counts its own two bytes, leaving two of content, so the next marker is
    // expected at offset 8, where each case appends its own.
    const std::string jpegStart("\xFF\xD8\xFF\xE0\x00\x04\x00\x00", 8);  // an APP0 segment first
    // A JPEG frame gives the height before the width: 07 D0 0B B8 is 2000 high and 3000 wide.
    // Extended and lossless WebP store each side less one, so 1999 means 2000; the lossless form
    // packs them into 14 bits each, with 199 in the low bits for a width of 200 and 99 above it
    // for a height of 100.
    const Case cases[] = {
        {"PNG", png, ImageSize{20000, 258}},
        {"PNG cut in its header", png.substr(0, 20), std::nullopt},
        {"JPEG baseline", jpegStart + std::string("\xFF\xC0\x00\x11\x08\x07\xD0\x0B\xB8", 9),
         ImageSize{3000, 2000}},
        {"JPEG progressive after fill bytes",
         jpegStart + std::string("\xFF\xFF\xFF\xC2\x00\x11\x08\x00\x10\x00\x20", 11), ImageSize{32, 16}},
        {"JPEG whose Huffman table is no frame",
         jpegStart + std::string("\xFF\xC4\x00\x02\xFF\xC0\x00\x11\x08\x00\x01\x00\x02", 13),
         ImageSize{2, 1}},
        {"JPEG without a frame", jpegStart + std::string("\xFF\xDA\x00\x02", 4), std::nullopt},
        {"JPEG cut in a segment", jpegStart + std::string("\xFF\xC0\x00\x11\x08", 5), std::nullopt},
        {"GIF", std::string("GIF89a") + le16(640) + le16(480), ImageSize{640, 480}},
        {"BMP, rows from the top",
         std::string("BM") + std::string(12, '\0') + le32(40) + le32(30) + le32(-20), ImageSize{30, 20}},
        {"BMP of width 0", std::string("BM") + std::string(12, '\0') + le32(40) + le32(0) + le32(20),
         std::nullopt},
        {"WebP extended", riff + "VP8X" + le32(10) + le32(0) + le24(1999) + le24(999), ImageSize{2000, 1000}},
        {"WebP lossless", riff + "VP8L" + le32(10) + "\x2F" + le32((99 << 14) | 199) + "\0",
         ImageSize{200, 100}},
        {"WebP lossy",
         riff + "VP8 " + le32(10) + std::string("\0\0\0\x9D\x01\x2A", 6) + le16(320) + le16(240),
         ImageSize{320, 240}},
        {"WebP lossy without its start code",
         riff + "VP8 " + le32(10) + std::string(6, '\0') + le16(320) + le16(240), std::nullopt},
        {"text", "hello, this is not an image at all", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(desktop::probeImageSize(c.bytes), c.size) << c.what;
}

}  // namespace
