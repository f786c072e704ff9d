/*
 * Plays keyed animation sets on weighted tracks and writes the result into frame matrices owned
 * elsewhere. Sets are checked when they are registered, and the sampling relies on that check for
 * rising key times and a positive period. Each advance moves the enabled tracks and then rewrites
 * the outputs: a playing set's channels are matched to outputs by frame name, sampled at the
 * track's position, blended by weight and composed into a matrix. Tracks point at sets that the
 * controller's shared pointers keep alive. Clones write through the same matrix pointers, so a
 * frame shows the pose of whichever controller wrote last.
 */
#include "engine/world/AnimationController.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Lanthorn {

namespace {

bool finite3(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The squared length must exceed 1e-12, a length of about 1e-6, because a quaternion near zero has
// no direction to normalize. Unit length is not required, since writeOutputs normalizes after
// blending.
bool finite4(const D3DXQUATERNION& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
           q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w > 1e-12f;
}

// Why the keys cannot be played (empty when they can): times rising within the period, values
// finite. `finite` checks one value.
template <typename Key, typename Finite>
std::wstring checkKeys(const std::vector<Key>& keys, double period, const wchar_t* kind, Finite finite)
{
    for (size_t k = 0; k < keys.size(); ++k) {
        if (!std::isfinite(keys[k].time) || keys[k].time < 0.0 || keys[k].time > period)
            return std::wstring(kind) + L" key " + std::to_wstring(k) + L" lies outside the period";
        // Equal times are refused as well as falling ones, so two neighbouring keys always have a
        // positive span to interpolate over.
        if (k > 0 && keys[k].time <= keys[k - 1].time)
            return std::wstring(kind) + L" key " + std::to_wstring(k) + L" is out of time order";
        if (!finite(keys[k].value))
            return std::wstring(kind) + L" key " + std::to_wstring(k) + L" is no finite number";
    }
    return std::wstring();
}

// The index of the last key at or before `time` (0 when all lie after it) and the fraction
// towards the next key.
template <typename Key>
size_t keyBefore(const std::vector<Key>& keys, double time, float& fraction)
{
    fraction = 0.0f;
    // The search finds the first key later than `time`, so a key exactly at `time` counts as
    // reached. With keys at 0, 1 and 3 and a time of 1.5 it stops at 3; the key before is index 1
    // and the fraction is 0.5 / 2 = 0.25.
    auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                  [](double t, const Key& key) { return t < key.time; });
    if (after == keys.begin())
        return 0;
    const size_t before = size_t(after - keys.begin()) - 1;
    // After the last key the fraction stays 0, so its value is held until the period wraps;
    // nothing interpolates from the last key back to the first.
    if (after != keys.end()) {
        const double span = after->time - keys[before].time;
        fraction = span > 0.0 ? float((time - keys[before].time) / span) : 0.0f;
    }
    return before;
}

D3DXVECTOR3 sampleVector(const std::vector<VectorKey>& keys, double time, const D3DXVECTOR3& none)
{
    if (keys.empty())
        return none;
    float fraction = 0.0f;
    const size_t k = keyBefore(keys, time, fraction);
    // A fraction of 0 covers a time on a key, before the first key and after the last one, and
    // returns the key's value unchanged.
    if (fraction <= 0.0f || k + 1 >= keys.size())
        return keys[k].value;
    D3DXVECTOR3 out;
    D3DXVec3Lerp(&out, &keys[k].value, &keys[k + 1].value, fraction);
    return out;
}

D3DXQUATERNION sampleRotation(const std::vector<RotationKey>& keys, double time)
{
    D3DXQUATERNION out;
    D3DXQuaternionIdentity(&out);
    if (keys.empty())
        return out;
    float fraction = 0.0f;
    const size_t k = keyBefore(keys, time, fraction);
    if (fraction <= 0.0f || k + 1 >= keys.size())
        return keys[k].value;
    D3DXQuaternionSlerp(&out, &keys[k].value, &keys[k + 1].value, fraction);
    return out;
}

} // namespace

// [SECTION] AnimationSet

AnimationSet::AnimationSet(const std::wstring& name, double period, std::vector<AnimationChannel> channels)
    : m_name(name), m_period(period), m_channels(std::move(channels))
{
}

