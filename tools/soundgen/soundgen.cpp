// soundgen: the small synthesizer that makes the game's sound effects, its sound list and
// its music tracks. Everything the game plays comes out of this file, so the sounds are
// ours to ship and can be rebuilt at any time (tools/soundgen/make-sounds.sh does that).
//
//   soundgen sounds <folder>   writes every effect as <folder>/<file>.wav (16-bit PCM, mono,
//                              44.1 kHz) and the sound list <folder>/sounds.snd
//   soundgen music <folder>    writes the tracks <folder>/menu.wav, <folder>/ingame.wav and
//                              <folder>/story.wav
//                              (16-bit PCM, stereo, 44.1 kHz; the script encodes them to Ogg)
//
// The output is reproducible: every random choice comes from our own generator with a fixed
// seed per sound, and nothing depends on the clock or the machine.
//
// [SECTION] Constants and random numbers
// [SECTION] WAVE writing
// [SECTION] Filters and reverb
// [SECTION] Voices
// [SECTION] Sound effects
// [SECTION] The sound list
// [SECTION] Music
// [SECTION] Main

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// [SECTION] Constants and random numbers

constexpr int RATE = 44100;
constexpr double PI = 3.14159265358979323846;

using Mono = std::vector<double>;

// A stereo signal: two channels of the same length.
struct Stereo {
    Mono left;
    Mono right;
};

// A small deterministic generator (xorshift32): the same seed gives the same noise and the
// same melodies on every machine.
class Rng {
public:
    explicit Rng(uint32_t seed) : m_state(seed ? seed : 0x9E3779B9u) {}

    // The next raw 32-bit value.
    uint32_t nextBits()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }

    // A value in [0, 1).
    double uniform() { return (nextBits() >> 8) * (1.0 / 16777216.0); }

    // A value in [-1, 1): white noise.
    double noise() { return uniform() * 2.0 - 1.0; }

    // A whole number in [0, count).
    int below(int count) { return count <= 0 ? 0 : static_cast<int>(nextBits() % unsigned(count)); }

private:
    uint32_t m_state;
};

