#include "platform/VideoFile.h"

#include "platform/FileSystem.h"
#include "platform/VideoDecoder.h"

#include <dlfcn.h>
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

// The folder of the running program, with a slash at the end (empty when unknown).
std::string programFolder()
{
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    const std::string program(path, std::size_t(length));
    const std::size_t slash = program.rfind('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

// Loads the module once per process: beside the program first, else from the build's own
// folder (the test programs live in a folder below it). It stays loaded to the end.
const DecoderModule& decoderModule()
{
    static DecoderModule module;
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        std::string places[] = {programFolder() + VIDEO_DECODER_MODULE,
                                std::string(QUINDLE_VIDEO_MODULE_DIR "/") + VIDEO_DECODER_MODULE};
        for (const std::string& place : places) {
            void* handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                const char* reason = ::dlerror();
                if (module.error.empty())
                    module.error = reason ? reason : place;
                continue;
            }
            module.create = reinterpret_cast<CreateVideoDecoder>(::dlsym(handle, VIDEO_DECODER_FACTORY));
            if (module.create)
                return;
            module.error = place + ": no " + VIDEO_DECODER_FACTORY;
        }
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
