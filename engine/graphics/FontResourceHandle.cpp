// Font files registered from the data (see the header).

#include "engine/graphics/FontResourceHandle.h"

#include "engine/core/File.h"
#include "engine/core/Logger.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/D3DXFontStandIn.h"
#include "platform/FileSystem.h"

namespace Lanthorn {

// Registers the faces of a font file with the face registry and removes them again on destruction.
// The element constructor prefers a shared file range and falls back to reading the whole file;
// the memory constructor goes straight to `registerBytes`. All paths leave their result in
// `m_handle` and `m_fontCount`, and a handle of 0 means that nothing was registered.
FontResourceHandle::FontResourceHandle(XMLNode& node, const std::wstring& sourceFile) : NamedObject(node)
{
    if (const XMLAttribute* fileName = node.getAttribute(L"FILENAME"))
        m_fileName = fileName->getValue();
    node.getAttribute(L"GOBORDER"); // read by the file below
    File file(node);
    const std::wstring where = sourceFile.empty() ? std::wstring(L"font file") : sourceFile;
    if (!file.isOpen()) {
        logDataError(where, node.getLine(), L"FONT_RESOURCE \"" + getName() + L"\": the file \"" + m_fileName +
                                   L"\" was not found; its fonts are not registered");
        return;
    }
    // FreeType reads the file as it needs it; where the system cannot share the file, it is
    // read into memory whole.
    if (std::shared_ptr<Platform::FileRange> range = file.shareRange()) {
        // The range is moved into the registry, so this object keeps no hold on the file.
        m_handle = FontFaceRegistry::getInstance().addFontFile(std::move(range), m_fontCount);
    } else {
        unsigned char* bytes = nullptr;
        unsigned size = 0;
        if (file.readAll(bytes, size))
            registerBytes(bytes, size);
        // Reached after a failed read as well; deleting null is harmless. The buffer does not
        // outlive this block.
        delete[] bytes;
    }
    // Checked after both paths, so a file that opened but could not be read into memory is logged
    // here too.
    if (m_handle == 0)
        logDataError(where, node.getLine(), L"FONT_RESOURCE \"" + getName() + L"\": \"" + m_fileName +
                                   L"\" holds no font that can be read");
}

FontResourceHandle::FontResourceHandle(const std::wstring& name, const unsigned char* bytes, unsigned size)
    : NamedObject(name)
{
    registerBytes(bytes, size);
}

FontResourceHandle::~FontResourceHandle()
{
    // One call serves both file and memory registrations, and it is also made with 0 when nothing
    // was registered.
    FontFaceRegistry::getInstance().removeFontMemory(m_handle);
}

void FontResourceHandle::registerBytes(const unsigned char* bytes, unsigned size)
{
    m_handle = FontFaceRegistry::getInstance().addFontMemory(bytes, size, m_fontCount);
}

} // namespace Lanthorn
