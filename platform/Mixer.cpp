/*
 * Sums the playing voices into one interleaved stereo float buffer, bringing them from their own
 * sample rate to the output rate by linear interpolation. A voice reads either a clip held in
 * memory, which may come from PCM bytes turned into floats, or a callback whose frames pass
 * through a small buffer. Control calls look a voice up by id and change its state, which the next
 * mixing pass reads; a new voice stays quiet until it is played. One mutex guards the voice list,
 * the voices and the output rate, so control and mixing may run on different threads.
 */
#include "platform/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// [SECTION] AudioClip
// [SECTION] Voices
// [SECTION] Voice control
// [SECTION] Mixing

namespace Platform {

namespace {

// Positions are source frames in 32.32 fixed point, so resampling never drifts.
constexpr int FRACTION_BITS = 32;
constexpr std::uint64_t ONE_FRAME = std::uint64_t(1) << FRACTION_BITS;
constexpr float FRACTION_SCALE = 1.0f / 4294967296.0f;

// Frames a stream voice keeps buffered between callbacks.
constexpr unsigned STREAM_BUFFER_FRAMES = 1024;

// In hundredths of a decibel, so -100 dB. It is the lower limit of a volume, maps to a gain of
// exactly 0, and is what getVolume answers for an unknown id.
constexpr long SILENT = -10000;

// The mixing loop reads a[0] and, for two channels, a[1], so it has no path for more. A rate of 0
// would give a step of 0 and a voice that stays on its first frame.
bool isPlayableFormat(unsigned channels, unsigned sampleRate)
{
    return (channels == 1 || channels == 2) && sampleRate > 0;
}

} // namespace

// [SECTION] AudioClip

std::shared_ptr<AudioClip> AudioClip::fromPcm(const void* data, std::size_t bytes,
                                              unsigned channels, unsigned sampleRate,
                                              unsigned bitsPerSample)
{
    if (!isPlayableFormat(channels, sampleRate) || (bitsPerSample != 8 && bitsPerSample != 16))
        return nullptr;
    // Null data passes only with zero bytes; the result is then a clip without frames, which
    // createVoice refuses.
    if (!data && bytes)
        return nullptr;
    const std::size_t bytesPerFrame = channels * (bitsPerSample / 8);
    // The division drops an incomplete last frame: 7 bytes of 16-bit stereo, at 4 bytes a frame,
    // give 1 frame.
    const std::size_t frames = bytes / bytesPerFrame;

    auto clip = std::make_shared<AudioClip>();
    clip->channels = channels;
    clip->sampleRate = sampleRate;
    clip->samples.resize(frames * channels);
    const auto* in = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < clip->samples.size(); ++i) {
        if (bitsPerSample == 8) {
            // 8-bit samples are unsigned with silence at 128: 0 becomes -1.0, 128 becomes 0.0 and
            // 255 about 0.992.
            clip->samples[i] = (float(in[i]) - 128.0f) / 128.0f;
        } else {
            // Low byte first, whatever the byte order of the machine. Bytes 0x00 0x80 form 0x8000,
            // which is -32768 as a signed value and so -1.0.
            const auto value = std::int16_t(std::uint16_t(in[2 * i] | (in[2 * i + 1] << 8)));
            clip->samples[i] = float(value) / 32768.0f;
        }
    }
    return clip;
}

// [SECTION] Voices

// One voice: a clip or a stream, its state and its position.
struct Mixer::Voice {
    VoiceId id = NO_VOICE;
    // Shared ownership keeps the samples alive while the voice exists, even if the caller lets go
    // of the clip.
    std::shared_ptr<const AudioClip> clip; // set for clip voices
    StreamCallback stream;                 // set for stream voices
    unsigned channels = 0;
    unsigned sampleRate = 0;

    bool playing = false;
    bool looping = false;
    // Set by mixVoice when the frames run out, and cleared by play and stop, so it tells a natural
    // end from a pause or stop.
    bool ended = false;
    long volume = 0;
    // gainOf(volume), kept so that mixing needs no power function; setVolume changes both
    // together.
    float gain = 1.0f;
    std::uint64_t position = 0; // source frames, 32.32 fixed point

