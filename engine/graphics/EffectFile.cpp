/*
 * Turns the text of an effect file into an `EffectFileData`: macros, parameters, code blocks, and
 * techniques with their passes and states. `parseEffectFile` seeds the caller's macros and hands
 * the text to one `Parser`, which cuts it into lines and lets the first word of each line outside
 * a code block choose the handler. An include runs through the same parser recursively, so scope,
 * counters and results carry over between files. Names must be declared before they are used,
 * because lookups see just what has been read so far. The first failure stops the parse and leaves
 * one "file(line): message" text in the caller's error string.
 */
#include "engine/graphics/EffectFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace Lanthorn {

// [SECTION] Types

unsigned effectParamComponents(EffectParamType type)
{
    // Gives the number of floats one element takes, which `parseParam` multiplies by the array
    // size to find how many defaults to keep. Textures hold no numbers and give 0. The return
    // after the switch covers a value outside the enumerators.
    switch (type) {
    case EffectParamType::Int:
    case EffectParamType::Bool:
    case EffectParamType::Float: return 1;
    case EffectParamType::Float2: return 2;
    case EffectParamType::Float3: return 3;
    case EffectParamType::Float4: return 4;
    case EffectParamType::Float4x4: return 16;
    case EffectParamType::Texture:
    case EffectParamType::Texture3D:
    case EffectParamType::TextureCube: return 0;
    }
    return 0;
}

// `parseParam` uses this to refuse arrays and defaults, and `parseState` to check that a sampler
// line names a texture. A new texture type must be added here as well as in `TYPE_NAMES` and
// `effectParamComponents`.
bool isTextureType(EffectParamType type)
{
    return type == EffectParamType::Texture || type == EffectParamType::Texture3D ||
           type == EffectParamType::TextureCube;
}

namespace {
// One row ties the word written in effect files to the GLSL type and the enumerator.
struct TypeName {
    const char* name;
    const char* glsl;
    EffectParamType type;
};
// Read in both directions: `parseParam` goes from the file's word to the enumerator, and the two
// name functions go from the enumerator to a text. Matching is by exact case, so "texture3D" is a
// type and "texture3d" is not.
const TypeName TYPE_NAMES[] = {
    {"int", "int", EffectParamType::Int},           {"bool", "bool", EffectParamType::Bool},
    {"float", "float", EffectParamType::Float},     {"float2", "vec2", EffectParamType::Float2},
    {"float3", "vec3", EffectParamType::Float3},    {"float4", "vec4", EffectParamType::Float4},
    {"float4x4", "mat4", EffectParamType::Float4x4}, {"texture", "sampler2D", EffectParamType::Texture},
    {"texture3D", "sampler3D", EffectParamType::Texture3D},
    {"textureCUBE", "samplerCube", EffectParamType::TextureCube},
};
} // namespace

// Searches the table by enumerator, so the result points to a string literal and needs no freeing.
// A type without a row gives "?" rather than null.
const char* effectTypeName(EffectParamType type)
{
    for (const TypeName& entry : TYPE_NAMES)
        if (entry.type == type)
            return entry.name;
    return "?";
}

// Same search as `effectTypeName` but for the GLSL column: Float3 gives "vec3" here and "float3"
// there.
const char* effectGlslType(EffectParamType type)
{
    for (const TypeName& entry : TYPE_NAMES)
        if (entry.type == type)
            return entry.glsl;
    return "?";
}

// The pointer goes into the `params` vector, so adding a parameter may invalidate it. The parser
// refuses duplicate names, so in parsed data the first match is the sole one.
const EffectParamDecl* EffectFileData::findParam(const std::string& name) const
{
    for (const EffectParamDecl& param : params)
        if (param.name == name)
            return &param;
    return nullptr;
}

// The parser calls this as an existence test, both to refuse a second block of the same name and
// to check the blocks a stage lists. As with `findParam`, the pointer does not survive growth of
// the vector.
const EffectCodeBlock* EffectFileData::findCode(const std::string& name) const
{
    for (const EffectCodeBlock& block : codeBlocks)
        if (block.name == name)
            return &block;
    return nullptr;
}

// [SECTION] Line splitting

