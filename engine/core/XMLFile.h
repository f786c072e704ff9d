#pragma once
// Property files: the text form of the property tree (XMLNode.h), read by every loader of
// the engine and the game and written by every saver.
//
// The reader is small and forgiving: it never reports a syntax error, skips what it does not
// understand, and fails only when the file cannot be opened or holds no element. Callers
// that must not take a damaged file for a sound one ask it whether it had to recover. The writer
// always writes UTF-16LE with a byte-order mark in one fixed layout, through the one atomic
// save of the platform layer (platform/AtomicFile.h), so a failed save leaves the old file.
//
// A file is UTF-16LE when it starts with FF FE (the file layer decodes it; the leading
// U+FEFF is skipped like any character outside a tag), otherwise one byte per character
// (Latin-1). A UTF-8 byte-order mark has no meaning: its bytes are skipped as stray text and
// the rest stays Latin-1, so data files with characters beyond ASCII are saved as UTF-16.
//
// The format in short:
//   <NAME A="value" B="value"> "|bare value|" <CHILD/> </NAME>
// Names and attributes are separated by blanks only (not tabs or line ends), a tag ends at
// its first ">", "<?xml ... ?>" declarations and "<!-- ... -->" comments are removed before
// anything else, and all other text between tags is ignored.
//
// Escapes in values. The writer escapes only what would not read back, and only inside
// values (attribute values and bare values); names are written as they are:
//   &#34;  a double quote   in attribute values (it would end the value)
//   &#62;  ">"              in attribute values (it would end the tag)
//   &#124; "|"              in bare values (a bar is dropped or ends the value)
//   &#60;  "<"              in both (a value holding "<!--" or "<?xml" would be cut out)
//   &#38;  "&"              in both, but only where the "&" begins one of these five
//                           sequences, so "R&D" and "&amp;" are written as they are
// The reader decodes exactly these five sequences in values and nothing else ("&lt;" stays).
// So every value text reads back exactly as it was written (UTF-16 aside: two lone
// surrogates side by side read back as the pair they form). Names are the writer's
// caller's business: an element name reads back when it holds no blank, ">", "<!--" or
// "<?xml", does not begin with "/", "!--" or "?xml", and holds a character other than tabs,
// the last of which is not "/" (only the root's name may be empty). An attribute name
// reads back when it holds no ">", "=", double quote, "<!--" or "<?xml" and neither begins
// nor ends with a blank.
//
// [SECTION] Reading
// [SECTION] Writing
// [SECTION] Escapes
// [SECTION] Debug printing

#include "engine/core/XMLNode.h"
#include "platform/AtomicFile.h"

#include <string>
#include <vector>

namespace Lanthorn {

// The deepest nesting of elements the reader builds (the root is level 1). Elements below
// it are skipped with their contents, with one log line, so a hostile file cannot build a
// tree whose recursive copy or destruction would overflow the stack.
constexpr unsigned XML_MAX_DEPTH = 256;

// [SECTION] Reading

// Reads a property file into `root`. With `sourceKind` 0, `source` is a file name found
// through the default search order (disk, then the archive); with 1 it is the text itself.
// The root is not cleared first: its name is replaced and what the text holds is added, so
// pass a fresh or cleared node. False when the file cannot be opened, the text holds no
// token, or the first token is not an element; the caller logs and keeps its defaults.
// Every node read knows the line where its element's tag starts (XMLNode::getLine): lines
// end at "\n", and those of removed declarations and comments count.
bool readXML(XMLNode& root, const std::wstring& source, int sourceKind);

// As readXML, and says in `recovered` whether the reader had to skip or repair something the
// writer never writes: text other than blanks, tabs and line ends outside tags and values
// (the byte-order mark at the start aside), a quote without a bar, a tag, value, comment or
// declaration left open at the end, a tag that goes on after its attributes or has text
// between "=" and the value's quote, an end tag that closes nothing, an empty element name,
// elements nested deeper than XML_MAX_DEPTH, elements still open at the end, or anything
// after the root element. Settings use it to tell a damaged file from a sound one.
bool readXML(XMLNode& root, const std::wstring& source, int sourceKind, bool& recovered);

// Why readXML could not read the file of that name (`sourceKind` 0), for a log line: the
// system's reason when it cannot be opened ("No such file or directory"), else that it holds
// no element.
std::wstring describeReadFailure(const std::wstring& fileName);

// The reader's first steps on a text: removes declarations and comments, then cuts the text
// into tokens (tags, bare values, attribute texts); tags know their line. Used by readXML;
// open for tests and tools.
std::vector<XMLToken> tokenizeXML(const std::wstring& text);

// [SECTION] Writing

// Saves the tree as a property file at `path` (an engine path; "\" becomes "/"; relative to
// the working folder; no search order). Always UTF-16LE with a byte-order mark, whatever
// `unicode` says. The file is replaced atomically, keeping the previous one as "<path>.bak"
// unless `backup` says to leave the backup alone. False, with a log line and the reason in
// `error` when given, when the file cannot be written; the old file then stays intact.
bool writeXML(XMLNode& root, const std::wstring& path, bool unicode, Platform::WriteError* error = nullptr,
              Platform::BackupRule backup = Platform::BackupRule::KeepPrevious);

// The complete bytes writeXML writes for the tree: the byte-order mark FF FE, then the root
// element in the file layout, without a final line end.
std::string formatXML(const XMLNode& root);

// [SECTION] Escapes

// The value as the writer writes it: escaped as described at the top of this file, for a
// bare value (`bareValue` true) or an attribute value.
std::wstring escapeXMLValue(const std::wstring& value, bool bareValue);

// The value as the reader keeps it: the five escape sequences decoded, all else unchanged.
std::wstring unescapeXMLValue(const std::wstring& value);

// [SECTION] Debug printing

// The tree in one readable line, for tests and logs:
//   NAME(ATTR="value", "bare value", CHILD(...), ...)
// attributes first, then bare values, then children, each in list order. Inside quotes a
// double quote, a backslash and control characters are written \" \\ \t \n \r \x{HH}; in
// names a blank, ( ) , = and " are preceded by a backslash as well.
std::wstring dumpXML(const XMLNode& node);

} // namespace Lanthorn
