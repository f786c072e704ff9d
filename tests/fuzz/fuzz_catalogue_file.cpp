// Fuzz target of catalogue files ("data\Level\Level.dat"): any bytes are read as a property
// file and loaded into a fresh catalogue, which must take what it can, log the rest and never
// crash, hang or allocate without bound. File names in the input lose their folder
// separators first, so a run opens at most files of the working folder (the preview pictures
// the variants name), and TEXT_FILE elements are dropped (the language reader has its own
// target). Then every variant must be found again by its names, and every category by its name.

#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "game/progress/SolCategorie.h"
#include "game/progress/SolSolitaire.h"
#include "game/progress/SolVariant.h"
#include "game/progress/SolitaireManager.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace Lanthorn;

namespace {

void setUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    MyLogger_buff::getInstance().setConsoleWriter([](const std::string&) {}, false);
}

// Drops TEXT_FILE elements and keeps the names of files in the working folder.
void confine(XMLNode& node)
{
    for (XMLNode* child : node.children()) {
        if (child->getName() == L"TEXT_FILE")
            child->clear();
        confine(*child);
    }
    for (XMLAttribute* attribute : node.attributes()) {
        if (attribute->getName() != L"FILE" && attribute->getName() != L"PREVIEW_FILE")
            continue;
        std::wstring value = attribute->getValueCopy();
        for (wchar_t& c : value)
            if (c == L'/' || c == L'\\')
                c = L'_';
        attribute->setValue(value);
    }
}

// Every variant is found by its category's, game's and own name (the first of equal names
// may be another one, of the same names); every category by its name.
void checkLookups(Solitaire::SolitaireManager& catalogue)
{
    for (Solitaire::SolCategorie* categorie : catalogue.getCategories()) {
        Solitaire::SolCategorie* found = catalogue.getCategorie(categorie->getName());
        if (!found || found->getName() != categorie->getName())
            __builtin_trap();
        for (Solitaire::SolSolitaire* game : categorie->getGames())
            for (Solitaire::SolVariant* variant : game->getVariants()) {
                if (!catalogue.selectVariantByNames(categorie->getName(), game->getName(), variant->getName()) ||
                    catalogue.getActualVariant()->getName() != variant->getName() ||
                    catalogue.getActualSolitaire()->getName() != game->getName())
                    __builtin_trap();
            }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    setUpOnce();
    XMLNode root;
    if (!readXML(root, decodeFileText(data, size), 1))
        return 0;
    confine(root);
    Solitaire::SolitaireManager catalogue;
    catalogue.load(root, L"fuzz.dat");
    checkLookups(catalogue);
    return 0;
}
