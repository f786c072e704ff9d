// Speed of the property-file reader and writer on a generated 10 MB file, beside three
// yardsticks: a bare scan of the same bytes (the ceiling of any reader), a deep copy of the
// tree (what its objects cost) and pugixml parsing the same tree written as ordinary XML.
// BM_ReadAgainstPugixml reads with both in turn and reports their times and the ratio.
//
// Freed memory stays in the process here (see keepFreedMemory): otherwise the C library
// hands large freed blocks back to the system and each iteration pays the kernel for fresh
// zeroed pages, which costs more than the reading itself on a virtual machine, and which
// reader pays depends on where the library happens to place its blocks.
//
// [SECTION] The generated file
// [SECTION] Reading
// [SECTION] Writing
// [SECTION] Yardsticks

#include "engine/core/XMLFile.h"

#include "engine/core/Text.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace Lanthorn;

namespace {

// [SECTION] The generated file

// A tree shaped like the game's data and save files: many items, each with a few
// attributes, bare values and a small child, about 10 MB as an 8-bit text.
XMLNode makeTree()
{
    XMLNode root(L"CATALOGUE");
    root.addAttribute(new XMLAttribute(L"VERSION", 3));
    for (int i = 0; i < 52000; ++i) {
        XMLNode* item = new XMLNode(L"ITEM");
        item->addAttribute(new XMLAttribute(L"ID", i));
        item->addAttribute(new XMLAttribute(L"NAME", L"Item number " + std::to_wstring(i) + L" of the catalogue"));
        item->addAttribute(new XMLAttribute(L"SCALE", 0.5f + float(i % 7)));
        item->addAttribute(new XMLAttribute(L"FLAGS", L"1 2 3 5 8"));
        item->addProperty(new XMLProperty(L"first bare value"));
        item->addProperty(new XMLProperty(L"R&D | \"quoted\""));
        XMLNode* position = new XMLNode(L"POSITION");
        position->addAttribute(new XMLAttribute(L"X", float(i) * 0.25f));
        position->addAttribute(new XMLAttribute(L"Y", float(i % 100)));
        position->addAttribute(new XMLAttribute(L"Z", -1.5f));
        item->addChild(position);
        root.addChild(item);
    }
    return root;
}

// The same tree as ordinary XML (UTF-8) for pugixml: bare values become <V> elements.
void appendXml(std::string& out, const XMLNode& node, int depth)
{
    out.append(size_t(depth), '\t');
    out += '<' + toUtf8(node.getName());
    for (const XMLAttribute* attribute : node.attributes()) {
        std::string value = toUtf8(attribute->getValue());
        out += ' ' + toUtf8(attribute->getName()) + "=\"" + value + '"';
    }
    out += ">\n";
    for (const XMLProperty* property : node.properties()) {
        std::string value;
        for (char c : toUtf8(property->getValue()))
            value += c == '&' ? std::string("&amp;") : c == '<' ? std::string("&lt;") : std::string(1, c);
        out.append(size_t(depth) + 1, '\t');
        out += "<V>" + value + "</V>\n";
    }
    for (const XMLNode* child : node.children())
        appendXml(out, *child, depth + 1);
    out.append(size_t(depth), '\t');
    out += "</" + toUtf8(node.getName()) + ">\n";
}

// Keeps freed memory in the process for the next iteration: every block comes from the
// heap, none from a mapping of its own, and the heap is never trimmed.
void keepFreedMemory()
{
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

// Everything the benchmarks read, made once.
struct Inputs {
    XMLNode tree;
    std::string utf16Bytes;  // the file as the writer writes it
    std::string latin1Bytes; // the same text, one byte per character
    std::wstring utf16Text;  // the texts as the file layer hands them over
    std::wstring latin1Text;
    std::string xml; // ordinary XML for pugixml
    std::filesystem::path folder;

    Inputs() : tree(makeTree())
    {
        keepFreedMemory();
        utf16Bytes = formatXML(tree);
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(utf16Bytes.data());
        utf16Text = decodeUtf16Le(bytes, utf16Bytes.size());
        for (size_t i = 1; i < utf16Text.size(); ++i)
            latin1Bytes += char(utf16Text[i]);
        latin1Text = latin1ToWide(reinterpret_cast<const unsigned char*>(latin1Bytes.data()), latin1Bytes.size());
        appendXml(xml, tree, 0);

        folder = std::filesystem::temp_directory_path() / ("bench_property_file-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "utf16.txt", std::ios::binary) << utf16Bytes;
        std::ofstream(folder / "latin1.txt", std::ios::binary) << latin1Bytes;
    }
    ~Inputs() { std::filesystem::remove_all(folder); }

    std::wstring path(const char* name) const { return fromUtf8((folder / name).string()); }
};

const Inputs& inputs()
{
    static Inputs made;
    return made;
}

// [SECTION] Reading

// readXML on text already decoded (kind 1): tokeniser, tree builder, values.
void BM_ReadText8Bit(benchmark::State& state)
{
    const Inputs& in = inputs();
    for (auto _ : state) {
        XMLNode root;
        benchmark::DoNotOptimize(readXML(root, in.latin1Text, 1));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.latin1Bytes.size()));
}
BENCHMARK(BM_ReadText8Bit)->Unit(benchmark::kMillisecond);

void BM_ReadTextUtf16(benchmark::State& state)
{
    const Inputs& in = inputs();
    for (auto _ : state) {
        XMLNode root;
        benchmark::DoNotOptimize(readXML(root, in.utf16Text, 1));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.utf16Bytes.size()));
}
BENCHMARK(BM_ReadTextUtf16)->Unit(benchmark::kMillisecond);

// The reader without the tree's destruction (which the benchmarks above include).
void BM_ReadText8BitWithoutFreeing(benchmark::State& state)
{
    const Inputs& in = inputs();
    for (auto _ : state) {
        XMLNode* root = new XMLNode();
        benchmark::DoNotOptimize(readXML(*root, in.latin1Text, 1));
        state.PauseTiming();
        delete root;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.latin1Bytes.size()));
}
BENCHMARK(BM_ReadText8BitWithoutFreeing)->Unit(benchmark::kMillisecond);

