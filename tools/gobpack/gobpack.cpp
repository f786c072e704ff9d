// gobpack: the packer for the engine's ".gob" data archives.
//
//   gobpack pack [--prefix NAME] [--exclude PATH]... [--add FOLDER]... <folder> <archive>
//   gobpack list <archive>
//   gobpack extract <archive> <name> <outfile>
//
// "pack" stores every file below the folder under its relative path (lower-cased, with
// backslashes, in byte order of the names; "--prefix data" puts "data\" in front, as the
// game's data names are written). "--exclude" skips a relative path such as CMakeLists.txt, or a whole folder.
// "--add" packs a further folder the same way, under the same prefix and excludes, into the
// same archive (the build adds its generated card sets and backgrounds to data/); a name
// found in two folders is refused.
// "list" prints offset, size and name of every entry the engine would see; "extract" writes
// one file's bytes. The build runs "pack" over data/ to make the game's archive.

#include "engine/core/File.h"
#include "engine/core/GOBFile.h"
#include "engine/core/GOBWriter.h"
#include "engine/core/Text.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: gobpack pack [--prefix NAME] [--exclude PATH]... [--add FOLDER]... <folder> <archive>\n"
                 "       gobpack list <archive>\n"
                 "       gobpack extract <archive> <name> <outfile>\n");
    return 2;
}

int pack(const std::vector<std::string>& args)
{
    std::wstring prefix;
    std::vector<std::string> excludes;
    std::vector<std::string> added;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "--prefix" || args[i] == "--exclude" || args[i] == "--add") && i + 1 < args.size()) {
            if (args[i] == "--prefix")
                prefix = fromUtf8(args[++i]);
            else if (args[i] == "--exclude")
                excludes.push_back(args[++i]);
            else
                added.push_back(args[++i]);
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2)
        return usage();

    GOBWriter writer;
    std::string error;
    bool ok = writer.addFolder(positional[0], prefix, excludes, error);
    for (size_t i = 0; ok && i < added.size(); ++i)
        ok = writer.addFolder(added[i], prefix, excludes, error);
    if (!ok || !writer.write(positional[1], error)) {
        std::fprintf(stderr, "gobpack: %s\n", error.c_str());
        return 1;
    }
    std::printf("gobpack: packed %zu files into %s\n", writer.size(), positional[1].c_str());
    return 0;
}

// Mounts the archive at the OS path; false, with a message, when it is no archive.
bool mount(GOBFile& archive, const std::string& path)
{
    if (archive.open(fromUtf8(path)))
        return true;
    std::fprintf(stderr, "gobpack: %s is no readable archive\n", path.c_str());
    return false;
}

int list(const std::string& path)
{
    GOBFile archive(L"GOBPACK", 0);
    if (!mount(archive, path))
        return 1;
    for (const GOBFile::Entry& entry : archive.getEntries())
        std::printf("%10u %10u %s\n", unsigned(entry.offset), unsigned(entry.size),
                    toUtf8(toWide(entry.name)).c_str());
    return 0;
}

int extract(const std::string& path, const std::string& name, const std::string& outPath)
{
    GOBFile archive(L"GOBPACK", 0);
    if (!mount(archive, path))
        return 1;
    GOBOrder order(L"GOBPACK");
    order.getEntries().assign(1, &archive);
    File file(L"GOBPACK_FILE");
    unsigned char* data = nullptr;
    unsigned size = 0;
    if (!file.open(fromUtf8(name), order) || !file.readAll(data, size)) {
        std::fprintf(stderr, "gobpack: %s holds no file %s\n", path.c_str(), name.c_str());
        return 1;
    }
    std::FILE* out = std::fopen(outPath.c_str(), "wb");
    bool written = out && std::fwrite(data, 1, size, out) == size;
    if (out && std::fclose(out) != 0)
        written = false;
    delete[] data;
    if (!written) {
        std::fprintf(stderr, "gobpack: cannot write %s\n", outPath.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return usage();
    std::string command = args[0];
    args.erase(args.begin());
    if (command == "pack")
        return pack(args);
    if (command == "list" && args.size() == 1)
        return list(args[0]);
    if (command == "extract" && args.size() == 3)
        return extract(args[0], args[1], args[2]);
    return usage();
}