namespace {

// Accepts 1 to 255 ASCII letters, digits and underscores, with no digit in front: "_a1" passes,
// "1a" does not. The ranges are compared by hand so that the result does not depend on the locale.
bool isIdentifier(const std::string& word)
{
    if (word.empty() || word.size() > 255)
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(word[i]);
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

// Splits a line into words: blanks and tabs separate, "..." is one word (without quotes),
// "//" outside quotes ends the line. False on an unclosed quote.
bool splitWords(const std::string& line, std::vector<std::string>& words, std::vector<bool>& quoted)
{
    // The two vectors run in parallel: `quoted[i]` tells whether `words[i]` stood in quotes, which
    // the word itself no longer shows.
    words.clear();
    quoted.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // Catches a comment at the start of a word; the loop for plain words below repeats the
        // test so that `a//b` yields just `a`. A single slash is an ordinary character.
        if (c == '/' && i + 1 < line.size() && line[i + 1] == '/')
            break;
        if (c == '"') {
            std::size_t end = line.find('"', i + 1);
            if (end == std::string::npos)
                return false;
            // There are no escapes, so the text up to the next quote is taken as it stands, blanks
            // and "//" included. An empty pair of quotes gives an empty word.
            words.push_back(line.substr(i + 1, end - i - 1));
            quoted.push_back(true);
            i = end + 1;
            continue;
        }
        // The checks above guarantee that the character here belongs to a word, so the loop moves
        // on by at least one and cannot stall. A quote ends a plain word: `a"b"` becomes the two
        // words `a` and `b`.
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '"' &&
               !(line[i] == '/' && i + 1 < line.size() && line[i + 1] == '/'))
            ++i;
        words.push_back(line.substr(start, i - start));
        quoted.push_back(false);
    }
    return true;
}

// Reads a number word: a float in C form, or TRUE/FALSE. False when it is none.
bool readNumber(const std::string& word, float& value)
{
    // Just these two spellings count, so "True" goes on to `strtof` and is refused.
    if (word == "TRUE" || word == "true") {
        value = 1.f;
        return true;
    }
    if (word == "FALSE" || word == "false") {
        value = 0.f;
        return true;
    }
    if (word.empty())
        return false;
    const char* begin = word.c_str();
    char* end = nullptr;
    errno = 0;
    float number = std::strtof(begin, &end);
    // The whole word must be used up, so "1.5" passes while "1.5f" and "1,2" fail. `end == begin`
    // means that no number was found.
    if (end == begin || *end != '\0')
        return false;
    value = number;
    return true;
}

// [SECTION] The parser

class Parser {
public:
    // Keeps references to its three arguments, so they must outlive the parser. The counters and
    // the scope start fresh with the object and are not reset by `parse`, so one parser serves one
    // top-level file.
    Parser(const EffectIncludeLoader& loader, EffectFileData& out, std::string& error)
        : m_loader(loader), m_out(out), m_error(error)
    {
    }

    bool parse(const std::string& text, const std::string& file, int depth);
    bool finish(const std::string& file);

private:
    // The block the current line stands in, which decides which words are allowed.
    enum class Scope { Top, Code, Technique, Pass };
    // What an "@" line attaches to. It is kept apart from the scope because a parameter opens no
    // block: after a `param` line the scope is still Top while the owner is Param.
    enum class Owner { None, Param, Technique, Pass };

    // Returns false so that callers can report and leave in one statement. Callers pass that false
    // straight up, through includes too, so the message keeps the innermost file and line.
    bool fail(const std::string& file, int line, const std::string& message)
    {
        m_error = file + "(" + std::to_string(line) + "): " + message;
        return false;
    }
    bool line(const std::string& text, const std::string& file, int number, int depth);
    bool parseParam(const std::vector<std::string>& w, bool shared, const std::string& file, int number);
    bool parseAnnotation(const std::vector<std::string>& w, const std::vector<bool>& q, const std::string& file,
                         int number);
    bool parseState(const std::vector<std::string>& w, const std::string& file, int number);
    const std::string& expand(const std::string& word) const;
    // True is the failure here, with the message already set, so callers return false on it.
    // `count` is the number before the new item, so exactly MAX_ITEMS items fit.
    bool tooMany(std::size_t count, const std::string& file, int number, const char* what)
    {
        if (count < MAX_ITEMS)
            return false;
        fail(file, number, std::string("too many ") + what);
        return true;
    }

