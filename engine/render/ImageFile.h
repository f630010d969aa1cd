#pragma once
// RGBA8 images: PNG writing (screenshots), loading (sprites) and halving
// (texture quality limit). Rows run top to bottom.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct ImageRgba {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4 bytes
};

class ImageFile {
public:
    // Writes through a temporary file renamed into place, so a failed write
    // never leaves a truncated PNG behind. Creates missing parent folders.
    static bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                         std::string& error);
    // Loads any format stb_image reads (PNG, JPEG, TGA, BMP, ...) as RGBA8.
    static bool Load(const std::string& path, ImageRgba& image, std::string& error);
    // Half the size in each dimension (rounded down, at least 1), averaging
    // each 2x2 block; an odd last row or column is folded into its neighbour.
    static ImageRgba Halve(const ImageRgba& image);
    // Reverses the row order in place (GL reads bottom-up).
    static void FlipRows(int width, int height, std::vector<uint8_t>& rgba);
};

} // namespace engine