// Frequency of a MIDI note number (69 is A4 at 440 Hz).
double midiFreq(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

size_t toIndex(double seconds) { return seconds <= 0 ? 0 : static_cast<size_t>(seconds * RATE); }

Mono makeBuffer(double seconds) { return Mono(toIndex(seconds) + 1, 0.0); }

// [SECTION] WAVE writing

void putLe(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

int16_t toSample(double v)
{
    double scaled = std::round(std::clamp(v, -1.0, 1.0) * 32767.0);
    return static_cast<int16_t>(scaled);
}

// Writes interleaved channels as a 16-bit PCM WAVE file ("RIFF", "fmt " of 16 bytes, "data").
bool writeWave(const std::filesystem::path& path, const std::vector<const Mono*>& channels)
{
    const uint32_t count = channels.size();
    const uint32_t frames = channels.empty() ? 0 : channels[0]->size();
    const uint32_t dataBytes = frames * count * 2;
    std::string bytes;
    bytes += "RIFF";
    putLe(bytes, 36 + dataBytes, 4);
    bytes += "WAVEfmt ";
    putLe(bytes, 16, 4);
    putLe(bytes, 1, 2); // PCM
    putLe(bytes, count, 2);
    putLe(bytes, RATE, 4);
    putLe(bytes, RATE * count * 2, 4);
    putLe(bytes, count * 2, 2);
    putLe(bytes, 16, 2);
    bytes += "data";
    putLe(bytes, dataBytes, 4);
    for (uint32_t i = 0; i < frames; ++i)
        for (const Mono* channel : channels)
            putLe(bytes, static_cast<uint16_t>(toSample((*channel)[i])), 2);

    FILE* file = std::fopen(path.string().c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", path.string().c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = (std::fclose(file) == 0) && ok;
    if (!ok)
        std::fprintf(stderr, "soundgen: failed writing %s\n", path.string().c_str());
    return ok;
}

// [SECTION] Filters and reverb

// A second-order filter (the usual "cookbook" biquad) that can be retuned while it runs.
class Biquad {
public:
    // Band-pass around `freq` with quality `q` (peak gain 1).
    void setBandpass(double freq, double q)
    {
        double w = 2 * PI * std::clamp(freq, 20.0, RATE * 0.45) / RATE;
        double alpha = std::sin(w) / (2 * q);
        set(alpha, 0, -alpha, 1 + alpha, -2 * std::cos(w), 1 - alpha);
    }

    // Low-pass at `freq` (quality 0.707 gives no bump).
    void setLowpass(double freq, double q = 0.707)
    {
        double w = 2 * PI * std::clamp(freq, 20.0, RATE * 0.45) / RATE;
        double alpha = std::sin(w) / (2 * q);
        double c = std::cos(w);
        set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }

    // High-pass at `freq`.
    void setHighpass(double freq, double q = 0.707)
    {
        double w = 2 * PI * std::clamp(freq, 20.0, RATE * 0.45) / RATE;
        double alpha = std::sin(w) / (2 * q);
        double c = std::cos(w);
        set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }

    // Filters one sample.
    double process(double x)
    {
        double y = m_b0 * x + m_b1 * m_x1 + m_b2 * m_x2 - m_a1 * m_y1 - m_a2 * m_y2;
        m_x2 = m_x1;
        m_x1 = x;
        m_y2 = m_y1;
        m_y1 = y;
        return y;
    }

private:
    void set(double b0, double b1, double b2, double a0, double a1, double a2)
    {
        m_b0 = b0 / a0;
        m_b1 = b1 / a0;
        m_b2 = b2 / a0;
        m_a1 = a1 / a0;
        m_a2 = a2 / a0;
    }

    double m_b0 = 1, m_b1 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0;
    double m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
};

void lowpass(Mono& signal, double freq)
{
    Biquad filter;
    filter.setLowpass(freq);
    for (double& v : signal)
        v = filter.process(v);
}

void highpass(Mono& signal, double freq)
{
    Biquad filter;
    filter.setHighpass(freq);
    for (double& v : signal)
        v = filter.process(v);
}

// A small reverb of feedback combs and all-passes (the classic Schroeder layout). `spread`
// shifts the delay lengths, so two instances with different spreads make a stereo room.
class Reverb {
public:
    Reverb(double size, double damping, int spread)
    {
        static const int combs[] = {1116, 1188, 1277, 1356, 1422, 1491};
        static const int allpasses[] = {556, 441, 341};
        for (int length : combs)
            m_combs.push_back({Mono(static_cast<size_t>(length * size) + spread, 0.0), 0, 0.0});
        for (int length : allpasses)
            m_allpasses.push_back({Mono(static_cast<size_t>(length) + spread / 2, 0.0), 0, 0.0});
        m_damping = damping;
    }

    // The wet signal for one input sample.
    double process(double x)
    {
        double sum = 0;
        for (Line& comb : m_combs) {
            double out = comb.buffer[comb.pos];
            comb.store = out * (1 - m_damping) + comb.store * m_damping;
            comb.buffer[comb.pos] = x * 0.015 + comb.store * 0.84;
            comb.pos = (comb.pos + 1) % comb.buffer.size();
            sum += out;
        }
        for (Line& allpass : m_allpasses) {
            double delayed = allpass.buffer[allpass.pos];
            double out = delayed - sum;
            allpass.buffer[allpass.pos] = sum + delayed * 0.5;
            allpass.pos = (allpass.pos + 1) % allpass.buffer.size();
            sum = out;
        }
        return sum;
    }

private:
    struct Line {
        Mono buffer;
        size_t pos;
        double store;
    };
    std::vector<Line> m_combs;
    std::vector<Line> m_allpasses;
    double m_damping;
};

// Mixes a share `wet` of a small room into a mono sound.
void addRoom(Mono& signal, double wet)
{
    Reverb room(0.6, 0.35, 0);
    for (double& v : signal)
        v += wet * room.process(v);
}

// Last touches of every effect: no rumble, a fade over the last quarter (at most 0.15 s) so
// a ringing tail never stops with a click, and the loudest sample brought to `peak` of full
// scale.
void finish(Mono& signal, double peak)
{
    highpass(signal, 45.0);
    size_t fade = std::min(signal.size() / 4, toIndex(0.15));
    for (size_t i = 0; i < fade; ++i)
        signal[signal.size() - 1 - i] *= 0.5 - 0.5 * std::cos(PI * double(i) / double(fade));
    double loudest = 0;
    for (double v : signal)
        loudest = std::max(loudest, std::fabs(v));
    if (loudest > 0)
        for (double& v : signal)
            v *= peak / loudest;
}

// [SECTION] Voices

// Envelope with a straight attack and an exponential decay of time constant `decay`.
double attackDecay(double t, double attack, double decay)
{
    if (t < 0)
        return 0;
    if (t < attack)
        return t / attack;
    return std::exp(-(t - attack) / decay);
}

// The common body of the struck and plucked voices: sine partials at `ratios` of `freq`,
// each with its level, a short straight attack and an exponential decay whose time constant
// shrinks with the partial's ratio (the higher partials die faster). Partials near the
// Nyquist limit are left out.
struct Partials {
    std::vector<double> ratios;
    std::vector<double> levels;
    double decaySlope; // time constant of a partial = decay / (1 + decaySlope * (ratio - 1))
    double attack;
};

void addPartials(Mono& out, double start, double freq, double amp, double decay, const Partials& voice)
{
    size_t first = toIndex(start);
    size_t room = out.size() - std::min(out.size(), first);
    for (size_t p = 0; p < voice.ratios.size(); ++p) {
        double f = freq * voice.ratios[p];
        if (f > RATE * 0.42)
            continue;
        double tau = decay / (1.0 + voice.decaySlope * (voice.ratios[p] - 1.0));
        size_t length = std::min(room, toIndex(tau * 9 + voice.attack));
        for (size_t i = 0; i < length; ++i) {
            double t = double(i) / RATE;
            out[first + i] += amp * voice.levels[p] * attackDecay(t, voice.attack, tau) *
                              std::sin(2 * PI * f * t);
        }
    }
}

// A struck bell or chime.
void addBell(Mono& out, double start, double freq, double amp, double decay)
{
    static const Partials bell{{1.0, 2.0, 3.0, 4.16, 5.43}, {1.0, 0.4, 0.14, 0.08, 0.04}, 0.9, 0.003};
    addPartials(out, start, freq, amp, decay, bell);
}

// A plucked string: ten harmonics falling off with their number, slightly stretched as a
// stiff string's are.
void addPluck(Mono& out, double start, double freq, double amp, double decay)
{
    static const Partials pluck = [] {
        Partials voice{{}, {}, 0.7, 0.002};
        for (int k = 1; k <= 10; ++k) {
            voice.ratios.push_back(k * (1.0 + 0.0004 * (k - 1)));
            voice.levels.push_back(std::pow(double(k), -1.6));
        }
        return voice;
    }();
    addPartials(out, start, freq, amp, decay, pluck);
}

// A metallic ping (keys, coins): inharmonic partials with a very short attack.
void addPing(Mono& out, double start, double freq, double amp, double decay)
{
    static const Partials ping{{1.0, 2.76, 5.40, 8.93}, {1.0, 0.5, 0.25, 0.12}, 0.2, 0.0008};
    addPartials(out, start, freq, amp, decay, ping);
}

// A held tone gliding from `freqFrom` to `freqTo` (exponentially), with soft attack and
// release, built from the given harmonic levels.
void addGlide(Mono& out, double start, double seconds, double freqFrom, double freqTo, double amp,
              const std::vector<double>& harmonics, double attack = 0.01, double release = 0.05)
{
    size_t first = toIndex(start);
    size_t length = std::min(out.size() - std::min(out.size(), first), toIndex(seconds));
    double phase = 0;
    for (size_t i = 0; i < length; ++i) {
        double t = double(i) / RATE;
        double f = freqFrom * std::pow(freqTo / freqFrom, t / seconds);
        phase += 2 * PI * f / RATE;
        double env = std::min({1.0, t / attack, (seconds - t) / release});
        double v = 0;
        for (size_t h = 0; h < harmonics.size(); ++h)
            if (f * double(h + 1) < RATE * 0.42)
                v += harmonics[h] * std::sin(phase * double(h + 1));
        out[first + i] += amp * std::max(0.0, env) * v;
    }
}

// A burst of band-passed noise whose centre glides from `centreFrom` to `centreTo`: the
// paper sounds of the cards (short decay: a "tock"; long attack: a swish or whoosh).
void addNoise(Mono& out, double start, double attack, double decay, double centreFrom,
              double centreTo, double q, double amp, uint32_t seed)
{
    Rng rng(seed);
    Biquad band;
    size_t first = toIndex(start);
    double seconds = attack + decay * 7;
    size_t length = std::min(out.size() - std::min(out.size(), first), toIndex(seconds));
    for (size_t i = 0; i < length; ++i) {
        if (i % 32 == 0)
            band.setBandpass(centreFrom * std::pow(centreTo / centreFrom, double(i) / double(length)), q);
        double t = double(i) / RATE;
        out[first + i] += amp * attackDecay(t, attack, decay) * band.process(rng.noise());
    }
}

// The knock of a card on the table: a low sine that drops in pitch and dies at once.
void addTock(Mono& out, double start, double freq, double amp)
{
    size_t first = toIndex(start);
    size_t length = std::min(out.size() - std::min(out.size(), first), toIndex(0.08));
    double phase = 0;
    for (size_t i = 0; i < length; ++i) {
        double t = double(i) / RATE;
        phase += 2 * PI * freq * (1.0 + 0.5 * std::exp(-t / 0.008)) / RATE;
        out[first + i] += amp * attackDecay(t, 0.001, 0.014) * std::sin(phase);
    }
}

// A few tiny high chimes at random moments within [start, start + spread): glitter.
void addSparkle(Mono& out, double start, double spread, int count, double amp, uint32_t seed)
{
    static const int notes[] = {98, 100, 102, 105, 107, 110}; // D7 E7 F#7 A7 B7 D8
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        double t = start + spread * rng.uniform();
        addBell(out, t, midiFreq(notes[rng.below(6)]), amp * (0.5 + 0.5 * rng.uniform()), 0.12);
    }
}

// A card riffle: many small paper taps that come faster towards the end.
void addRiffle(Mono& out, double start, int taps, double seconds, uint32_t seed)
{
    Rng rng(seed);
    for (int i = 0; i < taps; ++i) {
        double x = double(i) / taps;
        double t = start + seconds * (1.0 - (1.0 - x) * (1.0 - x)) * 0.9 + 0.004 * rng.uniform();
        addNoise(out, t, 0.001, 0.008, 2200 + 1500 * rng.uniform(), 1800, 1.1,
                 0.5 + 0.5 * rng.uniform(), seed * 31 + i);
    }
    addTock(out, start + seconds, 190, 0.5);
    addNoise(out, start + seconds, 0.002, 0.02, 2000, 1500, 0.9, 0.7, seed + 999);
}

// [SECTION] Sound effects

// One effect file: its name without ".wav", its length in seconds, the loudness of its
// loudest sample and how it is drawn.
struct Effect {
    std::string file;
    double seconds;
    double peak;
    std::function<void(Mono&)> draw;
};

// The notes the effects use: D major pentatonic (D E F# A B), the key of the menu music.
constexpr int D5 = 74, E5 = 76, Fs5 = 78, G5 = 79, A5 = 81, B5 = 83, D6 = 86, E6 = 88, Fs6 = 90,
              A6 = 93, B6 = 95, D7 = 98;

std::vector<Effect> cardEffects()
{
    std::vector<Effect> effects;
    for (int v = 0; v < 3; ++v) {
        effects.push_back({"move_" + std::to_string(v + 1), 0.16, 0.55, [v](Mono& s) {
                               addNoise(s, 0, 0.012, 0.012, 5200, 4200, 0.7, 0.25, 21 + v);
                               addNoise(s, 0.010, 0.002, 0.020 + 0.004 * v, 2200 + 450 * v,
                                        1500 + 300 * v, 0.9, 1.0, 11 + v);
                               addTock(s, 0.010, 165 + 25 * v, 0.45);
                               lowpass(s, 7000); // soft paper, no hiss
                           }});
        effects.push_back({"deal_" + std::to_string(v + 1), 0.22, 0.42, [v](Mono& s) {
                               addNoise(s, 0, 0.03, 0.045, 5600 - 500 * v, 2000 + 200 * v, 0.8, 1.0,
                                        31 + v);
                               addTock(s, 0.05, 200 + 20 * v, 0.25);
                               lowpass(s, 8000);
                           }});
    }
    for (int v = 0; v < 2; ++v)
        effects.push_back({"fly_" + std::to_string(v + 1), 0.45, 0.38, [v](Mono& s) {
                               addNoise(s, 0, 0.13, 0.045, 900 + 250 * v, 3600 + 600 * v, 1.2, 1.0,
                                        41 + v);
                           }});
    for (int v = 0; v < 2; ++v)
        effects.push_back({"to_goal_" + std::to_string(v + 1), 0.5, 0.55, [v](Mono& s) {
                               addNoise(s, 0, 0.002, 0.018, 2400, 1700, 0.9, 0.8, 51 + v);
                               addTock(s, 0, 180, 0.4);
                               lowpass(s, 7000);
                               addBell(s, 0.015, midiFreq(v == 0 ? A5 : B5), 0.35, 0.18);
                               addBell(s, 0.06, midiFreq(v == 0 ? A6 : B6), 0.12, 0.12);
                               addRoom(s, 0.15);
                           }});
    effects.push_back({"error_move", 0.36, 0.5, [](Mono& s) {
                           const std::vector<double> buzz = {1.0, 0.5, 0.32, 0.2, 0.12, 0.08};
                           addGlide(s, 0.0, 0.10, 118, 114, 0.5, buzz, 0.008, 0.05);
                           addGlide(s, 0.14, 0.11, 112, 106, 0.5, buzz, 0.008, 0.06);
                           lowpass(s, 900);
                       }});
    effects.push_back({"undo", 0.28, 0.45, [](Mono& s) {
                           addNoise(s, 0, 0.12, 0.015, 1500, 3500, 0.9, 1.0, 61);
                           addGlide(s, 0.12, 0.10, 900, 500, 0.25, {1.0, 0.2});
                       }});
    effects.push_back({"mix", 0.7, 0.5, [](Mono& s) {
                           addRiffle(s, 0, 14, 0.55, 71);
                           lowpass(s, 7000);
                       }});
    return effects;
}

std::vector<Effect> resultEffects()
{
    std::vector<Effect> effects;
    effects.push_back({"win", 1.1, 0.7, [](Mono& s) {
                           const int arp[] = {D5, Fs5, A5, D6};
                           for (int i = 0; i < 4; ++i) {
                               addPluck(s, 0.09 * i, midiFreq(arp[i]), 0.45, 0.25);
                               addBell(s, 0.09 * i, midiFreq(arp[i]), 0.2, 0.2);
                           }
                           for (int n : {D6, Fs6, A6})
                               addBell(s, 0.36, midiFreq(n), 0.22, 0.35);
                           addSparkle(s, 0.4, 0.4, 6, 0.08, 81);
                           addRoom(s, 0.25);
                       }});
    effects.push_back({"end", 0.8, 0.5, [](Mono& s) {
                           addPluck(s, 0, midiFreq(A5), 0.5, 0.3);
                           addPluck(s, 0.18, midiFreq(E5), 0.5, 0.4);
                           addRoom(s, 0.2);
                       }});
    effects.push_back({"lose", 1.0, 0.5, [](Mono& s) {
                           const int arp[] = {D5, 69, 65, 62}; // D minor, falling
                           for (int i = 0; i < 4; ++i)
                               addPluck(s, 0.16 * i, midiFreq(arp[i]), 0.5, 0.35);
                           lowpass(s, 3000);
                           addRoom(s, 0.2);
                       }});
    const std::vector<std::vector<int>> medals = {
        {A5, D6}, {A5, D6, Fs6}, {D6, Fs6, A6, D7}, {D5, Fs5, A5, D6, Fs6}};
    const char* medalFiles[] = {"bronze", "silver", "gold", "perfect"};
    const double medalSeconds[] = {0.8, 0.9, 1.05, 1.1};
    for (int m = 0; m < 4; ++m) {
        std::vector<int> notes = medals[m];
        effects.push_back({medalFiles[m], medalSeconds[m], 0.65, [notes, m](Mono& s) {
                               double step = m == 3 ? 0.07 : 0.11;
                               for (size_t i = 0; i < notes.size(); ++i)
                                   addBell(s, step * i, midiFreq(notes[i]), 0.4, 0.3);
                               if (m >= 2)
                                   addSparkle(s, step * notes.size(), 0.35, 4 + 2 * m, 0.07, 91 + m);
                               addRoom(s, 0.22);
                           }});
    }
    effects.push_back({"count_points", 1.1, 0.5, [](Mono& s) {
                           for (int i = 0; i < 14; ++i)
                               addGlide(s, 0.05 * i, 0.03, 1200 + 60 * i, 1200 + 60 * i, 0.35, {1.0},
                                        0.002, 0.025);
                           addBell(s, 0.72, midiFreq(D6), 0.45, 0.25);
                           addBell(s, 0.72, midiFreq(A6), 0.25, 0.2);
                           addRoom(s, 0.15);
                       }});
    effects.push_back({"achievement", 1.1, 0.65, [](Mono& s) {
                           const int chord[] = {D5, Fs5, A5};
                           for (int i = 0; i < 3; ++i)
                               addBell(s, 0.03 * i, midiFreq(chord[i]), 0.35, 0.4);
                           addBell(s, 0.25, midiFreq(D6), 0.45, 0.35);
                           addSparkle(s, 0.3, 0.5, 8, 0.07, 101);
                           addRoom(s, 0.25);
                       }});
    return effects;
}

std::vector<Effect> bonusEffects()
{
    std::vector<Effect> effects;
    effects.push_back({"hint", 0.6, 0.5, [](Mono& s) {
                           addBell(s, 0, midiFreq(A5), 0.4, 0.22);
                           addBell(s, 0.12, midiFreq(E6), 0.4, 0.25);
                           addRoom(s, 0.2);
                       }});
    effects.push_back({"combo_start", 0.6, 0.55, [](Mono& s) {
                           const int notes[] = {D6, Fs6, A6};
                           for (int i = 0; i < 3; ++i)
                               addPluck(s, 0.06 * i, midiFreq(notes[i]), 0.4, 0.2);
                           addBell(s, 0.12, midiFreq(A6), 0.25, 0.25);
                           addRoom(s, 0.18);
                       }});
    const int comboNotes[] = {E6, Fs6, A6};
    for (int v = 0; v < 3; ++v) {
        int note = comboNotes[v];
        effects.push_back({"combo_" + std::to_string(v + 1), 0.4, 0.5, [note](Mono& s) {
                               addPluck(s, 0, midiFreq(note), 0.5, 0.18);
                               addBell(s, 0.01, midiFreq(note + 12), 0.12, 0.12);
                               addRoom(s, 0.15);
                           }});
    }
    effects.push_back({"combo_end", 0.5, 0.45, [](Mono& s) {
                           addGlide(s, 0, 0.3, 880, 440, 0.3, {1.0, 0.25, 0.1}, 0.01, 0.12);
                           addPluck(s, 0.05, midiFreq(D5), 0.4, 0.2);
                       }});
    effects.push_back({"bonus_shuffle", 0.9, 0.55, [](Mono& s) {
                           addRiffle(s, 0, 10, 0.35, 111);
                           lowpass(s, 7000);
                           const int notes[] = {D6, E6, Fs6, A6, B6, D7};
                           for (int i = 0; i < 6; ++i)
                               addBell(s, 0.3 + 0.04 * i, midiFreq(notes[i]), 0.18, 0.15);
                           addRoom(s, 0.2);
                       }});
    effects.push_back({"bonus_reveal", 0.7, 0.5, [](Mono& s) {
                           addGlide(s, 0, 0.25, 400, 1600, 0.25, {1.0, 0.3, 0.1}, 0.03, 0.05);
                           addNoise(s, 0, 0.1, 0.05, 2000, 6000, 0.8, 0.4, 121);
                           addBell(s, 0.25, midiFreq(Fs6), 0.4, 0.25);
                           addRoom(s, 0.2);
                       }});
    effects.push_back({"bonus_remove", 0.6, 0.5, [](Mono& s) {
                           addNoise(s, 0, 0.01, 0.09, 800, 300, 0.7, 1.0, 131);
                           addGlide(s, 0.02, 0.25, 700, 250, 0.3, {1.0, 0.3}, 0.01, 0.1);
                           addRoom(s, 0.15);
                       }});
    effects.push_back({"extra_card", 0.9, 0.55, [](Mono& s) {
                           const int notes[] = {A5, B5, D6, E6, A6};
                           for (int i = 0; i < 5; ++i)
                               addBell(s, 0.05 * i, midiFreq(notes[i]), 0.3, 0.25);
                           addSparkle(s, 0.25, 0.4, 6, 0.07, 141);
                           addRoom(s, 0.22);
                       }});
    effects.push_back({"wildcard_found", 1.0, 0.6, [](Mono& s) {
                           addNoise(s, 0, 0.15, 0.05, 1000, 5000, 1.0, 0.4, 151);
                           const int notes[] = {D6, A6, D7};
                           for (int i = 0; i < 3; ++i)
                               addBell(s, 0.15 + 0.1 * i, midiFreq(notes[i]), 0.35, 0.3);
                           addSparkle(s, 0.4, 0.4, 6, 0.07, 152);
                           addRoom(s, 0.22);
                       }});
    effects.push_back({"joker_found", 1.0, 0.6, [](Mono& s) {
                           addGlide(s, 0, 0.22, 300, 600, 0.35, {1.0, 0.35, 0.15}, 0.01, 0.05);
                           addPluck(s, 0.25, midiFreq(Fs5), 0.4, 0.2);
                           addPluck(s, 0.33, midiFreq(A5), 0.4, 0.2);
                           addBell(s, 0.41, midiFreq(D6), 0.4, 0.3);
                           addRoom(s, 0.2);
                       }});
    return effects;
}

// Locks opening and keys used up: a general sound and one per kind (1 to 4).
std::vector<Effect> lockAndKeyEffects()
{
    std::vector<Effect> effects;
    auto clicks = [](Mono& s, double amp) {
        addNoise(s, 0, 0.0005, 0.005, 3500, 3300, 3.0, amp, 161);
        addNoise(s, 0.07, 0.0005, 0.006, 2600, 2500, 3.0, amp, 162);
        addPing(s, 0.07, 1900, amp * 0.3, 0.06);
    };
    effects.push_back({"unlock", 0.35, 0.5, [clicks](Mono& s) { clicks(s, 1.0); }});
    const int lockNotes[] = {D5, Fs5, A5, D6};
    for (int k = 0; k < 4; ++k) {
        int note = lockNotes[k];
        effects.push_back({"unlock_" + std::to_string(k + 1), 0.5, 0.5, [clicks, note](Mono& s) {
                               clicks(s, 0.6);
                               addBell(s, 0.08, midiFreq(note), 0.4, 0.22);
                               addRoom(s, 0.15);
                           }});
    }
    auto jingle = [](Mono& s, int pings, uint32_t seed) {
        Rng rng(seed);
        for (int i = 0; i < pings; ++i)
            addPing(s, 0.25 * rng.uniform(), 3000 + 3000 * rng.uniform(), 0.3 + 0.2 * rng.uniform(),
                    0.04);
    };
    effects.push_back({"unkey", 0.5, 0.4, [jingle](Mono& s) { jingle(s, 6, 171); }});
    const int keyNotes[] = {E5, A5, B5, E6};
    for (int k = 0; k < 4; ++k) {
        int note = keyNotes[k];
        effects.push_back({"unkey_" + std::to_string(k + 1), 0.5, 0.5, [jingle, note, k](Mono& s) {
                               jingle(s, 3, 181 + k);
                               addPluck(s, 0.1, midiFreq(note), 0.5, 0.2);
                               addRoom(s, 0.15);
                           }});
    }
    return effects;
}

// Buttons, the shop and the gods of the campaign.
std::vector<Effect> interfaceEffects()
{
    std::vector<Effect> effects;
    for (int v = 0; v < 2; ++v)
        effects.push_back({"click_" + std::to_string(v + 1), 0.05, 0.35, [v](Mono& s) {
                               addGlide(s, 0, 0.03, 2000 + 300 * v, 2000 + 300 * v, 0.6, {1.0},
                                        0.001, 0.028);
                               addNoise(s, 0, 0.0005, 0.003, 4000, 4000, 1.0, 0.5, 191 + v);
                           }});
    effects.push_back({"press", 0.05, 0.35, [](Mono& s) {
                           addGlide(s, 0, 0.035, 1300, 1250, 0.6, {1.0, 0.2}, 0.001, 0.032);
                           addNoise(s, 0, 0.0005, 0.003, 3000, 3000, 1.0, 0.5, 193);
                       }});
    effects.push_back({"hover", 0.06, 0.18, [](Mono& s) {
                           addGlide(s, 0, 0.05, midiFreq(A6), midiFreq(A6), 0.5, {1.0}, 0.003, 0.045);
                       }});
    effects.push_back({"buy_joker", 0.7, 0.55, [](Mono& s) {
                           for (int i = 0; i < 3; ++i)
                               addPing(s, 0.08 * i, midiFreq(B6), 0.35, 0.08);
                           addPluck(s, 0.26, midiFreq(A5), 0.4, 0.2);
                           addPluck(s, 0.34, midiFreq(D6), 0.4, 0.25);
                           addRoom(s, 0.15);
                       }});
    effects.push_back({"buy_wildcard", 0.7, 0.55, [](Mono& s) {
                           for (int i = 0; i < 2; ++i)
                               addPing(s, 0.08 * i, midiFreq(A6), 0.35, 0.08);
                           addPluck(s, 0.18, midiFreq(Fs5), 0.4, 0.2);
                           addPluck(s, 0.26, midiFreq(B5), 0.4, 0.25);
                           addRoom(s, 0.15);
                       }});
    const std::vector<std::vector<int>> chords = {
        {D5, Fs5, A5}, {E5, G5, B5}, {67, 71, D5}, {69, 73, E5}}; // D, Em, G, A
    for (int g = 0; g < 4; ++g) {
        std::vector<int> chord = chords[g];
        effects.push_back({"god_" + std::to_string(g + 1), 0.85, 0.55, [chord](Mono& s) {
                               for (int n : chord)
                                   addGlide(s, 0, 0.7, midiFreq(n), midiFreq(n), 0.15,
                                            {1.0, 0.2, 0.08}, 0.3, 0.35);
                               addBell(s, 0.3, midiFreq(chord[2] + 12), 0.35, 0.25);
                               addRoom(s, 0.2);
                           }});
    }
    return effects;
}

std::vector<Effect> allEffects()
{
    std::vector<Effect> all;
    for (auto group : {cardEffects(), resultEffects(), bonusEffects(), lockAndKeyEffects(),
                       interfaceEffects()})
        all.insert(all.end(), group.begin(), group.end());
    return all;
}

// [SECTION] The sound list

// One entry of the sound list: a name the game plays and the file of one of its variants.
struct ListEntry {
    std::string name;
    std::string file;
};

// Every name the table and the game screens play, with the effect files behind it. A name
// with several files is played as one of them at random. The game style's lock and key
// names are listed both ways ("UNLOCKED1" and the style's default "UNLOCK1"), so a style
// file may leave those keys out.
std::vector<ListEntry> soundList()
{
    std::vector<ListEntry> list;
    auto add = [&list](const std::string& name, const std::string& file) { list.push_back({name, file}); };
    for (int v = 1; v <= 3; ++v)
        add("MOVE", "move_" + std::to_string(v));
    for (int v = 1; v <= 3; ++v)
        add("MOVE_START", "deal_" + std::to_string(v));
    for (int v = 1; v <= 2; ++v)
        add("KARTEN_FLY_START", "fly_" + std::to_string(v));
    for (int v = 1; v <= 2; ++v)
        add("TO_ZIEL", "to_goal_" + std::to_string(v));
    add("ERROR_MOVE", "error_move");
    add("UNDO", "undo");
    add("MIX", "mix");
    add("WIN", "win");
    add("END", "end");
    add("LOSE", "lose");
    add("BRONZE", "bronze");
    add("SILBER", "silver");
    add("GOLD", "gold");
    add("PERFEKT", "perfect");
    add("TIPP", "hint");
    add("COMBO_START", "combo_start");
    for (int v = 1; v <= 3; ++v)
        add("COMBO", "combo_" + std::to_string(v));
    add("COMBO_END", "combo_end");
    add("BONI_SHUFFLE", "bonus_shuffle");
    add("BONI_MAKE_VISIBLE", "bonus_reveal");
    add("BONI_REMOVE", "bonus_remove");
    add("EXTRACARD", "extra_card");
    add("WILDCARD_FOUND", "wildcard_found");
    add("JOKER_FOUND", "joker_found");
    for (const char* name : {"UNLOCKED", "UNLOCK"})
        add(name, "unlock");
    for (const char* name : {"UNKEYED", "UNKEY"})
        add(name, "unkey");
    for (int k = 1; k <= 4; ++k) {
        std::string n = std::to_string(k);
        add("UNLOCKED" + n, "unlock_" + n);
        add("UNLOCK" + n, "unlock_" + n);
        add("UNKEYED" + n, "unkey_" + n);
        add("UNKEY" + n, "unkey_" + n);
    }
    for (int v = 1; v <= 2; ++v)
        add("KLICK", "click_" + std::to_string(v));
    add("KLICK2", "press");
    add("OverButton", "hover");
    add("COUNT_POINTS", "count_points");
    add("BUY_JOKER", "buy_joker");
    add("BUY_WILDCARDS", "buy_wildcard");
    add("ACHIVEMENT_UNLOCKED", "achievement");
    for (int g = 0; g < 4; ++g)
        add("GOD_" + std::to_string(g) + "_READY", "god_" + std::to_string(g + 1));
    return list;
}

// The music tracks: name and file (loose files beside the archive, not packed into it).
const std::vector<ListEntry>& musicList()
{
    static const std::vector<ListEntry> list = {{"MENU", "menu"}, {"INGAME", "ingame"}, {"STORY", "story"}};
    return list;
}

// The sound list as the game reads it: a property file with one SOUND element per sound
// variant and one MUSIC element per track.
std::string soundListText()
{
    std::string text = "<!-- The game's sounds and music. Made by tools/soundgen (make-sounds.sh); "
                       "edit the tool, not this file. -->\n<SOUNDS>\n";
    for (const ListEntry& entry : soundList())
        text += "\t<SOUND NAME=\"" + entry.name + "\" FILENAME=\"data\\Sounds\\" + entry.file +
                ".wav\"/>\n";
    for (const ListEntry& entry : musicList())
        text += "\t<MUSIC NAME=\"" + entry.name + "\" FILENAME=\"data\\Music\\" + entry.file +
                ".ogg\"/>\n";
    text += "</SOUNDS>\n";
    return text;
}

bool writeSounds(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    bool ok = true;
    for (const Effect& effect : allEffects()) {
        Mono signal = makeBuffer(effect.seconds);
        effect.draw(signal);
        finish(signal, effect.peak);
        ok = writeWave(folder / (effect.file + ".wav"), {&signal}) && ok;
    }
    FILE* file = std::fopen((folder / "sounds.snd").string().c_str(), "wb");
    std::string text = soundListText();
    if (!file || std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", (folder / "sounds.snd").string().c_str());
        ok = false;
    }
    if (file && std::fclose(file) != 0)
        ok = false;
    return ok;
}

// [SECTION] Music

// A chord of the progression: its notes (MIDI numbers) and the bass note under it.
struct Chord {
    std::vector<int> notes;
    int bass;
};

// What makes one track: tempo, progression, key and how busy the melody is.
struct Song {
    std::string file;
    double bpm;
    std::vector<Chord> progression; // one chord per bar, repeated over the track
    int bars;                       // a multiple of the progression's length
    int tonic;                      // MIDI note of the pentatonic melody's first degree
    double melodyDensity;           // share of eighth-note slots that start a note
    uint32_t seed;
};

// Soft pad: every chord note as three slightly detuned voices spread across the field,
// swelling in and fading out over the bar boundaries.
void addPad(Stereo& out, double start, double seconds, const Chord& chord, double amp)
{
    const double detune[] = {-0.06, 0.0, 0.06}; // in semitones
    const double pan[] = {0.2, 0.5, 0.8};
    double release = 1.8;
    size_t first = toIndex(start);
    size_t length = std::min(out.left.size() - std::min(out.left.size(), first), toIndex(seconds + release));
    for (int note : chord.notes) {
        for (int d = 0; d < 3; ++d) {
            double f = midiFreq(note + detune[d]);
            double phase = 0.37 * d + 0.11 * note; // fixed, so voices never start in step
            for (size_t i = 0; i < length; ++i) {
                double t = double(i) / RATE;
                double env = std::min(1.0, t / 1.2);
                if (t > seconds)
                    env *= std::max(0.0, 1.0 - (t - seconds) / release);
                env *= 1.0 + 0.08 * std::sin(2 * PI * 0.21 * (start + t) + note);
                double w = 2 * PI * f * t + phase;
                double v = std::sin(w) + 0.22 * std::sin(2 * w) + 0.07 * std::sin(3 * w);
                double sample = amp * env * env * v;
                out.left[first + i] += sample * (1 - pan[d]);
                out.right[first + i] += sample * pan[d];
            }
        }
    }
}

// A soft round bass note in the middle of the field.
void addBass(Stereo& out, double start, double seconds, int note, double amp)
{
    Mono tone = makeBuffer(seconds + 0.5);
    double f = midiFreq(note);
    for (size_t i = 0; i < tone.size(); ++i) {
        double t = double(i) / RATE;
        double env = attackDecay(t, 0.02, 1.1) * std::min(1.0, std::max(0.0, (seconds + 0.3 - t) / 0.3));
        tone[i] = amp * env * (std::sin(2 * PI * f * t) + 0.3 * std::sin(4 * PI * f * t));
    }
    size_t first = toIndex(start);
    for (size_t i = 0; i < tone.size() && first + i < out.left.size(); ++i) {
        out.left[first + i] += tone[i] * 0.5;
        out.right[first + i] += tone[i] * 0.5;
    }
}

// One melody note: a start time in seconds and a MIDI note.
struct MelodyNote {
    double time;
    int note;
};

// The pentatonic phrase generator. A phrase spans two bars of eighth-note slots; its notes
// walk in small steps over two octaves of the major pentatonic scale and its last note
// lands on a tone of the chord below it. An eight-bar section is phrase A, A with a new
// ending, phrase B, and A again closing on the tonic; later sections vary the phrases.
class PhraseGenerator {
public:
    PhraseGenerator(const Song& song, Rng& rng) : m_song(song), m_rng(rng)
    {
        const int steps[] = {0, 2, 4, 7, 9};
        for (int octave = 0; octave < 2; ++octave)
            for (int s : steps)
                m_scale.push_back(song.tonic + 12 * octave + s);
        m_scale.push_back(song.tonic + 24);
    }

    // Pitches (scale indices, -1 for a rest) of 16 eighth slots.
    std::vector<int> makePhrase(int startIndex, double density)
    {
        std::vector<int> slots(16, -1);
        int index = startIndex;
        for (int s = 0; s < 16; ++s) {
            bool strong = s % 4 == 0;
            double chance = strong ? std::min(1.0, density * 1.6) : density * 0.7;
            if (s == 0 || m_rng.uniform() < chance) {
                const int moves[] = {-2, -1, -1, 0, 1, 1, 2};
                index = std::clamp(index + moves[m_rng.below(7)], 0, int(m_scale.size()) - 1);
                slots[s] = index;
            }
        }
        return slots;
    }

    // The same phrase with its last notes made anew.
    std::vector<int> varyEnding(std::vector<int> phrase)
    {
        std::vector<int> ending = makePhrase(phrase[8] >= 0 ? phrase[8] : 5, m_song.melodyDensity);
        for (int s = 10; s < 16; ++s)
            phrase[s] = ending[s];
        return phrase;
    }

    // Places a phrase at `bar` and makes its last note a tone of the chord under it
    // (or the tonic when `close` is set).
    void place(std::vector<MelodyNote>& melody, const std::vector<int>& phrase, int bar, bool close)
    {
        double beat = 60.0 / m_song.bpm;
        int last = -1;
        for (int s = 0; s < 16; ++s)
            if (phrase[s] >= 0)
                last = s;
        for (int s = 0; s < 16; ++s) {
            if (phrase[s] < 0)
                continue;
            int note = m_scale[phrase[s]];
            if (s == last) {
                const Chord& chord = m_song.progression[(bar + 1) % m_song.progression.size()];
                note = close ? m_song.tonic + 12 : nearestChordTone(note, chord);
            }
            melody.push_back({(bar * 4 + s * 0.5) * beat, note});
        }
    }

private:
    static int nearestChordTone(int note, const Chord& chord)
    {
        int best = note;
        int bestDistance = 100;
        for (int c : chord.notes)
            for (int octave = -2; octave <= 3; ++octave) {
                int candidate = (c % 12) + 12 * (note / 12 + octave - 1);
                int distance = std::abs(candidate - note);
                if (distance < bestDistance) {
                    best = candidate;
                    bestDistance = distance;
                }
            }
        return best;
    }

    const Song& m_song;
    Rng& m_rng;
    std::vector<int> m_scale;
};

std::vector<MelodyNote> makeMelody(const Song& song)
{
    Rng rng(song.seed);
    PhraseGenerator generator(song, rng);
    std::vector<MelodyNote> melody;
    int sections = song.bars / 8;
    for (int section = 0; section < sections; ++section) {
        int bar = section * 8;
        // Every third section rests more, so the pads can breathe.
        double density = section % 3 == 1 ? song.melodyDensity * 0.5 : song.melodyDensity;
        std::vector<int> a = generator.makePhrase(5 + rng.below(3), density);
        std::vector<int> b = generator.makePhrase(3 + rng.below(5), density);
        generator.place(melody, a, bar, false);
        generator.place(melody, generator.varyEnding(a), bar + 2, false);
        generator.place(melody, b, bar + 4, false);
        generator.place(melody, a, bar + 6, true);
    }
    return melody;
}

// Adds `tail` to the start of `track` and cuts the track to `length` samples, so the sound
// that rings past the end is heard at the start of the next round: a seamless loop.
void foldLoop(Mono& track, size_t length)
{
    for (size_t i = length; i < track.size(); ++i)
        track[i % length] += track[i];
    track.resize(length);
}

Stereo renderSong(const Song& song)
{
    double beat = 60.0 / song.bpm;
    double bar = 4 * beat;
    size_t length = toIndex(song.bars * bar);
    const double tail = 6.0;
    Stereo mix{makeBuffer(song.bars * bar + tail), makeBuffer(song.bars * bar + tail)};

    for (int b = 0; b < song.bars; ++b) {
        const Chord& chord = song.progression[b % song.progression.size()];
        addPad(mix, b * bar, bar, chord, 0.05);
        addBass(mix, b * bar, 2 * beat, chord.bass, 0.22);
        addBass(mix, b * bar + 2 * beat, 2 * beat, chord.bass + 7, 0.16);
    }

    // The plucked melody, a little to the right, with an echo a dotted eighth later on the left.
    Mono melody = makeBuffer(song.bars * bar + tail);
    for (const MelodyNote& note : makeMelody(song))
        addPluck(melody, note.time, midiFreq(note.note), 0.22, 0.45);
    lowpass(melody, 5000);
    size_t echo = toIndex(0.75 * beat);
    for (size_t i = 0; i < melody.size(); ++i) {
        mix.right[i] += melody[i] * 0.65;
        mix.left[i] += melody[i] * 0.45;
        if (i >= echo) {
            mix.left[i] += melody[i - echo] * 0.22;
            mix.right[i] += melody[i - echo] * 0.08;
        }
    }

    // A gentle room over everything.
    Reverb roomLeft(1.0, 0.45, 0), roomRight(1.0, 0.45, 23);
    for (size_t i = 0; i < mix.left.size(); ++i) {
        double mono = 0.5 * (mix.left[i] + mix.right[i]);
        mix.left[i] += 0.5 * roomLeft.process(mono);
        mix.right[i] += 0.5 * roomRight.process(mono);
    }
    highpass(mix.left, 35);
    highpass(mix.right, 35);
    foldLoop(mix.left, length);
    foldLoop(mix.right, length);
    double loudest = 0;
    for (size_t i = 0; i < length; ++i)
        loudest = std::max({loudest, std::fabs(mix.left[i]), std::fabs(mix.right[i])});
    for (size_t i = 0; i < length; ++i) {
        mix.left[i] *= 0.7 / loudest;
        mix.right[i] *= 0.7 / loudest;
    }
    return mix;
}

std::vector<Song> songs()
{
    // MENU: D major, I - vi - IV - V with sevenths, 76 beats a minute, 24 bars (about 76 s).
    Song menu{"menu",
              76,
              {{{62, 66, 69, 73}, 38}, {{59, 62, 66, 69}, 35}, {{55, 59, 62, 66}, 43}, {{57, 61, 64, 66}, 45}},
              24,
              62,
              0.45,
              20261214u};
    // INGAME: F major, vi - IV - I - V, slower and sparser, 66 beats a minute, 24 bars (about 87 s).
    Song ingame{"ingame",
                66,
                {{{62, 65, 69, 72}, 38}, {{58, 62, 65, 69}, 34}, {{60, 65, 69, 72}, 41}, {{60, 64, 67, 72}, 36}},
                24,
                65,
                0.3,
                424242u};
    // STORY: A major, a storyteller's I - IV - vi - V, slow and airy, 60 beats a minute, 16 bars
    // (about 64 s), under the campaign story's pictures.
    Song story{"story",
               60,
               {{{57, 61, 64, 69}, 45}, {{62, 66, 69, 74}, 38}, {{54, 57, 61, 66}, 42}, {{52, 56, 59, 64}, 40}},
               16,
               69,
               0.35,
               31415926u};
    return {menu, ingame, story};
}

bool writeMusic(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    bool ok = true;
    for (const Song& song : songs()) {
        Stereo track = renderSong(song);
        ok = writeWave(folder / (song.file + ".wav"), {&track.left, &track.right}) && ok;
    }
    return ok;
}

} // namespace

// [SECTION] Main

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: soundgen sounds <folder>\n       soundgen music <folder>\n");
        return 2;
    }
    std::string command = argv[1];
    if (command == "sounds")
        return writeSounds(argv[2]) ? 0 : 1;
    if (command == "music")
        return writeMusic(argv[2]) ? 0 : 1;
    std::fprintf(stderr, "soundgen: unknown command \"%s\"\n", command.c_str());
    return 2;
}
