// Fuzzes archive mounting: the input bytes are mounted as a ".gob" archive straight from
// memory, then every entry that survived the mount is looked up, opened and read, as a
// loader would. A mount must never read outside the bytes, and every file it offers must
// read back completely with the size its entry gives.

#include "engine/core/File.h"
#include "engine/core/GOBFile.h"
#include "engine/core/Text.h"

#include <cstdint>
#include <cstdio>
#include <vector>

using namespace Lanthorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    std::vector<unsigned char> bytes(data, data + size);
    bytes.push_back(0); // fmemopen wants a buffer of at least one byte
    std::FILE* handle = ::fmemopen(bytes.data(), size ? size : 1, "rb");
    if (!handle)
        return 0;
    GOBFile archive(L"FUZZ", 0);
    archive.openHandle(handle, L"fuzz.gob");

    GOBOrder order(L"FUZZ");
    order.getEntries().assign(1, &archive);
    for (const GOBFile::Entry& entry : archive.getEntries()) {
        File file(L"FUZZ_FILE");
        if (!file.open(toWide(entry.name), order))
            continue; // a name with "/" or "\\" runs normalises to another name
        unsigned char* content = nullptr;
        unsigned length = 0;
        if (!file.readAll(content, length) || std::int64_t(length) != file.getEnd() - file.getBegin())
            __builtin_trap();
        delete[] content;
        file.readText();
    }
    std::vector<std::wstring> names;
    archive.listFiles(L"*a*", names);
    return 0;
}
