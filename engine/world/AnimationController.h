#pragma once
// The animation controller of animated meshes: animation sets of keyed channels, played on up
// to ten tracks, written into the frame matrices of a mesh's hierarchy.
//
// An animation set is a named, looping clip of one period (seconds); each of its channels
// names a frame and holds position, rotation and scale keys in rising time order. A set
// sampled at a time interpolates positions and scales linearly and rotations by spherical
// interpolation, and wraps the time into its period.
//
// The controller knows its outputs (the frames' transformation matrices, by frame name) and
// its sets; each track plays one set from its position at its speed, weighted against the
// other enabled tracks. `advanceTime` moves the enabled tracks on and writes every output a
// playing set animates (matrix = scale x rotation x translation, row vectors); outputs no set
// animates keep their matrices. Clones share the sets and outputs but keep their own tracks,
// so objects sharing a mesh each clone the mesh's controller and advance their clone right
// before they compute the frames' combined matrices.
//
// Sets are checked when they are made (`AnimationSet::check`): a period that is not a
// positive finite number, keys out of time order or past the period, and values that are no
// finite number are refused.
//
// [SECTION] AnimationSet
// [SECTION] AnimationController

#include "platform/D3DXMath.h"

#include <memory>
#include <string>
#include <vector>

namespace Lanthorn {

// [SECTION] AnimationSet

// A key of a position or scale channel.
struct VectorKey {
    double time = 0.0; // seconds from the start of the period
    D3DXVECTOR3 value;
};

// A key of a rotation channel.
struct RotationKey {
    double time = 0.0;
    D3DXQUATERNION value;
};

// The keys of one frame in one set; a channel without keys of a kind leaves that part of the
// frame at the identity (position 0, rotation none, scale 1).
struct AnimationChannel {
    std::wstring frameName;
    std::vector<VectorKey> positions;
    std::vector<RotationKey> rotations;
    std::vector<VectorKey> scales;
};

class AnimationSet {
public:
    AnimationSet(const std::wstring& name, double period, std::vector<AnimationChannel> channels);

    const std::wstring& getName() const { return m_name; }
    // Seconds of one run of the set.
    double getPeriod() const { return m_period; }
    const std::vector<AnimationChannel>& getChannels() const { return m_channels; }

    // Empty when the set can be played; else why not (one sentence).
    std::wstring check() const;

    // The channel's scale, rotation and translation at `time` (seconds, wrapped into the period).
    void sample(const AnimationChannel& channel, double time, D3DXVECTOR3& scale, D3DXQUATERNION& rotation,
                D3DXVECTOR3& translation) const;

private:
    std::wstring m_name;
    double m_period = 0.0;
    std::vector<AnimationChannel> m_channels;
};

// [SECTION] AnimationController

// What a track plays and how.
struct TrackDescription {
    float priority = 0.0f; // kept for callers; the blending does not read it
    float weight = 1.0f;
    float speed = 1.0f;
    double position = 0.0; // seconds of the track's own time
    bool enable = false;
};

class AnimationController {
public:
    static constexpr unsigned TRACK_COUNT = 10;

    // A controller for at most these numbers of outputs, sets, tracks (1 .. TRACK_COUNT) and
    // events (events are counted only; no events are kept).
    AnimationController(unsigned maxOutputs, unsigned maxSets, unsigned maxTracks, unsigned maxEvents);

    // Registers the matrix a frame's channels write; false when the output count is full or
    // the name is registered already.
    bool registerOutput(const std::wstring& frameName, D3DXMATRIX* matrix);
    // Registers a set; false for null, a set that does not pass its check, or when the set
    // count is full.
    bool registerAnimationSet(std::shared_ptr<const AnimationSet> set);

    unsigned getMaxOutputs() const { return m_maxOutputs; }
    unsigned getMaxAnimationSets() const { return m_maxSets; }
    unsigned getMaxTracks() const { return m_maxTracks; }
    unsigned getMaxEvents() const { return m_maxEvents; }
    unsigned getOutputCount() const { return unsigned(m_outputs.size()); }
    unsigned getAnimationSetCount() const { return unsigned(m_sets.size()); }
    // The set at `index`, or null.
    const AnimationSet* getAnimationSet(unsigned index) const;
    // The set of that name, or null.
    const AnimationSet* getAnimationSetByName(const std::wstring& name) const;

    // Track settings; each is false (and changes nothing) for a track past getMaxTracks and,
    // for the set, for a set this controller does not hold (null clears the track).
    bool setTrackAnimationSet(unsigned track, const AnimationSet* set);
    bool setTrackPosition(unsigned track, double position);
    bool setTrackSpeed(unsigned track, float speed);
    bool setTrackWeight(unsigned track, float weight);
    bool setTrackEnable(unsigned track, bool enable);
    // The track's set (null for none or a track past the count) and description.
    const AnimationSet* getTrackAnimationSet(unsigned track) const;
    bool getTrackDescription(unsigned track, TrackDescription& description) const;

    // Moves every enabled track on by `seconds` x its speed (a value that is not finite counts
    // as 0), then writes the outputs; 0 only writes them.
    void advanceTime(double seconds);
    // The sum of the times advanced.
    double getTime() const { return m_time; }

    // A new controller with these maxima, the same outputs and sets and a copy of the tracks;
    // null when a maximum is below what this one holds. The caller owns it.
    AnimationController* clone(unsigned maxOutputs, unsigned maxSets, unsigned maxTracks, unsigned maxEvents) const;
    // A clone with this controller's maxima.
    AnimationController* clone() const { return clone(m_maxOutputs, m_maxSets, m_maxTracks, m_maxEvents); }

private:
    struct Output {
        std::wstring frameName;
        D3DXMATRIX* matrix;
    };
    struct Track {
        const AnimationSet* set = nullptr;
        TrackDescription description;
    };

    void writeOutputs();
    int findOutput(const std::wstring& frameName) const;

    unsigned m_maxOutputs, m_maxSets, m_maxTracks, m_maxEvents;
    std::vector<Output> m_outputs;
    std::vector<std::shared_ptr<const AnimationSet>> m_sets;
    std::vector<Track> m_tracks;
    double m_time = 0.0;
};

} // namespace Lanthorn
