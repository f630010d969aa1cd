/*
 * Checks PNG saving and loading, halving by averaging, and row flipping of RGBA images. The tests
 * that touch the disk run in a temporary folder of their own, which the fixture creates before the
 * body and deletes after it. A valid pixel buffer holds four bytes per pixel, row after row, so
 * its length is width * height * 4. The halving and flipping tests need no disk and use images
 * small enough to work out by hand.
 */
#include "engine/render/ImageFile.h"
#include "engine/render/SpriteCache.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

using engine::ImageFile;
using engine::ImageRgba;

namespace {
class ImageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/fps_image_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

ImageRgba Make(int w, int h, std::vector<uint8_t> pixels) { return ImageRgba{w, h, std::move(pixels)}; }
} // namespace

TEST_F(ImageFileTest, PngRoundTripsThroughANewFolder) {
    std::vector<uint8_t> rgba;
    // Each channel follows its own formula, so swapped channels or rows would not compare equal.
    // With i up to 5, all values fit a byte.
    for (int i = 0; i < 3 * 2; ++i) rgba.insert(rgba.end(), {uint8_t(i * 40), uint8_t(255 - i), uint8_t(i), uint8_t(100 + i)});
    // The "shots" folder does not exist yet, so the write has to create it.
    const std::string path = (dir_ / "shots" / "a.png").string();
    std::string error;
    ASSERT_TRUE(ImageFile::WritePng(path, 3, 2, rgba, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    ImageRgba back;
    ASSERT_TRUE(ImageFile::Load(path, back, error)) << error;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.pixels, rgba);
}

TEST_F(ImageFileTest, BadInputIsRefusedWithAReasonAndWritesNothing) {
    // Serves two cases: a regular file where a folder is needed, and contents that are no image.
    // The temporary stream closes at the end of the statement, so the byte is on disk before the
    // checks.
    std::ofstream(dir_ / "file") << "x";
    struct Case {
        const char* name;
        std::string path;
        int w, h;
        size_t bytes;
    };
    // A 2x2 image needs 16 bytes, so 15 is one short. The zero-size case passes a matching empty
    // buffer, leaving the width as the only thing to refuse.
    const Case cases[] = {
        {"short buffer", (dir_ / "a.png").string(), 2, 2, 15},
        {"zero size", (dir_ / "b.png").string(), 0, 2, 0},
        {"parent is a file", (dir_ / "file" / "c.png").string(), 1, 1, 4},
        {"no path", "", 1, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(ImageFile::WritePng(c.path, c.w, c.h, std::vector<uint8_t>(c.bytes, 7), error));
        EXPECT_FALSE(error.empty());
        if (!c.path.empty()) {
            EXPECT_FALSE(std::filesystem::exists(c.path));
        }
    }
    ImageRgba image;
    std::string error;
    EXPECT_FALSE(ImageFile::Load((dir_ / "missing.png").string(), image, error));
    EXPECT_NE(error.find("missing.png"), std::string::npos);
    EXPECT_FALSE(ImageFile::Load((dir_ / "file").string(), image, error));  // not an image
}

TEST(ImageHalve, AveragesBlocksAndFoldsOddEdges) {
    // 2x2 -> one averaged pixel.
    ImageRgba a = ImageFile::Halve(Make(2, 2, {0, 0, 0, 255, 100, 0, 0, 255, 0, 200, 0, 255, 0, 0, 40, 255}));
    ASSERT_EQ(a.width, 1);
    ASSERT_EQ(a.height, 1);
    // Per channel over four pixels: red 100 / 4 = 25, green 200 / 4 = 50, blue 40 / 4 = 10.
    EXPECT_EQ(a.pixels, (std::vector<uint8_t>{25, 50, 10, 255}));

    // 3x1 -> 1x1 over all three, the odd column folded in.
    ImageRgba b = ImageFile::Halve(Make(3, 1, {30, 0, 0, 0, 60, 0, 0, 0, 90, 0, 0, 0}));
    ASSERT_EQ(b.width, 1);
    // (30 + 60 + 90) / 3 = 60; dropping the odd column would give 45.
    EXPECT_EQ(b.pixels[0], 60);

    // 4x1 keeps left and right halves apart.
    ImageRgba c = ImageFile::Halve(Make(4, 1, {0, 0, 0, 0, 10, 0, 0, 0, 200, 0, 0, 0, 250, 0, 0, 0}));
    ASSERT_EQ(c.width, 2);
    EXPECT_EQ(c.pixels[0], 5);
    EXPECT_EQ(c.pixels[4], 225);

    // Repeated halving by the texture limit stops at one pixel.
    const ImageRgba big = Make(64, 32, std::vector<uint8_t>(64 * 32 * 4, 9));
    // 64x32 becomes 32x16, then 16x8.
    const ImageRgba twoSteps = engine::SpriteCache::Reduced(big, 2);
    EXPECT_EQ(twoSteps.width, 16);
    EXPECT_EQ(twoSteps.height, 8);
    // Height reaches 1 after five steps and width after six; the remaining steps must not shrink
    // either to 0.
    const ImageRgba many = engine::SpriteCache::Reduced(big, 10);
    EXPECT_EQ(many.width, 1);
    EXPECT_EQ(many.height, 1);
    EXPECT_EQ(many.pixels[0], 9);
}

TEST(ImageFlip, ReversesRowOrder) {
    std::vector<uint8_t> rows = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
    ImageFile::FlipRows(1, 3, rows);
    EXPECT_EQ(rows, (std::vector<uint8_t>{3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1}));
}
