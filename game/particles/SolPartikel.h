#pragma once
// Solitaire::SolPartikel: one 2D sprite particle of the game's effects.
//
// A particle is a texture animation that starts at a spawn point with a position, velocity,
// gravity, rotation, colour, size and lifetime drawn at random from the ranges of its
// template, moves (freely or along a path), changes colour and size over its life through two
// curves, and reports itself finished when its life or its animation is over. Templates are
// read from the particle files ("PARTIKEL_VORLAGE") and kept by the particle manager; live
// particles are always clones of templates. Its layer ("IGNORE_CAMERA") says where it draws:
// layer 0 on the card table through the table camera, every other layer in screen space at
// the drawing call's offset.
//
// [SECTION] Construction, reading and copying
// [SECTION] Life
// [SECTION] Drawing
// [SECTION] Members

#include "engine/core/Interpolation.h"
#include "game/particles/PartikelValues.h"
#include "game/table/KartenObjekt.h"
#include "platform/D3DXMath.h"

#include <string>
#include <vector>

namespace Lanthorn {
class Spline;
class Texture2DAnimation;
class XMLNode;
} // namespace Lanthorn

namespace Solitaire {

// How a particle's path moves it: its position follows the path (plus its start offset), its
// velocity is the path point added to its base velocity, or its gravity is.
enum PartikelPathMode : int { PATH_POSITION = 0, PATH_VELOCITY = 1, PATH_GRAVITY = 2 };

class SolPartikel : public RenderObjekt {
public:
    // [SECTION] Construction, reading and copying

    // A template (or effect) of that name with the default settings.
    explicit SolPartikel(const std::wstring& name = std::wstring());
    // The default settings, then the element's keys (see load).
    explicit SolPartikel(Lanthorn::XMLNode& element);
    // A copy of the other's settings and state (not its name; see copyFrom).
    SolPartikel(const SolPartikel& other);
    SolPartikel& operator=(const SolPartikel&) = delete;
    // Releases the animation and the path.
    ~SolPartikel() override;

    // Reads the keys of a "PARTIKEL_VORLAGE" element over the present settings: first the
    // settings of the particle template its VORLAGE names, then every key it gives.
    void load(Lanthorn::XMLNode& element) override;
    // A new object of the same class with the same settings and state (reference count 1, the
    // caller's). Live particles are made this way from templates.
    virtual SolPartikel* clone() const;
    // Takes every setting and the state of the source; the name stays.
    void copyFrom(const SolPartikel& source);

    // [SECTION] Life

    // Starts the particle at the position: age 0, every chosen value drawn from its range, the
    // animation picked and played, the start sound played. With a direction the particle
    // flies that way (its length does not matter) in place of a direction from its range; a
    // zero direction starts it without velocity.
    virtual void start(const D3DXVECTOR2& position, const D3DXVECTOR2* direction = nullptr);
    // Advances the particle by the elapsed seconds: animation, motion, rotation, age and the
    // curves; a finished particle does nothing.
    virtual void update(const float& seconds);
    // Gives the particle a path it then owns (null removes it) and how the path moves it.
    virtual void setPath(Lanthorn::Spline* path, const int& mode);
    // Marks the particle finished or running.
    virtual void setFinished(const bool& finished);
    // True when the finish override is above 0; false when it is below 0; else the flag.
    virtual bool isFinished() const;
    // Above 0 the particle reports finished (the manager deletes it in its next update of the
    // layer), below 0 it never does, 0 leaves it to the particle. Game code ends an effect it
    // spawned with 1 and keeps one alive with -1.
    void setFinishOverride(const signed char& state) { m_finishOverride = state; }
    signed char getFinishOverride() const { return m_finishOverride; }
    // Sets the present position.
    virtual void setPosition(const D3DXVECTOR2& position) { m_position = position; }

    // [SECTION] Drawing

    // Appends the particle with its depth to the list.
    void addToRenderList(RenderContext& context, RenderList& list) override;
    // Draws the current frame of the animation (nothing without one) with the curves' colour
    // and scale: layer 0 through the context's table camera, other layers at its offset.
    void render(RenderContext& context) override;
    // The placement from position, size, rotation and rotation centre (no curves, no camera).
    Lanthorn::SpriteDrawParams getBoundingRect() override;
    // Particles lend no texture to emitters: null.
    Lanthorn::Texture2D* getTexture() override { return nullptr; }
    float getRenderDepth() override { return m_depth; }
    void setRenderDepth(const float& depth) { m_depth = depth; }
    // The placement and colour render would draw with in a context (false when nothing would
    // be drawn); the redraw record asks it too.
    bool getDrawnPlacement(const RenderContext& context, Lanthorn::SpriteDrawParams& placement, D3DCOLOR& colour) const;

    // [SECTION] Reading the state

    short getLayer() const { return m_layer; }
    void setLayer(const short& layer) { m_layer = layer; }
    const D3DXVECTOR2& getPosition() const { return m_position; }
    const D3DXVECTOR2& getVelocity() const { return m_velocity; }
    const D3DXVECTOR2& getGravity() const { return m_gravity; }
    const D3DXVECTOR2& getStartOffset() const { return m_startOffset; }
    const D3DXVECTOR2& getSize() const { return m_size; }
    const D3DXCOLOR& getColour() const { return m_colour; }
    float getRotation() const { return m_rotation; }
    float getRotationSpeed() const { return m_rotationSpeed; }
    const D3DXVECTOR2& getRotationCentre() const { return m_rotationCentre; }
    float getAge() const { return m_age; }
    float getLifetime() const { return m_lifetime; }
    // The colour and scale curves' present values.
    D3DXCOLOR getCurveColour() const { return m_colourAtLife.segment.current; }
    D3DXVECTOR2 getCurveScale() const { return m_scaleAtLife.segment.current; }
    Lanthorn::Texture2DAnimation* getAnimation() const { return m_animation; }
    const std::vector<std::wstring>& getAnimationNames() const { return m_animationNames; }
    Lanthorn::Spline* getPath() const { return m_path; }
    int getPathMode() const { return m_pathMode; }
    const std::wstring& getSound() const { return m_sound; }

