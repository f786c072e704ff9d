// achievementart: draws the medal pictures of every achievement the achievement file defines,
// and the animation file that cuts them into the animations the achievement popup and the
// achievements page show.
//
//   achievementart <achievement file> <output folder>
//
// For each ACHIVEMENT of the file (data/achivement.acv), by its NAME, the output folder's
// "Achievements/" receives the sheet "<NAME>.png" (MedalPictures.h), and
// "Achievements/achievements.ani" cuts it into four animations: "NIX_<NAME>" (the medal not yet
// earned, a still picture), "BRONZE_<NAME>", "SILBER_<NAME>" and "GOLD_<NAME>" (the medal, with
// a gleam crossing it now and then). "Achievements/popup.tex" lists the halo behind the popup's
// medal ("ACH_HALO"), "Achievements/page.tex" the achievements page's trophy, empty and in gold
// ("ACH_CUP_EMPTY", "ACH_CUP_FULL"). The build packs the folder into the game's archive under
// "data\", where data\GUI\Achievements.gui and AchievementsPage.gui load them. A NAME that a
// file name or an animation name cannot carry is reported with its line and left without
// pictures; an unreadable achievement file fails the run. Every run writes the same bytes.

#include "MedalPictures.h"

#include "CardSet.h"
#include "engine/core/File.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace Achievementart;

// The frames of a shining medal: the gleam crosses once, then the medal rests for about two
// seconds (ANIMATION_SPEED frames a second) before it crosses again.
constexpr int ANIMATION_SPEED = 12;
constexpr int REST_FRAMES = 22;

