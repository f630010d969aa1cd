/*
 * Writes, loads, halves and flips 8-bit RGBA images held as tightly packed rows of width * 4
 * bytes. Reading and PNG encoding go through stb, while halving and flipping work directly on the
 * byte vectors. WritePng and Load report failure by returning false with a message in error; Halve
 * returns an empty image for an empty input, and FlipRows leaves a buffer it cannot flip
 * unchanged.
 */
#include "engine/render/ImageFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

// stb is compiled here with internal linkage, so other users of stb in the
// program cannot clash with these definitions.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

namespace {
bool ValidSize(int width, int height, size_t bytes, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "image size " + std::to_string(width) + "x" + std::to_string(height) + " is not positive";
        return false;
    }
    // Widened before multiplying, since the product can exceed int: 30000x30000 needs
    // 3,600,000,000 bytes. The exact match matters because the PNG writer gets only a pointer and
    // would read past a short buffer.
    const size_t expected = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (bytes != expected) {
        error = "image of " + std::to_string(width) + "x" + std::to_string(height) + " needs " +
                std::to_string(expected) + " RGBA bytes, got " + std::to_string(bytes);
        return false;
    }
    return true;
}
} // namespace

bool ImageFile::WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                         std::string& error) {
    if (path.empty()) {
        error = "no path given for the PNG";
        return false;
    }
    if (!ValidSize(width, height, rgba.size(), error)) return false;
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::error_code ec;
    // A bare file name has an empty parent path, and there is then no folder to create.
    if (target.has_parent_path() && !fs::exists(target.parent_path(), ec)) {
        fs::create_directories(target.parent_path(), ec);
        if (ec) {
            error = "cannot create folder " + target.parent_path().string() + ": " + ec.message();
            return false;
        }
    }
    // Placed next to the target so that the rename normally stays within one file system, where it
    // can replace the old file in one step.
    const std::string temp = path + ".tmp";
    // Cleared so that the message below cannot report an errno left over from an earlier call.
    errno = 0;
    if (stbi_write_png(temp.c_str(), width, height, 4, rgba.data(), width * 4) == 0) {
        error = "cannot write " + temp + (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
        fs::remove(temp, ec);
        return false;
    }
    fs::rename(temp, target, ec);
    if (ec) {
        error = "cannot move " + temp + " to " + path + ": " + ec.message();
        // Reuses ec, so the message has to be built before this line.
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

bool ImageFile::Load(const std::string& path, ImageRgba& image, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb expand or convert to RGBA; channels receives the file's own count and
    // is not needed. The returned buffer belongs to stb and is freed after the copy.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    // The caller's image is left as it was when loading fails.
    if (data == nullptr) {
        error = "cannot load image " + path + ": " + stbi_failure_reason();
        return false;
    }
    image.width = w;
    image.height = h;
    image.pixels.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return true;
}

ImageRgba ImageFile::Halve(const ImageRgba& image) {
    ImageRgba out;
    if (image.width <= 0 || image.height <= 0) return out;
    out.width = std::max(1, image.width / 2);
    out.height = std::max(1, image.height / 2);
    out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
    // Source span of output cell i along one axis: [i * 2, end), where the last
    // cell also takes a left-over odd line.
    auto span = [](int i, int outSize, int inSize) {
        // For 5 input columns and 2 output cells the spans are [0, 2) and [2, 5). For a single
        // input line the span is [0, 1), so a span is never empty.
        const int begin = i * 2;
        const int end = (i == outSize - 1) ? inSize : std::min(inSize, begin + 2);
        return std::pair<int, int>(begin, end);
    };
    for (int oy = 0; oy < out.height; ++oy) {
        const auto [y0, y1] = span(oy, out.height, image.height);
        for (int ox = 0; ox < out.width; ++ox) {
            const auto [x0, x1] = span(ox, out.width, image.width);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
                    for (int c = 0; c < 4; ++c) sum[c] += image.pixels[i + static_cast<size_t>(c)];
                }
            // Usually 4 pixels, but 9 in the last corner when both sides are odd and larger than
            // 1, and fewer when a side is 1.
            const unsigned count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            const size_t o = (static_cast<size_t>(oy) * static_cast<size_t>(out.width) + static_cast<size_t>(ox)) * 4;
            // Adding half the count rounds to nearest: a sum of 10 over 4 pixels gives (10 + 2) /
            // 4 = 3, where plain division would give 2.
            for (int c = 0; c < 4; ++c)
                out.pixels[o + static_cast<size_t>(c)] = static_cast<uint8_t>((sum[c] + count / 2) / count);
        }
    }
    return out;
}

void ImageFile::FlipRows(int width, int height, std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 1) return;
    const size_t stride = static_cast<size_t>(width) * 4;
    // A buffer too short for the stated size is left unchanged, as the swaps would run past its
    // end.
    if (rgba.size() < stride * static_cast<size_t>(height)) return;
    // With 5 rows this swaps 0 with 4 and 1 with 3; the middle row stays in place.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(stride * static_cast<size_t>(top)),
                         rgba.begin() + static_cast<std::ptrdiff_t>(stride * static_cast<size_t>(top + 1)),
                         rgba.begin() + static_cast<std::ptrdiff_t>(stride * static_cast<size_t>(bottom)));
}

} // namespace engine