// The tokeniser alone (declarations and comments removed, tokens made), without the tree.
void BM_Tokenize8Bit(benchmark::State& state)
{
    const Inputs& in = inputs();
    for (auto _ : state)
        benchmark::DoNotOptimize(tokenizeXML(in.latin1Text).size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.latin1Bytes.size()));
}
BENCHMARK(BM_Tokenize8Bit)->Unit(benchmark::kMillisecond);

// The decoding the file layer does before the reader sees the text.
void BM_Decode8Bit(benchmark::State& state)
{
    const Inputs& in = inputs();
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeFileText(reinterpret_cast<const unsigned char*>(in.latin1Bytes.data()), in.latin1Bytes.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.latin1Bytes.size()));
}
BENCHMARK(BM_Decode8Bit)->Unit(benchmark::kMillisecond);

void BM_DecodeUtf16(benchmark::State& state)
{
    const Inputs& in = inputs();
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeFileText(reinterpret_cast<const unsigned char*>(in.utf16Bytes.data()), in.utf16Bytes.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.utf16Bytes.size()));
}
BENCHMARK(BM_DecodeUtf16)->Unit(benchmark::kMillisecond);

// readXML from a file (kind 0): the file layer's open, read and decode, then the reader.
void BM_ReadFile8Bit(benchmark::State& state)
{
    const Inputs& in = inputs();
    const std::wstring path = in.path("latin1.txt");
    for (auto _ : state) {
        XMLNode root;
        benchmark::DoNotOptimize(readXML(root, path, 0));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.latin1Bytes.size()));
}
BENCHMARK(BM_ReadFile8Bit)->Unit(benchmark::kMillisecond);

void BM_ReadFileUtf16(benchmark::State& state)
{
    const Inputs& in = inputs();
    const std::wstring path = in.path("utf16.txt");
    for (auto _ : state) {
        XMLNode root;
        benchmark::DoNotOptimize(readXML(root, path, 0));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.utf16Bytes.size()));
}
BENCHMARK(BM_ReadFileUtf16)->Unit(benchmark::kMillisecond);

// The CPU time of this thread in milliseconds: steadier than the wall clock on a shared machine.
double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

