#pragma once
// The table backgrounds: felt, wood and slate, drawn pixel by pixel from our own value
// noise (fixed seeds, so every run gives the same bytes) and saved as JPEG files beside
// their background files.

#include <cstdint>
#include <string>
#include <vector>

namespace Cardart {

// A picture of 8-bit RGB pixels, rows from the top.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width * height * 3

    RgbImage(int w, int h) : width(w), height(h), pixels(std::size_t(w) * h * 3) {}
};

// The size of every background picture.
constexpr int BACKGROUND_W = 1920;
constexpr int BACKGROUND_H = 1080;

// One background: the name the game lists, the file base name and the picture.
struct Background {
    std::string name;     // "Felt"
    std::string fileBase; // "felt"
    RgbImage image;
};

// Draws the three backgrounds.
std::vector<Background> drawBackgrounds();

// Writes the picture as a JPEG file of the given quality (1 to 100); false when it cannot.
bool writeJpeg(const RgbImage& image, const std::string& path, int quality);

} // namespace Cardart
