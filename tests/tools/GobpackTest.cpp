// Tests of archive packing (GOBWriter, the heart of the gobpack tool): a packed folder
// mounts with the names the engine asks for and gives back every byte; names the format
// cannot hold are refused rather than packed under another name. The tool itself is run for
// its "--add" option, which packs further folders (the generated content) beside the first.

#include "engine/core/File.h"
#include "engine/core/GOBFile.h"
#include "engine/core/GOBWriter.h"

#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace Lanthorn;
namespace fs = std::filesystem;

namespace {

// Gives each test a scratch folder of its own, fills its "in" subfolder with small files, packs
// them to "out.gob" beside it, and checks the result by opening the archive again. Some tests call
// the writer in process, adding first and writing afterwards, while others start the packer as a
// separate process and look at its exit status and output. Contents are read back through a
// GOBOrder that points at the opened archive, so a check covers name lookup as well as the stored
// bytes. The fixture's folder path is the state shared by the helpers, and it is set before each
// test body and deleted after it.
class GobpackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        m_folder = fs::temp_directory_path() /
                   ("quindle-gobpack-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left; a folder that does
        // not exist is no error here.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder / "in");
    }
    void TearDown() override { fs::remove_all(m_folder); }

    void put(const std::string& relative, const std::string& bytes)
    {
        fs::path file = m_folder / "in" / relative;
        fs::create_directories(file.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before any packing starts.
        std::ofstream(file, std::ios::binary) << bytes;
    }

    std::string archivePath() const { return (m_folder / "out.gob").string(); }

    fs::path m_folder;
};

std::string read(const std::wstring& name, GOBOrder& order)
{
    return ToolTest::readThrough(name, order);
}

} // namespace

TEST_F(GobpackTest, APackedFolderMountsWithLowerCaseBackslashNames)
{
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once: three raw bytes plus "zero" make 7.
    std::string binary("\0\xFF\xFEzero", 7);
    put("GUI/Menus.MNU", "menus");
    put("gui/fonts/a.fnt", binary);
    put("Level/Klondike.dat", std::string(100000, 'k'));
    put("empty.txt", "");
    put("CMakeLists.txt", "not data");
    // The name is UTF-8 on disk, where the accented letter takes two bytes; the archive is
    // expected to hold it as the single byte E9.
    put("caf\xC3\xA9.txt", "cafe");
    put("Music/menu.ogg", "loose only");
    put("Musical.txt", "packed: only whole folder names are excluded");

    GOBWriter writer;
    std::string error;
    ASSERT_TRUE(writer.addFolder((m_folder / "in").string(), L"data", {"CMakeLists.txt", "Music"}, error))
        << error;
    ASSERT_TRUE(writer.write(archivePath(), error)) << error;
    EXPECT_FALSE(fs::exists(archivePath() + ".tmp"));

    GOBFile archive(L"PACKED", fromOsPath(archivePath()), 0);
    ASSERT_TRUE(archive.isOpen());
    std::vector<std::string> names;
    for (const GOBFile::Entry& entry : archive.getEntries())
        names.push_back(entry.name);
    // Comparing whole vectors checks the order of the entries too: they come out sorted by their
    // lower-cased names, not in the order the files were made.
    EXPECT_EQ(names, (std::vector<std::string>{"data\\caf\xE9.txt", "data\\empty.txt",
                                               "data\\gui\\fonts\\a.fnt", "data\\gui\\menus.mnu",
                                               "data\\level\\klondike.dat", "data\\musical.txt"}));

    GOBOrder order(L"PACKED");
    // The order holds a pointer to the archive, so the archive must outlive it; declaring the
    // archive first ensures that, as locals are destroyed in reverse.
    order.getEntries().assign(1, &archive);
    // The requests vary case and slash direction on purpose, since lookup must find the stored
    // lower-case backslash names either way.
    EXPECT_EQ(read(L"data\\GUI\\Menus.mnu", order), "menus");
    EXPECT_EQ(read(L"data/gui/fonts/a.fnt", order), binary);
    EXPECT_EQ(read(L"data\\level\\klondike.dat", order), std::string(100000, 'k'));
    EXPECT_EQ(read(L"data\\empty.txt", order), "");
    EXPECT_EQ(read(L"data\\caf\u00E9.txt", order), "cafe");
    EXPECT_EQ(read(L"data\\CMakeLists.txt", order), "<missing>");
}

TEST_F(GobpackTest, NamesTheFormatCannotHoldAreRefused)
{
    // The prefix "data\" is 5 characters, so 254 more give 259, the longest name accepted, and 255
    // give 260, which is refused. The last case passes its length of 3 so that the zero character
    // stays in the name.
    struct Case {
        std::wstring name;
        bool accepted;
        const char* why;
    } cases[] = {
        {L"data\\" + std::wstring(254, L'a'), true, "259 bytes"},
        {L"data\\" + std::wstring(255, L'a'), false, "260 bytes leave no room for the terminator"},
        {L"data\\\u65E5\u672C.txt", false, "no Windows-1252 form"},
        {L"data\\\u20AC.txt", true, "the euro sign is in Windows-1252"},
        {L"", false, "empty"},
        {std::wstring(L"a\0b", 3), false, "a zero character"},
    };
    for (const Case& c : cases) {
        // A new writer and error text for each case keep one name's outcome from affecting the
        // next.
        GOBWriter writer;
        std::string error;
        EXPECT_EQ(writer.addData(c.name, "x", error), c.accepted) << c.why;
        // An error text must be present exactly when the name is refused.
        EXPECT_EQ(error.empty(), c.accepted) << c.why << ": " << error;
    }
}

