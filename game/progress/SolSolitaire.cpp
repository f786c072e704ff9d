#include "game/progress/SolSolitaire.h"

#include "engine/core/XMLNode.h"
#include "engine/graphics/Texture.h"
#include "game/progress/SolVariant.h"

namespace Solitaire {

SolSolitaire::SolSolitaire(Lanthorn::XMLNode& node, const CatalogueReader& reader) : Lanthorn::NamedObject(node)
{
    textId = L"GAME_" + getName();
    for (Lanthorn::XMLNode* child : node.children()) {
        if (child->getName() != L"VARIANTE")
            continue;
        child->markRead();
        m_variants.push_back(new SolVariant(*child, reader));
        if (m_variants.size() == 1) {
            previewFile = m_variants[0]->previewFile;
            m_previewTexture = m_variants[0]->getPreviewTexture();
            if (m_previewTexture)
                m_previewTexture->addRef();
        }
    }
    readPreview(node, reader);
    reader.readText(node, L"TEXT_ID", textId);
    reader.readBool(node, L"SHOW_EXTRA_BANNER", showExtraBanner);
    reader.readBool(node, L"SHOW_IN_AUSWAHL", showInAuswahl);
    reader.readOverrides(node, overrides);
    reader.readInt16(node, L"ALTERNATIV_HG", alternativHg);
    if (reader.readUnsignedGoals(node, L"EXTRA_CARDS", extraCards))
        for (const SolVariant* variant : m_variants)
            totalStars += variant->stars;
    reader.readUnsignedGoals(node, L"GOLD", gold);
    reader.readUnsignedGoals(node, L"SILVER", silver);
    reader.readUnsignedGoals(node, L"BRONZE", bronze);
}

SolSolitaire::~SolSolitaire()
{
    for (SolVariant* variant : m_variants)
        variant->release();
    if (m_previewTexture)
        m_previewTexture->release();
}

// PREVIEW_FILE replaces the first variant's file name but keeps its picture; PREVIEW names a
// loaded texture in its place. Without a picture by then, the game loads its PREVIEW_FILE
// (unless that is the first variant's file, which was just found missing).
void SolSolitaire::readPreview(Lanthorn::XMLNode& node, const CatalogueReader& reader)
{
    const bool triedByVariant = !m_variants.empty();
    bool fileChanged = reader.readText(node, L"PREVIEW_FILE", previewFile);
    std::wstring preview;
    if (reader.readText(node, L"PREVIEW", preview)) {
        if (m_previewTexture)
            m_previewTexture->release();
        m_previewTexture = reader.loadPreview(node, &preview, previewFile);
        fileChanged = true;
    }
    if (!m_previewTexture && (fileChanged || !triedByVariant))
        m_previewTexture = reader.loadPreview(node, nullptr, previewFile);
}

} // namespace Solitaire
