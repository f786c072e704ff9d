// Tests of the generated sound content in data/ (made by tools/soundgen): the sound list
// reads with the engine's property reader and names every sound the table and the game
// screens play; every listed file is there and is a 16-bit PCM WAVE of bounded length that
// neither is silent nor clips; the music tracks are Ogg files of bounded size.

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "tests/tools/ToolTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace Lanthorn;
namespace fs = std::filesystem;

namespace {

const fs::path DATA = fs::path(QUINDLE_SOURCE_DIR) / "data";

std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t le(const std::string& bytes, size_t at, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// The disk path of a data name such as "data\Sounds\move_1.wav".
fs::path diskPath(const std::wstring& name)
{
    std::string path;
    for (wchar_t c : name)
        path.push_back(c == L'\\' ? '/' : static_cast<char>(c));
    return fs::path(QUINDLE_SOURCE_DIR) / path;
}

using ToolTest::narrow;

// What a WAVE file holds, as far as the checks need it; `error` is empty when it is sound.
struct WaveFacts {
    std::string error;
    unsigned channels = 0;
    unsigned rate = 0;
    double seconds = 0;
    double peak = 0; // loudest sample, share of full scale
};

WaveFacts inspectWave(const std::string& bytes)
{
    WaveFacts facts;
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        facts.error = "not RIFF/WAVE";
        return facts;
    }
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        std::string id = bytes.substr(at, 4);
        uint32_t size = le(bytes, at + 4, 4);
        if (size > bytes.size() - at - 8) {
            facts.error = "chunk \"" + id + "\" runs past the end of the file";
            return facts;
        }
        if (id == "fmt ") {
            if (size < 16 || le(bytes, at + 8, 2) != 1 || le(bytes, at + 22, 2) != 16) {
                facts.error = "not 16-bit PCM";
                return facts;
            }
            facts.channels = le(bytes, at + 10, 2);
            facts.rate = le(bytes, at + 12, 4);
            if (le(bytes, at + 20, 2) != facts.channels * 2 ||
                le(bytes, at + 16, 4) != facts.rate * facts.channels * 2) {
                facts.error = "block align or byte rate does not match the format";
                return facts;
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat || facts.channels == 0) {
                facts.error = "data before a usable format";
                return facts;
            }
            facts.seconds = double(size) / (facts.channels * 2.0 * facts.rate);
            for (size_t i = 0; i + 1 < size; i += 2) {
                int16_t sample = static_cast<int16_t>(le(bytes, at + 8 + i, 2));
                facts.peak = std::max(facts.peak, std::abs(double(sample)) / 32768.0);
            }
            return facts;
        }
        at += 8 + size + (size & 1);
    }
    facts.error = "no data chunk";
    return facts;
}

// The sound list read the way the game reads it, as (element, NAME, FILENAME) triples.
struct ListEntry {
    std::wstring element;
    std::wstring name;
    std::wstring file;
};

std::vector<ListEntry> readSoundList()
{
    std::string bytes = readBytes(DATA / "Sounds" / "sounds.snd");
    std::wstring text(bytes.begin(), bytes.end()); // one byte per character
    XMLNode root;
    EXPECT_TRUE(readXML(root, text, 1));
    std::vector<ListEntry> entries;
    for (const XMLNode* child : root.children()) {
        XMLAttribute* name = child->getAttribute(L"NAME");
        XMLAttribute* file = child->getAttribute(L"FILENAME");
        EXPECT_TRUE(name && file) << "element " << narrow(child->getName()) << " lacks NAME or FILENAME";
        if (name && file)
            entries.push_back({child->getName(), name->getValue(), file->getValue()});
    }
    return entries;
}

