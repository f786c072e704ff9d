#pragma once
// What the story tests share: property nodes from text, a reader that names a test file, and
// the story manager emptied before and after each test.

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "game/story/StoryManager.h"
#include "game/story/StoryReader.h"

#include <gtest/gtest.h>

#include <string>

namespace StoryTestSupport {

// The node of a property text (the text's first element), read as the story file is.
inline Lanthorn::XMLNode parse(const std::wstring& text)
{
    Lanthorn::XMLNode root;
    EXPECT_TRUE(Lanthorn::readXML(root, text, 1)) << "the test's text reads";
    return root;
}

// A reader for "test.str" that finds the templates of the process's story manager.
inline Solitaire::StoryReader reader()
{
    return Solitaire::StoryReader(L"test.str", Solitaire::StoryManager::getInstance());
}

// Empties the process's story manager around each test.
class StoryTest : public ::testing::Test {
protected:
    void SetUp() override { Solitaire::StoryManager::getInstance()->clear(); }
    void TearDown() override { Solitaire::StoryManager::getInstance()->clear(); }
};

} // namespace StoryTestSupport
