// mapart: draws the campaign map's pictures and writes them with their texture list and
// animation file.
//
//   mapart <output folder>
//
// The output folder receives "GUI/Map/map.tex" (the still pictures), "GUI/Map/map.ani" (the
// windmill's sails and the village smoke) and their pictures under "GUI/Map/"; the build packs
// the folder into the game's archive under "data\", where the map screen
// (data\GUI\Levelauswahl.gui) loads them by the names "data\GUI\Map\map.tex" and
// "data\GUI\Map\map.ani". Every run writes the same bytes.

#include "CardSet.h"
#include "MapLayout.h"
#include "MapPictures.h"

#include <cairo/cairo.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace Mapart;

namespace {

// One picture the tool writes: its texture name, its file below "GUI/Map/" and the picture.
struct Picture {
    std::string texture;
    std::string file;
    cairo_surface_t* surface;
};

// An animation of the file: its name (the map window of the same name shows it), its
// texture, its frames side by side, each w x h, and its speed in frames a second.
struct Animation {
    std::string name;
    std::string texture;
    int frames;
    int w, h;
    int speed;
};

std::string engineName(const std::string& file)
{
    return "data\\GUI\\Map\\" + file;
}

std::string textureList(const std::vector<Picture>& pictures)
{
    std::string text = "<!-- The campaign map's pictures, read through \"data\\GUI\\Levelauswahl.gui\". "
                       "Made by tools/mapart; edit the tool, not this file. -->\n<TEXTURES>\n";
    for (const Picture& picture : pictures)
        text += "\t<TEXTUR2D NAME=\"" + picture.texture + "\">\n\t\t<FILE FILENAME=\"" + engineName(picture.file) +
                "\"/>\n\t</TEXTUR2D>\n";
    return text + "</TEXTURES>\n";
}

std::string animationFile(const std::vector<Picture>& strips, const std::vector<Animation>& animations)
{
    std::string text = "<!-- The campaign map's animated objects, read through \"data\\GUI\\Levelauswahl.gui\". "
                       "Made by tools/mapart; edit the tool, not this file. -->\n<ANIMATIONS>\n  <TEXTURES>\n";
    for (const Picture& strip : strips)
        text += "    <TEXTUR2D NAME=\"" + strip.texture + "\" CAN_SUPEND=\"0\"><FILE FILENAME=\"" +
                engineName(strip.file) + "\"/></TEXTUR2D>\n";
    text += "  </TEXTURES>\n";
    for (const Animation& animation : animations) {
        const std::string w = std::to_string(animation.w), h = std::to_string(animation.h);
        text += "  <ANIMATION_2D NAME=\"" + animation.name + "\" ANIMSPEED=\"" + std::to_string(animation.speed) +
                "\" PLAY=\"1\" DESIRED_SIZE=\"" + w + " " + h + "\">\n";
        text += "    <FRAMES TEXTUR=\"" + animation.texture + "\"><FRAME_PARAMS ANZ_FRAMES=\"" +
                std::to_string(animation.frames) + "\" SPALTEN=\"" + std::to_string(animation.frames) +
                "\" RECT_START=\"0 0 " + w + " " + h + "\"/></FRAMES>\n  </ANIMATION_2D>\n";
    }
    return text + "</ANIMATIONS>\n";
}

// The still pictures: the landscape, per chapter its shrine and flag, the stones in every
// state (each also under the mouse) and the chapter medals.
std::vector<Picture> stillPictures()
{
    std::vector<Picture> pictures = {{"LA_MAP", "map.png", drawLandscape()}};
    for (int chapter = 0; chapter < CHAPTERS; ++chapter) {
        const std::string n = std::to_string(chapter);
        pictures.push_back({"LA_SHRINE_" + n, "shrine_" + n + ".png", drawShrine(chapter)});
        pictures.push_back({"LA_FLAG_" + n, "flag_" + n + ".png", drawFlag(chapter)});
    }
    const char* const stones[STONE_STATES] = {"LOCKED", "UNLOCKED", "BRONZE", "SILBER", "GOLD"};
    for (int state = 0; state < STONE_STATES; ++state) {
        const std::string name = stones[state];
        std::string file = "stone_" + name;
        for (char& letter : file)
            letter = char(std::tolower(static_cast<unsigned char>(letter)));
        pictures.push_back({"LA_STONE_" + name, file + ".png", drawStone(StoneState(state), false)});
        pictures.push_back({"LA_STONE_" + name + "_MARK", file + "_mark.png", drawStone(StoneState(state), true)});
    }
    const char* const medals[MEDALS] = {"NEUTRAL", "BRONZE", "SILBER", "GOLD"};
    for (int medal = 0; medal < MEDALS; ++medal) {
        std::string file = std::string("medal_") + medals[medal];
        for (char& letter : file)
            letter = char(std::tolower(static_cast<unsigned char>(letter)));
        pictures.push_back({std::string("LA_MEDAL_") + medals[medal], file + ".png", drawMedal(Medal(medal))});
    }
    return pictures;
}

bool writePictures(const std::vector<Picture>& pictures, const std::filesystem::path& folder)
{
    bool ok = true;
    for (const Picture& picture : pictures) {
        const std::string png = (folder / picture.file).string();
        if (cairo_surface_write_to_png(picture.surface, png.c_str()) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "mapart: cannot write %s\n", png.c_str());
            ok = false;
        }
        cairo_surface_destroy(picture.surface);
    }
    return ok;
}

bool writeText(const std::filesystem::path& path, const std::string& text)
{
    if (Cardart::writeUtf16File(path.string(), text))
        return true;
    std::fprintf(stderr, "mapart: cannot write %s\n", path.string().c_str());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: mapart <output folder>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(argv[1]) / "GUI" / "Map";
    std::error_code code;
    fs::create_directories(folder, code);
    if (code) {
        std::fprintf(stderr, "mapart: cannot create %s\n", folder.string().c_str());
        return 1;
    }
    const std::vector<Picture> stills = stillPictures();
    const std::vector<Picture> strips = {{"LA_ANI_OBJ_MUEHLE_TEX", "mill_sails.png", drawSailFrames()},
                                         {"LA_ANI_OBJ_RAUCH_TEX", "smoke.png", drawSmokeFrames()}};
    const std::vector<Animation> animations = {
        {"LA_ANI_OBJ_MUEHLE", "LA_ANI_OBJ_MUEHLE_TEX", SAIL_FRAMES, SAIL_PX, SAIL_PX, 6},
        {"LA_ANI_OBJ_RAUCH", "LA_ANI_OBJ_RAUCH_TEX", SMOKE_FRAMES, SMOKE_PX_W, SMOKE_PX_H, 4},
    };
    bool ok = writeText(folder / "map.tex", textureList(stills));
    ok = writeText(folder / "map.ani", animationFile(strips, animations)) && ok;
    ok = writePictures(stills, folder) && ok;
    ok = writePictures(strips, folder) && ok;
    return ok ? 0 : 1;
}
