#pragma once
// Localised player texts: every text the player reads comes from a language file by key.
//
// A `Text` is one text in one language, a `Language` all texts of one language by key, and
// the `LanguageManager` every language loaded from one or more language files, one of them
// current. The engine object holds the manager (`LanthornEngine::getLanguageManager`); the
// game loads "data\texte.lng" into it at start-up, before the font file, because generated
// bitmap fonts render the characters the loaded texts use (`getUsedCharacters`).
//
// The language file is a property file whose root (of any name) holds TEXT elements:
//   <TEXTE DEF_LANGUAGE="ENGLISH">
//     <TEXT NAME="KARTENSTAPELSIZE" LANG="ENGLISH"> "|%d cards|" </TEXT>
//     <TEXT NAME="KARTENSTAPELSIZE" LANG="DEUTSCH"> "|%d Karten|" </TEXT>
//   </TEXTE>
// NAME is the key, LANG the language (missing: the language with the empty name), the bare
// values joined without separator the body. SET_LOCALE names the locale whose numbers the
// text writes (a decimal comma for "French_Canada.1252", "de_DE" and the like); USE_COMMA
// with a non-zero number means "French_Canada.1252", a decimal comma. The process locale is
// never changed: the formatter writes the comma itself. DEF_LANGUAGE on the root makes that
// language current. Other elements and attributes are ignored.
//
// [SECTION] Text
// [SECTION] Language
// [SECTION] LanguageManager

#include "engine/core/NamedObject.h"
#include "engine/core/Signals.h"
#include "engine/graphics/TextFormat.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace Lanthorn {

class XMLNode;

// [SECTION] Text

// One text in one language, read from a TEXT element of a language file; its name is the
// key. Callers get Texts from the language manager and fill them with `format`.
class Text : public NamedObject {
public:
    // The locale name that USE_COMMA stands for.
    static constexpr const char* COMMA_LOCALE = "French_Canada.1252";

    // A text read from a TEXT element: key, language, locale, bare values and body.
    explicit Text(XMLNode& node);
    // A text with that key and an empty body, language and locale (the fallback text).
    explicit Text(const std::wstring& name);

    // The text itself: all bare values joined.
    const std::wstring& getBody() const { return m_body; }
    // The bare values one by one, in file order.
    const std::vector<std::wstring>& getValues() const { return m_values; }
    // The LANG value; empty when the element had none.
    const std::wstring& getLanguage() const { return m_language; }
    // The locale name for numbers (SET_LOCALE, or COMMA_LOCALE for USE_COMMA); empty: none.
    const std::string& getLocale() const { return m_locale; }
    // Whether the text writes numbers with a decimal comma (by its locale).
    bool usesDecimalComma() const { return m_decimalComma; }

    // The body with its conversions filled from the arguments (formatText, TextFormat.h),
    // with a decimal comma when the text's locale asks for one. A conversion the arguments
    // cannot fill shows "<?>".
    std::wstring format(const std::vector<FormatArg>& args) const;

    // Appends each character of the body that the list does not yet hold, in body order.
    // Characters beyond U+FFFF have no 16-bit code and are left out.
    void collectCharacters(std::vector<char16_t>& list) const;
    // The same for callers that collect from many texts: `held` has one flag per 16-bit
    // code (0x10000 of them), set for every character of the list, and is kept up to date.
    void collectCharacters(std::vector<char16_t>& list, std::vector<bool>& held) const;

private:
    std::wstring m_body;
    std::vector<std::wstring> m_values;
    std::wstring m_language;
    std::string m_locale;
    bool m_decimalComma = false;
};

// [SECTION] Language

// All texts of one language by key (exact, case-sensitive); the name is the language's
// name. It holds one reference to each of its Texts and releases them when destroyed. The
// language manager keeps one per language; tests and data checks read them by name.
class Language : public NamedObject {
public:
    explicit Language(const std::wstring& name);
    ~Language() override;
    // Languages own references to their texts; they are never copied.
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;

    // The text stored under the key; null when there is none.
    Text* getText(const std::wstring& key) const;
    // Stores the text under its name and takes a reference, unless a text of that name is
    // already stored; false then, and nothing changes.
    bool addText(Text* text);
    // Every text in the order it was added.
    const std::vector<Text*>& getTexts() const { return m_order; }

private:
    std::unordered_map<std::wstring, Text*> m_texts;
    std::vector<Text*> m_order;
};

// [SECTION] LanguageManager

// Every loaded language, the current one, and the characters the texts use. The engine
// object holds the one manager of the program; screens, tooltips and labels look their
// texts up here by key. Loading more files merges them in: the first text of a key in a
// language wins, and only a DEF_LANGUAGE that names a loaded language switches languages.
class LanguageManager {
public:
    // Emitted with the language's name whenever a load makes a language current.
    signal1<const std::wstring&> languageChanged;

    // No language, no current language, the fallback text "Default_Error".
    LanguageManager();
    LanguageManager(const LanguageManager&) = delete;
    LanguageManager& operator=(const LanguageManager&) = delete;

    // Reads the root of a language file and merges its texts in (see the top of this file).
    // Then makes DEF_LANGUAGE current when it names a loaded language, else, while none is
    // current, the first language ever loaded; and rebuilds the used characters. What it
    // skips (duplicate keys, texts without a key, malformed conversions, an unknown
    // DEF_LANGUAGE) is logged with `fileName`.
    void load(const XMLNode& root, const std::wstring& fileName = std::wstring());
    // Reads the language file through the file search and loads it; false, with a log line,
    // when the file cannot be read.
    bool loadFile(const std::wstring& fileName);

    // The current language's text of the key, null when it has none; while no language is
    // current, the fallback text (named "Default_Error", empty body).
    Text* getText(const std::wstring& key);
    // A copy of the body of what getText finds; empty when the key is missing.
    std::wstring getString(const std::wstring& key);
    // The current language's text of the key filled with the arguments; empty when the key
    // is missing.
    std::wstring format(const std::wstring& key, const std::vector<FormatArg>& args);

    // Every distinct character of every text of every language, in first-seen order
    // (languages in the order first loaded, texts in file order).
    std::vector<char16_t> getUsedCharacters() const { return m_usedCharacters; }

    // The loaded language of that name; null when none.
    Language* getLanguage(const std::wstring& name) const;
    // The names of the loaded languages in the order first loaded.
    std::vector<std::wstring> getLanguageNames() const;
    // The current language; null before one is chosen.
    Language* getCurrentLanguage() const { return m_current; }
    // The current language's name; empty before one is chosen.
    const std::wstring& getCurrentLanguageName() const { return m_currentName; }

private:
    Language& languageNamed(const std::wstring& name);
    void makeCurrent(Language* language);
    void rebuildUsedCharacters();

    std::unordered_map<std::wstring, Language> m_languages;
    std::vector<Language*> m_languageOrder;
    std::vector<char16_t> m_usedCharacters;
    Language* m_current = nullptr;
    Text m_fallback;
    std::wstring m_currentName;
};

} // namespace Lanthorn