// readXML on the 8-bit text and the tree's destruction, then pugixml on the same tree
// written as XML and its document's destruction, in turn in every iteration, so both meet
// the same load. Counters: the mean CPU time of each in ms and "ratio", ours over pugixml.
void BM_ReadAgainstPugixml(benchmark::State& state)
{
    const Inputs& in = inputs();
    double ours = 0;
    double pugixml = 0;
    for (auto _ : state) {
        double start = threadMilliseconds();
        {
            XMLNode root;
            benchmark::DoNotOptimize(readXML(root, in.latin1Text, 1));
        }
        double middle = threadMilliseconds();
        {
            pugi::xml_document document;
            benchmark::DoNotOptimize(document.load_buffer(in.xml.data(), in.xml.size()));
        }
        double end = threadMilliseconds();
        ours += middle - start;
        pugixml += end - middle;
    }
    const double iterations = double(state.iterations());
    state.counters["read_and_free_ms"] = ours / iterations;
    state.counters["pugixml_ms"] = pugixml / iterations;
    state.counters["ratio"] = pugixml > 0 ? ours / pugixml : 0;
}
BENCHMARK(BM_ReadAgainstPugixml)->Unit(benchmark::kMillisecond);

// [SECTION] Writing

// The writer's layout and escaping into memory.
void BM_FormatUtf16(benchmark::State& state)
{
    const Inputs& in = inputs();
    for (auto _ : state)
        benchmark::DoNotOptimize(formatXML(in.tree).size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.utf16Bytes.size()));
}
BENCHMARK(BM_FormatUtf16)->Unit(benchmark::kMillisecond);

// writeXML to a file: the layout plus the atomic save (temporary file, fsync, backup, rename).
void BM_WriteFile(benchmark::State& state)
{
    const Inputs& in = inputs();
    XMLNode tree = in.tree;
    const std::wstring path = in.path("written.txt");
    for (auto _ : state)
        benchmark::DoNotOptimize(writeXML(tree, path, true));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.utf16Bytes.size()));
}
BENCHMARK(BM_WriteFile)->Unit(benchmark::kMillisecond);

// [SECTION] Yardsticks

// Counting "<" in the 8-bit bytes with memchr: about the fastest any reader can look at them.
void BM_ScanBytes(benchmark::State& state)
{
    const Inputs& in = inputs();
    for (auto _ : state) {
        size_t count = 0;
        const char* at = in.latin1Bytes.data();
        const char* end = at + in.latin1Bytes.size();
        while ((at = static_cast<const char*>(std::memchr(at, '<', size_t(end - at)))) != nullptr) {
            ++count;
            ++at;
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.latin1Bytes.size()));
}
BENCHMARK(BM_ScanBytes)->Unit(benchmark::kMillisecond);

// A deep copy of the same tree, destroyed again: what the tree's objects and texts cost
// without any reading, the floor for any reader that builds this tree.
void BM_CopyTree(benchmark::State& state)
{
    const Inputs& in = inputs();
    for (auto _ : state) {
        XMLNode copy(in.tree);
        benchmark::DoNotOptimize(copy.getChildCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.latin1Bytes.size()));
}
BENCHMARK(BM_CopyTree)->Unit(benchmark::kMillisecond);

// Copies of one texture's description, as every texture keeps one to load itself again: the
// heap each copy holds (texture lists hold hundreds of them).
void BM_CopyTextureDescription(benchmark::State& state)
{
    XMLNode description;
    readXML(description,
            L"<TEXTUR2D NAME=\"KARTE_HERZ_10\" L=\"1078\" T=\"0\" W=\"98\" H=\"140\">"
            L"<FILE FILENAME=\"data\\Cardsets\\Classic\\cards.png\"/></TEXTUR2D>",
            1);
    constexpr int COPIES = 256;
    double heldBytes = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        std::vector<std::unique_ptr<XMLNode>> copies;
        copies.reserve(COPIES);
        for (int i = 0; i < COPIES; ++i)
            copies.push_back(std::make_unique<XMLNode>(description));
        heldBytes = double(mallinfo2().uordblks - before) / COPIES;
        benchmark::DoNotOptimize(copies.back()->getChildCount());
    }
    state.counters["heap_bytes_per_copy"] = heldBytes;
}
BENCHMARK(BM_CopyTextureDescription)->Unit(benchmark::kMicrosecond);

// pugixml building its DOM from the same tree written as XML (its buffer copied, as ours is).
void BM_PugixmlParse(benchmark::State& state)
{
    const Inputs& in = inputs();
    for (auto _ : state) {
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_buffer(in.xml.data(), in.xml.size()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.xml.size()));
}
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);

} // namespace