    const EffectIncludeLoader& m_loader;
    EffectFileData& m_out;
    std::string& m_error;
    // Adds up the main text and the included ones; a file included twice counts twice.
    std::size_t m_totalBytes = 0;
    Scope m_scope = Scope::Top;
    Owner m_owner = Owner::None;
    // Annotations and passes are counted over the whole parse, not per technique or parameter,
    // because they lie spread over many vectors.
    std::size_t m_annotations = 0;
    std::size_t m_passes = 0;
    // The file that opened the current code block, needed to notice an include that ends inside
    // its own block.
    std::string m_blockFile;
};

// Replaces a word as a whole and just once: with A defined as B and B as 3, expanding A gives "B".
// The result refers either to a define's value or to the argument itself, so a caller passing a
// temporary must copy it at once, as `parseParam` does.
const std::string& Parser::expand(const std::string& word) const
{
    // The last definition of a name wins, but the caller's macros come first and win, so
    // look from the front.
    for (const EffectDefine& define : m_out.defines)
        if (define.name == word)
            return define.value;
    return word;
}

// Runs for the main text at depth 0 and again, from `line`, for each include it opens.
bool Parser::parse(const std::string& text, const std::string& file, int depth)
{
    m_totalBytes += text.size();
    if (m_totalBytes > MAX_SOURCE_BYTES)
        return fail(file, 1, "source too large (more than " + std::to_string(MAX_SOURCE_BYTES) + " bytes with includes)");
    // A zero byte would cut words short for C functions such as `strtof`, which would take "1", a
    // zero byte and "x" for the number 1.
    if (text.find('\0') != std::string::npos)
        return fail(file, 1, "source holds a zero byte");
    std::size_t start = 0;
    int number = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        ++number;
        if (!line(text.substr(start, end - start), file, number, depth))
            return false;
        start = end + 1;
    }
    // The final checks wait for the main file, since an include may hold nothing but parameters or
    // code and no technique.
    if (depth == 0)
        return finish(file);
    // Code blocks may not run over the end of an include; otherwise the rest of the including file
    // would be swallowed as code. The scope of a technique is not checked here.
    if (m_scope == Scope::Code && m_blockFile == file)
        return fail(file, number, "code block not closed with \"end\"");
    return true;
}