std::wstring AnimationSet::check() const
{
    // The period comes first because the key times are measured against it. Only the first problem
    // found is reported, and a channel without keys passes.
    if (!std::isfinite(m_period) || m_period <= 0.0)
        return L"animation \"" + m_name + L"\" has no positive period";
    for (const AnimationChannel& channel : m_channels) {
        std::wstring problem = checkKeys(channel.positions, m_period, L"position", finite3);
        if (problem.empty())
            problem = checkKeys(channel.rotations, m_period, L"rotation", finite4);
        if (problem.empty())
            problem = checkKeys(channel.scales, m_period, L"scale", finite3);
        if (!problem.empty())
            return L"animation \"" + m_name + L"\", frame \"" + channel.frameName + L"\": " + problem;
    }
    return std::wstring();
}

void AnimationSet::sample(const AnimationChannel& channel, double time, D3DXVECTOR3& scale,
                          D3DXQUATERNION& rotation, D3DXVECTOR3& translation) const
{
    // fmod keeps the sign of the time, so a track running backwards needs the correction below.
    // With a period of 2, a time of 5 samples at 1, and -0.5 becomes 1.5.
    double local = m_period > 0.0 && std::isfinite(time) ? std::fmod(time, m_period) : 0.0;
    if (local < 0.0)
        local += m_period;
    scale = sampleVector(channel.scales, local, D3DXVECTOR3(1.0f, 1.0f, 1.0f));
    rotation = sampleRotation(channel.rotations, local);
    translation = sampleVector(channel.positions, local, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}

// [SECTION] AnimationController

AnimationController::AnimationController(unsigned maxOutputs, unsigned maxSets, unsigned maxTracks,
                                         unsigned maxEvents)
    : m_maxOutputs(maxOutputs)
    , m_maxSets(maxSets)
    , m_maxTracks(std::clamp(maxTracks, 1u, TRACK_COUNT))
    , m_maxEvents(maxEvents)
    , m_tracks(m_maxTracks)
{
}

bool AnimationController::registerOutput(const std::wstring& frameName, D3DXMATRIX* matrix)
{
    // A name is taken once because findOutput returns the first match, so a second matrix under it
    // would not be written. The pointer is kept as given: the matrix must outlive this controller
    // and its clones.
    if (!matrix || m_outputs.size() >= m_maxOutputs || findOutput(frameName) >= 0)
        return false;
    m_outputs.push_back({frameName, matrix});
    return true;
}

bool AnimationController::registerAnimationSet(std::shared_ptr<const AnimationSet> set)
{
    if (!set || m_sets.size() >= m_maxSets || !set->check().empty())
        return false;
    m_sets.push_back(std::move(set));
    return true;
}

const AnimationSet* AnimationController::getAnimationSet(unsigned index) const
{
    return index < m_sets.size() ? m_sets[index].get() : nullptr;
}

const AnimationSet* AnimationController::getAnimationSetByName(const std::wstring& name) const
{
    // Registration does not refuse duplicate names; the set registered first is the one found.
    for (const auto& set : m_sets)
        if (set->getName() == name)
            return set.get();
    return nullptr;
}

bool AnimationController::setTrackAnimationSet(unsigned track, const AnimationSet* set)
{
    if (track >= m_tracks.size())
        return false;
    // The track stores a plain pointer, so the set must be one that m_sets holds and keeps alive.
    // The comparison is by address, not by name.
    if (set && std::none_of(m_sets.begin(), m_sets.end(), [set](const auto& held) { return held.get() == set; }))
        return false;
    // The position is left alone, so a new set starts wherever the track stands unless the caller
    // also sets the position.
    m_tracks[track].set = set;
    return true;
}

bool AnimationController::setTrackPosition(unsigned track, double position)
{
    if (track >= m_tracks.size() || !std::isfinite(position))
        return false;
    m_tracks[track].description.position = position;
    return true;
}

bool AnimationController::setTrackSpeed(unsigned track, float speed)
{
    if (track >= m_tracks.size() || !std::isfinite(speed))
        return false;
    m_tracks[track].description.speed = speed;
    return true;
}

bool AnimationController::setTrackWeight(unsigned track, float weight)
{
    // Negative weights are refused because the blending divides by a running total that must stay
    // positive. A weight of 0 is accepted: the track still advances but adds nothing.
    if (track >= m_tracks.size() || !std::isfinite(weight) || weight < 0.0f)
        return false;
    m_tracks[track].description.weight = weight;
    return true;
}

bool AnimationController::setTrackEnable(unsigned track, bool enable)
{
    if (track >= m_tracks.size())
        return false;
    m_tracks[track].description.enable = enable;
    return true;
}

const AnimationSet* AnimationController::getTrackAnimationSet(unsigned track) const
{
    return track < m_tracks.size() ? m_tracks[track].set : nullptr;
}

bool AnimationController::getTrackDescription(unsigned track, TrackDescription& description) const
{
    if (track >= m_tracks.size())
        return false;
    description = m_tracks[track].description;
    return true;
}

void AnimationController::advanceTime(double seconds)
{
    if (!std::isfinite(seconds))
        seconds = 0.0;
    m_time += seconds;
    // A disabled track keeps its position and resumes from there. Positions are not wrapped here;
    // sample wraps its own copy.
    for (Track& track : m_tracks)
        if (track.description.enable)
            track.description.position += seconds * double(track.description.speed);
    writeOutputs();
}

AnimationController* AnimationController::clone(unsigned maxOutputs, unsigned maxSets, unsigned maxTracks,
                                                unsigned maxEvents) const
{
    // Fewer tracks are accepted, unlike fewer outputs or sets: the surplus tracks are dropped in
    // the copy below.
    if (maxOutputs < m_outputs.size() || maxSets < m_sets.size() || maxTracks < 1)
        return nullptr;
    auto* copy = new AnimationController(maxOutputs, maxSets, maxTracks, maxEvents);
    copy->m_outputs = m_outputs;
    // Sharing ownership of the sets keeps the set pointers in the copied tracks valid, even after
    // the source is gone.
    copy->m_sets = m_sets;
    for (size_t t = 0; t < copy->m_tracks.size() && t < m_tracks.size(); ++t)
        copy->m_tracks[t] = m_tracks[t];
    copy->m_time = m_time;
    return copy;
}

int AnimationController::findOutput(const std::wstring& frameName) const
{
    for (size_t i = 0; i < m_outputs.size(); ++i)
        if (m_outputs[i].frameName == frameName)
            return int(i);
    return -1;
}

void AnimationController::writeOutputs()
{
    // Per output: the blend of the enabled tracks that animate it, each weighted against the
    // ones before (a track of weight 0 adds nothing).
    struct Blend {
        // Weight 0 marks an output that no track has reached yet; the other values mean nothing
        // until the first track fills them.
        float weight = 0.0f;
        D3DXVECTOR3 scale, translation;
        D3DXQUATERNION rotation;
    };
    std::vector<Blend> blends(m_outputs.size());
    for (const Track& track : m_tracks) {
        if (!track.set || !track.description.enable || !(track.description.weight > 0.0f))
            continue;
        for (const AnimationChannel& channel : track.set->getChannels()) {
            const int output = findOutput(channel.frameName);
            if (output < 0)
                continue;
            D3DXVECTOR3 scale, translation;
            D3DXQUATERNION rotation;
            track.set->sample(channel, track.description.position, scale, rotation, translation);
            Blend& blend = blends[size_t(output)];
            const float total = blend.weight + track.description.weight;
            if (blend.weight <= 0.0f) {
                blend.scale = scale;
                blend.rotation = rotation;
                blend.translation = translation;
            } else {
                // The share makes a running weighted mean. Weights 1, 1 and 2 give shares of 1/2
                // and then 2/4, which leaves the tracks with 1/4, 1/4 and 1/2 of the result. For
                // rotations, blended pairwise, the track order can matter.
                const float share = track.description.weight / total;
                D3DXVec3Lerp(&blend.scale, &blend.scale, &scale, share);
                D3DXVec3Lerp(&blend.translation, &blend.translation, &translation, share);
                D3DXQuaternionSlerp(&blend.rotation, &blend.rotation, &rotation, share);
            }
            blend.weight = total;
        }
    }
    for (size_t i = 0; i < m_outputs.size(); ++i) {
        const Blend& blend = blends[i];
        // The blend was never filled, so writing it would replace the frame's matrix with
        // meaningless values.
        if (blend.weight <= 0.0f)
            continue;
        D3DXQUATERNION rotation;
        // Keys need not have unit length, but the rotation matrix below expects a unit quaternion.
        D3DXQuaternionNormalize(&rotation, &blend.rotation);
        // The translation is applied last so that it is neither scaled nor turned: with a scale of
        // 2 and a move of 5 along x, the point x = 1 lands at 7, not 12.
        D3DXMATRIX scale, turn, move;
        D3DXMatrixScaling(&scale, blend.scale.x, blend.scale.y, blend.scale.z);
        D3DXMatrixRotationQuaternion(&turn, &rotation);
        D3DXMatrixTranslation(&move, blend.translation.x, blend.translation.y, blend.translation.z);
        *m_outputs[i].matrix = scale * turn * move;
    }
}

} // namespace Lanthorn
