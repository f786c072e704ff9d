#pragma once
// Helpers shared by the tests of the developer tools: running a tool as a command, reading
// the files a tool wrote, and a fixture that mounts the game's archive (build/quindle.gob)
// before the disk, as the game does, with textures suspended on load so that texture lists
// give their sizes without a graphics device.

#include "engine/core/File.h"
#include "engine/core/GOBFile.h"
#include "engine/core/Text.h"
#include "engine/graphics/TextureInitParams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace ToolTest {

// Where the data build has the tools write their pictures and lists.
inline const std::filesystem::path GENERATED = std::filesystem::path(QUINDLE_BINARY_DIR) / "generated-data";

// A text of ASCII characters as bytes, for file names and test messages.
inline std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// One 8-bit channel of a packed colour: 0 blue, 8 green, 16 red, 24 alpha.
inline int channel(std::uint32_t colour, int shift)
{
    return int((colour >> shift) & 0xFF);
}

// Runs the program with the arguments (each quoted), its output discarded; returns its exit
// status, -1 when it did not exit normally.
inline int runTool(const std::string& program, const std::vector<std::string>& args)
{
    std::string command = "'" + program + "'";
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    command += " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The bytes of a file on disk.
inline std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file below the folder by its relative path ("GUI/Theme.tex"), with its bytes.
inline std::map<std::string, std::string> filesBelow(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(folder).generic_string()] = readBytes(entry.path());
    return files;
}

// The bytes of the file found through the archive order; "<missing>" when there is none.
inline std::string readThrough(const std::wstring& name, Lanthorn::GOBOrder& order)
{
    Lanthorn::File file(L"PACKED");
    unsigned char* data = nullptr;
    unsigned size = 0;
    if (!file.open(name, order) || !file.readAll(data, size))
        return "<missing>";
    std::string bytes(reinterpret_cast<char*>(data), size);
    delete[] data;
    return bytes;
}

// A fixture with the game's archive mounted for each test.
class GameArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedSuspend = Lanthorn::TextureSystemSettings::get().suspendOnLoad;
        Lanthorn::TextureSystemSettings::get().suspendOnLoad = true;
        Lanthorn::GOBManager* archives = Lanthorn::GOBManager::getInstance();
        archives->reset();
        m_archive = new Lanthorn::GOBFile(L"GAME", Lanthorn::fromOsPath(QUINDLE_BINARY_DIR "/quindle.gob"), 0);
        ASSERT_TRUE(m_archive->isOpen()) << "the build packs build/quindle.gob before the tests";
        archives->addGOBFile(m_archive);
        archives->sortDefaultOrder(1);
    }
    void TearDown() override
    {
        Lanthorn::GOBManager::getInstance()->reset();
        Lanthorn::TextureSystemSettings::get().suspendOnLoad = m_savedSuspend;
    }

    // The bytes of a file in the archive; "<missing>" when it holds none of that name.
    std::string packed(const std::wstring& name)
    {
        Lanthorn::GOBOrder order(L"GAME");
        order.getEntries().assign(1, m_archive);
        return readThrough(name, order);
    }

    bool m_savedSuspend = false;
    Lanthorn::GOBFile* m_archive = nullptr;
};

} // namespace ToolTest
