// Localised player texts; see LanguageManager.h.
//
// [SECTION] Text
// [SECTION] Language
// [SECTION] LanguageManager: loading
// [SECTION] LanguageManager: lookups

#include "engine/graphics/LanguageManager.h"

#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"

namespace Lanthorn {

// [SECTION] Text

Text::Text(XMLNode& node) : NamedObject(node)
{
    if (XMLAttribute* lang = node.getAttribute(L"LANG"))
        m_language = lang->getValue();
    if (XMLAttribute* locale = node.getAttribute(L"SET_LOCALE"))
        m_locale = toNarrow(locale->getValue());
    // Read after SET_LOCALE, so a non-zero USE_COMMA replaces whatever locale that attribute
    // named; with zero the earlier value stands.
    if (XMLAttribute* comma = node.getAttribute(L"USE_COMMA"))
        if (comma->getInt() != 0)
            m_locale = COMMA_LOCALE;
    // Derived once from the final locale, so it has to follow both attributes; format uses this
    // flag and does not look at the locale again.
    m_decimalComma = localeUsesDecimalComma(m_locale);
    for (const XMLProperty* value : node.properties()) {
        m_values.push_back(value->getValue());
        m_body += value->getValue();
    }
}

Text::Text(const std::wstring& name) : NamedObject(name)
{
}

std::wstring Text::format(const std::vector<FormatArg>& args) const
{
    return formatText(m_body, args, m_decimalComma);
}

// Sets up 65536 flags on every call, which suits a single text; a loop over many texts should
// share one flag array through the overload below.
void Text::collectCharacters(std::vector<char16_t>& list) const
{
    // One flag per 16-bit code: what the list already holds.
    std::vector<bool> held(0x10000, false);
    for (char16_t c : list)
        held[c] = true;
    collectCharacters(list, held);
}

void Text::collectCharacters(std::vector<char16_t>& list, std::vector<bool>& held) const
{
    for (wchar_t c : m_body) {
        // The range test has to come first: held has 0x10000 flags, and where wchar_t has 32 bits
        // a character such as U+1F600 would index past its end.
        if (uint32_t(c) > 0xFFFF || held[size_t(c)])
            continue;
        held[size_t(c)] = true;
        list.push_back(char16_t(c));
    }
}

// [SECTION] Language

Language::Language(const std::wstring& name) : NamedObject(name)
{
}

Language::~Language()
{
    // addText puts a text into m_order exactly when it takes a reference, so this walk gives back
    // one reference for each one taken.
    for (Text* text : m_order)
        text->release();
}

Text* Language::getText(const std::wstring& key) const
{
    auto found = m_texts.find(key);
    return found == m_texts.end() ? nullptr : found->second;
}

bool Language::addText(Text* text)
{
    // emplace leaves an existing entry alone, so the first text of a key stays. The return comes
    // before addRef, so a refused text gains no reference and the caller's release is enough to
    // dispose of it.
    if (!m_texts.emplace(text->getName(), text).second)
        return false;
    m_order.push_back(text);
    text->addRef();
    return true;
}

// [SECTION] LanguageManager: loading

LanguageManager::LanguageManager() : m_fallback(L"Default_Error")
{
}

void LanguageManager::load(const XMLNode& root, const std::wstring& fileName)
{
    for (XMLNode* element : root.children()) {
        if (element->getName() != L"TEXT")
            continue;
        element->markRead();
        bool named = element->getAttribute(L"NAME") != nullptr;
        Text* text = new Text(*element);
        const std::wstring where = L"text \"" + text->getName() + L"\" of language \"" + text->getLanguage() + L"\"";
        if (!named)
            logDataError(fileName, element->getLine(), L"a TEXT without NAME; it is kept as " + where);
        // A question mark among the argument kinds only causes a log line; the text is still
        // stored below.
        if (formatArgumentKinds(text->getBody()).find(L'?') != std::wstring::npos)
            logDataError(fileName, element->getLine(), where + L": a conversion is unknown or malformed and shows \"<?>\"");
        if (!languageNamed(text->getLanguage()).addText(text))
            logDataError(fileName, element->getLine(), where + L" is defined before; the later one is skipped");
        text->release(); // a text that was not stored goes here
    }

    // Looked up after the loop, so that it can name a language whose first text stands in this
    // same file. An unknown name changes nothing and leaves the choice to the next step.
    if (XMLAttribute* defLanguage = root.getAttribute(L"DEF_LANGUAGE")) {
        if (Language* language = getLanguage(defLanguage->getValue()))
            makeCurrent(language);
        else
            logDataError(fileName, root.getLine(), L"DEF_LANGUAGE \"" + defLanguage->getValue() + L"\" names no loaded language");
    }
    // Applies only while nothing is current, so a later file without DEF_LANGUAGE keeps the
    // language already chosen.
    if (!m_current && !m_languageOrder.empty())
        makeCurrent(m_languageOrder.front());
    rebuildUsedCharacters();
}

bool LanguageManager::loadFile(const std::wstring& fileName)
{
    XMLNode root;
    if (!readXML(root, fileName, 0)) {
        logDataError(fileName, 0,
                     L"the language file cannot be read (" + describeReadFailure(fileName) + L"); no texts loaded from it");
        return false;
    }
    load(root, fileName);
    return true;
}

Language& LanguageManager::languageNamed(const std::wstring& name)
{
    // The name is passed twice, as key and as constructor argument, because a Language cannot be
    // copied and is built in place. An unordered_map does not move its elements when it grows, so
    // the pointers in m_languageOrder and m_current stay valid as languages are added.
    auto [entry, inserted] = m_languages.try_emplace(name, name);
    if (inserted)
        m_languageOrder.push_back(&entry->second);
    return entry->second;
}

void LanguageManager::makeCurrent(Language* language)
{
    // Both members are set before the signal goes out, so a slot that asks the manager already
    // sees the new language. The signal is also sent when the language was current before.
    m_current = language;
    m_currentName = language->getName();
    languageChanged.emit(m_currentName);
}

void LanguageManager::rebuildUsedCharacters()
{
    m_usedCharacters.clear();
    // One flag array serves all texts, so a character enters the list once: bodies "AB" and "BC"
    // give A, B, C.
    std::vector<bool> held(0x10000, false);
    for (const Language* language : m_languageOrder)
        for (const Text* text : language->getTexts())
            text->collectCharacters(m_usedCharacters, held);
}

// [SECTION] LanguageManager: lookups

Text* LanguageManager::getText(const std::wstring& key)
{
    // Once a language is current, a key it lacks gives null; neither the fallback text nor the
    // other languages are consulted.
    if (!m_current)
        return &m_fallback;
    return m_current->getText(key);
}

std::wstring LanguageManager::getString(const std::wstring& key)
{
    const Text* text = getText(key);
    return text ? text->getBody() : std::wstring();
}

std::wstring LanguageManager::format(const std::wstring& key, const std::vector<FormatArg>& args)
{
    const Text* text = getText(key);
    return text ? text->format(args) : std::wstring();
}

Language* LanguageManager::getLanguage(const std::wstring& name) const
{
    auto found = m_languages.find(name);
    return found == m_languages.end() ? nullptr : const_cast<Language*>(&found->second);
}

std::vector<std::wstring> LanguageManager::getLanguageNames() const
{
    std::vector<std::wstring> names;
    for (const Language* language : m_languageOrder)
        names.push_back(language->getName());
    return names;
}

} // namespace Lanthorn
