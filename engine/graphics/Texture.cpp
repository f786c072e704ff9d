/*
 * Turns picture files and blank sizes into reference-counted device textures, lets their memory go
 * and builds them again from a remembered source. A load takes the file's bytes through
 * readImageSize, which settles the size, and createFromBytes, whose decoded pixels createFromImage
 * converts and swaps in. Suspending releases the device texture but keeps the source kind, name
 * and parameters, from which rebuildFromSource runs the load again. The shared
 * TextureSystemSettings supply the texture clock, the size overrides and the check signal behind
 * automatic suspension. Pictures may also be decoded early on worker threads, and the next load at
 * the same size picks them up.
 */
#include "engine/graphics/Texture.h"

#include "engine/core/File.h"
#include "engine/core/GOBFile.h"
#include "engine/core/Logger.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/D3DTypes.h"
#include "engine/graphics/StandingPicture.h"
#include "engine/graphics/TextureInitParams.h"
#include "platform/Clock.h"
#include "platform/Memory.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <cwchar>
#include <memory>

namespace Lanthorn {

namespace {


// The clock behind m_lastUse and checkAutoSuspend. Its value comes from the settings, so idle
// times are counted in whatever steps that field advances.
std::uint64_t textureClock()
{
    return TextureSystemSettings::get().textureClock;
}

} // namespace

// [SECTION] DeviceTexture2D

unsigned nextPowerOfTwo(unsigned value)
{
    // Starting at 1 makes 0 and 1 both give 1; an exact power comes back unchanged, so 8 gives 8
    // and 5 gives 8.
    unsigned p = 1;
    // The second condition stops at the top bit. Without it a value above 0x80000000 would shift p
    // out to 0 and the loop would not end; such a value gets 0x80000000.
    while (p < value && p < 0x80000000u)
        p <<= 1;
    return p;
}

// A result of 0 means the format has no whole number of bytes per texel here, as with the
// block-compressed DXTn formats. Callers test for it: createFromImage falls back to the picture's
// own format and writeArgbSlice refuses.
unsigned bytesPerPixel(D3DFORMAT format)
{
    // The cast to a plain number lets the bare value 64 stand as a case beside the enumerators.
    switch (unsigned(format)) {
    case D3DFMT_A8: case D3DFMT_L8:
        return 1;
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: case D3DFMT_A8L8: case D3DFMT_L16: case D3DFMT_R16F:
        return 2;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_A8B8G8R8: case D3DFMT_X8B8G8R8:
    case D3DFMT_G16R16: case D3DFMT_A2R10G10B10: case D3DFMT_A2B10G10R10: case 64: // V16U16
    case D3DFMT_G16R16F: case D3DFMT_R32F:
        return 4;
    case D3DFMT_A16B16G16R16: case D3DFMT_A16B16G16R16F: case D3DFMT_G32R32F:
        return 8;
    case D3DFMT_A32B32G32R32F:
        return 16;
    default:
        return 0;
    }
}

// Adds the automatic mip chain to a one-level texture that is neither a render target nor a depth
// stencil. Any other usage comes back as it was, including one that already carries the flag.
DWORD pictureUsage(DWORD usage, unsigned levels)
{
    if (levels != 1 || (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)))
        return usage;
    return usage | D3DUSAGE_AUTOGENMIPMAP;
}

DeviceTexture2D* DeviceTexture2D::create(unsigned width, unsigned height, unsigned levels, DWORD usage,
                                         D3DFORMAT format, D3DPOOL pool)
{
    return adopt(width, height, format, [&](std::string& error) {
        return GLTexture::create(width, height, levels, usage, format, pool, &error);
    });
}

DeviceTexture2D* DeviceTexture2D::createPicture(unsigned width, unsigned height, DWORD usage, D3DFORMAT format,
                                                D3DPOOL pool, const std::uint8_t* texels)
{
    return adopt(width, height, format, [&](std::string& error) {
        return GLTexture::createPicture(width, height, usage, format, pool, texels, &error);
    });
}

// The common path of create and createPicture. It checks the size before make runs and turns a
// failure into a null result; on success the caller owns the returned texture and gives it back
// with Release.
DeviceTexture2D* DeviceTexture2D::adopt(unsigned width, unsigned height, D3DFORMAT format,
                                        const std::function<std::unique_ptr<GLTexture>(std::string&)>& make)
{
    if (width == 0 || height == 0 || width > MAX_IMAGE_EDGE || height > MAX_IMAGE_EDGE)
        return nullptr;
    std::string error;
    std::unique_ptr<GLTexture> texture = make(error);
    if (!texture) {
        logMessage(LOG_KIND_WARNING, 100, L"texture of " + std::to_wstring(width) + L" x " + std::to_wstring(height) +
                                              L" in " + formatToName(format) + L" not created: " +
                                              std::wstring(error.begin(), error.end()));
        return nullptr;
    }
    auto* result = new DeviceTexture2D();
    result->m_texture = std::move(texture);
    return result;
}

DeviceBaseTexture::~DeviceBaseTexture() = default;

// Returns the references left. After a return of 0 the object has deleted itself, so the caller
// must not touch the pointer again.
unsigned DeviceBaseTexture::Release()
{
    if (--m_refCount == 0) {
        delete this;
        return 0;
    }
    return m_refCount;
}

HRESULT DeviceTexture2D::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    return m_texture->LockRect(level, locked, rect, flags);
}

HRESULT DeviceTexture2D::UnlockRect(UINT level)
{
    return m_texture->UnlockRect(level);
}

// [SECTION] TextureCreateParams

namespace {

// Names match exactly, in upper case; an unknown name counts as NONE.
DWORD filterFromName(const std::wstring& name)
{
    if (name == L"NONE") return 1;
    if (name == L"POINT") return 2;
    if (name == L"LINEAR") return 3;
    if (name == L"TRIANGLE") return 4;
    if (name == L"BOX") return 5;
    return 1;
}

// An unknown name falls back to the managed pool, which keeps the texture out of the device-loss
// handling in applyPoolRules.
D3DPOOL poolFromName(const std::wstring& name)
{
    if (name == L"DEFAULT") return D3DPOOL_DEFAULT;
    if (name == L"MANAGED") return D3DPOOL_MANAGED;
    if (name == L"SYSTEMMEM") return D3DPOOL_SYSTEMMEM;
    if (name == L"SCRATCH") return D3DPOOL_SCRATCH;
    return D3DPOOL_MANAGED;
}

// An unknown name gives 0, which adds no flag when read combines the results with OR.
DWORD usageFromName(const std::wstring& name)
{
    if (name == L"RENDERTARGET") return D3DUSAGE_RENDERTARGET;
    if (name == L"DEPTHSTENCIL") return D3DUSAGE_DEPTHSTENCIL;
    if (name == L"DYNAMIC") return D3DUSAGE_DYNAMIC;
    if (name == L"AUTOGENMIPMAP") return D3DUSAGE_AUTOGENMIPMAP;
    return 0;
}

} // namespace

