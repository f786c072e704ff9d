#pragma once
// A font file from the data, registered for this process so that fonts can use its faces.
//
// The font file's FONT_RESOURCE elements make one each; the font manager keeps them
// (engine/graphics/FontManager.h) and every font that uses one holds a reference, so the
// registration lasts at least as long as its fonts. The file is registered with the face
// registry (engine/graphics/D3DXFontStandIn.h) under each face's family name, where the
// system fonts find it by face name, and read from the disk or the archive as the faces need
// it; destroying the handle removes the registration.

#include "engine/core/NamedObject.h"

#include <string>

namespace Lanthorn {

class XMLNode;

// See the file comment.
class FontResourceHandle : public NamedObject {
public:
    // Reads a FONT_RESOURCE element (NAME, FILENAME, GOBORDER), opens the file and registers
    // its faces. A file that does not open, or holds no face, registers nothing
    // (with a log line naming `sourceFile`, the definition file).
    explicit FontResourceHandle(XMLNode& node, const std::wstring& sourceFile = std::wstring());
    // Registers the faces of a font file held in memory under that resource name.
    FontResourceHandle(const std::wstring& name, const unsigned char* bytes, unsigned size);
    // Removes the registration.
    ~FontResourceHandle() override;
    FontResourceHandle(const FontResourceHandle&) = delete;
    FontResourceHandle& operator=(const FontResourceHandle&) = delete;

    // The registration's id (0: nothing registered).
    unsigned getHandle() const { return m_handle; }
    // How many faces the registration added.
    unsigned getFontCount() const { return m_fontCount; }
    // The file name given in the definition (empty for fonts from memory).
    const std::wstring& getFileName() const { return m_fileName; }

private:
    void registerBytes(const unsigned char* bytes, unsigned size);

    unsigned m_handle = 0;
    unsigned m_fontCount = 0;
    std::wstring m_fileName;
};

} // namespace Lanthorn