TEST_F(GobpackTest, NamesThatCollideAfterLowerCasingAreRefused)
{
    // This needs a file system that tells case apart; on one that does not, the second file would
    // replace the first and nothing would collide.
    put("Readme.txt", "1");
    put("README.TXT", "2");
    GOBWriter writer;
    std::string error;
    EXPECT_FALSE(writer.addFolder((m_folder / "in").string(), L"", {}, error));
    EXPECT_NE(error.find("same name"), std::string::npos) << error;

    GOBWriter slashes;
    ASSERT_TRUE(slashes.addData(L"a/b", "1", error));
    // The name holds two backslashes in a row, so it matches "a/b" only once slashes are unified,
    // repeats merged and letters lower-cased.
    EXPECT_FALSE(slashes.addData(L"A\\\\B", "2", error));
}

TEST_F(GobpackTest, AnEmptyFolderGivesAnEmptyArchive)
{
    GOBWriter writer;
    std::string error;
    ASSERT_TRUE(writer.addFolder((m_folder / "in").string(), L"data", {}, error));
    ASSERT_TRUE(writer.write(archivePath(), error));
    EXPECT_EQ(fs::file_size(archivePath()), 8u);
    GOBFile archive(L"EMPTY", fromOsPath(archivePath()), 0);
    EXPECT_TRUE(archive.isOpen());
    EXPECT_TRUE(archive.getEntries().empty());

    // A folder that does not exist is an error, unlike the empty one above, and writing does not
    // create the archive's missing parent folder.
    EXPECT_FALSE(writer.addFolder((m_folder / "none").string(), L"", {}, error));
    EXPECT_FALSE(writer.write((m_folder / "none" / "x.gob").string(), error));
}

namespace {

// Runs the packer with the arguments and returns its exit status.
int runGobpack(const std::vector<std::string>& args)
{
    return ToolTest::runTool(QUINDLE_GOBPACK, args);
}

// Copies the names in stored order, so the result stays valid after the local archive is gone.
std::vector<std::string> entryNames(const std::string& archivePath)
{
    GOBFile archive(L"NAMES", fromOsPath(archivePath), 0);
    std::vector<std::string> names;
    for (const GOBFile::Entry& entry : archive.getEntries())
        names.push_back(entry.name);
    return names;
}

} // namespace

TEST_F(GobpackTest, AddedFoldersArePackedUnderTheSamePrefixAndExcludes)
{
    put("Sounds/click.wav", "click");
    put("CMakeLists.txt", "not data");
    const fs::path generated = m_folder / "generated";
    fs::create_directories(generated / "Cardsets" / "Classic");
    // Written directly because put() reaches only the "in" folder; the directories must exist
    // first, as opening a stream does not create them.
    std::ofstream(generated / "Cardsets" / "Classic.kset", std::ios::binary) << "set";
    std::ofstream(generated / "Cardsets" / "Classic" / "cards.png", std::ios::binary) << "atlas";
    std::ofstream(generated / "CMakeLists.txt", std::ios::binary) << "excluded in every folder";
    const fs::path more = m_folder / "more";
    fs::create_directories(more);
    std::ofstream(more / "felt.jpg", std::ios::binary) << "felt";

    ASSERT_EQ(runGobpack({"pack", "--prefix", "data", "--exclude", "CMakeLists.txt", "--add", generated.string(),
                          "--add", more.string(), (m_folder / "in").string(), archivePath()}),
              0);
    // The added folders' own names do not appear: their contents sit directly under the prefix.
    // "classic.kset" comes before "classic\cards.png" because a dot sorts below a backslash.
    EXPECT_EQ(entryNames(archivePath()),
              (std::vector<std::string>{"data\\cardsets\\classic.kset", "data\\cardsets\\classic\\cards.png",
                                        "data\\felt.jpg", "data\\sounds\\click.wav"}));
    GOBFile archive(L"ADDED", fromOsPath(archivePath()), 0);
    GOBOrder order(L"ADDED");
    order.getEntries().assign(1, &archive);
    EXPECT_EQ(read(L"data\\Cardsets\\Classic\\cards.png", order), "atlas");
    EXPECT_EQ(read(L"data\\Sounds\\click.wav", order), "click");
}

TEST_F(GobpackTest, ANameInTwoFoldersIsRefusedAndNoArchiveIsWritten)
{
    put("Cardsets/Classic.kset", "hand-made");
    const fs::path generated = m_folder / "generated";
    fs::create_directories(generated / "cardsets");
    // Differs from the first folder's file only in case, so the two names become equal once
    // packed.
    std::ofstream(generated / "cardsets" / "CLASSIC.KSET", std::ios::binary) << "generated";

    EXPECT_EQ(runGobpack({"pack", "--prefix", "data", "--add", generated.string(), (m_folder / "in").string(),
                          archivePath()}),
              1);
    // No archive existed before the run, so this shows that the failed run left none behind.
    EXPECT_FALSE(fs::exists(archivePath()));
    EXPECT_EQ(runGobpack({"pack", "--add", (m_folder / "missing").string(), (m_folder / "in").string(), archivePath()}),
              1);
    EXPECT_FALSE(fs::exists(archivePath()));
    // Status 2 marks a malformed command line, as opposed to 1 for packing that failed.
    EXPECT_EQ(runGobpack({"pack", (m_folder / "in").string(), archivePath(), "--add"}), 2) << "--add without a folder";
}