void TextureCreateParams::read(const XMLNode& node)
{
    // The reset to defaults keeps values of an earlier read from surviving where this node lacks
    // the attribute. imageInfo describes the picture and not the node, so it is carried across.
    const ImageInfo keep = imageInfo;
    *this = TextureCreateParams();
    imageInfo = keep;
    readUnsigned(node, L"MipLevels", MipLevels);
    // A Usage child replaces the default flags even when it is empty. Its properties are combined,
    // so RENDERTARGET and DYNAMIC can be given together.
    if (XMLNode* usage = node.getChild(L"Usage")) {
        Usage = 0;
        for (unsigned i = 0; i < usage->getPropertyCount(); ++i)
            Usage |= usageFromName(usage->getProperty(i)->getValue());
    }
    if (XMLAttribute* a = node.getAttribute(L"Pool"))
        Pool = poolFromName(a->getValue());
    if (XMLAttribute* a = node.getAttribute(L"MipFilter"))
        MipFilter = filterFromName(a->getValue());
    if (XMLAttribute* a = node.getAttribute(L"Filter"))
        Filter = filterFromName(a->getValue());
    if (XMLAttribute* a = node.getAttribute(L"ColorKey"))
        ColorKey = a->getHex();
    if (XMLAttribute* a = node.getAttribute(L"Format"))
        Format = formatFromName(a->getValue());
}

void TextureCreateParams::read2D(const XMLNode& node)
{
    read(node);
    readUnsigned(node, L"Width", Width);
    readUnsigned(node, L"Height", Height);
}

void TextureCreateParams::read3D(const XMLNode& node)
{
    read2D(node);
    readUnsigned(node, L"DEpth", Depth);
}

void TextureCreateParams::readCube(const XMLNode& node)
{
    read(node);
    readUnsigned(node, L"Size", Size);
}

// [SECTION] TextureSizeLimits

void TextureSizeLimits::read(const XMLNode& node)
{
    *this = TextureSizeLimits();
    // Reads "edge [use]": "256" sets the edge to 256 and turns the limit on, while a second word,
    // read as a boolean, decides whether it is on. Words after the second are ignored.
    auto readEdge = [&](const wchar_t* key, unsigned& edge, bool& use) {
        XMLAttribute* a = node.getAttribute(key);
        if (!a)
            return;
        std::vector<std::wstring> pieces;
        std::wstring piece;
        // The blank added at the end closes the last word, so the loop needs no extra step after
        // it. Runs of blanks produce no empty pieces.
        for (wchar_t c : a->getValue() + L" ") {
            if (c == L' ') {
                if (!piece.empty())
                    pieces.push_back(piece);
                piece.clear();
            } else {
                piece += c;
            }
        }
        // An attribute holding nothing but blanks leaves the default edge and switch alone.
        if (pieces.empty())
            return;
        edge = XMLProperty(pieces[0]).getUnsigned();
        use = true;
        if (pieces.size() > 1)
            use = XMLProperty(pieces[1]).getBool();
    };
    readEdge(L"MIN_SIZE", minimum, useMinimum);
    readEdge(L"MAX_SIZE", maximum, useMaximum);
}

// Works out each edge by itself and does not enlarge it. With an edge of 1024, a scale override of
// 0.25 and a minimum of 512, sized is 256, m is 512 and u is 1024, so the edge becomes 512 and its
// scale 0.5. An edge of 100 under the same minimum stays 100, because m is capped at the original.
void TextureSizeLimits::apply(float& scaleX, float& scaleY, unsigned& width, unsigned& height) const
{
    const TextureSystemSettings& s = TextureSystemSettings::get();
    auto edge = [&](unsigned& value, float& scale) {
        const unsigned o = value;
        const unsigned sized = s.useScaleOverride ? unsigned(float(o) * s.scaleOverride) : o;
        // An override in the settings wins over the texture's own limit. With no minimum in use
        // lowest is the largest number, m equals the original edge and the edge keeps its full
        // size; a minimum of 0 is what leaves the scale free to shrink it.
        const unsigned lowest = s.useMinimumOverride ? s.minimumOverride : (useMinimum ? minimum : 0xFFFFFFFFu);
        const unsigned highest = s.useMaximumOverride ? s.maximumOverride : (useMaximum ? maximum : 0xFFFFFFFFu);
        const unsigned m = std::min(o, lowest);
        const unsigned u = std::min(o, highest);
        value = std::max(m, std::min(sized, u));
        scale = o == 0 ? 1.0f : float(value) / float(o);
    };
    scaleX = scaleY = 1.0f;
    // Since the edges are limited separately, the aspect can change: 1024 x 256 at a scale of 0.25
    // with a minimum of 200 gives 256 x 200.
    edge(width, scaleX);
    edge(height, scaleY);
}

// [SECTION] BaseTexture

BaseTexture::BaseTexture()
{
    const TextureSystemSettings& s = TextureSystemSettings::get();
    // A texture that starts suspended learns its size when it is loaded, and its pixels are built
    // when they are first asked for.
    m_suspended = s.suspendOnCreate;
    m_autoSuspendTime = s.autoSuspendTimeDefault;
    m_lastUse = textureClock();
    if (s.autoSuspendDefault)
        setAutoSuspend(true);
}

// m_autoSuspend starts false so that the setAutoSuspend call in the body sees a change and
// connects the copy to the check signal; with the flag copied it would return early. The last use
// is the present time, so the copy does not inherit the original's idle time.
BaseTexture::BaseTexture(const BaseTexture& other)
    : NamedObject(other)
    , m_suspended(other.m_suspended)
    , m_canSuspend(other.m_canSuspend)
    , m_autoSuspend(false)
    , m_autoSuspendTime(other.m_autoSuspendTime)
    , m_lastUse(textureClock())
    , m_sourceFileName(other.m_sourceFileName)
    , m_loaded(other.m_loaded)
    , m_sourceKind(other.m_sourceKind)
    , m_description(other.m_description)
    , m_applyFilter(other.m_applyFilter)
    , m_noFilter(other.m_noFilter)
    , m_filterDefault(other.m_filterDefault)
{
    if (other.m_autoSuspend)
        setAutoSuspend(true);
}

// The receiver base cuts the texture-check and device connections.
BaseTexture::~BaseTexture() = default;