    // Stream voices: frames pulled from the callback and not yet passed.
    std::vector<float> buffer;
    std::uint64_t bufferBase = 0;   // source frame of buffer[0]
    std::size_t bufferFrames = 0;
    bool streamDone = false;

    // Position and buffer must be reset together, as streamFrameAt compares one with the other.
    // The callback is not told, so a stream goes on with whatever its callback delivers next.
    void rewind()
    {
        position = 0;
        bufferBase = 0;
        bufferFrames = 0;
        streamDone = false;
    }
};

// The rate is a divisor in mixVoice, so 0 is replaced here and ignored in setOutputRate.
Mixer::Mixer(unsigned outputRate) : m_outputRate(outputRate ? outputRate : 48000) {}

// Defined here because destroying the voices needs the complete Voice type.
Mixer::~Mixer() = default;

void Mixer::setOutputRate(unsigned rate)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (rate)
        m_outputRate = rate;
}

unsigned Mixer::getOutputRate() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_outputRate;
}

// The caller must hold m_mutex, which is not recursive, so this cannot lock it itself. The pointer
// may be used only while that lock lasts.
Mixer::Voice* Mixer::find(VoiceId id)
{
    for (auto& voice : m_voices) {
        if (voice->id == id)
            return voice.get();
    }
    return nullptr;
}

const Mixer::Voice* Mixer::find(VoiceId id) const
{
    for (const auto& voice : m_voices) {
        if (voice->id == id)
            return voice.get();
    }
    return nullptr;
}

Mixer::VoiceId Mixer::addVoice(Voice&& voice)
{
    // Allocated before the lock is taken, so that mixing does not wait for it.
    auto stored = std::make_unique<Voice>(std::move(voice));
    std::lock_guard<std::mutex> lock(m_mutex);
    stored->id = m_nextId++;
    // When the counter wraps round to NO_VOICE it goes on at 1, so that no voice gets the id that
    // means failure.
    if (m_nextId == NO_VOICE)
        m_nextId = 1;
    const VoiceId id = stored->id;
    m_voices.push_back(std::move(stored));
    return id;
}

Mixer::VoiceId Mixer::createVoice(std::shared_ptr<const AudioClip> clip)
{
    // An empty clip is refused because a looping voice takes its position modulo the clip length,
    // which must not be 0.
    if (!clip || !isPlayableFormat(clip->channels, clip->sampleRate) || clip->frames() == 0)
        return NO_VOICE;
    Voice voice;
    voice.channels = clip->channels;
    voice.sampleRate = clip->sampleRate;
    voice.clip = std::move(clip);
    return addVoice(std::move(voice));
}

Mixer::VoiceId Mixer::createStreamVoice(StreamCallback callback, unsigned channels,
                                        unsigned sampleRate)
{
    if (!callback || !isPlayableFormat(channels, sampleRate))
        return NO_VOICE;
    Voice voice;
    voice.channels = channels;
    voice.sampleRate = sampleRate;
    voice.stream = std::move(callback);
    voice.buffer.resize(std::size_t(STREAM_BUFFER_FRAMES) * channels);
    return addVoice(std::move(voice));
}

void Mixer::destroyVoice(VoiceId id)
{
    // Mixing holds the lock for its whole pass, so once this method returns the voice and its
    // callback are no longer in use by it.
    std::unique_ptr<Voice> removed; // freed after the lock is released
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_voices.begin(); it != m_voices.end(); ++it) {
            if ((*it)->id == id) {
                removed = std::move(*it);
                m_voices.erase(it);
                break;
            }
        }
    }
}

// [SECTION] Voice control

