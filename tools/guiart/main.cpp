// guiart: draws the GUI theme and the pictures the game's loading reads, and writes them with
// their texture lists.
//
//   guiart <output folder>
//
// The output folder receives "GUI/Theme.tex" and its pictures under "GUI/Theme/", the publisher
// card "textures/publisher.tex" (texture "PUBLISHER_SPLASH"), the framed-box pieces
// "menu/rects.tex" ("RECTS") and "menu/dot.tex" ("DOT"), their pictures beside them; the build
// packs the folder into the game's archive under "data\", where the game loads the lists by the
// names "data\GUI\Theme.tex" and so on. Every run writes the same bytes.

#include "CardSet.h"
#include "GuiPictures.h"
#include "Paint.h"

#include <cairo/cairo.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace Guiart;

namespace {

// One texture of the list: its name, the picture's file name and the picture.
struct ThemeTexture {
    std::string name;
    std::string file;
    cairo_surface_t* picture;
};

// The widget pictures: the buttons' four states, the check boxes' four, the nine pieces of the
// dialog ("DLG_"), the panel ("PNL_"), the tooltip ("TT_") and the tutorial ("TUT_") boxes, the
// parts of sliders ("SL_") and scroll bars ("SB_"), and the tutorial arrow.
void addWidgetTextures(std::vector<ThemeTexture>& textures)
{
    const struct {
        const char* name;
        const char* file;
        ButtonState state;
    } buttons[] = {{"BTN_Normal", "button_normal.png", BUTTON_NORMAL},
                   {"BTN_Mark", "button_mark.png", BUTTON_MARKED},
                   {"BTN_Press", "button_press.png", BUTTON_PRESSED},
                   {"BTN_Disabled", "button_disabled.png", BUTTON_DISABLED}};
    for (const auto& button : buttons)
        textures.push_back({button.name, button.file, drawButton(button.state)});
    textures.push_back({"CB_Off", "check_off.png", drawCheckBox(false, false)});
    textures.push_back({"CB_OffMark", "check_off_mark.png", drawCheckBox(false, true)});
    textures.push_back({"CB_On", "check_on.png", drawCheckBox(true, false)});
    textures.push_back({"CB_OnMark", "check_on_mark.png", drawCheckBox(true, true)});

    const struct {
        const char* prefix;
        const char* file;
        BoxKind kind;
    } boxes[] = {{"DLG_", "dialog_", BOX_DIALOG},
                 {"PNL_", "panel_", BOX_PANEL},
                 {"TT_", "tooltip_", BOX_TOOLTIP},
                 {"TUT_", "tutorial_", BOX_TUTORIAL}};
    const char* pieces[9] = {"TL", "T", "TR", "L", "FILL", "R", "BL", "B", "BR"};
    for (const auto& box : boxes)
        for (int piece = 0; piece < 9; ++piece) {
            const std::string suffix = pieces[piece];
            std::string file = suffix;
            for (char& letter : file)
                letter = char(std::tolower(static_cast<unsigned char>(letter)));
            textures.push_back({box.prefix + suffix, box.file + file + ".png",
                                drawBoxPiece(box.kind, static_cast<BoxPiece>(piece))});
        }

    const struct {
        const char* name;
        const char* file;
        ControlPart part;
    } controls[] = {{"SL_Track", "slider_track.png", SLIDER_TRACK},
                    {"SL_Knob", "slider_knob.png", SLIDER_KNOB},
                    {"SL_KnobMark", "slider_knob_mark.png", SLIDER_KNOB_MARKED},
                    {"SL_Left", "slider_left.png", SLIDER_LEFT},
                    {"SL_LeftMark", "slider_left_mark.png", SLIDER_LEFT_MARKED},
                    {"SL_Right", "slider_right.png", SLIDER_RIGHT},
                    {"SL_RightMark", "slider_right_mark.png", SLIDER_RIGHT_MARKED},
                    {"SB_Track", "scroll_track.png", SCROLL_TRACK},
                    {"SB_Thumb", "scroll_thumb.png", SCROLL_THUMB},
                    {"SB_ThumbMark", "scroll_thumb_mark.png", SCROLL_THUMB_MARKED},
                    {"SB_Up", "scroll_up.png", SCROLL_UP},
                    {"SB_UpMark", "scroll_up_mark.png", SCROLL_UP_MARKED},
                    {"SB_Down", "scroll_down.png", SCROLL_DOWN},
                    {"SB_DownMark", "scroll_down_mark.png", SCROLL_DOWN_MARKED}};
    for (const auto& control : controls)
        textures.push_back({control.name, control.file, drawControlPart(control.part)});
    textures.push_back({"TUT_Arrow", "tutorial_arrow.png", drawTutorialArrow()});
}

// The table screen's pictures: its two bars, the icon buttons' four states ("ICON_"), the
// glyphs on them ("GLYPH_"), the hint button's three pictures ("TIPP_") and the medal star.
void addGameTextures(std::vector<ThemeTexture>& textures)
{
    textures.push_back({"HUD_BarTop", "hud_bar_top.png", drawHudBar(HUD_BAR_TOP)});
    textures.push_back({"HUD_BarBottom", "hud_bar_bottom.png", drawHudBar(HUD_BAR_BOTTOM)});
    const struct {
        const char* name;
        const char* file;
        ButtonState state;
    } icons[] = {{"ICON_Normal", "icon_normal.png", BUTTON_NORMAL},
                 {"ICON_Mark", "icon_mark.png", BUTTON_MARKED},
                 {"ICON_Press", "icon_press.png", BUTTON_PRESSED},
                 {"ICON_Disabled", "icon_disabled.png", BUTTON_DISABLED}};
    for (const auto& icon : icons)
        textures.push_back({icon.name, icon.file, drawIconButton(icon.state)});
    const struct {
        const char* name;
        const char* file;
        Glyph glyph;
    } glyphs[] = {{"GLYPH_UndoStart", "glyph_undo_start.png", GLYPH_UNDO_START},
                  {"GLYPH_Undo", "glyph_undo.png", GLYPH_UNDO},
                  {"GLYPH_Redo", "glyph_redo.png", GLYPH_REDO},
                  {"GLYPH_RedoEnd", "glyph_redo_end.png", GLYPH_REDO_END},
                  {"GLYPH_Shuffle", "glyph_shuffle.png", GLYPH_SHUFFLE},
                  {"GLYPH_Save", "glyph_save.png", GLYPH_SAVE},
                  {"GLYPH_Load", "glyph_load.png", GLYPH_LOAD},
                  {"GLYPH_Info", "glyph_info.png", GLYPH_INFO},
                  {"GLYPH_Menu", "glyph_menu.png", GLYPH_MENU},
                  {"GLYPH_Help", "glyph_help.png", GLYPH_HELP},
                  {"GLYPH_Statistics", "glyph_statistics.png", GLYPH_STATISTICS}};
    for (const auto& glyph : glyphs)
        textures.push_back({glyph.name, glyph.file, drawGlyph(glyph.glyph)});
    textures.push_back({"TIPP_Empty", "tipp_empty.png", drawHintButton(HINT_EMPTY)});
    textures.push_back({"TIPP_Full", "tipp_full.png", drawHintButton(HINT_FULL)});
    textures.push_back({"TIPP_FullMark", "tipp_full_mark.png", drawHintButton(HINT_FULL_MARKED)});
    textures.push_back({"HUD_Medal", "hud_medal.png", drawMedalStar()});
    // The campaign display: the gods' medallions, the star gauge, the level's medal;
    // the shop's glyph.
    const char* const godStates[3][2] = {{"Empty", "empty"}, {"Full", "full"}, {"FullMark", "full_mark"}};
    for (int god = 0; god < 4; ++god)
        for (int state = 0; state < 3; ++state)
            textures.push_back({"GOD_" + std::string(godStates[state][0]) + "_" + std::to_string(god),
                                "god_" + std::string(godStates[state][1]) + "_" + std::to_string(god) + ".png",
                                drawGodMedallion(god, static_cast<GodState>(state))});
    textures.push_back({"HUD_GaugeBack", "gauge_back.png", drawStarGauge(GAUGE_BACK)});
    textures.push_back({"HUD_GaugeFill", "gauge_fill.png", drawStarGauge(GAUGE_FILL)});
    textures.push_back({"HUD_GaugeBest", "gauge_best.png", drawStarGauge(GAUGE_BEST)});
    textures.push_back({"HUD_BigMedal", "big_medal.png", drawBigMedal()});
    textures.push_back({"GLYPH_Shop", "glyph_shop.png", drawGlyph(GLYPH_SHOP)});
}

// One texture list the tool writes: its file below the output folder ("GUI/Theme.tex"), the
// folder of its pictures there ("GUI/Theme"), its comment and its textures.
struct TextureListFile {
    std::string file;
    std::string pictureFolder;
    std::string comment;
    std::vector<ThemeTexture> textures;
};

// An output path in the engine's spelling: "GUI/Theme" gives "data\GUI\Theme".
std::string engineName(const std::string& path)
{
    std::string name = "data\\" + path;
    for (char& letter : name)
        if (letter == '/')
            letter = '\\';
    return name;
}

// The texture list naming every picture, in the form the texture manager reads.
std::string textureList(const TextureListFile& list)
{
    std::string text;
    text += "<!-- " + list.comment + " Made by tools/guiart; edit the tool, not this file. -->\n";
    text += "<TEXTURES>\n";
    for (const ThemeTexture& texture : list.textures) {
        text += "\t<TEXTUR2D NAME=\"" + texture.name + "\">\n";
        text += "\t\t<FILE FILENAME=\"" + engineName(list.pictureFolder + "/" + texture.file) + "\"/>\n";
        text += "\t</TEXTUR2D>\n";
    }
    text += "</TEXTURES>\n";
    return text;
}

bool writeList(const TextureListFile& list, const std::string& outFolder)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(outFolder) / list.pictureFolder;
    std::error_code code;
    fs::create_directories(folder, code);
    bool ok = !code;
    for (const ThemeTexture& texture : list.textures) {
        const std::string png = (folder / texture.file).string();
        if (!ok || cairo_surface_write_to_png(texture.picture, png.c_str()) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "guiart: cannot write %s\n", png.c_str());
            ok = false;
        }
    }
    const std::string path = (fs::path(outFolder) / list.file).string();
    if (ok && !Cardart::writeUtf16File(path, textureList(list))) {
        std::fprintf(stderr, "guiart: cannot write %s\n", path.c_str());
        ok = false;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: guiart <output folder>\n");
        return 2;
    }
    bool ok = true;
    {
        Cardart::Fonts fonts(CARDART_FONT_DIR);
        if (!fonts.face("DejaVuSerif-Bold.ttf") || !fonts.face("DejaVuSerif.ttf"))
            return 1;
        std::vector<TextureListFile> lists;
        lists.push_back({"GUI/Theme.tex", "GUI/Theme", "The GUI theme's textures.",
                         {
                             {"LS_TitlePicture", "title.png", drawTitlePicture(fonts)},
                             {"R_LEFT", "band_left.png", drawBand(BAND_LEFT)},
                             {"R_RIGHT", "band_right.png", drawBand(BAND_RIGHT)},
                             {"R_TOP", "band_top.png", drawBand(BAND_TOP)},
                             {"R_BOTTOM", "band_bottom.png", drawBand(BAND_BOTTOM)},
                             {"PB_Back", "progress_back.png", drawProgressBack()},
                             {"PB_Fill", "progress_fill.png", drawProgressFill()},
                             {"Co_White", "white.png", drawWhite()},
                         }});
        addWidgetTextures(lists.back().textures);
        addGameTextures(lists.back().textures);
        lists.push_back({"textures/publisher.tex", "textures", "The publisher card shown before loading.",
                         {{"PUBLISHER_SPLASH", "publisher.png", drawPublisherSplash(fonts)}}});
        lists.push_back({"menu/rects.tex", "menu", "The framed boxes' piece sets (nine 30-pixel pieces a set).",
                         {{"RECTS", "rects.png", drawBoxSets()}}});
        lists.push_back({"menu/dot.tex", "menu", "A round dot.", {{"DOT", "dot.png", drawDot()}}});
        for (const TextureListFile& list : lists) {
            ok = ok && writeList(list, argv[1]);
            for (const ThemeTexture& texture : list.textures)
                cairo_surface_destroy(texture.picture);
        }
    }
    return ok ? 0 : 1;
}