bool Parser::line(const std::string& text, const std::string& file, int number, int depth)
{
    std::vector<std::string> w;
    std::vector<bool> q;
    // Inside a code block the line is kept raw, so words such as `include` or `define` and
    // unclosed quotes are plain text there. Just a lone unquoted `end` closes it; since
    // `splitWords` drops comments, `end // done` closes it too. This must come before the general
    // split, which would reject shader lines with an odd quote.
    if (m_scope == Scope::Code) {
        std::vector<std::string> words;
        std::vector<bool> quotedWords;
        bool closing = splitWords(text, words, quotedWords) && words.size() == 1 && words[0] == "end" && !quotedWords[0];
        if (closing) {
            m_scope = Scope::Top;
            return true;
        }
        // The untouched line goes in, comments included, with the newline that `parse` cut off, so
        // line counts inside the block match the file.
        m_out.codeBlocks.back().text += text;
        m_out.codeBlocks.back().text += '\n';
        return true;
    }
    if (!splitWords(text, w, q))
        return fail(file, number, "unclosed quote");
    if (w.empty())
        return true;
    // Quotes are already stripped, so from here on just the annotation handler looks at `q`.
    const std::string& key = w[0];

    if (key == "include") {
        if (m_scope != Scope::Top)
            return fail(file, number, "include inside a technique");
        if (w.size() != 2)
            return fail(file, number, "include needs one file name");
        // The main file has depth 0. This limit is also what ends a file that includes itself.
        if (depth + 1 > MAX_INCLUDE_DEPTH)
            return fail(file, number, "includes nested too deeply");
        std::string included;
        // Without a loader an include fails just as it does when the loader cannot find the file.
        if (!m_loader || !m_loader(w[1], included))
            return fail(file, number, "cannot open include file \"" + w[1] + "\"");
        if (m_out.includedFiles.size() >= MAX_ITEMS)
            return fail(file, number, "too many includes");
        // Recorded before its lines are parsed, so a file stands ahead of the ones it includes.
        // Including a file twice is not skipped: it is parsed again, and a parameter, code block
        // or technique in it then fails as declared twice.
        m_out.includedFiles.push_back(w[1]);
        if (m_out.includedText.size() + included.size() > MAX_SOURCE_BYTES)
            return fail(file, number, "source too large");
        m_out.includedText += included;
        // Line numbers start again at 1 for the included text, while scope and owner carry on from
        // here.
        return parse(included, w[1], depth + 1);
    }
    if (key == "define") {
        if (m_scope != Scope::Top)
            return fail(file, number, "define inside a technique");
        if (w.size() < 2 || !isIdentifier(w[1]))
            return fail(file, number, "define needs a name");
        if (tooMany(m_out.defines.size(), file, number, "defines"))
            return false;
        std::string value;
        // The remaining words are joined by single blanks, so `define A 1   2` stores "1 2", and
        // `define A` stores an empty value.
        for (std::size_t i = 2; i < w.size(); ++i)
            value += (i > 2 ? " " : "") + w[i];
        m_out.defines.push_back({w[1], value});
        return true;
    }
    if (key == "param" || key == "shared") {
        if (m_scope != Scope::Top)
            return fail(file, number, "parameter inside a technique");
        return parseParam(w, key == "shared", file, number);
    }
    if (!key.empty() && key[0] == '@')
        return parseAnnotation(w, q, file, number);
    if (key == "code") {
        if (m_scope != Scope::Top)
            return fail(file, number, "code block inside a technique");
        if (w.size() != 2 || !isIdentifier(w[1]))
            return fail(file, number, "code needs one name");
        if (m_out.findCode(w[1]))
            return fail(file, number, "code block \"" + w[1] + "\" declared twice");
        if (tooMany(m_out.codeBlocks.size(), file, number, "code blocks"))
            return false;
        // File and line are kept with the block because it may come from an include; `finish` uses
        // the line to point at a block left open.
        m_out.codeBlocks.push_back({w[1], std::string(), file, number});
        m_scope = Scope::Code;
        m_blockFile = file;
        // Without this, an annotation after the block would land on the parameter declared before
        // it.
        m_owner = Owner::None;
        return true;
    }
    if (key == "technique") {
        if (m_scope != Scope::Top)
            return fail(file, number, "technique inside a technique");
        if (w.size() != 2 || !isIdentifier(w[1]))
            return fail(file, number, "technique needs one name");
        for (const EffectTechniqueDecl& technique : m_out.techniques)
            if (technique.name == w[1])
                return fail(file, number, "technique \"" + w[1] + "\" declared twice");
        if (tooMany(m_out.techniques.size(), file, number, "techniques"))
            return false;
        m_out.techniques.push_back({w[1], {}, {}, number});
        // From here until the scope returns to Top, `techniques.back()` is the open technique; the
        // pass, stage and state lines rely on that.
        m_scope = Scope::Technique;
        m_owner = Owner::Technique;
        return true;
    }
    if (key == "pass") {
        if (m_scope != Scope::Technique)
            return fail(file, number, "pass outside a technique");
        if (w.size() > 2 || (w.size() == 2 && !isIdentifier(w[1])))
            return fail(file, number, "pass takes at most one name");
        if (tooMany(m_passes++, file, number, "passes"))
            return false;
        EffectTechniqueDecl& technique = m_out.techniques.back();
        EffectPassDecl pass;
        // An unnamed pass is called after its position, counting named ones: after a first pass
        // "Glow", an unnamed second one is "P1".
        pass.name = w.size() == 2 ? w[1] : "P" + std::to_string(technique.passes.size());
        pass.line = number;
        technique.passes.push_back(pass);
        m_scope = Scope::Pass;
        m_owner = Owner::Pass;
        return true;
    }
    if (key == "vertex" || key == "fragment") {
        if (m_scope != Scope::Pass)
            return fail(file, number, key + " outside a pass");
        if (w.size() < 2)
            return fail(file, number, key + " needs at least one code block");
        EffectPassDecl& pass = m_out.techniques.back().passes.back();
        // Repeated `vertex` or `fragment` lines in a pass add to the same list, in the order
        // written. The blocks must already be declared, so code comes before the techniques that
        // use it.
        std::vector<std::string>& blocks = key == "vertex" ? pass.vertexBlocks : pass.fragmentBlocks;
        for (std::size_t i = 1; i < w.size(); ++i) {
            if (!m_out.findCode(w[i]))
                return fail(file, number, "unknown code block \"" + w[i] + "\"");
            if (blocks.size() >= 64)
                return fail(file, number, "too many code blocks");
            blocks.push_back(w[i]);
        }
        return true;
    }
    // At top level a sampler line sets states on the texture parameter itself; inside a pass it
    // belongs to that pass. A `state` line has no such top-level form and is refused below.
    if (key == "sampler" && m_scope == Scope::Top)
        return parseState(w, file, number);
    if (key == "state" || key == "sampler") {
        if (m_scope != Scope::Pass)
            return fail(file, number, key + " outside a pass");
        return parseState(w, file, number);
    }
    if (key == "end") {
        if (w.size() != 1)
            return fail(file, number, "\"end\" stands alone");
        if (m_scope == Scope::Pass) {
            EffectPassDecl& pass = m_out.techniques.back().passes.back();
            // Checked at the end of the pass, because the stage lines may come in either order.
            if (pass.vertexBlocks.empty() || pass.fragmentBlocks.empty())
                return fail(file, number, "pass \"" + pass.name + "\" needs a vertex and a fragment stage");
            m_scope = Scope::Technique;
            // Annotations after a pass's `end` go to the technique again, not to the pass just
            // closed.
            m_owner = Owner::Technique;
            return true;
        }
        if (m_scope == Scope::Technique) {
            if (m_out.techniques.back().passes.empty())
                return fail(file, number, "technique \"" + m_out.techniques.back().name + "\" has no pass");
            m_scope = Scope::Top;
            m_owner = Owner::None;
            return true;
        }
        return fail(file, number, "\"end\" without a block");
    }
    return fail(file, number, "unknown word \"" + key.substr(0, 64) + "\"");
}