void BaseTexture::load(XMLNode& node)
{
    NamedObject::load(node);
    if (XMLAttribute* a = node.getAttribute(L"AUTO_SUPEND"))
        m_autoSuspend = a->getBool();
    if (XMLAttribute* a = node.getAttribute(L"CAN_SUPEND"))
        m_canSuspend = a->getBool();
    if (XMLAttribute* a = node.getAttribute(L"AUTO_SUPEND_TIME"))
        m_autoSuspendTime = a->getUnsigned();
    // The flag was written directly above, past setAutoSuspend, so the connection has to be
    // brought in line here. Disconnecting first keeps a repeated load from connecting twice.
    signal0& check = TextureSystemSettings::get().textureCheck;
    check.disconnect(this);
    if (m_autoSuspend)
        check.connect(this, &BaseTexture::checkAutoSuspend);
}

void BaseTexture::suspend()
{
    // Suspending twice must do nothing, or the counter below would count one texture more than
    // once.
    if (m_suspended || !m_canSuspend)
        return;
    m_suspended = true;
    suspendResource();
    ++TextureSystemSettings::get().suspendedSinceCheck;
}

void BaseTexture::setSuspended(const bool& suspended)
{
    if (suspended) {
        suspend();
    } else if (m_suspended) {
        // The flag must be down before the rebuild starts: loadFromFile and createEmpty stop once
        // the size is known while it is up, and no pixels would be made.
        m_suspended = false;
        resumeResource();
    }
}

void BaseTexture::setAutoSuspend(bool on, unsigned time)
{
    // 0xFFFFFFFF stands for "keep the present time". A new time is taken even when the switch
    // itself does not change.
    if (time != 0xFFFFFFFFu)
        m_autoSuspendTime = time;
    if (on == m_autoSuspend)
        return;
    m_autoSuspend = on;
    signal0& check = TextureSystemSettings::get().textureCheck;
    check.disconnect(this);
    if (on)
        check.connect(this, &BaseTexture::checkAutoSuspend);
}

// A texture still shown by the standing picture counts as in use: part frames do not draw it
// again, but suspending it would make the next whole frame rebuild it.
void BaseTexture::checkAutoSuspend()
{
    // The idle time must be exceeded, not just reached: with a time of 100 and a last use at 500,
    // the texture stays at 600 and can go at 601.
    if (m_autoSuspend && m_canSuspend && !m_suspended && textureClock() - m_lastUse > m_autoSuspendTime &&
        !StandingPicture::shows(m_lastUse))
        suspend();
}

// Names are added to the two lists, not put in their place. Texture2D::unload empties the lists;
// without that a second read would hold each name twice.
void BaseTexture::readFilterPolicy(const XMLNode& node)
{
    if (XMLAttribute* a = node.getAttribute(L"FILTER_DEFAULT"))
        m_filterDefault = a->getBool();
    if (XMLNode* apply = node.getChild(L"APPLY_FILTER"))
        for (unsigned i = 0; i < apply->getPropertyCount(); ++i)
            m_applyFilter.push_back(apply->getProperty(i)->getValue());
    if (XMLNode* skip = node.getChild(L"DONT_APPLY_FILTER"))
        for (unsigned i = 0; i < skip->getPropertyCount(); ++i)
            m_noFilter.push_back(skip->getProperty(i)->getValue());
}

namespace {

// Reads an opened file whole into `bytes`; false when it is not open or cannot be read.
bool readWhole(File& file, std::vector<std::uint8_t>& bytes)
{
    unsigned char* raw = nullptr;
    unsigned size = 0;
    if (!file.isOpen() || !file.readAll(raw, size))
        return false;
    // The array from readAll belongs to this function. The owner frees it with delete[] even if
    // the copy into the vector throws.
    std::unique_ptr<unsigned char[]> owned(raw);
    bytes.assign(owned.get(), owned.get() + size);
    return true;
}

} // namespace

// The texture takes the file's name as soon as the file opens, before reading it. A file that
// opens but cannot be read therefore returns false with the name already changed, and the log
// shows the name the opened file reported.
bool BaseTexture::readSourceFile(const std::wstring& fileName, const wchar_t* what, std::vector<std::uint8_t>& bytes)
{
    File file(fileName);
    if (!file.open(fileName, GOBManager::getInstance()->getOrder(L"DEFAULT"))) {
        logDataError(fileName, 0, std::wstring(what) + L": file missing");
        return false;
    }
    m_sourceFileName = file.getFileName();
    XMLNode nameNode; // the name follows the file without the rename signal
    nameNode.addAttribute(new XMLAttribute(L"NAME", file.getFileName()));
    NamedObject::load(nameNode);
    if (!readWhole(file, bytes)) {
        logDataError(m_sourceFileName, 0, std::wstring(what) + L": file unreadable");
        return false;
    }
    return true;
}

bool BaseTexture::readDefinitionFile(const XMLNode& node, const wchar_t* what, std::vector<std::uint8_t>& bytes)
{
    XMLNode* fileNode = node.getChild(L"FILE");
    if (!fileNode) {
        logMessage(LOG_KIND_WARNING, 100, L"texture list: " + std::wstring(what) + L" \"" + getName() + L"\" names no FILE");
        return false;
    }
    File file(*fileNode);
    XMLAttribute* fileName = fileNode->getAttribute(L"FILENAME");
    // For a file that did not open, the name comes from the FILENAME attribute so that the log can
    // still say which file was wanted. readWhole tests whether the file is open, so a missing and
    // an unreadable file end in the same message below.
    m_sourceFileName = file.isOpen() ? file.getFileName() : (fileName ? fileName->getValue() : std::wstring());
    if (!readWhole(file, bytes)) {
        logDataError(m_sourceFileName, 0, std::wstring(what) + L" \"" + getName() + L"\": file missing or unreadable");
        return false;
    }
    return true;
}

// Disconnecting first makes repeated calls harmless: one connection to each signal remains, and a
// loss or reset is handled once.
void BaseTexture::connectDeviceSignals()
{
    D3DInterface* device = D3DInterface::getInstance();
    device->deviceLost.disconnect(this);
    device->deviceReset.disconnect(this);
    device->deviceLost.connect(this, &BaseTexture::onLostDevice);
    device->deviceReset.connect(this, &BaseTexture::onResetDevice);
}

void BaseTexture::disconnectDeviceSignals()
{
    D3DInterface* device = D3DInterface::getInstance();
    device->deviceLost.disconnect(this);
    device->deviceReset.disconnect(this);
}

void BaseTexture::touch()
{
    m_lastUse = textureClock();
}

// [SECTION] Texture2D: life

Texture2D::Texture2D() = default;

Texture2D::Texture2D(const Texture2D& other)
    : BaseTexture(other)
    , m_sizeKnown(other.m_sizeKnown)
    , m_rect(other.m_rect)
    , m_width(other.m_width)
    , m_height(other.m_height)
    , m_texture(other.m_texture)
    , m_params(other.m_params)
    , m_parent(other.m_parent)
    , m_opaquePixels(other.m_opaquePixels)
    , m_opaqueValid(other.m_opaqueValid)
{
    m_scale[0] = other.m_scale[0];
    m_scale[1] = other.m_scale[1];
    m_drawScale = other.m_drawScale;
    m_sourceWidth = other.m_sourceWidth;
    m_sourceHeight = other.m_sourceHeight;
    // The copy shares the device texture and the parent with the original, so it takes a reference
    // of its own on both. The destructor gives them back.
    if (m_texture)
        m_texture->AddRef();
    if (m_parent)
        m_parent->addRef();
}