    // The ranges and flags read from the file.
    const PartikelBox& getPositionRange() const { return m_positionRange; }
    const PartikelRange& getSpeedRange() const { return m_speedRange; }
    const PartikelRange& getDirectionRange() const { return m_directionRange; }
    const PartikelBox& getSizeRange() const { return m_sizeRange; }
    bool isSizeProportional() const { return m_sizeProportional; }
    const D3DXCOLOR& getColourFirst() const { return m_colourFirst; }
    const D3DXCOLOR& getColourSecond() const { return m_colourSecond; }
    bool isColourPerChannel() const { return m_colourPerChannel; }
    const PartikelBox& getGravityRange() const { return m_gravityRange; }
    const PartikelRange& getRotationRange() const { return m_rotationRange; }
    const PartikelRange& getRotationSpeedRange() const { return m_rotationSpeedRange; }
    const PartikelBox& getRotationCentreRange() const { return m_rotationCentreRange; }
    const PartikelRange& getLifetimeRange() const { return m_lifetimeRange; }
    bool isSyncWithAnimation() const { return m_syncWithAnimation; }
    bool isEndWithAnimation() const { return m_endWithAnimation; }
    const Lanthorn::MultiInterpolation<D3DXCOLOR, float>& getColourAtLife() const { return m_colourAtLife; }
    const Lanthorn::MultiInterpolation<D3DXVECTOR2, float>& getScaleAtLife() const { return m_scaleAtLife; }

protected:
    // Reads the particle keys of an element (everything but VORLAGE).
    void loadParticleKeys(Lanthorn::XMLNode& element);
    // Copies the settings of the particle template the element's VORLAGE attribute names;
    // false when it names none loaded before (nothing copied), true otherwise.
    bool copyParticleVorlage(Lanthorn::XMLNode& element);

private:
    // Slot on the animation's bounds signal: ends the particle when it ends with its animation.
    void onAnimationBounds(Lanthorn::Texture2DAnimation* animation);
    // Picks one of the animation names, clones it from the library and plays it.
    void startAnimation();
    // Releases the animation, cutting its signal first.
    void dropAnimation();
    // Moves the particle by its velocity and gravity over the seconds.
    void moveFreely(const float& seconds);
    // Reads a curve element's VALUE_DELTATIME children into the curve.
    void readColourCurve(Lanthorn::XMLNode& curve);
    void readScaleCurve(Lanthorn::XMLNode& curve);

    // [SECTION] Members

    short m_layer = 0;
    std::vector<std::wstring> m_animationNames;
    Lanthorn::Texture2DAnimation* m_animation = nullptr;
    bool m_syncWithAnimation = true;
    bool m_endWithAnimation = false;
    PartikelBox m_positionRange;
    D3DXVECTOR2 m_startOffset{0.0f, 0.0f};
    D3DXVECTOR2 m_position{0.0f, 0.0f};
    PartikelRange m_speedRange;
    PartikelRange m_directionRange;
    D3DXVECTOR2 m_velocity{0.0f, 0.0f};
    D3DXVECTOR2 m_baseVelocity{0.0f, 0.0f};
    PartikelBox m_sizeRange;
    D3DXVECTOR2 m_size{0.0f, 0.0f};
    bool m_sizeProportional = true;
    Lanthorn::MultiInterpolation<D3DXVECTOR2, float> m_scaleAtLife;
    D3DXCOLOR m_colourFirst{1.0f, 1.0f, 1.0f, 1.0f};
    D3DXCOLOR m_colourSecond{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_colourPerChannel = true;
    D3DXCOLOR m_colour{1.0f, 1.0f, 1.0f, 1.0f};
    Lanthorn::MultiInterpolation<D3DXCOLOR, float> m_colourAtLife;
    PartikelBox m_gravityRange;
    D3DXVECTOR2 m_gravity{0.0f, 0.0f};
    D3DXVECTOR2 m_baseGravity{0.0f, 0.0f};
    PartikelRange m_rotationRange;
    float m_rotation = 0.0f;
    PartikelRange m_rotationSpeedRange;
    float m_rotationSpeed = 0.0f;
    PartikelBox m_rotationCentreRange{D3DXVECTOR2(0.5f, 0.5f), D3DXVECTOR2(0.5f, 0.5f)};
    D3DXVECTOR2 m_rotationCentre{0.5f, 0.5f};
    float m_age = 0.0f;
    PartikelRange m_lifetimeRange;
    float m_lifetime = 0.0f;
    bool m_finished = false;
    signed char m_finishOverride = 0;
    float m_depth = RENDER_DEPTH_DEFAULT; // above every table object unless emitted from one
    Lanthorn::Spline* m_path = nullptr;
    int m_pathMode = PATH_POSITION;
    std::wstring m_sound;
};

} // namespace Solitaire
