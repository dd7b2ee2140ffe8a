// The icon groups: each .ico holds the images at the sizes and colour depths
// it should, with a transparency mask, read by a parser of our own; and the
// program's windows get every A_MAIN size.
#include "platform/qt/icons.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

struct IconImage {
    int width, height, bits;
    bool cornerTransparent, centreOpaque;
};

std::uint32_t read32(const std::string& data, std::size_t at) {
    return std::uint8_t(data[at]) | std::uint8_t(data[at + 1]) << 8 |
           std::uint8_t(data[at + 2]) << 16 | std::uint32_t(std::uint8_t(data[at + 3])) << 24;
}
std::uint16_t read16(const std::string& data, std::size_t at) {
    return std::uint8_t(data[at]) | std::uint8_t(data[at + 1]) << 8;
}

// Whether the AND mask marks pixel (x, y) transparent; the mask follows the
// colour bitmap, both bottom-up with rows padded to four bytes.
bool masked(const std::string& data, std::size_t bitmap, int size, int bits, int x, int y) {
    std::size_t header = read32(data, bitmap);
    std::size_t palette = bits < 24 ? (std::size_t{1} << bits) * 4 : 0;
    std::size_t colourRow = ((size * bits + 31) / 32) * 4, maskRow = ((size + 31) / 32) * 4;
    std::size_t mask = bitmap + header + palette + colourRow * size;
    std::size_t row = mask + maskRow * (size - 1 - y);
    return (std::uint8_t(data[row + x / 8]) & (0x80 >> (x % 8))) != 0;
}

std::vector<IconImage> readIco(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string data{std::istreambuf_iterator<char>(in), {}};
    std::vector<IconImage> images;
    if (data.size() < 6 || read16(data, 2) != 1) return images;
    for (int i = 0; i < read16(data, 4); ++i) {
        std::size_t entry = 6 + 16 * i;
        std::size_t bitmap = read32(data, entry + 12);
        int width = std::uint8_t(data[entry]), bits = read16(data, bitmap + 14);
        int height = static_cast<int>(read32(data, bitmap + 8)) / 2;
        EXPECT_EQ(read16(data, entry + 6), bits) << "the directory and the bitmap agree";
        images.push_back({width, height, bits, masked(data, bitmap, width, bits, 0, 0),
                          !masked(data, bitmap, width, bits, width / 2, height / 2)});
    }
    return images;
}

}  // namespace

TEST(Icons, TheMainGroupHoldsSixSizesInTwentyFourBitColour) {
    std::vector<IconImage> images = readIco(ICONS_DIR "/a_main.ico");
    ASSERT_EQ(images.size(), 6u);
    const int sizes[] = {16, 32, 48, 64, 72, 96};
    for (std::size_t i = 0; i < images.size(); ++i) {
        EXPECT_EQ(images[i].width, sizes[i]);
        EXPECT_EQ(images[i].height, sizes[i]);
        EXPECT_EQ(images[i].bits, 24);
        EXPECT_TRUE(images[i].cornerTransparent) << sizes[i];
        EXPECT_TRUE(images[i].centreOpaque) << sizes[i];
    }
}

TEST(Icons, GroupOneHoldsATwoColourAndTwoSixteenColourImages) {
    std::vector<IconImage> images = readIco(ICONS_DIR "/icon1.ico");
    ASSERT_EQ(images.size(), 3u);
    const std::pair<int, int> expected[] = {{32, 1}, {32, 4}, {16, 4}};
    for (std::size_t i = 0; i < images.size(); ++i) {
        EXPECT_EQ(images[i].width, expected[i].first);
        EXPECT_EQ(images[i].bits, expected[i].second);
        EXPECT_TRUE(images[i].cornerTransparent);
    }
}

TEST(Icons, TheWindowsGetEveryMainSizeAsItsImageHasIt) {
    // The group is compiled in as raw pixels made from the images: each size
    // must show exactly what its image shows as a pixmap.
    QIcon icon = platform::qt::iconGroup("A_MAIN");
    QList<QSize> sizes = icon.availableSizes();
    for (int size : {16, 32, 48, 64, 72, 96}) {
        ASSERT_TRUE(sizes.contains(QSize(size, size))) << size;
        QPixmap expected(QString(ICONS_DIR "/a_main-%1.png").arg(size));
        ASSERT_FALSE(expected.isNull()) << size;
        EXPECT_EQ(icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32),
                  expected.toImage().convertToFormat(QImage::Format_ARGB32))
            << size;
    }
    EXPECT_TRUE(platform::qt::iconGroup("NO_SUCH_GROUP").isNull());
}