Texture2D::~Texture2D()
{
    if (m_texture)
        m_texture->Release();
    if (m_parent)
        m_parent->release();
}

BaseTexture* Texture2D::clone(DeviceBaseTexture* replacementOfAnyKind)
{
    auto* copy = new Texture2D(*this);
    // A replacement of another texture kind makes the cast give null and is treated like none at
    // all: the copy goes on sharing the original's device texture.
    auto* replacement = dynamic_cast<DeviceTexture2D*>(replacementOfAnyKind);
    if (replacement) {
        if (copy->m_texture)
            copy->m_texture->Release();
        // The copy's shared reference has been dropped by now. Even if the replacement is that
        // same texture it still exists, because the original holds its own reference.
        replacement->AddRef();
        copy->m_texture = replacement;
        // The opaque pixels were worked out from the old texture and say nothing about the
        // replacement.
        copy->m_opaquePixels.clear();
        copy->m_opaqueValid = false;
    }
    return copy;
}

// Drops the pixels and the state tied to one load, but leaves the source kind, the parameters and
// the suspended flag for the load that follows. Passing false keeps the device signals connected,
// which a rebuild relies on because applyPoolRules does not connect them while resuming.
void Texture2D::unload(bool disconnect)
{
    if (disconnect)
        disconnectDeviceSignals();
    if (m_texture) {
        m_texture->Release();
        m_texture = nullptr;
    }
    m_locked = false;
    m_loaded = false;
    m_applyFilter.clear();
    m_noFilter.clear();
    m_scale[0] = m_scale[1] = 1.0f;
    m_sourceFileName.clear();
}

// [SECTION] Texture2D: getters

void Texture2D::resumeIfNeeded()
{
    // A suspended texture may still own its device texture, since suspendResource keeps a locked
    // one. Then there is nothing to rebuild and the flag stays up.
    if (m_suspended && !m_texture) {
        m_suspended = false;
        resumeResource();
    }
}

RECT Texture2D::getRect()
{
    // Once the size is known without the pixels, a suspended texture can answer without being
    // rebuilt.
    if (m_suspended && !m_sizeKnown) {
        m_suspended = false;
        resumeResource();
    }
    noteUse();
    return m_rect;
}

unsigned Texture2D::getWidth()
{
    if (m_suspended && !m_sizeKnown) {
        m_suspended = false;
        resumeResource();
    }
    // Asking for the width or height does not count as a use, unlike getRect, so layout code
    // calling these does not keep an idle texture from being suspended.
    return m_width;
}

unsigned Texture2D::getHeight()
{
    if (m_suspended && !m_sizeKnown) {
        m_suspended = false;
        resumeResource();
    }
    return m_height;
}

// Hands out the member itself, null when the rebuild failed. A caller that assigns through the
// reference must look after the reference counts, as nothing here does so.
DeviceTexture2D*& Texture2D::getTextureRef()
{
    // The resumption comes first because noteUse compares this device texture with the parent's,
    // and before it there would be none to compare.
    resumeIfNeeded();
    noteUse();
    return m_texture;
}

// A part that shares its parent's device texture draws the parent's pixels: while the part is
// on the screen, so is the parent, and the parent keeps them for the part's next resumption
// (suspending it would free nothing the part holds, yet make that resumption decode the whole
// picture again). A cut part holds a copy of its own and leaves the parent's use alone.
void Texture2D::noteUse()
{
    touch();
    if (m_parent && m_texture && m_parent->m_texture == m_texture)
        m_parent->touch();
}

// [SECTION] Texture2D: loading

namespace {

// Fills every level below 0 from the one above it: each texel is the mean of the 2 x 2 texels
// it covers (past an odd edge the last row or column counts twice). A picture's mip chain.
void fillSmallerLevels(DeviceTexture2D& texture, D3DFORMAT format)
{
    const GLTexture& levels = *texture.getGLTexture();
    const unsigned size = bytesPerPixel(format);
    // Levels must go from large to small, because each one is averaged from the level written in
    // the round before.
    for (UINT level = 1; level < levels.GetLevelCount(); ++level) {
        D3DLOCKED_RECT above{};
        D3DLOCKED_RECT below{};
        if (FAILED(texture.LockRect(level - 1, &above, nullptr, D3DLOCK_READONLY)))
            return;
        if (FAILED(texture.LockRect(level, &below, nullptr, 0))) {
            // Every successful lock needs its unlock, so the level above is released before giving
            // up on the one below.
            texture.UnlockRect(level - 1);
            return;
        }
        const unsigned aboveWidth = levels.getWidth(level - 1);
        const unsigned aboveHeight = levels.getHeight(level - 1);
        const auto* from = static_cast<const std::uint8_t*>(above.pBits);
        auto* to = static_cast<std::uint8_t*>(below.pBits);
        for (unsigned y = 0; y < levels.getHeight(level); ++y) {
            for (unsigned x = 0; x < levels.getWidth(level); ++x) {
                D3DXCOLOR sum(0.0f, 0.0f, 0.0f, 0.0f);
                // The remainder gives the step to the right and the quotient the step down:
                // corners 0 to 3 are (0,0), (1,0), (0,1) and (1,1).
                for (unsigned corner = 0; corner < 4; ++corner) {
                    // The clamp matters where the level above is a single texel wide or high: for
                    // x 0, corner 1 asks for column 1 and gets column 0 again, so the mean still
                    // divides four samples by four.
                    const unsigned sx = std::min(2 * x + corner % 2, aboveWidth - 1);
                    const unsigned sy = std::min(2 * y + corner / 2, aboveHeight - 1);
                    D3DXCOLOR texel;
                    // Rows are found by the locked pitch, which can be larger than the width times
                    // the texel size.
                    readPixelValue(format, from + std::size_t(sy) * unsigned(above.Pitch) + std::size_t(sx) * size, texel);
                    sum = D3DXCOLOR(sum.r + texel.r, sum.g + texel.g, sum.b + texel.b, sum.a + texel.a);
                }
                const D3DXCOLOR mean(sum.r * 0.25f, sum.g * 0.25f, sum.b * 0.25f, sum.a * 0.25f);
                writePixelValue(format, to + std::size_t(y) * unsigned(below.Pitch) + std::size_t(x) * size, mean);
            }
        }
        texture.UnlockRect(level);
        texture.UnlockRect(level - 1);
    }
}

// Writes the picture's pixels in `format` into rows `pitch` bytes apart at the texture's size,
// each texel taken from the nearest pixel (the colour key turned transparent black).
void convertPicture(const DecodedImage& image, unsigned width, unsigned height, D3DFORMAT format, DWORD colorKey,
                    std::uint8_t* bits, unsigned pitch)
{
    const unsigned size = bytesPerPixel(format);
    for (unsigned y = 0; y < height; ++y) {
        // Rounding down keeps the source row inside the picture, and the 64-bit product cannot
        // overflow. A picture 4 rows high in a texture of 6 gives source rows 0, 0, 1, 2, 2, 3.
        const unsigned sy = unsigned(std::uint64_t(y) * image.height / height);
        for (unsigned x = 0; x < width; ++x) {
            const unsigned sx = unsigned(std::uint64_t(x) * image.width / width);
            std::uint32_t argb = image.at(sx, sy);
            // A key of 0 means none. The comparison covers all 32 bits, so the key must include
            // the alpha value the decoded pixel has.
            if (colorKey != 0 && argb == colorKey)
                argb = 0;
            writePixelValue(format, bits + std::size_t(y) * pitch + std::size_t(x) * size, D3DXCOLOR(DWORD(argb)));
        }
    }
}

// A picture of one level: its texels go to the device once, straight from the decoded
// pixels when they already are the texture's size and format, and the device keeps no CPU
// copy of a picture that is only drawn.
DeviceTexture2D* createPictureTexture(const DecodedImage& image, unsigned width, unsigned height, DWORD usage,
                                      D3DFORMAT format, const TextureCreateParams& params)
{
    // A colour key rules out the direct path, because matching pixels must be rewritten before
    // they go to the device.
    const bool asDecoded = format == image.format && width == image.width && height == image.height &&
                           params.ColorKey == 0;
    if (asDecoded)
        return DeviceTexture2D::createPicture(width, height, usage, format, params.Pool, image.pixels.data());
    // createPicture takes a bare pointer and no pitch, so the rows must be laid out at the pitch
    // GLTexture uses for this format and width.
    const unsigned pitch = GLTexture::pitchFor(format, width);
    std::vector<std::uint8_t> texels(std::size_t(pitch) * height);
    convertPicture(image, width, height, format, params.ColorKey, texels.data(), pitch);
    return DeviceTexture2D::createPicture(width, height, usage, format, params.Pool, texels.data());
}

} // namespace

