#pragma once
// The time-of-day model of the 3D scene: where the sun stands, what colour its light has,
// which sky surrounds the scene and how the clouds look.
//
// A day has four phases, night, morning, noon and evening (`NACHT`, `MORGEN`, `MITTAG`,
// `ABEND`), each with a start (a fraction of the day), a light direction, diffuse and ambient
// colours, an intensity, four free values for effects and the cloud settings. `update` finds
// the phase that has begun, blends its values towards the next phase's and emits `changed`;
// the scene graph owns one sun, counts its changes and lights its render lists with it, and
// render passes and post effects read the current values through the getters. Time moves
// only when someone sets it (`setTime`, the "SUN_" console commands, a loaded "UHRZEIT"):
// the sun never updates by itself, so it never wakes the main loop.
//
// [SECTION] Cloud records
// [SECTION] SunLightSystem

#include "engine/core/ConsoleCommand.h"
#include "engine/core/NamedObject.h"
#include "engine/core/Signals.h"
#include "platform/D3DXMath.h"

#include <memory>
#include <string>
#include <vector>

namespace Lanthorn {

class TextureCube;
class XMLNode;

// [SECTION] Cloud records

// What a cloud record drives on each update: the world's sun and cloud object implements it.
class CloudTarget {
public:
    virtual ~CloudTarget() = default;
    // The cloud colour of the moment (r, g, b, a).
    virtual void setCloudColor(const D3DXVECTOR4& colour) = 0;
    // The two cloud density offsets of the moment.
    virtual void setCloudDensityOffset(const D3DXVECTOR2& density) = 0;
    // The cloud speed of the moment.
    virtual void setCloudSpeed(const float& speed) = 0;
};

// One "CLOUD_PARAM" entry: cloud colour, density and speed per phase, the blended values of
// the moment and the object that receives them. A loaded record has no target.
class CloudParam {
public:
    CloudParam() = default;
    // Releases the target.
    ~CloudParam();
    CloudParam(const CloudParam&) = delete;
    CloudParam& operator=(const CloudParam&) = delete;

    // Names the object that receives the values from the next update on (null: none). When
    // the target is also a named object, the record holds one reference to it.
    void setTarget(CloudTarget* target);
    CloudTarget* getTarget() const { return m_target; }

    D3DXVECTOR4 colour[4];        // "COLOR" per phase
    D3DXVECTOR4 currentColour;
    D3DXVECTOR2 density[4];       // "DENSITY" per phase (two values)
    D3DXVECTOR2 currentDensity;
    float speed[4] = {0, 0, 0, 0}; // "SPEED" per phase
    float currentSpeed = 0;

private:
    CloudTarget* m_target = nullptr;
    NamedObject* m_heldTarget = nullptr; // the target's reference, when it is a named object
};

// [SECTION] SunLightSystem

// The sun: four day phases blended by the time of day, the sky's cube maps, the cloud
// records, and the console commands "SUN_SetTime" and "SUN_SetDayDuration".
class SunLightSystem : public NamedObject, public ConsoleCommandReceiver {
public:
    // Phase indices.
    enum Phase : int { NACHT = 0, MORGEN = 1, MITTAG = 2, ABEND = 3 };

    // Most "CLOUD_PARAM" entries one definition may hold; further ones are skipped.
    static constexpr unsigned MAX_CLOUDS = 64;

    // Emitted at the end of every update.
    signal0 changed;

    // The default day (midnight of a 60-second day), updated once; registers the two
    // console commands.
    SunLightSystem();
    // Releases the cube maps and the cloud records' targets.
    ~SunLightSystem() override;
    SunLightSystem(const SunLightSystem&) = delete;
    SunLightSystem& operator=(const SunLightSystem&) = delete;

    // Computes the phase, the progress through it and the current values from the time of
    // day, hands the cloud values to the cloud targets and emits `changed`.
    void update();
    // Sets the time of day (each value wrapped into its range: -1 hour is 23) and updates.
    void setTime(int hour, int minute, int second);
    // Changes the length of a day, keeping the time at the same fraction of the day (from a
    // day of length 0 the time goes to midnight), and updates. A value that is no finite
    // number is refused: false, nothing changes.
    bool setDayDuration(double seconds);