// Moves `i` along the words, one part of the declaration at a time. The ":" and "=" must stand
// apart, as `splitWords` does not cut at them: `param float x=1` fails with the bad name "x=1".
// For `param float4 tint[2] : COLOR = 1 0 0` the result holds 8 defaults, 1 followed by seven
// zeros.
bool Parser::parseParam(const std::vector<std::string>& w, bool shared, const std::string& file, int number)
{
    // param TYPE NAME[N] [: SEMANTIC] [= v ...]
    if (w.size() < 3)
        return fail(file, number, "parameter needs a type and a name");
    EffectParamDecl param;
    param.shared = shared;
    param.line = number;
    std::size_t i = 1;
    if (w[0] == "param" && w[1] == "shared") // "param shared float x" reads as well
        param.shared = true, ++i;
    if (i >= w.size())
        return fail(file, number, "parameter needs a type and a name");
    bool typeFound = false;
    for (const TypeName& entry : TYPE_NAMES)
        if (w[i] == entry.name)
            param.type = entry.type, typeFound = true;
    if (!typeFound)
        return fail(file, number, "unknown type \"" + w[i].substr(0, 64) + "\"");
    ++i;
    if (i >= w.size())
        return fail(file, number, "parameter needs a name");
    std::string name = w[i++];
    std::size_t bracket = name.find('[');
    if (bracket != std::string::npos) {
        // At least one character must stand between the brackets. In "x[]" the bracket is at 1 and
        // 1 + 2 reaches the size 3, so it is refused; "x[N]" has size 4 and passes. Blanks inside
        // the brackets fail too, since they split the word.
        if (name.back() != ']' || bracket + 2 >= name.size())
            return fail(file, number, "bad array size in \"" + name.substr(0, 64) + "\"");
        // The size may be a macro: with `define N 4`, "x[N]" becomes an array of 4.
        std::string count = expand(name.substr(bracket + 1, name.size() - bracket - 2));
        float size = 0;
        if (!readNumber(count, size) || size < 1 || size > MAX_ARRAY_SIZE || size != float(unsigned(size)))
            return fail(file, number, "array size must be 1 to " + std::to_string(MAX_ARRAY_SIZE));
        param.arraySize = unsigned(size);
        name.resize(bracket);
    }
    if (!isIdentifier(name))
        return fail(file, number, "bad parameter name \"" + name.substr(0, 64) + "\"");
    // GLSL reserves names starting with "gl_", so such a uniform could not be declared.
    if (name.compare(0, 4, "lan_") == 0 || name.compare(0, 3, "gl_") == 0)
        return fail(file, number, "parameter names must not start with \"lan_\" or \"gl_\"");
    if (m_out.findParam(name))
        return fail(file, number, "parameter \"" + name + "\" declared twice");
    if (isTextureType(param.type) && param.arraySize)
        return fail(file, number, "texture arrays are not supported");
    param.name = name;
    if (i < w.size() && w[i] == ":") {
        if (i + 1 >= w.size() || !isIdentifier(w[i + 1]))
            return fail(file, number, "\":\" needs a semantic");
        param.semantic = w[i + 1];
        i += 2;
    }
    // An array size of 0 stands for a plain value and counts as one element, so float3 needs 3
    // values and float3 with [4] needs 12. Textures give 0.
    unsigned total = effectParamComponents(param.type) * (param.arraySize ? param.arraySize : 1);
    if (i < w.size()) {
        if (w[i] != "=")
            return fail(file, number, "expected \"=\" or \":\" after the name");
        if (isTextureType(param.type))
            return fail(file, number, "a texture has no default");
        ++i;
        if (i >= w.size())
            return fail(file, number, "\"=\" needs values");
        for (; i < w.size(); ++i) {
            float value = 0;
            if (!readNumber(expand(w[i]), value))
                return fail(file, number, "bad number \"" + w[i].substr(0, 64) + "\"");
            if (param.defaults.size() >= total)
                return fail(file, number, "more values than \"" + name + "\" holds");
            param.defaults.push_back(value);
        }
    }
    // Missing values become zero, so `defaults` has exactly `total` entries whether or not the
    // line gave any.
    param.defaults.resize(total, 0.f);
    if (tooMany(m_out.params.size(), file, number, "parameters"))
        return false;
    m_out.params.push_back(std::move(param));
    // Set after the push, because `parseAnnotation` reaches the parameter through `params.back()`.
    m_owner = Owner::Param;
    return true;
}