void Mixer::play(VoiceId id, bool loop)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Voice* voice = find(id);
    if (!voice)
        return;
    // A voice that ran out, or a clip positioned at its end, starts over; a paused one resumes
    // where it was.
    if (voice->ended || (voice->clip && voice->position >= voice->clip->frames() * ONE_FRAME))
        voice->rewind();
    // Looping applies to clips only, since a stream has no known length to wrap at.
    voice->looping = loop && voice->clip;
    voice->ended = false;
    voice->playing = true;
}

void Mixer::pause(VoiceId id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Voice* voice = find(id))
        voice->playing = false;
}

void Mixer::stop(VoiceId id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Voice* voice = find(id)) {
        voice->playing = false;
        voice->ended = false;
        voice->rewind();
    }
}

void Mixer::setVolume(VoiceId id, long hundredthsDb)
{
    const long volume = std::clamp(hundredthsDb, SILENT, 0L);
    const float gain = gainOf(volume);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Voice* voice = find(id)) {
        voice->volume = volume;
        voice->gain = gain;
    }
}

long Mixer::getVolume(VoiceId id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Voice* voice = find(id);
    return voice ? voice->volume : SILENT;
}

void Mixer::setPosition(VoiceId id, std::size_t frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Voice* voice = find(id);
    if (!voice || !voice->clip)
        return;
    // A frame past the end is held to the clip length: 250 in a clip of 100 frames gives 100,
    // where a playing voice ends or wraps in the next pass.
    voice->position = std::uint64_t(std::min(frame, voice->clip->frames())) << FRACTION_BITS;
}

std::size_t Mixer::getPosition(VoiceId id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Voice* voice = find(id);
    if (!voice || !voice->clip)
        return 0;
    return std::size_t(voice->position >> FRACTION_BITS);
}

bool Mixer::isPlaying(VoiceId id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Voice* voice = find(id);
    return voice && voice->playing;
}

bool Mixer::hasEnded(VoiceId id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Voice* voice = find(id);
    return voice && voice->ended;
}

std::size_t Mixer::voiceCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_voices.size();
}

std::size_t Mixer::playingCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t count = 0;
    for (const auto& voice : m_voices)
        count += voice->playing ? 1 : 0;
    return count;
}

float Mixer::gainOf(long hundredthsDb)
{
    if (hundredthsDb <= SILENT)
        return 0.0f;
    if (hundredthsDb >= 0)
        return 1.0f;
    // Amplitude ratio, 20 dB per factor of ten: -2000 gives 0.1 and -600 about 0.501.
    return float(std::pow(10.0, double(hundredthsDb) / 2000.0));
}

// [SECTION] Mixing

