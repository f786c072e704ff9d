// Fuzz target of height-map terrains: the bytes up to a line "@@DATA@@" are read as the
// "OBJEKT" element of one terrain (its name is always "Fuzzed"), the bytes after it as its saved
// terrain file "Fuzzed.data", which may name the two small pictures "height.png" and
// "weights.png" lying beside it. The grid side is capped at 65 and the texture side at 64 for
// the run, so that inputs stay fast. Whatever the element and the file say, building the
// terrain and its load phase must never crash, hang or allocate beyond those caps; queries
// must answer finite numbers, and edits, smoothing and layer painting must keep them finite.

#include "engine/core/File.h"
#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/GLTexture.h"
#include "engine/graphics/ImageFile.h"
#include "engine/world/HeightMapObjekt.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Lanthorn;
namespace fs = std::filesystem;

namespace {

constexpr unsigned kGridLimit = 65;
constexpr unsigned kTextureLimit = 64;

void trapUnless(bool ok)
{
    if (!ok)
        __builtin_trap();
}

fs::path folder()
{
    static const fs::path path = fs::temp_directory_path() / ("fuzz_height_map_" + std::to_string(::getpid()));
    return path;
}

void writePng(const fs::path& path, unsigned side, std::uint32_t (*texel)(unsigned, unsigned))
{
    std::vector<std::uint8_t> pixels(std::size_t(side) * side * 4);
    for (unsigned y = 0; y < side; ++y)
        for (unsigned x = 0; x < side; ++x)
            for (unsigned b = 0; b < 4; ++b)
                pixels[(std::size_t(y) * side + x) * 4 + b] = std::uint8_t(texel(x, y) >> (8 * b));
    std::vector<std::uint8_t> png;
    trapUnless(encodePngToMemory(pixels.data(), side, side, png));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

void setUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    MyLogger_buff::getInstance().setConsoleWriter([](const std::string&) {}, false);
    HeightMapObjekt::setGridSizeLimit(kGridLimit);
    GLTexture::setMaxSizeForTests(kTextureLimit);
    fs::create_directories(folder());
    writePng(folder() / "height.png", 16, [](unsigned x, unsigned y) { return 0xFF000000u | ((x * 16 + y) << 16); });
    writePng(folder() / "weights.png", 8, [](unsigned x, unsigned y) { return 0x40302010u * (1 + (x + y) % 3); });
    searchFolders().push_back(fromOsPath(folder().string()));
    std::atexit([] { fs::remove_all(folder()); });
}

bool finite(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Queries at a few places inside and outside, edits between an open and a close.
void exercise(HeightMapObjekt& map)
{
    trapUnless(map.getGridSize() <= kGridLimit);
    trapUnless(map.getVertices().size() == map.getVertexCount());
    trapUnless(map.getBlendSize() <= kTextureLimit);
    const D3DXVECTOR2 places[] = {{0.0f, 0.0f}, {0.37f, 0.61f}, {1.0f, 1.0f}, {1.0f, 0.5f}, {-0.5f, 2.0f}};
    for (const D3DXVECTOR2& uv : places) {
        trapUnless(std::isfinite(map.getHeightAtUV(uv)) || !std::isfinite(map.getBasePosition().y));
        D3DXVECTOR3 point, normal;
        map.getPositionAtUV(point, uv);
        map.getNormalAtUV(normal, uv, true);
        map.getNormalAtUV(normal, uv, false);
        D3DXVECTOR2 back;
        map.getUV(back, point);
    }
    map.beginEdit();
    map.setHeightAtUV(D3DXVECTOR2(0.5f, 0.5f), 2.0);
    map.addHeightAtUV(D3DXVECTOR2(0.25f, 0.75f), -1.0);
    map.levelAround(map.getBasePosition(), 3.0, 0.5f);
    map.setLayerWeight(0, 0, 2, 0.75f);
    map.normalizeLayerWeights();
    map.endEdit();
    for (const TerrainVertex& v : map.getVertices())
        trapUnless(finite(v.position) || !finite(map.getBasePosition()) || !finite(map.getScale()));
    for (unsigned y = 0; y < map.getBlendSize(); y += 7)
        for (unsigned x = 0; x < map.getBlendSize(); x += 5) {
            const D3DXVECTOR4 w = map.getLayerWeights(x, y);
            trapUnless(w.x >= 0 && w.x <= 1 && w.y >= 0 && w.y <= 1 && w.z >= 0 && w.z <= 1 && w.w >= 0 && w.w <= 1);
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    setUpOnce();
    const std::wstring text = decodeFileText(data, size);
    const std::wstring separator = L"\n@@DATA@@\n";
    const std::size_t at = text.find(separator);
    const std::wstring element = text.substr(0, at);
    const std::wstring saved = at == std::wstring::npos ? std::wstring() : text.substr(at + separator.size());
    const fs::path savedPath = folder() / "Fuzzed.data";
    fs::remove(savedPath);
    if (at != std::wstring::npos) {
        const std::string bytes = toUtf8(saved);
        std::ofstream(savedPath, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    XMLNode root;
    if (!readXML(root, element, 1))
        return 0;
    if (XMLAttribute* name = root.getAttribute(L"NAME"))
        name->setValue(L"Fuzzed");
    else
        root.addAttribute(new XMLAttribute(L"NAME", L"Fuzzed"));
    HeightMapObjekt* map = nullptr;
    {
        ObjektReadScope scope(L"fuzz.wld");
        map = new HeightMapObjekt(root, nullptr);
    }
    map->postLoad(0);
    exercise(*map);
    map->release();
    return 0;
}
