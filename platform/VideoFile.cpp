#include "platform/VideoFile.h"

#include "platform/FileSystem.h"
#include "platform/Module.h"
#include "platform/VideoDecoder.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace Platform {

namespace {

// [SECTION] Loading the decoder module

struct DecoderModule {
    CreateVideoDecoder create = nullptr;
    std::string error;
};

// Loads the module once per process (platform/Module.h); it stays loaded to the end.
const DecoderModule& decoderModule()
{
    static DecoderModule module;
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        module.create = reinterpret_cast<CreateVideoDecoder>(
            loadModuleFunction(VIDEO_DECODER_MODULE, QUINDLE_VIDEO_MODULE_DIR, VIDEO_DECODER_FACTORY, module.error));
    });
    return module;
}

const std::string NO_ERROR;

} // namespace

// [SECTION] VideoFile

VideoFile::VideoFile() = default;

VideoFile::~VideoFile() = default;

bool VideoFile::open(const std::string& osPath, unsigned audioRate, std::string& error)
{
    m_decoder.reset();
    // The file layer opens and checks the file, so that nothing but a regular file reaches
    // the demuxer (opening a FIFO would wait forever); the demuxer then reads that very file
    // through the descriptor's name in /proc.
    std::string refusal;
    std::FILE* checked = openForReading(osPath, &refusal);
    if (!checked) {
        error = "cannot open: " + (refusal.empty() ? std::string("No such file or directory") : refusal);
        return false;
    }
    const DecoderModule& module = decoderModule();
    bool opened = false;
    if (!module.create) {
        error = "no video decoder: " + module.error;
    } else {
        m_decoder.reset(module.create());
        opened = m_decoder->open("/proc/self/fd/" + std::to_string(::fileno(checked)), audioRate, error);
    }
    std::fclose(checked);
    return opened;
}

int VideoFile::width() const
{
    return m_decoder ? m_decoder->width() : 0;
}

int VideoFile::height() const
{
    return m_decoder ? m_decoder->height() : 0;
}

bool VideoFile::hasAudio() const
{
    return m_decoder && m_decoder->hasAudio();
}

bool VideoFile::nextPicture(Picture& out)
{
    return m_decoder && m_decoder->nextPicture(out);
}

bool VideoFile::bufferAudio(std::size_t frames)
{
    return m_decoder && m_decoder->bufferAudio(frames);
}

std::size_t VideoFile::takeAudio(std::vector<float>& out, std::size_t maxFrames)
{
    return m_decoder ? m_decoder->takeAudio(out, maxFrames) : 0;
}

bool VideoFile::atEnd() const
{
    return m_decoder && m_decoder->atEnd();
}

const std::string& VideoFile::getError() const
{
    return m_decoder ? m_decoder->getError() : NO_ERROR;
}

} // namespace Platform