bool Parser::parseAnnotation(const std::vector<std::string>& w, const std::vector<bool>& q, const std::string& file,
                             int number)
{
    // @TYPE NAME = VALUE
    if (w.size() != 4 || w[2] != "=" || !isIdentifier(w[1]))
        return fail(file, number, "annotation reads \"@type name = value\"");
    if (tooMany(m_annotations++, file, number, "annotations"))
        return false;
    EffectAnnotation annotation;
    annotation.name = w[1];
    const std::string type = w[0].substr(1);
    // Quotes keep a value from being replaced by a macro: with N defined as 4, `@string s = N`
    // stores "4" and `@string s = "N"` stores "N". The reference stays valid because neither the
    // words nor the defines change in this method.
    const std::string& value = q[3] ? w[3] : expand(w[3]);
    // The text is kept for numeric types as well, after macro replacement.
    annotation.text = value;
    if (type == "string") {
        annotation.type = EffectAnnotation::Type::String;
    } else {
        float number_ = 0;
        if (!readNumber(value, number_))
            return fail(file, number, "bad annotation value \"" + value.substr(0, 64) + "\"");
        if (type == "int" || type == "bool") {
            if (number_ != number_ || number_ > 2147483647.f || number_ < -2147483648.f)
                return fail(file, number, "annotation value out of range");
            annotation.type = type == "int" ? EffectAnnotation::Type::Int : EffectAnnotation::Type::Bool;
            // The fraction is dropped and the float is taken from the result, so both fields
            // agree: `@int n = 2.7` gives 2 and 2.0. A bool is not reduced to 0 or 1.
            annotation.intValue = int(number_);
            annotation.floatValue = float(annotation.intValue);
        } else if (type == "float") {
            annotation.type = EffectAnnotation::Type::Float;
            annotation.floatValue = number_;
            // Converting NaN or a number beyond the int range would be undefined, so the int
            // becomes 0 while the float keeps its value, as with 3e9.
            annotation.intValue = (number_ == number_ && number_ < 2147483647.f && number_ > -2147483648.f) ? int(number_) : 0;
        } else {
            return fail(file, number, "unknown annotation type \"" + type.substr(0, 64) + "\"");
        }
    }
    // An owner is set right after its item is pushed, so the `back()` calls here have an element
    // to return.
    switch (m_owner) {
    case Owner::Param: m_out.params.back().annotations.push_back(annotation); return true;
    case Owner::Technique: m_out.techniques.back().annotations.push_back(annotation); return true;
    case Owner::Pass: m_out.techniques.back().passes.back().annotations.push_back(annotation); return true;
    case Owner::None: break;
    }
    return fail(file, number, "annotation without a parameter, technique or pass before it");
}

