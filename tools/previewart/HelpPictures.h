#pragma once
// The help screen's page pictures: each a real table of one of our variant files (or a
// campaign level's), dealt with a fixed game number and, for some, after a click on the stock,
// drawn as the table renderer draws it and scaled down to the size the help screen shows it at
// on a 1024 x 768 screen, so that it is crisp there. The pictures are named after the help
// screen's scheme, "H_HELP_S<topic>_P<page>", and listed in a texture list that the help
// screen's GUI file loads (data\GUI\Help\help.tex).

#include "platform/WinTypes.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Solitaire {

class TablePlayer;

// One page picture: its topic and page, the variant file below the sources' data/Level, the
// game number dealt and the player's actions before the picture is taken.
struct HelpPicture {
    int topic;
    int page;
    const char* variantFile;
    const wchar_t* gameNumber;
    std::vector<const wchar_t*> actions;
};

// The size of a page picture, in pixels: the picture frame of the help screen at 1024 x 768.
constexpr unsigned HELP_PICTURE_WIDTH = 400;
constexpr unsigned HELP_PICTURE_HEIGHT = 300;

// Every page of the help, topic by topic.
const std::vector<HelpPicture>& helpPictures();

// Draws the player's dealt table into pixels of the drawing size (0xAARRGGBB, rows from the
// top); false when it cannot be drawn.
using TableDrawer = std::function<bool(TablePlayer& player, std::vector<DWORD>& pixels)>;

// Scales a picture down to the given size, each new pixel the mean of the area it covers.
std::vector<DWORD> scaleDown(const std::vector<DWORD>& pixels, unsigned width, unsigned height,
                                unsigned toWidth, unsigned toHeight);

// Deals and draws every help picture with a new player each, writes them as
// OUT_DIR/GUI/Help/<name>.png with their texture list help.tex; the number of pictures that
// could not be drawn.
int writeHelpPictures(const std::string& sourceDir, const std::filesystem::path& outDir, unsigned drawWidth,
                      unsigned drawHeight, const std::function<bool()>& selectStyle, const TableDrawer& draw);

} // namespace Solitaire
