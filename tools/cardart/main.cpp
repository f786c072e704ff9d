// cardart: draws the game's card sets and table backgrounds and writes them with their
// card-set and background files.
//
//   cardart <output folder> [--contact-sheet <png>]
//
// The output folder receives "Cardsets/Classic.kset", "Cardsets/Contrast.kset" with their
// atlases under "Cardsets/<Name>/", and "Backgrounds/Felt.bgr", "Wood.bgr", "Slate.bgr" with
// their JPEG pictures; the build packs it into the game's archive under "data\". Every run
// writes the same bytes. "--contact-sheet" also writes a preview of everything on one PNG.

#include "Backgrounds.h"
#include "CardSet.h"
#include "ContactSheet.h"
#include "Paint.h"
#include "Theme.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Cardart;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: cardart <output folder> [--contact-sheet <png>]\n");
    return 2;
}

// Writes the background's JPEG and its background file (a name and a texture list whose
// texture's name holds "BACKGROUND").
bool writeBackground(const Background& background, const std::string& outFolder)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(outFolder) / "Backgrounds";
    std::error_code code;
    fs::create_directories(folder, code);
    const std::string jpeg = (folder / (background.fileBase + ".jpg")).string();
    if (code || !writeJpeg(background.image, jpeg, 88)) {
        std::fprintf(stderr, "cardart: cannot write %s\n", jpeg.c_str());
        return false;
    }
    std::string upper;
    for (char c : background.name)
        upper += char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    std::string text;
    text += "<!-- The \"" + background.name + "\" table. Made by tools/cardart; edit the tool, not this file. -->\n";
    text += "<BACKGROUND NAME=\"" + background.name + "\">\n";
    text += "\t<TEXTUR2D NAME=\"" + upper + "_BACKGROUND\">\n";
    text += "\t\t<FILE FILENAME=\"data\\Backgrounds\\" + background.fileBase + ".jpg\"/>\n";
    text += "\t</TEXTUR2D>\n";
    text += "</BACKGROUND>\n";
    const std::string file = (folder / (background.name + ".bgr")).string();
    if (!writeUtf16File(file, text)) {
        std::fprintf(stderr, "cardart: cannot write %s\n", file.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string outFolder, sheetPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--contact-sheet" && i + 1 < argc)
            sheetPath = argv[++i];
        else if (outFolder.empty() && !arg.empty() && arg[0] != '-')
            outFolder = arg;
        else
            return usage();
    }
    if (outFolder.empty())
        return usage();
    std::error_code code;
    std::filesystem::create_directories(outFolder, code);
    if (!std::filesystem::is_directory(outFolder, code)) {
        std::fprintf(stderr, "cardart: cannot make the folder %s\n", outFolder.c_str());
        return 1;
    }

    bool ok = true;
    {
        Fonts fonts(CARDART_FONT_DIR);
        if (!fonts.face(classicTheme().indexFont) || !fonts.face(contrastTheme().indexFont))
            return 1;
        std::vector<std::unique_ptr<CardSet>> sets;
        sets.push_back(std::make_unique<CardSet>(classicTheme(), fonts));
        sets.push_back(std::make_unique<CardSet>(contrastTheme(), fonts));
        for (const auto& set : sets)
            ok = set->write(outFolder) && ok;

        const std::vector<Background> backgrounds = drawBackgrounds();
        for (const Background& background : backgrounds)
            ok = writeBackground(background, outFolder) && ok;

        if (!sheetPath.empty()) {
            std::vector<const CardSet*> list;
            for (const auto& set : sets)
                list.push_back(set.get());
            ok = writeContactSheet(list, backgrounds, sheetPath) && ok;
        }
        // The sets hold Cairo surfaces and the fonts' faces; both go before the font library.
        sets.clear();
    }
    return ok ? 0 : 1;
}
