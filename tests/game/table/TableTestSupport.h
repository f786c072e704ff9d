#pragma once
// The clean table the card-table tests start from: fresh card and style managers, a style
// list and one selected card set read from text, and empty particle, statistics and
// achievement records.

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "game/progress/AchivementManager.h"
#include "game/progress/PartikelManager.h"
#include "game/progress/StatistikManager.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenset.h"
#include "game/table/StyleManager.h"

#include <gtest/gtest.h>

#include <string>

namespace Solitaire {

// A property tree read from text; the test fails when the text does not parse.
inline Lanthorn::XMLNode parseTableText(const std::wstring& text)
{
    Lanthorn::XMLNode root;
    EXPECT_TRUE(Lanthorn::readXML(root, text, 1)) << "fixture text does not parse";
    return root;
}

// Drops both managers and starts them again: the styles of `stylesText` ("<STYLES>...") and the
// card set of `kartensetText` ("<KARTENSET .../>"), listed and selected; empty progress records.
inline void startCleanTable(const std::wstring& stylesText, const std::wstring& kartensetText)
{
    Kartenmanager::destroyInstance();
    StyleManager::destroyInstance();
    Lanthorn::XMLNode styles = parseTableText(stylesText);
    StyleManager::getInstance()->load(styles);
    Lanthorn::XMLNode set = parseTableText(kartensetText);
    auto* kartenset = new Kartenset(set);
    StyleManager::getInstance()->addKartenset(kartenset);
    StyleManager::getInstance()->selectKartenset(kartenset);
    kartenset->release();
    PartikelManager::getInstance()->reset();
    StatistikManager::getInstance()->reset();
    AchivementManager::getInstance()->clear();
}

} // namespace Solitaire
