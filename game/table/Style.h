#pragma once
// How the card table looks and moves, apart from its rules: card spacing in piles, random
// scatter and turn, shadows and shading, the motion of highlighted and hinted cards, and the
// speeds at which cards are laid out, turned and faded.
//
// Styles come from the "STYLE" elements of the styles file; the style manager keeps them and
// one is current. Cards and piles hold a reference on the current style and read its fields
// directly. Values given as a minimum and a maximum are blended by `applyStyleParam`, so one
// number (the process-wide style parameter) moves the whole look from one end to the other.

#include "engine/core/NamedObject.h"
#include "platform/D3DXMath.h"

#include <cfloat>
#include <climits>
#include <string>
#include <vector>

namespace Lanthorn {
class XMLNode;
}

namespace Solitaire {

// The motion of a card while it shows one highlight state: an offset, a turn and the speed
// at which the card moves there.
struct SelectMotion {
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float rotation = 0.0f;
    float speed = 0.0f;
};

// Indexes of the two shadow and blur values: a card lying in a pile, a card held by the mouse.
enum ShadowKind : int {
    SHADOW_RESTING = 0,
    SHADOW_HELD = 1,
};

class Style : public Lanthorn::NamedObject {
public:
    // The number of highlight motions; they belong, in order, to the select states
    // 1, 2, 4, 8, 16 and 32 of a card.
    static constexpr int SELECT_MOTION_COUNT = 6;

    // A style named by the node's "NAME"; the fly-spline names empty and the own parameter 0
    // until `setDefaults` and `load` run.
    explicit Style(Lanthorn::XMLNode& node);
    // A style with the given name (the style manager's "DEFAULT" style).
    explicit Style(const std::wstring& name);

    // Sets every value to its default, then applies the style's own parameter.
    void setDefaults();
    // Reads the keys of a "STYLE" element; absent keys keep their values. Values that are no
    // finite number, or out of their range, are logged and left as they were. Applies the
    // style's own parameter at the end.
    void load(Lanthorn::XMLNode& node) override;
    // Writes the name and a part of the style (pile and hint offsets, mark values).
    void save(Lanthorn::XMLNode& node) override;
    // Moves every current blended value to minimum + (maximum - minimum) * t; t is not clamped.
    void applyStyleParam(const float& t);

    // The highlight motion of a select state bit (1, 2, 4, 8, 16 or 32); null for any other value.
    const SelectMotion* getSelectMotion(unsigned selectState) const;

    // The file named in log lines of `load` (the styles file); empty: "styles".
    void setSourceFile(const std::wstring& file) { m_sourceFile = file; }

    // [SECTION] Values, read directly by cards, piles, layouts and the table renderer.

    // Pile offset between cards ("STAPEL" "VERSCHIEBUNG", "VERSCHIEBUNG_MAX").
    D3DXVECTOR2 verschiebung{1.0f, 1.0f};
    D3DXVECTOR2 verschiebungMin{1.0f, 1.0f};
    D3DXVECTOR2 verschiebungMax{1.0f, 1.0f};
    // Random scatter of cards in a pile ("RAND_VERSCHIEBUNG", "RAND_VERSCHIEBUNG_MAX").
    D3DXVECTOR2 randVerschiebung{0.0f, 0.0f};
    D3DXVECTOR2 randVerschiebungMin{0.0f, 0.0f};
    D3DXVECTOR2 randVerschiebungMax{0.0f, 0.0f};
    // Random turn of cards in a pile, in degrees ("RAND_ROTATION", "RAND_ROTATION_MAX").
    float randRotation = 0.0f;
    float randRotationMin = 0.0f;
    float randRotationMax = 0.0f;
    // How the mark fades over the cards below the held one ("KARTEN" "MARK_FALLOFF", at least 1).
    int markFalloff = 3;
    float markMin = 0.2f;
    // Motion of a hinted card ("TIP" "VERSCHIEBUNG", "VERSCHIEBUNG_MAX", "ROTATION", "ROTATION_MAX").
    D3DXVECTOR2 tipVerschiebung{2.0f, 2.0f};
    D3DXVECTOR2 tipVerschiebungMin{2.0f, 2.0f};
    D3DXVECTOR2 tipVerschiebungMax{2.0f, 2.0f};
    float tipRotation = 0.0f;
    float tipRotationMin = 0.0f;
    float tipRotationMax = 0.0f;
    // How long a hint lasts, in seconds ("TIP_DAUER").
    float tipDauer = 1.25f;

    // Speeds and waits ("SPEEDS"); speed 0 jumps, a positive speed animates.
    float anordnenSpeedAufdecken = 1.0f;   // re-layout after a turn-up action
    float anordnenSpeed = 1.0f;            // ordinary moves, deals, buys and shuffles
    float anordnenSpeedMove = 0.0f;        // dragging
    float anordnenSpeedAuto = 2.0f;        // automatic moves
    float anordnenSpeedUndo = 2.0f;        // undo
    float aufdeckenWaitTimer = 0.75f;      // delay step of staggered turn-ups
    float aufdeckenWaitTimer2 = 0.0f;      // second turn-up wait
    float anordnenSpeedSpeedMult = 100.0f; // normalisation of a card's move speed
    float anordnenSpeedMaxLinDist = 100.0f;
    float makeInvisibleSpeed = 4.0f;       // turning face down
    float makeVisibleSpeed = 2.0f;         // turning face up
    float undoVisibilitySpeed = 4.0f;      // turning during undo
    float makeAlpha0Speed = 1.0f;          // fading out
    float makeAlpha1Speed = 1.0f;          // fading in
    float undoAlphaSpeed = 4.0f;           // fading during undo
    float fadeoutRotation = 450.0f;        // collected star cards spinning away
    float fadeoutScale = 10.0f;            // collected star cards growing away
    float fadeoutSpeed = 1.0f;