bool Texture2D::createFromImage(const DecodedImage& decoded)
{
    // Both 0 and D3DX_DEFAULT ask for the picture's own size.
    unsigned width = m_params.Width == D3DX_DEFAULT || m_params.Width == 0 ? decoded.width : m_params.Width;
    unsigned height = m_params.Height == D3DX_DEFAULT || m_params.Height == 0 ? decoded.height : m_params.Height;
    // A picture loaded smaller than its file averages the area each texel covers; only a
    // larger size takes each texel from the nearest pixel.
    DecodedImage reduced;
    // Neither edge may grow and at least one must shrink. A mixed case such as 100 x 50 to 80 x 60
    // is not reduced here and is sampled by convertPicture instead.
    const bool smaller = width <= decoded.width && height <= decoded.height &&
                         (width < decoded.width || height < decoded.height);
    if (smaller)
        reduced = reduceImage(decoded, width, height);
    const DecodedImage& image = smaller ? reduced : decoded;
    D3DFORMAT format = m_params.Format;
    if (format == D3DFMT_UNKNOWN || bytesPerPixel(format) == 0)
        format = image.format; // the file's own format; DXTn pictures are kept uncompressed
    const DWORD usage = pictureUsage(m_params.Usage, m_params.MipLevels);
    DeviceTexture2D* texture = nullptr;
    // pictureUsage leaves render targets and depth stencils without an added mip flag, so a
    // one-level texture of that kind takes the other branch unless its usage already had the flag.
    if (m_params.MipLevels == 1 && (usage & D3DUSAGE_AUTOGENMIPMAP)) {
        texture = createPictureTexture(image, width, height, usage, format, m_params);
        if (!texture)
            return false;
    } else {
        // Other level counts: the levels below 0 are filled on the CPU.
        texture = DeviceTexture2D::create(width, height, m_params.MipLevels, usage, format, m_params.Pool);
        if (!texture)
            return false;
        D3DLOCKED_RECT locked;
        if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) {
            texture->Release();
            return false;
        }
        convertPicture(image, width, height, format, m_params.ColorKey, static_cast<std::uint8_t*>(locked.pBits),
                       unsigned(locked.Pitch));
        texture->UnlockRect(0);
        fillSmallerLevels(*texture, format);
    }
    // The old device texture goes only after the new one is complete, so a failure above leaves
    // the present one in place.
    if (m_texture)
        m_texture->Release();
    m_texture = texture;
    m_params.Format = format;
    m_params.imageInfo.Width = width;
    m_params.imageInfo.Height = height;
    return true;
}

void Texture2D::applyPoolRules()
{
    // Under Direct3D 9 rules the resources of the default pool are the ones lost with the device,
    // so the other pools need no handling here.
    if (m_params.Pool != D3DPOOL_DEFAULT)
        return;
    // What was drawn into a render target has no source to rebuild it from, so it must not be
    // suspended.
    if (m_params.Usage & D3DUSAGE_RENDERTARGET) {
        m_canSuspend = false;
        setAutoSuspend(false);
    }
    // A rebuild leaves the signal connections as they are; onResetDevice, for one, starts its
    // rebuild from inside the deviceReset signal.
    if (!m_resuming)
        connectDeviceSignals();
}

bool Texture2D::loadFromFile(const std::wstring& fileName, const TextureSizeLimits& limits,
                             const TextureCreateParams& params)
{
    // This also sets m_scale back to 1, which readImageSize needs because it multiplies the draw
    // scale into it. A load that fails after this point leaves the texture without pixels.
    unload(false);
    m_params = params;
    m_params.Usage |= D3DUSAGE_AUTOGENMIPMAP;
    File file(fileName);
    if (!file.open(fileName, GOBManager::getInstance()->getOrder(L"DEFAULT")))
        return false;
    m_sourceFileName = file.getFileName();
    XMLNode nameNode; // the name follows the file without the rename signal
    nameNode.addAttribute(new XMLAttribute(L"NAME", file.getFileName()));
    NamedObject::load(nameNode);
    m_sourceKind = SOURCE_FILE;
    unsigned char* raw = nullptr;
    unsigned size = 0;
    if (!file.readAll(raw, size))
        return false;
    std::unique_ptr<unsigned char[]> bytes(raw);

    readImageSize(bytes.get(), size, limits);
    // A suspended texture counts as loaded once its size is read. The bytes are dropped here and
    // the file is read again at the first use.
    if (m_suspended) {
        m_loaded = true;
        return true;
    }
    m_params.Format = D3DFMT_UNKNOWN; // a file keeps its own format
    return createFromBytes(bytes.get(), size);
}

