#pragma once
// Solitaire::StoryPartPart: one element of a story scene, read from a PART_PART.
//
// An element is a picture (a texture animation, cropped by a texture rectangle), a text, extra
// animations, a particle emitter, sounds and a music track, placed in a rectangle of the story
// window or of another element (RELATIV_TO). It has lists of position tracks, texture
// rectangles and colour tracks; the part's switches pick one of each, and three channels blend
// the element's rectangle, crop and colour towards them, the rectangle optionally overshooting
// its target and swinging back. Elements in the story file's VORLAGEN are templates that
// others copy (VORLAGE) and never play.
//
// [SECTION] Reading
// [SECTION] Tracks and channels
// [SECTION] Update
// [SECTION] Drawing
// [SECTION] Emitter and sounds

#include "engine/core/Interpolation.h"
#include "engine/core/NamedObject.h"
#include "engine/core/RectF.h"
#include "platform/D3DXMath.h"

#include <memory>
#include <string>
#include <vector>

namespace Lanthorn {
class GUIWindow;
class PlayingSound;
class Texture2DAnimation;
class XMLNode;
} // namespace Lanthorn

namespace Solitaire {

class SolPartikel;
class StoryColor;
class StoryPartPartAnimation;
class StoryPosition;
class StoryReader;

class StoryPartPart : public Lanthorn::NamedObject {
public:
    // An element with every default, named `name`.
    explicit StoryPartPart(const std::wstring& name = std::wstring());
    // Reads a PART_PART element; a VORLAGE names a template of the reader's story manager.
    StoryPartPart(const Lanthorn::XMLNode& node, const StoryReader& reader);
    StoryPartPart(const StoryPartPart&) = delete;
    StoryPartPart& operator=(const StoryPartPart&) = delete;
    // Stops its sounds and releases its animations, emitter and tracks.
    ~StoryPartPart() override;

    // [SECTION] Reading

    // Becomes a copy of the template: every member a key sets (not the name) and the three
    // channels; tracks and animations are cloned one by one. Run-time members stay.
    void copyFromTemplate(const StoryPartPart& templ);

    // [SECTION] Tracks and channels

    // Moves towards position track `index` at `speed` transitions per second (0 or less: at
    // once), overshooting by `percent` of the way and swinging back in `time` seconds. An
    // index past the list changes nothing.
    void setPositionTrack(const unsigned& index, const float& speed, const float& percent, const float& time);
    // Keeps the position channel's time and retargets it to the current track's new value.
    void followPositionTrack();
    // Blends to colour track `index` at `speed` (0 or less: at once); past the list: nothing.
    void setColorTrack(const unsigned& index, const float& speed);
    // Blends to texture rectangle `index` at `speed` (0 or less: at once); past the list: nothing.
    void setTexRect(const unsigned& index, const float& speed);

    // The element's rectangle within an outer rectangle, through its RELATIV_TO chain. A chain
    // that comes back to an element it met ignores the reference that closes the circle.
    Lanthorn::RectF getAbsoluteRect(const Lanthorn::RectF& outer) const;
    // The position channel's rectangle now (fractions of the parent: left, top, right, bottom).
    D3DXVECTOR4 getCurrentRect() const { return positionChannel.segment.current; }
    // Whether a point of the parent's unit square lies in the current rectangle (edges included).
    bool contains(const D3DXVECTOR2& point) const;

    // [SECTION] Update

    // Advances tracks, channels and animations by a time step in seconds.
    void update(const float& seconds);

    // [SECTION] Drawing

    // Draws the element into the story window: picture, extra animations, text.
    void render(Lanthorn::GUIWindow& window);
    // The same into a window rectangle at an alpha (the window's effective alpha).
    void renderInto(const Lanthorn::RectF& window, const float& windowAlpha);

    // [SECTION] Emitter and sounds

    // Ends a held emitter and spawns the element's emitter at its start point in the window
    // rectangle of the last draw; holds a reference on it.
    void startEmitter();
    // Ends and drops a held emitter.
    void stopEmitter();
    // Plays every sound of SOUNDS once and keeps their handles.
    void startSounds();
    // Stops every held sound and drops the handles.
    void stopSounds();

    // Members read from the file.
    std::vector<StoryPosition*> positions;
    std::vector<D3DXVECTOR4> texRects;
    std::vector<StoryColor*> colours;
    bool visible = true;
    unsigned modeX = 1;
    unsigned modeY = 1;
    Lanthorn::Texture2DAnimation* animation = nullptr;
    std::wstring textId;
    std::wstring fontName = L"default";
    std::wstring fontStyleName = L"default";
    std::wstring music;
    Lanthorn::MultiInterpolation<D3DXVECTOR4, float> positionChannel;
    Lanthorn::Interpolation<D3DXVECTOR4, float> texRectChannel;
    Lanthorn::Interpolation<D3DXCOLOR, float> colourChannel;
    std::vector<StoryPartPartAnimation*> animations;
    D3DXVECTOR4 textRect{0.0f, 0.0f, 1.0f, 1.0f};
    StoryPartPart* relativeTo = nullptr; // not owned; set by the part
    std::wstring relativeToName;
    std::wstring emitterName;
    bool particleLayerGiven = false;
    unsigned particleLayer = 0;
    D3DXVECTOR2 emitterStart{0.0f, 0.0f};
    std::vector<std::wstring> sounds;

    // Run-time members.
    SolPartikel* emitter = nullptr; // a reference held
    Lanthorn::RectF drawnRect;
    Lanthorn::RectF windowRect;
    unsigned currentPosition = 0;
    float overshootPercent = 0.0f;
    float overshootTime = 0.0f;
    D3DXVECTOR4 positionStart{0.0f, 0.0f, 0.0f, 0.0f};
    unsigned currentColour = 0;
    D3DXCOLOR colourStart{1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<std::shared_ptr<Lanthorn::PlayingSound>> playingSounds;

private:
    // Sets the channels' defaults.
    void initChannels();
    // Reads the keys after NAME and VORLAGE.
    void readKeys(const Lanthorn::XMLNode& node, const StoryReader& reader);
    // Rebuilds the position channel's keys from the position start to `target`, with the
    // overshoot when there is one.
    void buildPositionKeys(const D3DXVECTOR4& target);
    // The element's own rectangle within an outer rectangle, without its RELATIV_TO chain.
    Lanthorn::RectF placeIn(const Lanthorn::RectF& outer) const;
    // Draws the picture cropped by the texture rectangle.
    void drawPicture(const D3DCOLOR& colour) const;
    // Draws the text in its rectangle, coloured by `colour`.
    void drawText(const D3DXCOLOR& colour) const;
    // Releases the tracks, animations and the animation entries.
    void releaseContent();
};

} // namespace Solitaire