    // Star cards are hidden ("STAPEL" "HIDE_EXTRA_CARDS").
    bool hideExtraCards = true;

    // Shadows, indexed by ShadowKind ("KARTEN" "SHADOW_DIST", "SHADOW_COLOR", "SHADOW_BLUR",
    // "SHADOW_RINGS", "SHADOW_SAMPLES"). Rings and samples are at most SHADOW_MAX_STEPS each.
    static constexpr unsigned SHADOW_MAX_STEPS = 64;
    D3DXVECTOR2 shadowDist[2] = {{3.0f, 3.0f}, {3.0f, 3.0f}};
    D3DXCOLOR shadowColor[2] = {{0.0f, 0.0f, 0.0f, 64.0f / 255.0f}, {0.0f, 0.0f, 0.0f, 64.0f / 255.0f}};
    float shadowBlur[2] = {2.0f, 2.0f};
    unsigned shadowRings[2] = {1, 1};
    unsigned shadowSamples[2] = {8, 8};

    // Highlight motions for the select states 1, 2, 4, 8, 16 and 32 ("SELECT_ERROR",
    // "SELECT_MOVEABLE", "SELECT_ACCEPT", "SELECT_NACCEPT", "SELECT_HASLEGALMOVE",
    // "SELECT_HASGOALMOVE").
    SelectMotion selectMotions[SELECT_MOTION_COUNT];

    // Shading colours 0 and 1 ("KARTEN" "ABSCHATTUNG").
    D3DXCOLOR abschattung[2] = {{0.5f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}};

    // Fly splines of the cards at the end of a lost and of a won game.
    std::wstring kartenFlyLose;
    std::wstring kartenFlyWin;

    // A change of the card-back number reaches every card ("KARTEN" "USE_STYLE_BACKGROUND").
    bool useStyleBackground = false;
    // The card manager checks and finishes automatically ("STAPEL" "USE_AUTOCHECKAUTOFINISH").
    bool useAutoCheckAutoFinish = false;
    // The style's own parameter ("SELECT_HASGOALMOVE" "PARAM").
    float param = 0.0f;

private:
    void loadStapel(Lanthorn::XMLNode& node);
    void loadKarten(Lanthorn::XMLNode& node);
    void loadTip(Lanthorn::XMLNode& node);
    void loadSelectMotions(Lanthorn::XMLNode& node);
    void loadSpeeds(Lanthorn::XMLNode& node);

    std::wstring m_sourceFile;
};

// [SECTION] Reading helpers shared by the style, game-style and card-set loaders

// Reads typed values from the attributes of one element of a data file. An absent key changes
// nothing; a value that is no number, not finite, or outside the allowed range is logged with
// the file and the element and changes nothing either, so the caller's value stays.
class StyleValueReader {
public:
    // `file` and `element` name the place in log lines.
    StyleValueReader(const std::wstring& file, const std::wstring& element);

    // Up to `maxCount` floats of a blank-separated list (extra values are ignored); false,
    // with `out` empty, when the key is absent or any of the first `maxCount` values is bad.
    bool readFloats(const Lanthorn::XMLNode& node, const wchar_t* key, std::vector<float>& out,
                    unsigned maxCount, float minimum = -FLT_MAX, float maximum = FLT_MAX) const;
    // One float; the first value of a list.
    bool readFloat(const Lanthorn::XMLNode& node, const wchar_t* key, float& value,
                   float minimum = -FLT_MAX, float maximum = FLT_MAX) const;
    // Up to `maxCount` unsigned decimal integers ("-1" wraps to 4294967295, as C does).
    bool readUnsigneds(const Lanthorn::XMLNode& node, const wchar_t* key, std::vector<unsigned>& out,
                       unsigned maxCount, unsigned maximum = UINT_MAX) const;
    bool readUnsigned(const Lanthorn::XMLNode& node, const wchar_t* key, unsigned& value,
                      unsigned maximum = UINT_MAX) const;
    // One signed decimal integer within the range.
    bool readInt(const Lanthorn::XMLNode& node, const wchar_t* key, int& value,
                 int minimum = INT_MIN, int maximum = INT_MAX) const;
    // An integer read as a flag: not 0 is true.
    bool readBool(const Lanthorn::XMLNode& node, const wchar_t* key, bool& value) const;
    // Up to `maxCount` colours written as hexadecimal AARRGGBB numbers.
    bool readColours(const Lanthorn::XMLNode& node, const wchar_t* key, std::vector<D3DXCOLOR>& out,
                     unsigned maxCount) const;
    // One colour.
    bool readColour(const Lanthorn::XMLNode& node, const wchar_t* key, D3DXCOLOR& value) const;
    // A text as it stands.
    bool readText(const Lanthorn::XMLNode& node, const wchar_t* key, std::wstring& value) const;

    // Logs one problem of this element, at `line` of the file where it is known.
    void report(const std::wstring& message, int line = 0) const;

private:
    // Logs a refused value of the node: no finite number at all, or a number outside the allowed range.
    void reportBad(const Lanthorn::XMLNode& node, const wchar_t* key, const std::wstring& piece, bool isNumber) const;
    bool readPieces(const Lanthorn::XMLNode& node, const wchar_t* key,
                    std::vector<std::wstring>& pieces, unsigned maxCount) const;

    std::wstring m_file;
    std::wstring m_element;
};

} // namespace Solitaire