bool Texture2D::readImageSize(const std::uint8_t* bytes, unsigned size, const TextureSizeLimits& limits)
{
    ImageInfo info;
    if (!getImageInfoFromMemory(bytes, size, info, m_sourceFileName))
        return false;
    unsigned w = info.Width, h = info.Height;
    m_sourceWidth = w;
    m_sourceHeight = h;
    if (TextureSystemSettings::get().anySizeOverride()) {
        m_params.Filter = D3DX_DEFAULT;
        limits.apply(m_scale[0], m_scale[1], w, h);
    }
    if (m_drawScale < 1.0f) {
        // Both edges by the same scale, so that the picture keeps its aspect.
        const unsigned reducedWidth = std::max(1u, unsigned(std::lround(double(w) * m_drawScale)));
        const unsigned reducedHeight = std::max(1u, unsigned(std::lround(double(h) * m_drawScale)));
        // The scale records the ratio really reached after rounding, on top of what the limits
        // did: 101 pixels at a draw scale of 0.5 become 51, a factor of about 0.505. The floor of
        // one pixel above keeps a tiny picture from vanishing.
        m_scale[0] *= float(reducedWidth) / float(w);
        m_scale[1] *= float(reducedHeight) / float(h);
        w = reducedWidth;
        h = reducedHeight;
    }
    m_params.Width = w;
    m_params.Height = h;
    m_width = w;
    m_height = h;
    m_rect = RECT{0, 0, LONG(w), LONG(h)};
    return true;
}

// [SECTION] Texture2D: decoding ahead