    // Reads a sun definition: cube maps, day length, time of day, phases, cloud records.
    // What is missing keeps its value; a value that is no finite number counts as missing
    // and is logged. Updates only when the definition sets the time of day.
    void load(XMLNode& node) override;
    // The same, naming `file` in the log lines about skipped values.
    void load(XMLNode& node, const std::wstring& file);

    // The current values.
    const D3DXVECTOR3& getLightDirection() const { return m_currentLightDir; }
    const D3DXVECTOR4& getLightDiffuse() const { return m_currentDiffuse; }
    const D3DXVECTOR4& getLightAmbient() const { return m_currentAmbient; }
    float getIntensity() const { return m_currentIntensity; }
    const D3DXVECTOR4& getUserParams() const { return m_currentUserParams; }

    // The cube maps of the scene; null when none was loaded.
    TextureCube* getSkyTexture() const { return m_skyMap; }
    TextureCube* getBackgroundTexture() const { return m_backgroundMap; }
    TextureCube* getEnvironmentTexture() const { return m_environmentMap; }

    // The clock: seconds since midnight on the scale of the day, the day's length, and the
    // fraction of the day that has passed.
    double getTimeOfDay() const { return m_timeOfDay; }
    double getDayDuration() const { return m_dayDuration; }
    double getDayFraction() const { return m_dayFraction; }
    // The phase that has begun, the next one, the progress from the one's start (0) to the
    // next one's (1), and that progress shaped by the phase's colour exponent.
    int getPhase() const { return m_phase; }
    int getNextPhase() const { return m_nextPhase; }
    double getPhaseProgress() const { return m_phaseProgress; }
    double getColorBlend() const { return m_colorBlend; }

    // The cloud records, in file order; their targets may be set.
    const std::vector<std::unique_ptr<CloudParam>>& getClouds() const { return m_clouds; }

    // Blends per-phase values of an effect in step with the sun: with `linear` by the phase
    // progress, else by the colour blend.
    float interpolate(const float values[4], bool linear) const;
    D3DXVECTOR4& interpolate(D3DXVECTOR4& out, const D3DXVECTOR4 values[4], bool linear) const;

    // "SUN_SetTime hour min sec" and "SUN_SetDayDuration sec".
    void handleCommand(ConsoleCommand& command, TypedConsoleCommand& typed) override;

private:
    void loadCubeMap(XMLNode& node, const wchar_t* key, TextureCube*& slot, const std::wstring& file);
    void loadPhase(XMLNode& node, int phase, const std::wstring& file);
    void loadCloud(XMLNode& node, const std::wstring& file);

    D3DXVECTOR3 m_lightDir[4];
    D3DXVECTOR3 m_currentLightDir;
    D3DXVECTOR4 m_diffuse[4];
    D3DXVECTOR4 m_currentDiffuse;
    D3DXVECTOR4 m_ambient[4];
    D3DXVECTOR4 m_currentAmbient;
    float m_intensity[4];
    float m_currentIntensity = 1;
    D3DXVECTOR4 m_userParams[4];
    D3DXVECTOR4 m_currentUserParams;
    double m_phaseStart[4];   // "TAG_PARAM": fractions of the day
    double m_colorExponent[4]; // "EXP_COLOR_LERP"
    double m_timeOfDay = 0;
    double m_dayDuration = 60; // "TAGES_DAUER", seconds
    TextureCube* m_skyMap = nullptr;         // one reference held
    TextureCube* m_backgroundMap = nullptr;  // one reference held
    TextureCube* m_environmentMap = nullptr; // one reference held
    std::vector<std::unique_ptr<CloudParam>> m_clouds;
    double m_dayFraction = 0;
    int m_phase = NACHT;
    int m_nextPhase = MORGEN;
    double m_phaseProgress = 0;
    double m_colorBlend = 0;
};

} // namespace Lanthorn
