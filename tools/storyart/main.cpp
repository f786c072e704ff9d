// storyart: draws the campaign story's pictures and animations and writes them with the
// animation file the story file names.
//
//   storyart <output folder>
//
// The output folder receives "Story/story.ani" and its pictures under "Story/"; the build
// packs the folder into the game's archive under "data\", where "data\Story\Story.str" loads
// the animations by the name "data\Story\story.ani". Every run writes the same bytes.

#include "CardSet.h"
#include "StoryPictures.h"

#include <cairo/cairo.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace Storyart;

namespace {

// One picture the tool writes: its texture name, its file below "Story/" and the picture.
struct Picture {
    std::string texture;
    std::string file;
    cairo_surface_t* surface;
};

// One animation of the file: its name, its texture, how its frames are cut (count, columns,
// the first frame's rectangle), and its speed in frames a second (0: a still picture).
struct Animation {
    std::string name;
    std::string texture;
    int frames;
    int columns;
    int rect[4];
    int speed;
    bool backAndForth;
};

std::string animationFile(const std::vector<Picture>& pictures, const std::vector<Animation>& animations)
{
    std::string text = "<!-- The story's pictures and animations, read through \"data\\Story\\Story.str\". "
                       "Made by tools/storyart; edit the tool, not this file. -->\n<ANIMATIONS>\n  <TEXTURES>\n";
    for (const Picture& picture : pictures)
        text += "    <TEXTUR2D NAME=\"" + picture.texture + "\" CAN_SUPEND=\"0\"><FILE FILENAME=\"data\\Story\\" +
                picture.file + "\"/></TEXTUR2D>\n";
    text += "  </TEXTURES>\n";
    for (const Animation& animation : animations) {
        const std::string size = std::to_string(animation.rect[2] - animation.rect[0]) + " " +
                                 std::to_string(animation.rect[3] - animation.rect[1]);
        text += "  <ANIMATION_2D NAME=\"" + animation.name + "\"";
        if (animation.speed > 0)
            text += " ANIMSPEED=\"" + std::to_string(animation.speed) + "\" PLAY=\"1\"";
        if (animation.backAndForth)
            text += " PLAY_TYPE=\"FORWARD_BACKWARD\"";
        text += " DESIRED_SIZE=\"" + size + "\">\n";
        text += "    <FRAMES TEXTUR=\"" + animation.texture + "\"><FRAME_PARAMS ANZ_FRAMES=\"" +
                std::to_string(animation.frames) + "\" SPALTEN=\"" + std::to_string(animation.columns) +
                "\" RECT_START=\"" + std::to_string(animation.rect[0]) + " " + std::to_string(animation.rect[1]) +
                " " + std::to_string(animation.rect[2]) + " " + std::to_string(animation.rect[3]) +
                "\"/></FRAMES>\n  </ANIMATION_2D>\n";
    }
    text += "</ANIMATIONS>\n";
    return text;
}

std::vector<Animation> storyAnimations()
{
    std::vector<Animation> animations = {
        {"STORY_VILLAGE", "STORY_VILLAGE_TEX", 1, 1, {0, 0, SCENE_W, SCENE_H}, 0, false},
        {"STORY_SHRINES", "STORY_SHRINES_TEX", 1, 1, {0, 0, SCENE_W, SCENE_H}, 0, false},
        {"STORY_TABLE", "STORY_TABLE_TEX", 1, 1, {0, 0, SCENE_W, SCENE_H}, 0, false},
        {"STORY_PARCHMENT", "STORY_PARCHMENT_TEX", 1, 1, {0, 0, PARCHMENT_W, PARCHMENT_H}, 0, false},
        {"STORY_LANTERN", "STORY_LANTERN_TEX", LANTERN_FRAMES, LANTERN_FRAMES, {0, 0, LANTERN_SIZE, LANTERN_SIZE}, 10,
         false},
        {"STORY_STARS", "STORY_STARS_TEX", STAR_FRAMES, 1, {0, 0, STARS_W, STARS_H}, 3, true},
    };
    for (int god = 0; god < GOD_COUNT; ++god)
        animations.push_back({"STORY_GOD" + std::to_string(god),
                              "STORY_GODS_TEX",
                              1,
                              1,
                              {EMBLEM_SIZE * god, 0, EMBLEM_SIZE * (god + 1), EMBLEM_SIZE},
                              0,
                              false});
    return animations;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: storyart <output folder>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(argv[1]) / "Story";
    std::error_code code;
    fs::create_directories(folder, code);
    bool ok = !code;

    Cardart::Fonts fonts(CARDART_FONT_DIR);
    if (!fonts.face("DejaVuSerif-Bold.ttf") || !fonts.face("DejaVuSerif.ttf"))
        return 1;
    const std::vector<Picture> pictures = {
        {"STORY_VILLAGE_TEX", "village.png", drawVillage()},
        {"STORY_SHRINES_TEX", "shrines.png", drawShrines()},
        {"STORY_TABLE_TEX", "table.png", drawCardTable(fonts)},
        {"STORY_PARCHMENT_TEX", "parchment.png", drawParchment()},
        {"STORY_LANTERN_TEX", "lantern.png", drawLanternFrames()},
        {"STORY_STARS_TEX", "stars.png", drawStarFrames()},
        {"STORY_GODS_TEX", "gods.png", drawEmblems()},
    };
    for (const Picture& picture : pictures) {
        const std::string png = (folder / picture.file).string();
        if (!ok || cairo_surface_write_to_png(picture.surface, png.c_str()) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "storyart: cannot write %s\n", png.c_str());
            ok = false;
        }
        cairo_surface_destroy(picture.surface);
    }
    const std::string list = (folder / "story.ani").string();
    if (ok && !Cardart::writeUtf16File(list, animationFile(pictures, storyAnimations()))) {
        std::fprintf(stderr, "storyart: cannot write %s\n", list.c_str());
        ok = false;
    }
    return ok ? 0 : 1;
}