namespace {

// Pixels decoded and reduced to the size the texture is loaded at, and the file's information.
struct AheadPicture {
    // Stays false when the worker could not decode the file, so that the taker can tell a failed
    // decode from one that was not started and does not try the same bytes again.
    bool decoded = false;
    DecodedImage image;
    ImageInfo info;
};

// A picture being decoded on a worker thread for a file at a size.
struct AheadDecode {
    // The name and both edges together identify a decode; a load at another size cannot use it.
    std::wstring fileName;
    unsigned width = 0;
    unsigned height = 0;
    // This comes from std::async, so destroying it while the worker still runs blocks until the
    // worker is done.
    std::future<AheadPicture> picture;
};

// The decodes started and not yet taken, oldest first.
std::vector<AheadDecode>& aheadDecodes()
{
    // The list has no lock. Workers do not touch it, they just fill their futures, so decodeAhead
    // and the loads that take pictures must run on one thread.
    static std::vector<AheadDecode> decodes;
    return decodes;
}

// Decodes the bytes and, where the size is smaller, reduces the picture to it: what a load at
// that size makes of the file. Runs on any thread; a failure is logged naming the file.
AheadPicture decodeAtSize(const std::vector<std::uint8_t>& bytes, unsigned width, unsigned height,
                          const std::wstring& fileName)
{
    AheadPicture result;
    if (!decodeImageFromMemory(bytes.data(), bytes.size(), result.image, &result.info, fileName))
        return result;
    const DecodedImage& image = result.image;
    // The same test as in createFromImage. The picture therefore arrives there at its final size
    // and is not reduced a second time.
    if (width <= image.width && height <= image.height && (width < image.width || height < image.height))
        result.image = reduceImage(image, width, height);
    result.decoded = true;
    return result;
}

// Lets go of the finished decodes of the file at other sizes: nothing will take them.
void dropOtherSizes(const std::wstring& fileName, unsigned width, unsigned height)
{
    std::vector<AheadDecode>& decodes = aheadDecodes();
    // Waiting for zero seconds merely asks whether the worker is finished. A running decode stays
    // in the list, because erasing it would hold up this thread until it ended; a later call can
    // drop it.
    std::erase_if(decodes, [&](AheadDecode& decode) {
        return decode.fileName == fileName && (decode.width != width || decode.height != height) &&
               decode.picture.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
}

// Takes the picture decoded ahead for the file at that size, waiting for its worker when it
// has not finished; false when none was started.
bool takeAheadPicture(const std::wstring& fileName, unsigned width, unsigned height, AheadPicture& picture)
{
    dropOtherSizes(fileName, width, height);
    std::vector<AheadDecode>& decodes = aheadDecodes();
    for (auto it = decodes.begin(); it != decodes.end(); ++it) {
        if (it->fileName != fileName || it->width != width || it->height != height)
            continue;
        // get blocks until the worker is done and leaves the future empty, so the entry must be
        // erased and cannot be taken twice.
        picture = it->picture.get();
        decodes.erase(it);
        // True says that a decode was found, not that it succeeded; the caller still has to look
        // at picture.decoded.
        return true;
    }
    return false;
}

} // namespace

void Texture2D::decodeAhead()
{
    // A part has no file of its own to decode, so the request goes up to the picture it belongs
    // to. The comparison with this stops a texture that is its own parent from calling itself
    // without end.
    if (m_sourceKind == SOURCE_PART) {
        if (m_parent && m_parent != this)
            m_parent->decodeAhead();
        return;
    }
    // There is something to prepare only for a loaded texture that lacks its pixels and comes from
    // a file or a definition.
    if (!m_loaded || m_texture || m_locked || (m_sourceKind != SOURCE_FILE && m_sourceKind != SOURCE_DEFINITION))
        return;
    // createFromBytes looks the decode up by these same numbers, so a size left open gives no
    // usable key.
    const unsigned width = m_params.Width, height = m_params.Height;
    if (width == 0 || height == 0 || width == D3DX_DEFAULT || height == D3DX_DEFAULT)
        return;
    dropOtherSizes(m_sourceFileName, width, height);
    for (const AheadDecode& decode : aheadDecodes())
        if (decode.fileName == m_sourceFileName && decode.width == width && decode.height == height)
            return; // already on its way
    std::vector<std::uint8_t> bytes;
    if (m_sourceKind == SOURCE_FILE) {
        File file(m_sourceFileName);
        if (!file.open(m_sourceFileName, GOBManager::getInstance()->getOrder(L"DEFAULT")) || !readWhole(file, bytes))
            return; // the use logs it
    } else {
        XMLNode* fileNode = m_description.getChild(L"FILE");
        if (!fileNode)
            return;
        File file(*fileNode);
        if (!readWhole(file, bytes))
            return;
    }
    AheadDecode decode{m_sourceFileName, width, height, {}};
    // The worker gets its own bytes, size and name and does not refer to this texture, which may
    // be changed or destroyed meanwhile. The launch policy is spelled out because the default one
    // may put the work off until get is called, and nothing would be decoded ahead.
    decode.picture = std::async(std::launch::async, decodeAtSize, std::move(bytes), width, height, m_sourceFileName);
    aheadDecodes().push_back(std::move(decode));
}

bool Texture2D::createFromBytes(const std::uint8_t* bytes, unsigned size)
{
    DecodedImage image;
    ImageInfo info;
    AheadPicture ahead;
    // A picture decoded ahead takes the place of the bytes passed in. If its worker is still busy
    // this waits for it, which avoids decoding the file twice.
    const bool decodedAhead = takeAheadPicture(m_sourceFileName, m_params.Width, m_params.Height, ahead);
    if (decodedAhead) {
        if (!ahead.decoded)
            return false; // the worker logged why
        image = std::move(ahead.image);
        info = ahead.info;
    } else if (!decodeImageFromMemory(bytes, size, image, &info, m_sourceFileName)) {
        return false;
    }
    // A decode here frees its buffers soon after; a decode ahead gives them back itself below.
    if (!decodedAhead)
        TextureSystemSettings::get().decodedBytes += image.pixels.size();
    m_params.imageInfo = info;
    const bool created = createFromImage(image);
    // Done before the result is checked, so that the memory also goes back when the device texture
    // could not be created.
    if (decodedAhead) {
        // What the worker decoded, and freed, leaves the process.
        image = DecodedImage();
        Platform::releaseFreeMemory();
    }
    if (!created)
        return false;
    m_loaded = true;
    // The size is taken from the texture really made and written back to the parameters, where
    // decodeAhead and the next rebuild find it.
    m_width = m_texture->getWidth();
    m_height = m_texture->getHeight();
    m_params.Width = m_width;
    m_params.Height = m_height;
    m_rect = RECT{0, 0, LONG(m_width), LONG(m_height)};
    applyPoolRules();
    return true;
}

// Makes a texture without a picture behind it. The parameters are stored before anything is
// created, because a suspended or lost texture is rebuilt from them.
bool Texture2D::createEmpty(unsigned width, unsigned height, unsigned mipLevels, DWORD usage,
                            D3DFORMAT format, D3DPOOL pool)
{
    unload(false);
    m_params.MipLevels = mipLevels;
    m_params.Usage = usage;
    m_params.Format = format;
    m_params.Pool = pool;
    m_params.Width = width;
    m_params.Height = height;
    m_width = width;
    m_height = height;
    m_sourceKind = SOURCE_EMPTY;
    m_sizeKnown = true;
    m_rect = RECT{0, 0, LONG(width), LONG(height)};
    // A suspended texture is finished here: its size is known, and the device texture is made when
    // it is first needed.
    if (m_suspended) {
        m_loaded = true;
        return true;
    }
    unsigned w = width, h = height;
    // With an automatic mip chain the device texture is rounded up while the texture goes on
    // reporting the size asked for: 300 x 200 gets a device texture of 512 x 256, and m_width,
    // m_height and m_rect stay at 300 x 200.
    if (usage & D3DUSAGE_AUTOGENMIPMAP) {
        w = nextPowerOfTwo(w);
        h = nextPowerOfTwo(h);
    }
    m_texture = DeviceTexture2D::create(w, h, mipLevels, usage, format, pool);
    if (!m_texture)
        return false;
    m_loaded = true;
    applyPoolRules();
    m_params.imageInfo.Format = format;
    m_params.imageInfo.Width = width;
    m_params.imageInfo.Height = height;
    m_params.imageInfo.ResourceType = 3;
    return true;
}

// [SECTION] Texture2D: locking

bool Texture2D::lockRect(UINT level, D3DLOCKED_RECT& out, const RECT* region, DWORD flags)
{
    // One lock at a time is allowed for the whole texture, whatever the level, and a region is
    // required. getTextureRef stands last because it may rebuild a suspended texture, which is
    // wasted work when the lock is refused anyway.
    if (!m_loaded || m_locked || !region || !getTextureRef())
        return false;
    if (FAILED(m_texture->LockRect(level, &m_lockedRect, region, flags)))
        return false;
    out = m_lockedRect;
    m_locked = true;
    m_lockedRegion = *region;
    // The right and bottom edges lie outside the region, so 10 to 30 is 20 texels wide.
    m_lockedWidth = unsigned(region->right - region->left);
    m_lockedHeight = unsigned(region->bottom - region->top);
    return true;
}

bool Texture2D::unlockRect(UINT level)
{
    if (!m_loaded || !getTextureRef())
        return false;
    // After a failed unlock m_locked stays set, so lockRect goes on refusing and suspendResource
    // goes on keeping the texture.
    if (FAILED(m_texture->UnlockRect(level)))
        return false;
    m_locked = false;
    return true;
}

// [SECTION] Texture2D: suspension and device loss

void Texture2D::suspendResource()
{
    // A locked texture keeps its pixels because the caller may still write through the pointer it
    // was given.
    if (m_loaded && !m_locked && m_texture) {
        m_texture->Release();
        m_texture = nullptr;
    }
}

// Runs the load that fits the source again. Callers raise m_resuming around it, and m_suspended
// decides how far the load goes: down for the pixels, up for just the size where the load honours
// it.
void Texture2D::rebuildFromSource()
{
    switch (m_sourceKind) {
    case SOURCE_DEFINITION: {
        const XMLNode description = m_description;
        // Both limits are in use but set wide open. The minimum of 0 matters: without one in use,
        // TextureSizeLimits::apply would keep the full size and the global scale would have no
        // effect.
        loadFromXML(description, TextureSizeLimits(0, 0xFFFFFFFFu, true, true));
        break;
    }
    case SOURCE_PART: {
        const XMLNode description = m_description;
        Texture2D* parent = m_parent;
        m_parent = nullptr; // loadPart takes its own reference
        loadPart(description, parent);
        // The old reference is held until loadPart has returned, so the parent cannot be destroyed
        // while the part is being rebuilt from it.
        if (parent)
            parent->release();
        break;
    }
    case SOURCE_EMPTY: {
        const TextureCreateParams p = m_params;
        // This brings back the size and format but not what had been written into the texture; its
        // owner must fill it again.
        createEmpty(p.Width, p.Height, p.MipLevels, p.Usage, p.Format, p.Pool);
        break;
    }
    case SOURCE_FILE: {
        // A copy is needed because loadFromFile takes the name by reference and first calls
        // unload, which empties m_sourceFileName.
        const std::wstring fileName = m_sourceFileName;
        loadFromFile(fileName, TextureSizeLimits(0, 0xFFFFFFFFu, true, true), TextureCreateParams());
        break;
    }
    default:
        break;
    }
}

void Texture2D::setDrawScale(float scale)
{
    // Written as a negated comparison so that a scale that is not a number is caught too, along
    // with 0 and negative ones.
    if (!(scale > 0.0f) || scale > 1.0f)
        scale = 1.0f; // no scale, or one that would enlarge: the file's own size
    // A part follows its parent's scale. The parent is changed first, and the part is reloaded if
    // its own scale then differs, which also catches a parent already reloaded through another
    // part.
    if (m_sourceKind == SOURCE_PART) {
        if (!m_parent)
            return;
        m_parent->setDrawScale(scale);
        if (m_scale[0] != m_parent->m_scale[0] || m_scale[1] != m_parent->m_scale[1])
            reloadSuspended();
        return;
    }
    if (scale == m_drawScale)
        return;
    m_drawScale = scale;
    // Before the first load storing the scale is enough, since readImageSize applies it then.
    if (m_loaded && (m_sourceKind == SOURCE_DEFINITION || m_sourceKind == SOURCE_FILE))
        reloadSuspended();
}

// A texture whose pixels were written (it cannot be suspended) is rebuilt at once instead.
void Texture2D::reloadSuspended()
{
    // The caller still holds a pointer into the locked pixels, so they must stay. The draw scale
    // is already stored and takes effect at the next load.
    if (m_locked)
        return;
    const bool hadPixels = m_texture != nullptr;
    m_opaquePixels.clear(); // indexes of the old size
    m_opaqueValid = false;
    // With the flag up the file load below works out the new size and leaves the pixels for the
    // next use; with it down, for a texture that cannot be suspended, the pixels are built right
    // away.
    m_suspended = m_canSuspend;
    m_resuming = true;
    rebuildFromSource();
    m_resuming = false;
    // Counts a texture that really gave up its pixels, not one that had none before.
    if (hadPixels && m_suspended)
        ++TextureSystemSettings::get().suspendedSinceCheck;
}

void Texture2D::resumeResource()
{
    m_resuming = true;
    rebuildFromSource();
    m_resuming = false;
}

void Texture2D::onLostDevice()
{
    // The device signals stay connected, since the reset that follows is what brings the pixels
    // back. m_lost records that this texture has something to rebuild.
    if (m_texture) {
        m_texture->Release();
        m_texture = nullptr;
    }
    m_locked = false;
    m_lost = true;
    onLost.emit(this);
}

void Texture2D::onResetDevice()
{
    // A reset without a loss before it leaves the present pixels alone.
    if (!m_lost)
        return;
    m_lost = false;
    m_resuming = true;
    // The rebuild comes before onReset is emitted, so that listeners find the new texture. One
    // that was suspended when the device was lost remains so.
    rebuildFromSource();
    m_resuming = false;
    onReset.emit(this);
}

// [SECTION] Texel pictures

ArgbPicture resizeArgbNearest(const ArgbPicture& source, unsigned width, unsigned height, unsigned depth)
{
    // An unchanged size gives a plain copy. Otherwise each edge of the source must be at least 1,
    // as there would be no texel to read.
    if (width == source.width && height == source.height && depth == source.depth)
        return source;
    ArgbPicture result;
    result.width = width;
    result.height = height;
    result.depth = depth;
    result.texels.resize(std::size_t(width) * height * depth);
    // Texels are stored with x running fastest, then y, then z, the order of the loops, so a
    // running index is enough for writing.
    std::size_t at = 0;
    for (unsigned z = 0; z < depth; ++z) {
        const std::size_t sz = std::size_t(std::uint64_t(z) * source.depth / depth);
        for (unsigned y = 0; y < height; ++y) {
            const std::size_t sy = std::size_t(std::uint64_t(y) * source.height / height);
            for (unsigned x = 0; x < width; ++x) {
                const std::size_t sx = std::size_t(std::uint64_t(x) * source.width / width);
                result.texels[at++] = source.texels[(sz * source.height + sy) * source.width + sx];
            }
        }
    }
    return result;
}

// Makes the next smaller mip level of a flat or volume picture, with edges rounded down but not
// below 1.
ArgbPicture halveArgb(const ArgbPicture& source)
{
    ArgbPicture result;
    result.width = std::max(1u, source.width / 2);
    result.height = std::max(1u, source.height / 2);
    result.depth = std::max(1u, source.depth / 2);
    result.texels.resize(std::size_t(result.width) * result.height * result.depth);
    // An edge of 1 cannot be halved, so just one texel is read along it. An odd edge loses its
    // last texel: 5 x 1 x 1 becomes 2 x 1 x 1, made from columns 0 to 3.
    const unsigned fx = source.width > 1 ? 2 : 1, fy = source.height > 1 ? 2 : 1, fz = source.depth > 1 ? 2 : 1;
    std::size_t at = 0;
    for (unsigned z = 0; z < result.depth; ++z) {
        for (unsigned y = 0; y < result.height; ++y) {
            for (unsigned x = 0; x < result.width; ++x) {
                unsigned sum[4] = {0, 0, 0, 0};
                for (unsigned dz = 0; dz < fz; ++dz)
                    for (unsigned dy = 0; dy < fy; ++dy)
                        for (unsigned dx = 0; dx < fx; ++dx) {
                            const std::size_t sx = std::size_t(x) * fx + dx, sy = std::size_t(y) * fy + dy,
                                              sz = std::size_t(z) * fz + dz;
                            const std::uint32_t t = source.texels[(sz * source.height + sy) * source.width + sx];
                            for (int c = 0; c < 4; ++c)
                                sum[c] += (t >> (8 * c)) & 0xFF;
                        }
                const unsigned count = fx * fy * fz;
                std::uint32_t value = 0;
                // Adding half the count rounds to the nearest value: a sum of 3 over 2 texels
                // gives 2, where plain division would give 1. The mean stays within 255, so no
                // channel spills into the next.
                for (int c = 0; c < 4; ++c)
                    value |= std::uint32_t((sum[c] + count / 2) / count) << (8 * c);
                result.texels[at++] = value;
            }
        }
    }
    return result;
}

// Writes one depth slice in the given format, and returns false without touching bits when the
// format has no texel size or z lies beyond the picture. The caller provides room for
// picture.height rows of pitch bytes.
bool writeArgbSlice(const ArgbPicture& picture, unsigned z, D3DFORMAT format, std::uint8_t* bits, unsigned pitch)
{
    const unsigned size = bytesPerPixel(format);
    if (size == 0 || z >= picture.depth)
        return false;
    // The slices lie one after another without gaps: in a 4 x 4 picture, slice 2 starts at texel
    // 32.
    const std::uint32_t* slice = picture.texels.data() + std::size_t(z) * picture.width * picture.height;
    for (unsigned y = 0; y < picture.height; ++y) {
        std::uint8_t* row = bits + std::size_t(y) * pitch;
        for (unsigned x = 0; x < picture.width; ++x)
            writePixelValue(format, row + std::size_t(x) * size, D3DXCOLOR(DWORD(slice[std::size_t(y) * picture.width + x])));
    }
    return true;
}

} // namespace Lanthorn