TEST(SoundgenTest, SoundListNamesEverySoundTheGamePlays)
{
    std::set<std::wstring> listed;
    for (const ListEntry& entry : readSoundList())
        if (entry.element == L"SOUND")
            listed.insert(entry.name);

    std::vector<std::wstring> played = {
        // the game style's event sounds, under their keys and under the defaults of the keys
        // a style file may leave out
        L"ERROR_MOVE", L"MOVE_START", L"MOVE", L"WIN", L"END", L"UNDO", L"TIPP", L"MIX", L"TO_ZIEL",
        L"LOSE", L"BRONZE", L"SILBER", L"GOLD", L"PERFEKT", L"COMBO_START", L"COMBO_END", L"COMBO",
        L"BONI_SHUFFLE", L"BONI_MAKE_VISIBLE", L"BONI_REMOVE", L"EXTRACARD", L"WILDCARD_FOUND",
        L"JOKER_FOUND", L"KARTEN_FLY_START", L"UNLOCKED", L"UNKEYED", L"UNLOCK", L"UNKEY",
        // the game screens' fixed names
        L"KLICK", L"KLICK2", L"OverButton", L"COUNT_POINTS", L"BUY_JOKER", L"BUY_WILDCARDS",
        L"ACHIVEMENT_UNLOCKED", L"GOD_0_READY", L"GOD_1_READY", L"GOD_2_READY", L"GOD_3_READY"};
    for (const wchar_t* stem : {L"UNLOCKED", L"UNLOCK", L"UNKEYED", L"UNKEY"})
        for (int kind = 1; kind <= 4; ++kind)
            played.push_back(stem + std::to_wstring(kind));

    for (const std::wstring& name : played)
        EXPECT_TRUE(listed.count(name)) << narrow(name) << " is not in sounds.snd";
}

TEST(SoundgenTest, EveryListedSoundIsAShortCleanPcmWave)
{
    std::set<fs::path> listedFiles;
    for (const ListEntry& entry : readSoundList()) {
        if (entry.element != L"SOUND")
            continue;
        SCOPED_TRACE(narrow(entry.name) + " -> " + narrow(entry.file));
        ASSERT_EQ(entry.file.rfind(L"data\\Sounds\\", 0), 0u);
        fs::path path = diskPath(entry.file);
        listedFiles.insert(path.lexically_normal());
        ASSERT_TRUE(fs::is_regular_file(path));
        EXPECT_LE(fs::file_size(path), 110u * 1024u);

        WaveFacts facts = inspectWave(readBytes(path));
        ASSERT_EQ(facts.error, "");
        EXPECT_TRUE(facts.channels == 1 || facts.channels == 2);
        EXPECT_TRUE(facts.rate == 44100 || facts.rate == 48000);
        EXPECT_GT(facts.seconds, 0.02);
        EXPECT_LE(facts.seconds, 1.5);
        EXPECT_GT(facts.peak, 0.1) << "(nearly) silent";
        EXPECT_LT(facts.peak, 0.98) << "clips";
    }
    // No stray wave files that no name plays.
    for (const fs::directory_entry& file : fs::directory_iterator(DATA / "Sounds")) {
        if (file.path().extension() == ".wav") {
            EXPECT_TRUE(listedFiles.count(file.path().lexically_normal()))
                << file.path().filename() << " is not listed";
        }
    }
}

TEST(SoundgenTest, MusicTracksAreOggFilesOfBoundedSize)
{
    std::map<std::wstring, int> tracks;
    for (const ListEntry& entry : readSoundList()) {
        if (entry.element != L"MUSIC")
            continue;
        SCOPED_TRACE(narrow(entry.name) + " -> " + narrow(entry.file));
        ++tracks[entry.name];
        fs::path path = diskPath(entry.file);
        ASSERT_TRUE(fs::is_regular_file(path));
        EXPECT_LE(fs::file_size(path), 1536u * 1024u);
        EXPECT_EQ(readBytes(path).substr(0, 4), "OggS");
    }
    EXPECT_EQ(tracks[L"MENU"], 1);
    EXPECT_EQ(tracks[L"INGAME"], 1);

    uintmax_t total = 0;
    for (const char* folder : {"Sounds", "Music"})
        for (const fs::directory_entry& file : fs::directory_iterator(DATA / folder))
            total += file.file_size();
    EXPECT_LE(total, 5u * 1024u * 1024u);
}

} // namespace
