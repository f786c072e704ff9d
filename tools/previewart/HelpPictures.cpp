// The help screen's page pictures (see HelpPictures.h).

#include "tools/previewart/HelpPictures.h"
#include "tools/previewart/TablePicture.h"
#include "tools/tablesolver/TablePlayer.h"

#include <cstdio>
#include <fstream>
#include <memory>

namespace Solitaire {

namespace {

// The texture name of a page, after the help screen's scheme.
std::string pictureName(const HelpPicture& picture)
{
    // The result is both the texture name in help.tex and the stem of the PNG file, so topic 4,
    // page 1 gives H_HELP_S4_P1 and H_HELP_S4_P1.png.
    return "H_HELP_S" + std::to_string(picture.topic) + "_P" + std::to_string(picture.page);
}

// One channel of a pixel (shift 0 blue, 8 green, 16 red).
double channel(DWORD pixel, int shift)
{
    return double((pixel >> shift) & 0xFFu);
}

// Writes text as UTF-16 (little endian) with its byte order mark, as the engine's lists are
// written; only ASCII text is written here.
bool writeUtf16(const std::filesystem::path& path, const std::string& text)
{
    // A failed open leaves the stream in its failed state: the puts below then write nothing and
    // good() returns false.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.put(char(0xFF));
    out.put(char(0xFE));
    // Each byte becomes one UTF-16 unit with a zero high byte, which is right only for codes below
    // 0x80.
    for (char c : text) {
        out.put(c);
        out.put('\0');
    }
    return out.good();
}

} // namespace

// The table is built on the first call and shared after that. A topic and page pair must occur
// once only, since it makes the file name and a second one would overwrite the first picture.
const std::vector<HelpPicture>& helpPictures()
{
    // Topics: 0 the controls, 1-10 the games of the catalogue (each with its variants), 11 the
    // campaign, 12 the gods, 13 the shop.
    static const std::vector<HelpPicture> pictures = {
        {0, 0, "KlondikeDrawOne.sol", L"3", {L"click STOCK"}},
        {1, 0, "KlondikeDrawOne.sol", L"5", {}},
        {1, 1, "KlondikeDrawThree.sol", L"5", {L"click STOCK"}},
        {2, 0, "Yukon.sol", L"4", {}},
        {3, 0, "Canfield.sol", L"4", {L"click STOCK"}},
        {4, 0, "SpiderOneSuit.sol", L"2", {}},
        {4, 1, "SpiderTwoSuits.sol", L"2", {}},
        {4, 2, "SpiderFourSuits.sol", L"2", {}},
        {5, 0, "Scorpion.sol", L"3", {}},
        {6, 0, "FreeCell.sol", L"3", {}},
        {7, 0, "FortyThieves.sol", L"3", {L"click STOCK"}},
        {8, 0, "Pyramid.sol", L"3", {L"click STOCK"}},
        {9, 0, "Golf.sol", L"3", {}},
        {10, 0, "TriPeaks.sol", L"3", {}},
        {11, 0, "Kampagne/TriPeaksFirstLight.sol", L"1", {}},
        {12, 0, "Kampagne/KlondikeHiddenSparks.sol", L"2", {}},
        {13, 0, "Kampagne/FreeCellFourLamps.sol", L"2", {}},
    };
    return pictures;
}

std::vector<DWORD> scaleDown(const std::vector<DWORD>& pixels, unsigned width, unsigned height, unsigned toWidth,
                             unsigned toHeight)
{
    std::vector<DWORD> scaled(std::size_t(toWidth) * toHeight, 0xFF000000u);
    // The steps need not be whole: 1024 to 400 gives 2.56 source pixels for each new one.
    const double stepX = double(width) / toWidth;
    const double stepY = double(height) / toHeight;
    for (unsigned y = 0; y < toHeight; ++y) {
        const double top = y * stepY, bottom = top + stepY;
        for (unsigned x = 0; x < toWidth; ++x) {
            const double left = x * stepX, right = left + stepX;
            double sums[3] = {0.0, 0.0, 0.0};
            double area = 0.0;
            // Every source pixel the new one covers, weighted by how much of it is covered.
            for (unsigned sy = unsigned(top); sy < height && sy < bottom; ++sy) {
                // The share of this row inside the new pixel, 1 for inner rows and less at the
                // edges. With a step of 2.56, new row 1 spans 2.56 to 5.12 and takes 0.44 of row
                // 2, all of rows 3 and 4, and 0.12 of row 5.
                const double coverY = std::min(bottom, sy + 1.0) - std::max(top, double(sy));
                // The cast rounds down to the first column touched; the test against width keeps a
                // right edge that rounding pushed past the picture from reading beyond the row.
                for (unsigned sx = unsigned(left); sx < width && sx < right; ++sx) {
                    const double cover = coverY * (std::min(right, sx + 1.0) - std::max(left, double(sx)));
                    const DWORD pixel = pixels[std::size_t(sy) * width + sx];
                    for (int c = 0; c < 3; ++c)
                        sums[c] += cover * channel(pixel, 8 * c);
                    // Summing the real cover, not stepX * stepY, keeps the mean right where the
                    // picture's edge cuts the area short.
                    area += cover;
                }
            }
            DWORD mean = 0xFF000000u;
            // Adding 0.5 makes the truncating cast round to nearest, and the limit of 255 keeps a
            // channel from spilling into the next one. The source's alpha is ignored: the result
            // is opaque.
            for (int c = 0; c < 3 && area > 0.0; ++c)
                mean |= DWORD(std::min(255.0, sums[c] / area + 0.5)) << (8 * c);
            scaled[std::size_t(y) * toWidth + x] = mean;
        }
    }
    return scaled;
}

// The pixels that draw fills must be drawWidth x drawHeight, because scaleDown indexes them by
// that size. The count returned also goes up by one when help.tex cannot be written.
int writeHelpPictures(const std::string& sourceDir, const std::filesystem::path& outDir, unsigned drawWidth,
                      unsigned drawHeight, const std::function<bool()>& selectStyle, const TableDrawer& draw)
{
    const std::filesystem::path folder = outDir / "GUI" / "Help";
    std::error_code error;
    // The error is not looked at here; a folder that could not be made shows up when the files in
    // it are written.
    std::filesystem::create_directories(folder, error);
    std::string list = "<!-- The help screen's page pictures. Made by tools/previewart; edit the tool, not this "
                       "file. -->\n<TEXTURES>\n";
    int failures = 0;
    for (const HelpPicture& picture : helpPictures()) {
        const std::string name = pictureName(picture);
        auto player = std::make_unique<TablePlayer>();
        // The style is selected after the player is made, as a new player sets up a plain style of
        // its own, and before the deal.
        bool drawn = selectStyle() && player->start(sourceDir + "/data/Level/" + picture.variantFile, picture.gameNumber);
        for (const wchar_t* action : picture.actions)
            drawn = drawn && player->perform(action);
        std::vector<DWORD> pixels;
        // The order matters: pixels is scaled only once draw has filled it. writeTablePng returns
        // the path written, so an empty string means failure.
        drawn = drawn && draw(*player, pixels) &&
                !writeTablePng(scaleDown(pixels, drawWidth, drawHeight, HELP_PICTURE_WIDTH, HELP_PICTURE_HEIGHT),
                               HELP_PICTURE_WIDTH, HELP_PICTURE_HEIGHT, folder / (name + ".png"))
                     .empty();
        // A failed picture is counted and left out of the list, and the loop goes on with the
        // others.
        if (!drawn) {
            std::fprintf(stderr, "previewart: help picture %s (%s): not drawn\n", name.c_str(), picture.variantFile);
            ++failures;
            continue;
        }
        list += "\t<TEXTUR2D NAME=\"" + name + "\">\n\t\t<FILE FILENAME=\"data\\GUI\\Help\\" + name +
                ".png\"/>\n\t</TEXTUR2D>\n";
    }
    list += "</TEXTURES>\n";
    if (!writeUtf16(folder / "help.tex", list)) {
        std::fprintf(stderr, "previewart: %s cannot be written\n", (folder / "help.tex").string().c_str());
        ++failures;
    }
    std::printf("previewart: %zu help pictures in %s\n", helpPictures().size() - std::size_t(failures),
                folder.string().c_str());
    return failures;
}

} // namespace Solitaire
