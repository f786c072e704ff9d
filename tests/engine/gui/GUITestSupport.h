#pragma once
// Small helpers of the GUI tests: property trees from text.

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"

#include <gtest/gtest.h>

#include <string>

namespace GUITestSupport {

// The tree of a property text; the test fails when the text holds no element.
inline Lanthorn::XMLNode parseNode(const std::wstring& text)
{
    Lanthorn::XMLNode root;
    EXPECT_TRUE(Lanthorn::readXML(root, text, 1)) << std::string(text.begin(), text.end());
    return root;
}

} // namespace GUITestSupport
