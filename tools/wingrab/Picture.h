#pragma once
// Picture: an 8-bit RGB picture in memory, as wingrab grabs, reads and writes it, with what the
// end-to-end scripts ask of a screenshot: its size, the colours of points given in pixels or as
// simple expressions of the size ("w/2"), a crop ("WxH+X+Y"), and whether two pictures (or the
// same crop of both) hold the same pixels. Nothing here needs an X server, so that
// tests/tools/WingrabTest.cpp checks it directly.

#include <cstdint>
#include <string>
#include <vector>

namespace Wingrab {

// [SECTION] Crops and points

// A rectangle of a picture: "WxH+X+Y" as ImageMagick writes a crop.
struct Crop {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
};

// Reads "WxH+X+Y" (an offset may be negative: "+-3", as the scripts' arithmetic writes it, or
// "-3"); false for anything else, or an empty rectangle.
bool parseCrop(const std::string& text, Crop& crop);

// Cuts the crop down to what lies inside a picture of that size, as ImageMagick cuts a crop
// that reaches past the edges; false when nothing of it lies inside.
bool clipCrop(Crop& crop, int width, int height);

// One coordinate of a point of a picture of that size: a whole number of pixels ("12"), or the
// width or height divided by a whole number ("w/2", "h/100") or times a fraction ("w*0.35"),
// rounded down. False for anything else.
bool parseCoordinate(const std::string& text, int width, int height, int& value);

// Reads a PNG file's bytes: false, with a one-line reason, for a missing file, one that is no
// PNG and one cut off before its end.
bool readPngFile(const std::string& fileName, std::string& bytes, std::string& reason);

// [SECTION] The picture

// Rows of 8-bit RGB pixels, top row first, with the file formats wingrab reads and writes: PNG
// (read by stb_image, written by stb_image_write with zlib's quickest deflate: screenshots are
// written often and most are thrown away soon) and raw RGB rows (".rgb", written only).
class Picture {
public:
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // width * height * 3 bytes

    // A black picture of that size.
    static Picture blank(int width, int height);

    // The pixel at x, y (inside the picture) as ImageMagick prints a colour: "srgb(r,g,b)".
    std::string colourAt(int x, int y) const;

    // The colour at a point given as two coordinates (parseCoordinate); a point past an edge
    // takes the edge's pixel, as ImageMagick's pixel lookup does. False for a coordinate it
    // does not read.
    bool colourAt(const std::string& xText, const std::string& yText, std::string& colour) const;

    // The part of the picture inside the crop (clipped to the picture); false when the crop
    // lies wholly outside it.
    bool cropped(Crop crop, Picture& part) const;

    // The same size and the same pixels.
    bool samePixels(const Picture& other) const;

    // Reads a PNG file (any colour type; alpha is dropped). False, with a one-line reason,
    // for a missing file, a truncated one or one that is no PNG.
    bool load(const std::string& fileName, std::string& reason);

    // Decodes the bytes of a PNG file (readPngFile) named `fileName`; false, with a one-line
    // reason naming the file, for damaged pixel data.
    bool decode(const std::string& bytes, const std::string& fileName, std::string& reason);

    // Reads the size of a PNG file from its header, without decoding its pixels. False, with a
    // one-line reason, as for load (a file whose pixels are damaged still gives its size).
    static bool readSize(const std::string& fileName, int& width, int& height, std::string& reason);

    // Writes the picture: PNG for a name ending in ".png", raw RGB rows for ".rgb". False,
    // with a one-line reason, when it could not be written.
    bool save(const std::string& fileName, std::string& reason) const;
};

} // namespace Wingrab