void Mixer::mixInto(float* out, std::size_t frames)
{
    if (!out)
        return;
    // Voices add to the buffer, so it must start at zero; with nothing playing the result is
    // silence.
    std::fill(out, out + frames * 2, 0.0f);
    // Held while stream callbacks run too, so a callback must not call a method of this mixer that
    // locks, or it would deadlock.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& voice : m_voices) {
        if (voice->playing)
            mixVoice(*voice, out, frames);
    }
    // Clamped only after the whole sum: 0.75 + 0.75 - 0.75 stays 0.75, whereas clamping after each
    // voice would give 0.25.
    for (std::size_t i = 0; i < frames * 2; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

// Makes sure the stream buffer holds `frame` and, if the stream has it, the frame after it;
// points `frameOut` at `frame`. False when the stream ended before `frame`.
bool Mixer::streamFrameAt(Voice& voice, std::uint64_t frame, const float*& frameOut)
{
    const std::size_t capacity = voice.buffer.size() / voice.channels;
    // Asks for the frame after as well, for interpolation. With frames 0 to 1023 buffered, a
    // request for 1023 drops 1023 frames, keeps the last one and pulls up to 1023 more behind it.
    // A frame far ahead is reached by discarding whole buffers in turn.
    while (frame + 1 >= voice.bufferBase + voice.bufferFrames && !voice.streamDone) {
        // Drop the frames already passed, then pull more behind what is left.
        const std::uint64_t passed = std::min<std::uint64_t>(
            frame > voice.bufferBase ? frame - voice.bufferBase : 0, voice.bufferFrames);
        if (passed) {
            const std::size_t keep = voice.bufferFrames - std::size_t(passed);
            // The kept part may overlap its new place, hence memmove.
            std::memmove(voice.buffer.data(), voice.buffer.data() + passed * voice.channels,
                         keep * voice.channels * sizeof(float));
            voice.bufferBase += passed;
            voice.bufferFrames = keep;
        }
        const std::size_t space = capacity - voice.bufferFrames;
        if (space == 0)
            break;
        unsigned got = voice.stream(voice.buffer.data() + voice.bufferFrames * voice.channels,
                                    unsigned(space));
        // Fewer frames than asked for mean the end of the stream, and the callback is not asked
        // again until a rewind. A source that is merely late has to fill up with silence.
        if (got < space)
            voice.streamDone = true;
        // The count is limited to the space offered, so a larger answer cannot push bufferFrames
        // past the capacity.
        voice.bufferFrames += std::min<std::size_t>(got, space);
    }
    if (frame < voice.bufferBase || frame >= voice.bufferBase + voice.bufferFrames)
        return false;
    // Valid until the next call, which may shift the buffer.
    frameOut = voice.buffer.data() + (frame - voice.bufferBase) * voice.channels;
    return true;
}

void Mixer::mixVoice(Voice& voice, float* out, std::size_t frames)
{
    // Source frames per output frame in 32.32: 22050 Hz into 44100 Hz gives 0.5, so every second
    // output frame lies halfway between two source frames. Worked out on each pass, so a new
    // output rate takes effect with the next one.
    const std::uint64_t step = (std::uint64_t(voice.sampleRate) << FRACTION_BITS) / m_outputRate;
    const float gain = voice.gain;
    const unsigned channels = voice.channels;
    const bool isClip = voice.clip != nullptr;
    const float* samples = isClip ? voice.clip->samples.data() : nullptr;
    const std::size_t clipFrames = isClip ? voice.clip->frames() : 0;
    const std::uint64_t clipEnd = std::uint64_t(clipFrames) << FRACTION_BITS;

    for (std::size_t i = 0; i < frames; ++i) {
        const float* a = nullptr;
        const float* b = nullptr;
        const std::uint64_t index = voice.position >> FRACTION_BITS;
        if (isClip) {
            if (voice.position >= clipEnd) {
                if (!voice.looping) {
                    voice.playing = false;
                    voice.ended = true;
                    // The rest of the buffer keeps what the other voices added.
                    return;
                }
                // The remainder keeps the fraction, so the loop stays in time: in a clip of 100
                // frames, 100.5 becomes 0.5.
                voice.position %= clipEnd;
            }
            // Read again because the wrap above may have moved the position since index was taken.
            const std::uint64_t at = voice.position >> FRACTION_BITS;
            // The last frame blends into frame 0 when looping, which avoids a step at the seam;
            // otherwise it is its own neighbour, so nothing past the samples is read.
            std::uint64_t next = at + 1;
            if (next >= clipFrames)
                next = voice.looping ? 0 : at;
            a = samples + at * channels;
            b = samples + next * channels;
        } else {
            if (!streamFrameAt(voice, index, a)) {
                voice.playing = false;
                voice.ended = true;
                return;
            }
            // The last frame of a stream has no successor and is blended with itself.
            b = index + 1 < voice.bufferBase + voice.bufferFrames ? a + channels : a;
        }
        const float fraction = float(voice.position & (ONE_FRAME - 1)) * FRACTION_SCALE;
        const float left = a[0] + (b[0] - a[0]) * fraction;
        // Mono goes to both sides at full level.
        const float right = channels == 2 ? a[1] + (b[1] - a[1]) * fraction : left;
        out[2 * i] += left * gain;
        out[2 * i + 1] += right * gain;
        voice.position += step;
    }
    // A clip that ends exactly on the buffer's last frame stops now, not one buffer later.
    if (isClip && !voice.looping && voice.position >= clipEnd) {
        voice.playing = false;
        voice.ended = true;
    }
}

} // namespace Platform