// True when the name may become a file and an animation name as it stands.
bool plainName(const std::string& name)
{
    if (name.empty())
        return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

// The achievements' names in file order, each once; false when the file cannot be read.
bool readNames(const std::string& file, std::vector<std::string>& names)
{
    Lanthorn::XMLNode root;
    if (!Lanthorn::readXML(root, Lanthorn::fromOsPath(file), 0)) {
        std::fprintf(stderr, "achievementart: cannot read %s\n", file.c_str());
        return false;
    }
    std::set<std::string> seen;
    for (Lanthorn::XMLNode* child : root.children()) {
        if (child->getName() != L"ACHIVEMENT")
            continue;
        const Lanthorn::XMLAttribute* attribute = child->getAttribute(L"NAME");
        const std::string name = attribute ? Lanthorn::toUtf8(attribute->getValue()) : std::string();
        if (!plainName(name)) {
            std::fprintf(stderr, "achievementart: %s:%d: achievement \"%s\" gets no pictures (its NAME must be "
                         "letters, digits, '_' or '-')\n", file.c_str(), child->getLine(), name.c_str());
            continue;
        }
        if (seen.insert(name).second)
            names.push_back(name);
    }
    return true;
}

// One ANIMATION_2D cutting `frames` frames from row `row` of the achievement's sheet.
std::string animation(const std::string& name, const std::string& texture, int row, int frames)
{
    const int top = row * FRAME;
    std::string text = "  <ANIMATION_2D NAME=\"" + name + "\"";
    if (frames > 1)
        text += " ANIMSPEED=\"" + std::to_string(ANIMATION_SPEED) + "\" PLAY=\"1\"";
    text += " DESIRED_SIZE=\"" + std::to_string(FRAME) + " " + std::to_string(FRAME) + "\">\n";
    text += "    <FRAMES TEXTUR=\"" + texture + "\"><FRAME_PARAMS ANZ_FRAMES=\"" + std::to_string(frames) +
            "\" SPALTEN=\"" + std::to_string(frames) + "\" RECT_START=\"0 " + std::to_string(top) + " " +
            std::to_string(FRAME) + " " + std::to_string(top + FRAME) + "\"/></FRAMES>\n";
    if (frames > 1)
        text += "    <ORDER> \"|0 - " + std::to_string(frames - 1) + "|\" \"|" + std::to_string(REST_FRAMES) +
                " x 0|\" </ORDER>\n";
    return text + "  </ANIMATION_2D>\n";
}

std::string animationFile(const std::vector<std::string>& names)
{
    std::string text = "<!-- The achievements' medal pictures, loaded by data\\GUI\\Achievements.gui. Made by "
                       "tools/achievementart from data/achivement.acv; edit the tool, not this file. -->\n"
                       "<ANIMATIONS>\n  <TEXTURES>\n";
    for (const std::string& name : names)
        text += "    <TEXTUR2D NAME=\"ACH_" + name + "\"><FILE FILENAME=\"data\\Achievements\\" + name +
                ".png\"/></TEXTUR2D>\n";
    text += "  </TEXTURES>\n";
    const char* kinds[MEDAL_KINDS] = {"NIX_", "BRONZE_", "SILBER_", "GOLD_"};
    for (const std::string& name : names)
        for (int kind = 0; kind < MEDAL_KINDS; ++kind)
            text += animation(kinds[kind] + name, "ACH_" + name, kind, kind == 0 ? 1 : SHINE_FRAMES);
    return text + "</ANIMATIONS>\n";
}

const char* const HALO_LIST = "<!-- The halo behind the achievement popup's medal, from which its sparkles rise. Made by "
                              "tools/achievementart; edit the tool, not this file. -->\n<TEXTURES>\n"
                              "\t<TEXTUR2D NAME=\"ACH_HALO\">\n\t\t<FILE FILENAME=\"data\\Achievements\\halo.png\"/>\n"
                              "\t</TEXTUR2D>\n</TEXTURES>\n";

const char* const PAGE_LIST = "<!-- The achievements page's cup, empty and in gold. Made by tools/achievementart; edit "
                              "the tool, not this file. -->\n<TEXTURES>\n"
                              "\t<TEXTUR2D NAME=\"ACH_CUP_EMPTY\">\n\t\t<FILE FILENAME=\"data\\Achievements\\cup_empty.png\"/>\n"
                              "\t</TEXTUR2D>\n"
                              "\t<TEXTUR2D NAME=\"ACH_CUP_FULL\">\n\t\t<FILE FILENAME=\"data\\Achievements\\cup_full.png\"/>\n"
                              "\t</TEXTUR2D>\n</TEXTURES>\n";

// Writes the picture as a PNG and destroys it; false, with a message, when it cannot be written.
bool writePicture(cairo_surface_t* picture, const std::filesystem::path& path)
{
    const bool ok = cairo_surface_write_to_png(picture, path.string().c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(picture);
    if (!ok)
        std::fprintf(stderr, "achievementart: cannot write %s\n", path.string().c_str());
    return ok;
}

// Writes the text as a UTF-16 file; false, with a message, when it cannot be written.
bool writeText(const std::string& text, const std::filesystem::path& path)
{
    if (Cardart::writeUtf16File(path.string(), text))
        return true;
    std::fprintf(stderr, "achievementart: cannot write %s\n", path.string().c_str());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: achievementart <achievement file> <output folder>\n");
        return 2;
    }
    std::vector<std::string> names;
    if (!readNames(argv[1], names))
        return 1;
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(argv[2]) / "Achievements";
    std::error_code code;
    fs::create_directories(folder, code);
    if (code) {
        std::fprintf(stderr, "achievementart: cannot create %s\n", folder.string().c_str());
        return 1;
    }
    Cardart::Fonts fonts(CARDART_FONT_DIR);
    if (!fonts.face("DejaVuSerif-Bold.ttf"))
        return 1;
    bool ok = true;
    for (const std::string& name : names)
        ok = ok && writePicture(drawMedalSheet(name, fonts), folder / (name + ".png"));
    ok = ok && writePicture(drawHalo(), folder / "halo.png");
    ok = ok && writeText(animationFile(names), folder / "achievements.ani");
    ok = ok && writeText(HALO_LIST, folder / "popup.tex");
    // The achievements page's cup.
    ok = ok && writePicture(drawEmptyCup(), folder / "cup_empty.png");
    ok = ok && writePicture(drawFullCup(), folder / "cup_full.png");
    ok = ok && writeText(PAGE_LIST, folder / "page.tex");
    return ok ? 0 : 1;
}