bool Parser::parseState(const std::vector<std::string>& w, const std::string& file, int number)
{
    EffectStateDecl state;
    state.line = number;
    std::size_t i = 1;
    // Stays null for `state` lines, but `line` lets those through just inside a pass. A call at
    // top level therefore comes from a `sampler` line and has found its texture before the pointer
    // is used below.
    EffectParamDecl* texture = nullptr;
    if (w[0] == "sampler") {
        if (w.size() != 5)
            return fail(file, number, "sampler state reads \"sampler PARAM NAME = VALUE\"");
        for (EffectParamDecl& param : m_out.params)
            if (param.name == w[1] && isTextureType(param.type))
                texture = &param;
        if (!texture)
            return fail(file, number, "\"" + w[1].substr(0, 64) + "\" is no texture parameter");
        state.sampler = w[1];
        i = 2;
    } else if (w.size() != 4) {
        return fail(file, number, "render state reads \"state NAME = VALUE\"");
    }
    // The word counts checked above keep `i + 2` in range: 5 words with `i` at 2, or 4 words with
    // `i` at 1.
    if (!isIdentifier(w[i]) || w[i + 1] != "=")
        return fail(file, number, "state reads \"NAME = VALUE\"");
    state.name = w[i];
    // Values stay text and are not checked here, so an unknown state name or value passes the
    // parser.
    state.value = expand(w[i + 2]);
    // Outside a pass the state belongs to the texture parameter itself.
    std::vector<EffectStateDecl>& states =
        m_scope == Scope::Top ? texture->samplerStates : m_out.techniques.back().passes.back().states;
    if (states.size() >= 256)
        return fail(file, number, "too many states");
    states.push_back(state);
    return true;
}

// The last step of a parse, called by `parse` at depth 0. It reports the line where the open block
// began, since the end of the file would not show which one lacks its `end`.
bool Parser::finish(const std::string& file)
{
    if (m_scope == Scope::Code)
        return fail(m_blockFile, m_out.codeBlocks.back().line, "code block not closed with \"end\"");
    if (m_scope != Scope::Top)
        return fail(file, m_out.techniques.back().line, "technique not closed with \"end\"");
    if (m_out.techniques.empty())
        return fail(file, 1, "no technique");
    return true;
}

} // namespace

// [SECTION] Parsing

bool parseEffectFile(const std::string& text, const std::string& fileName, const std::vector<EffectDefine>& defines,
                     const EffectIncludeLoader& loader, EffectFileData& out, std::string& error)
{
    // The old contents are dropped even when the parse fails. After a failure `out` holds what was
    // read before the bad line, so callers must go by the return value.
    out = EffectFileData();
    error.clear();
    // These go in ahead of the file's own defines, which is what lets them win in `expand`: a
    // caller's N of 8 beats `define N 4` in the file. Entries whose name is no identifier are
    // skipped without an error.
    for (const EffectDefine& define : defines)
        if (isIdentifier(define.name))
            out.defines.push_back(define);
    Parser parser(loader, out, error);
    return parser.parse(text, fileName, 0);
}

} // namespace Lanthorn
