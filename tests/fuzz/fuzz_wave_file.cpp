// Fuzzes the WAVE reader: the input bytes are opened as a WAVE file from memory, and when
// they open, the sound data is read in pieces and turned into a mixer clip, as the sound
// manager does. Opening must never read outside the bytes or size anything from a claim in
// the file, and whatever opens must read back exactly its reported size.

#include "engine/core/Logger.h"
#include "engine/devices/WaveFile.h"
#include "platform/Mixer.h"

#include <cstdint>
#include <vector>

using namespace Lanthorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        MyLogger_buff::getInstance().showConsole(false); // the refusals are expected
        return true;
    }();
    (void)quiet;

    WaveFile wave;
    if (FAILED(wave.openBytes(std::vector<std::uint8_t>(data, data + size), L"fuzz.wav")))
        return 0;
    const WaveFormat* format = wave.getFormat();
    if (!format || wave.getSize() > size || wave.getSize() % format->blockAlign != 0)
        __builtin_trap();

    std::vector<std::uint8_t> buffer(97);
    unsigned total = 0;
    unsigned got = 0;
    while (SUCCEEDED(wave.read(buffer.data(), unsigned(buffer.size()), &got)) && got > 0)
        total += got;
    if (total != wave.getSize())
        __builtin_trap();

    auto clip = wave.makeClip();
    if (wave.getSize() > 0 && (!clip || clip->frames() * format->blockAlign != wave.getSize()))
        __builtin_trap();
    return 0;
}
