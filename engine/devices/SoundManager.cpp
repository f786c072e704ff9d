/*
 * Plays sounds by name on the voices of the platform mixer. After init opens the audio output,
 * loadSounds registers samples under their names, having checked only that each file opens and is
 * not empty. A call to play picks a sample, has it decoded if needed and returns a PlayingSound
 * that holds one of its voices; the caller still has to start that sound. The update call mutes
 * sounds while the engine is inactive, emits their signals and drops the finished ones. Decoded
 * clips share a memory budget, so idle ones are freed and decoded again on their next play.
 */
#include "engine/devices/SoundManager.h"

#include "engine/core/CRandom.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/Logger.h"
#include "engine/core/Numbers.h"
#include "engine/core/Text.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/WaveFile.h"
#include "platform/AudioDevice.h"

#include <algorithm>
#include <cmath>

// [SECTION] SoundInitParams and the volume law
// [SECTION] SoundSample
// [SECTION] PlayingSound
// [SECTION] SoundManager: set-up and loading
// [SECTION] SoundManager: playing and the update

namespace Lanthorn {

namespace {

// The bottom of the volume scale in hundredths of a decibel: -100 dB. It is both the lower clamp
// of the volume law and the level for muting.
constexpr long SILENT = -10000;

Platform::Mixer& mixer()
{
    return Platform::AudioDevice::getInstance().getMixer();
}

// The importance of the manager's information lines (as the data errors).
constexpr int INFO_IMPORTANCE = 100;

} // namespace

// [SECTION] SoundInitParams and the volume law

namespace {

// Takes a master volume from the node's attribute when it is there and a finite number;
// a value that is not ("nan", "inf") is refused with a log line and the volume stays.
void readVolume(XMLNode& node, const wchar_t* key, double& volume)
{
    XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return;
    const double value = attribute->getDouble();
    if (std::isfinite(value)) {
        volume = value;
        return;
    }
    logMessage(LOG_KIND_WARNING, LOG_IMPORTANCE_PROBLEM,
               node.getName() + L": " + key + L" \"" + attribute->getValue() + L"\" is no finite number; keeping " +
                   formatG(volume));
}

} // namespace

// An attribute that is absent leaves its field as it was, so values set beforehand serve as
// defaults. The volumes are not limited to 0..1 here; volumeToHundredthsDb limits the product when
// a sound starts.
bool SoundInitParams::read(XMLNode& node)
{
    readVolume(node, L"SOUND_VOLUME", soundVolume);
    readVolume(node, L"MUSIC_VOLUME", musicVolume);
    if (XMLAttribute* a = node.getAttribute(L"MAX_SOUND_BUFFERS_PER_SAMPLE"))
        maxSoundBuffersPerSample = a->getUnsigned();
    return true;
}

bool SoundInitParams::write(XMLNode& node)
{
    node.addAttribute(new XMLAttribute(L"SOUND_VOLUME", soundVolume));
    node.addAttribute(new XMLAttribute(L"MUSIC_VOLUME", musicVolume));
    node.addAttribute(new XMLAttribute(L"MAX_SOUND_BUFFERS_PER_SAMPLE", maxSoundBuffersPerSample));
    return true;
}

// Maps a linear volume to the mixer's scale so that each halving costs about 10 dB. The 1/1024
// offset keeps the logarithm finite at zero: 0 gives log2(1/1024) = -10, so -10000; 1 gives
// log2(1) = 0; 0.5 gives about -998.6, which the cast cuts to -998.
long volumeToHundredthsDb(double volume)
{
    if (!(volume > 0.0)) // also NaN
        volume = 0.0;
    volume = std::min(volume, 1.0);
    const double level = 1000.0 * std::log2(1.0 / 1024.0 + (1.0 - 1.0 / 1024.0) * volume);
    return long(std::clamp(level, double(SILENT), 0.0));
}

// [SECTION] SoundSample

SoundSample::SoundSample(const std::wstring& name, const std::wstring& fileName, unsigned count)
    : m_name(name), m_fileName(fileName), m_bufferCount(count)
{
    // createBuffers may lower the count to its limit, so the real number is read back from the
    // vector. Its slots hold no voices yet. With a count of 0 the sample counts as loaded but
    // never has a free buffer.
    m_loaded = SoundManager::getInstance()->createBuffers(count, m_buffers, fileName);
    m_bufferCount = unsigned(m_buffers.size());
    m_free.assign(m_buffers.size(), m_loaded);
}

SoundSample::~SoundSample()
{
    for (VoiceId buffer : m_buffers)
        if (buffer != Platform::Mixer::NO_VOICE)
            mixer().destroyVoice(buffer);
}

// Makes sure the clip is decoded and stamps the sample as the latest one played. False means that
// it cannot be played.
bool SoundSample::prepare()
{
    if (!m_loaded)
        return false;
    SoundManager* manager = SoundManager::getInstance();
    if (!m_clip) {
        m_clip = manager->decodeSound(m_fileName);
        if (!m_clip) {
            // The file checked at load no longer decodes: told once, never tried again.
            m_loaded = false;
            // With no slot free, hasFreeBuffer also reports the sample as unusable from now on.
            m_free.assign(m_free.size(), false);
            return false;
        }
    }
    // Called once m_clip is set, so that the new clip counts towards the budget. The returned play
    // count is what notePrepared later sorts by.
    m_lastPlay = manager->notePrepared(this);
    return true;
}

// Frees the clip and its voices if no sound holds one of them; returns whether it did. The sample
// stays loaded, and its next prepare decodes the file again.
bool SoundSample::releaseDecoded()
{
    if (!m_clip)
        return false;
    // All slots are checked before any is touched, so a refusal leaves the sample unchanged.
    for (std::size_t i = 0; i < m_buffers.size(); ++i)
        if (m_buffers[i] != Platform::Mixer::NO_VOICE && !m_free[i])
            return false;
    // The voices were created from this clip and go with it. Resetting the ids makes
    // takeFreeBuffer create new voices from the next clip.
    for (VoiceId& buffer : m_buffers) {
        if (buffer != Platform::Mixer::NO_VOICE)
            mixer().destroyVoice(buffer);
        buffer = Platform::Mixer::NO_VOICE;
    }
    m_clip.reset();
    return true;
}

std::size_t SoundSample::getDecodedBytes() const
{
    return m_clip ? m_clip->samples.size() * sizeof(float) : 0;
}

// Hands out the first free slot's voice, creating it on first use. The taker must give it back
// through releaseBuffer. NO_VOICE means that all slots are taken, or that decoding or voice
// creation failed.
SoundSample::VoiceId SoundSample::takeFreeBuffer()
{
    if (!m_clip && !prepare())
        return Platform::Mixer::NO_VOICE;
    for (std::size_t i = 0; i < m_buffers.size(); ++i) {
        if (!m_free[i])
            continue;
        if (m_buffers[i] == Platform::Mixer::NO_VOICE)
            m_buffers[i] = mixer().createVoice(m_clip);
        // The slot is still marked free here, so a later call can try again.
        if (m_buffers[i] == Platform::Mixer::NO_VOICE)
            return Platform::Mixer::NO_VOICE;
        m_free[i] = false;
        return m_buffers[i];
    }
    return Platform::Mixer::NO_VOICE;
}

bool SoundSample::hasFreeBuffer() const
{
    for (std::size_t i = 0; i < m_buffers.size(); ++i) {
        if (m_free[i])
            return true;
    }
    return false;
}

void SoundSample::releaseBuffer(VoiceId buffer)
{
    // Slots without a voice hold NO_VOICE too, so without this test they would all match below and
    // be marked free.
    if (buffer == Platform::Mixer::NO_VOICE)
        return;
    // Only the flag changes: the voice itself is kept for the next sound that takes this slot.
    for (std::size_t i = 0; i < m_buffers.size(); ++i) {
        if (m_buffers[i] == buffer)
            m_free[i] = true;
    }
}

// [SECTION] PlayingSound

PlayingSound::PlayingSound(SoundSample* sample) : m_sample(sample)
{
    if (sample) {
        // The token tells later whether the sample still exists, as m_sample is a plain pointer
        // that may outlive it.
        m_sampleAlive = sample->lifeToken();
        if (sample->isLoaded())
            m_buffer = sample->takeFreeBuffer();
    }
    // A sound that got no voice is born finished, so the next update removes it from the manager's
    // list.
    m_finished = m_buffer == Platform::Mixer::NO_VOICE;
}

PlayingSound::~PlayingSound()
{
    // A sample deleted first has removed its voices already.
    if (m_buffer == Platform::Mixer::NO_VOICE || m_sampleAlive.expired())
        return;
    // The voice is stopped before its slot is freed, so the next taker does not receive one that
    // is still playing.
    mixer().stop(m_buffer);
    m_sample->releaseBuffer(m_buffer);
}

void PlayingSound::play(double volume, bool loop)
{
    if (m_buffer == Platform::Mixer::NO_VOICE)
        return;
    m_looping = loop;
    if (m_sampleAlive.expired()) {
        // The sample and its voices are gone (the manager shut down): a failed start.
        m_finished = true;
        m_started = true;
        return;
    }
    // The volume goes first: the audio thread may mix the voice as soon as it plays.
    const double master = SoundManager::getInstance()->getSoundVolume();
    // The master volume is read only at the start; a later setSoundVolume does not reach a voice
    // already playing. With master 0.5 and volume 0.5 the law gets 0.25.
    mixer().setVolume(m_buffer, volumeToHundredthsDb(master * volume));
    mixer().play(m_buffer, loop);
    m_started = true;
}

// Stops the voice only. The signals and the removal from the list are left to the manager's
// update.
void PlayingSound::stop()
{
    if (m_buffer != Platform::Mixer::NO_VOICE)
        mixer().stop(m_buffer);
}

// The mixer's current level in hundredths of a decibel, not the 0..1 factor given to play. While
// update has muted the sound, this is the muted level.
long PlayingSound::getVolume() const
{
    return m_buffer != Platform::Mixer::NO_VOICE ? mixer().getVolume(m_buffer) : SILENT;
}

// [SECTION] SoundManager: set-up and loading

SoundManager* SoundManager::getInstance()
{
    static SoundManager manager;
    return &manager;
}

SoundManager::SoundManager()
{
    // Built first, so the audio output outlives this manager at program exit.
    Platform::AudioDevice::getInstance();
}

SoundManager::~SoundManager()
{
    shutdown();
}

// Keeps the pointer, not a copy: the parameters must outlive their use here, and the volume
// setters write into them. False for null, when already initialised, or when no output opens.
bool SoundManager::init(SoundInitParams* params)
{
    if (!params || m_initialised)
        return false;
    // Stored before the device is opened, so the volume getters and setters work even when sound
    // stays off.
    m_params = params;
    Platform::AudioDevice& device = Platform::AudioDevice::getInstance();
    if (!device.open()) {
        logMessage(LOG_KIND_INFO, INFO_IMPORTANCE,
                   L"Sound: no audio output opens (" + fromUtf8(device.getOpenError()) +
                       L"); sound stays off");
        return false;
    }
    if (device.isSilentFallback()) {
        logMessage(LOG_KIND_INFO, INFO_IMPORTANCE,
                   L"Sound: no audio device (" + fromUtf8(device.getOpenError()) +
                       L"); playing silently through SDL's dummy driver");
    }
    m_initialised = true;
    return true;
}

// Checks the file and reserves `count` empty slots; takeFreeBuffer creates the voices later. On
// failure `buffers` is left as it was.
bool SoundManager::createBuffers(unsigned count, std::vector<Platform::Mixer::VoiceId>& buffers,
                                 const std::wstring& fileName)
{
    if (!m_initialised)
        return false;
    if (count == 0)
        return true;
    if (count > MAX_BUFFERS_PER_SAMPLE) {
        logDataError(fileName, 0,
                     L"MAX_SOUND_BUFFERS_PER_SAMPLE " + std::to_wstring(count) + L" is more than " +
                         std::to_wstring(MAX_BUFFERS_PER_SAMPLE) + L"; using " +
                         std::to_wstring(MAX_BUFFERS_PER_SAMPLE));
        count = MAX_BUFFERS_PER_SAMPLE;
    }
    // Only the file's format and size are checked now; its samples are decoded on first play.
    WaveFile wave;
    if (FAILED(wave.open(fileName)))
        return false; // the wave file logged why
    if (wave.getSize() == 0) {
        logDataError(fileName, 0, L"the sound holds no sound data");
        return false;
    }
    buffers.assign(count, Platform::Mixer::NO_VOICE);
    return true;
}

// Decodes the whole file into a clip, or returns null after a logged failure. The size check at
// load does not prove that there are frames, so that is tested again here.
std::shared_ptr<const Platform::AudioClip> SoundManager::decodeSound(const std::wstring& fileName)
{
    WaveFile wave;
    if (FAILED(wave.open(fileName)))
        return nullptr; // the wave file logged why
    std::shared_ptr<const Platform::AudioClip> clip = wave.makeClip();
    if (!clip || clip->frames() == 0) {
        logDataError(fileName, 0, L"the sound holds no sound data");
        return nullptr;
    }
    return clip;
}

// Advances the play count, which serves as a clock, and brings the decoded clips back under the
// budget, least recently played first. The given sample is never a candidate, so its fresh clip
// survives even if it alone exceeds the budget.
std::uint64_t SoundManager::notePrepared(SoundSample* sample)
{
    ++m_playCount;
    std::size_t decoded = getDecodedBytes();
    if (decoded <= DECODED_SOUND_BUDGET)
        return m_playCount;
    // Over the budget: free the clips played longest ago, skipping those a sound holds.
    std::vector<SoundSample*> byAge;
    for (const std::unique_ptr<SoundSample>& candidate : m_samples)
        if (candidate.get() != sample && candidate->isDecoded())
            byAge.push_back(candidate.get());
    std::sort(byAge.begin(), byAge.end(),
              [](const SoundSample* a, const SoundSample* b) { return a->getLastPlay() < b->getLastPlay(); });
    for (SoundSample* oldest : byAge) {
        if (decoded <= DECODED_SOUND_BUDGET)
            break;
        // Read before the release, because afterwards the sample reports 0 bytes.
        const std::size_t bytes = oldest->getDecodedBytes();
        // A refusal means that a sound holds one of its voices; the total may then stay over the
        // budget until a later play.
        if (oldest->releaseDecoded())
            decoded -= bytes;
    }
    return m_playCount;
}

std::size_t SoundManager::getDecodedBytes() const
{
    std::size_t bytes = 0;
    for (const std::unique_ptr<SoundSample>& sample : m_samples)
        bytes += sample->getDecodedBytes();
    return bytes;
}

void SoundManager::loadSounds(XMLNode& root)
{
    if (!m_initialised || !m_params)
        return;
    for (XMLNode* child : root.children()) {
        if (child->getName() != L"SOUND")
            continue;
        child->markRead();
        XMLAttribute* name = child->getAttribute(L"NAME");
        XMLAttribute* fileName = child->getAttribute(L"FILENAME");
        if (!name || !fileName)
            continue;
        // A sample whose file fails the check is registered all the same; play refuses it if it is
        // picked.
        auto sample = std::make_unique<SoundSample>(name->getValue(), fileName->getValue(),
                                                    m_params->maxSoundBuffersPerSample);
        // Several SOUND nodes with one NAME become variants of that name. The plain pointer is
        // taken before the move below empties `sample`; it stays good because m_samples owns the
        // object.
        m_samplesByName[name->getValue()].push_back(sample.get());
        m_samples.push_back(std::move(sample));
    }
}

// Null for an unknown name. The pointer leads into the manager's own map and must not be used
// after shutdown.
const std::vector<SoundSample*>* SoundManager::getSamples(const std::wstring& name) const
{
    auto found = m_samplesByName.find(name);
    return found == m_samplesByName.end() ? nullptr : &found->second;
}

void SoundManager::shutdown()
{
    // The order matters: first the plain pointers to samples go, then the manager's hold on its
    // sounds, which give back their voices, then the samples, which destroy the voices, and last
    // the output. Sounds still held elsewhere find their token expired.
    m_samplesByName.clear();
    m_playing.clear();
    m_samples.clear();
    Platform::AudioDevice::getInstance().close();
    m_initialised = false;
}

// [SECTION] SoundManager: playing and the update

std::shared_ptr<PlayingSound> SoundManager::play(const std::wstring& name)
{
    if (!m_initialised)
        return nullptr;
    auto found = m_samplesByName.find(name);
    if (found == m_samplesByName.end() || found->second.empty())
        return nullptr;
    const std::vector<SoundSample*>& variants = found->second;
    // A random number is drawn only when there is a choice. With 3 variants a draw of 7 gives 7 %
    // 3 = 1, the second one.
    SoundSample* sample = variants.size() == 1
                              ? variants[0]
                              : variants[std::size_t(crtRand()) % variants.size()];
    // prepare comes last because it may decode a file and free other clips, which is pointless
    // without a free slot. When the picked variant is busy, no other is tried.
    if (!sample->isLoaded() || !sample->hasFreeBuffer() || !sample->prepare())
        return nullptr;
    auto sound = std::make_shared<PlayingSound>(sample);
    // The list shares ownership, so a sound plays on even if the caller drops the returned
    // pointer.
    m_playing.push_back(sound);
    return sound;
}

void SoundManager::setSoundVolume(double volume)
{
    // NaN has to be refused before the clamp, which would let it through.
    if (m_params && std::isfinite(volume))
        m_params->soundVolume = std::clamp(volume, 0.0, 1.0);
}

void SoundManager::setMusicVolume(double volume)
{
    if (m_params && std::isfinite(volume))
        m_params->musicVolume = std::clamp(volume, 0.0, 1.0);
}

double SoundManager::getSoundVolume() const
{
    return m_params ? m_params->soundVolume : 0.0;
}

double SoundManager::getMusicVolume() const
{
    return m_params ? m_params->musicVolume : 0.0;
}

// Walks the list backwards, so that erasing an entry does not shift those still to be visited.
// Slots run inside the loop and may change the list themselves.
void SoundManager::update()
{
    const bool active = LanthornEngine::getInstance()->isActive();
    Platform::Mixer& voices = mixer();
    for (std::size_t i = m_playing.size(); i-- > 0;) {
        if (i >= m_playing.size())
            continue; // a slot removed sounds further down
        std::shared_ptr<PlayingSound> sound = m_playing[i]; // alive while it is handled
        if (!sound) {
            m_playing.erase(m_playing.begin() + std::ptrdiff_t(i));
            continue;
        }
        const bool hasVoice = sound->m_buffer != Platform::Mixer::NO_VOICE;
        if (sound->m_muted && active) {
            sound->m_muted = false;
            if (hasVoice)
                voices.setVolume(sound->m_buffer, sound->m_savedVolume);
        } else if (!sound->m_muted && !active) {
            // Muting does not pause: the voice runs on silently, so a sound can also end while the
            // engine is inactive.
            sound->m_muted = true;
            if (hasVoice) {
                // Saved before the voice is silenced, so that the return to activity restores the
                // level it had.
                sound->m_savedVolume = voices.getVolume(sound->m_buffer);
                voices.setVolume(sound->m_buffer, SILENT);
            }
        }
        // A sound that is not yet started has an idle voice as well; without the m_started test it
        // would be ended before its owner could play it.
        if (sound->m_started && !sound->m_looping &&
            (!hasVoice || !voices.isPlaying(sound->m_buffer))) {
            sound->ended.emit();
            sound->m_finished = true;
        }
        if (sound->m_finished) {
            sound->removed.emit();
            // Looked up again rather than erased at i, since the slots just run may have moved or
            // removed the entry.
            auto at = std::find(m_playing.begin(), m_playing.end(), sound);
            if (at != m_playing.end())
                m_playing.erase(at);
        }
    }
}

} // namespace Lanthorn
