// The FFmpeg decoder behind VideoFile, built into the module libquindle_video.so that
// VideoFile loads when the first video opens (see platform/VideoDecoder.h).

#include "platform/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <deque>

namespace Platform {

namespace {

// Pictures decoded ahead while sound is buffered; more would only cost memory.
constexpr std::size_t MAX_WAITING_PICTURES = 32;

std::string errorText(int code)
{
    // av_strerror writes a generic text even for a code it does not know, so the message is filled
    // in either way.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

} // namespace

// [SECTION] Decoder state

using Picture = VideoFile::Picture;
constexpr int MAX_PICTURE_SIDE = VideoFile::MAX_PICTURE_SIDE;

// Owns every FFmpeg object of one open file, plus the queues of decoded pictures and sound.
// Pointers stay null until `open` reaches them, and a null `audio` is how the rest of the code
// recognises a file played without sound.
struct DecoderState {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoStream = -1;
    int audioStream = -1;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    unsigned audioRate = 0;
    // Seconds per picture, used only to time a picture that carries no time stamp; `open` replaces
    // it when the file gives a rate.
    double frameDuration = 1.0 / 25.0;
    // Negative until the first picture is kept.
    double lastPictureTime = -1.0;
    bool readEnd = false; // every packet read and the decoders flushed
    std::deque<Picture> pictures;
    // Two floats make one frame, so sizes here are twice the frame count.
    std::deque<float> sound; // interleaved stereo
    std::string error;

    // Each of these calls accepts a null object, so a state that `open` left half built is
    // released the same way as a complete one.
    ~DecoderState()
    {
        sws_freeContext(scaler);
        swr_free(&resampler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
    }

    AVCodecContext* openDecoder(int stream, std::string& reason);
    bool openResampler();
    bool decodeStep();
    void feed(AVCodecContext* decoder, const AVPacket* data);
    void receivePictures();
    void receiveSound();
    void keepPicture();
    void keepSound();
};

// Returns an open decoder that the caller owns, or null with `reason` set.
AVCodecContext* DecoderState::openDecoder(int stream, std::string& reason)
{
    const AVCodecParameters* parameters = format->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) {
        reason = "no decoder for the stream's codec";
        return nullptr;
    }
    AVCodecContext* context = avcodec_alloc_context3(codec);
    // The order matters: the stream's parameters must be in the context before it is opened, since
    // many codecs need the setup data they carry. avcodec_free_context takes null, so a failed
    // allocation can share the same exit.
    if (!context || avcodec_parameters_to_context(context, parameters) < 0 || avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        reason = "the decoder did not open";
        return nullptr;
    }
    return context;
}

// Prepares conversion from the decoder's sample format, layout and rate to interleaved stereo
// floats at `audioRate`. `audio` and `audioRate` must be set before the call.
bool DecoderState::openResampler()
{
    AVChannelLayout input{};
    // Some streams give a channel count but no layout, so the usual layout for that count is
    // assumed: 2 becomes stereo, and 0 is raised to 1 and becomes mono.
    if (audio->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || audio->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&input, std::max(1, audio->ch_layout.nb_channels));
    else if (av_channel_layout_copy(&input, &audio->ch_layout) < 0)
        return false;
    AVChannelLayout stereo{};
    av_channel_layout_default(&stereo, 2);
    const int result = swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_FLT, int(audioRate), &input,
                                           audio->sample_fmt, audio->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&input);
    av_channel_layout_uninit(&stereo);
    return result >= 0 && audio->sample_rate > 0 && swr_init(resampler) >= 0;
}

// Reads one packet and decodes it; at the end of the file flushes both decoders. False once
// nothing more can come.
bool DecoderState::decodeStep()
{
    if (readEnd)
        return false;
    const int result = av_read_frame(format, packet);
    if (result < 0) {
        if (result != AVERROR_EOF)
            error = "reading stopped: " + errorText(result);
        // A read error ends the file just as its real end does; only the message differs. A null
        // packet makes a decoder hand out the frames it still holds, so this step can fill the
        // queues and returns true. The next call returns false.
        readEnd = true;
        feed(video, nullptr);
        if (audio)
            feed(audio, nullptr);
        return true;
    }
    if (packet->stream_index == videoStream)
        feed(video, packet);
    else if (audio && packet->stream_index == audioStream)
        feed(audio, packet);
    // The same packet object serves every read, so its data is released here, also for packets of
    // streams that are not decoded.
    av_packet_unref(packet);
    return true;
}

// Sends one packet, or null to flush, then takes out every frame that is ready. Emptying the
// decoder each time leaves it room to accept the next packet.
void DecoderState::feed(AVCodecContext* decoder, const AVPacket* data)
{
    // A packet the decoder refuses (a damaged one) is dropped; decoding goes on with the next.
    avcodec_send_packet(decoder, data);
    if (decoder == video)
        receivePictures();
    else
        receiveSound();
}

void DecoderState::receivePictures()
{
    // The loop ends alike when the decoder wants more input, is fully flushed or fails. `frame` is
    // shared with `receiveSound`, which works because one decoder is emptied before the other is
    // fed.
    while (avcodec_receive_frame(video, frame) >= 0) {
        keepPicture();
        av_frame_unref(frame);
    }
}

void DecoderState::receiveSound()
{
    while (avcodec_receive_frame(audio, frame) >= 0) {
        keepSound();
        av_frame_unref(frame);
    }
}

void DecoderState::keepPicture()
{
    const int width = frame->width;
    const int height = frame->height;
    // Checked for each picture because the size can change within a stream. It also bounds the
    // buffer allocated below.
    if (width <= 0 || height <= 0 || width > MAX_PICTURE_SIDE || height > MAX_PICTURE_SIDE) {
        error = "a picture of an unusable size was skipped";
        return;
    }
    // Reuses the scaler while size and format stay the same; otherwise the old one is freed and a
    // new one returned, so the result must replace `scaler`. Source and target sizes are equal, so
    // only the pixel format changes.
    scaler = sws_getCachedContext(scaler, width, height, AVPixelFormat(frame->format), width, height,
                                  AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler) {
        error = "a picture of an unknown pixel format was skipped";
        return;
    }
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.rgba.resize(std::size_t(width) * std::size_t(height) * 4u);
    std::uint8_t* planes[4] = {picture.rgba.data(), nullptr, nullptr, nullptr};
    // Rows are packed without padding: a picture 1920 wide has rows of 7680 bytes.
    const int strides[4] = {width * 4, 0, 0, 0};
    sws_scale(scaler, frame->data, frame->linesize, 0, height, planes, strides);

    const AVStream* stream = format->streams[videoStream];
    const std::int64_t stamp = frame->best_effort_timestamp;
    const std::int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    // Times count from the stream's start. With a time base of 1/90000, start 9000 and stamp
    // 189000, the time is 180000/90000 = 2.0 seconds. An unstamped picture after it, at 0.04
    // seconds per picture, gets 2.04.
    if (stamp != AV_NOPTS_VALUE)
        picture.time = double(stamp - start) * av_q2d(stream->time_base);
    else
        picture.time = lastPictureTime < 0.0 ? 0.0 : lastPictureTime + frameDuration;
    lastPictureTime = picture.time;
    pictures.push_back(std::move(picture));
}

void DecoderState::keepSound()
{
    if (!resampler || frame->nb_samples <= 0)
        return;
    // An upper bound that includes samples still held in the resampler, so the real count, `made`,
    // may be smaller and only that many frames are queued.
    const int room = swr_get_out_samples(resampler, frame->nb_samples);
    if (room <= 0)
        return;
    std::vector<float> converted(std::size_t(room) * 2u);
    std::uint8_t* out = reinterpret_cast<std::uint8_t*>(converted.data());
    // `extended_data` is used because planar sound with more than eight channels does not fit in
    // the frame's `data` array.
    const int made = swr_convert(resampler, &out, room, const_cast<const std::uint8_t**>(frame->extended_data),
                                 frame->nb_samples);
    if (made > 0)
        sound.insert(sound.end(), converted.begin(), converted.begin() + std::ptrdiff_t(made) * 2);
}

// [SECTION] The decoder

// Decodes one file with FFmpeg for VideoFile.
class FFmpegVideoDecoder : public VideoDecoder {
public:
    bool open(const std::string& checkedPath, unsigned audioRate, std::string& error) override;
    int width() const override;
    int height() const override;
    bool hasAudio() const override;
    bool nextPicture(Picture& out) override;
    bool bufferAudio(std::size_t frames) override;
    std::size_t takeAudio(std::vector<float>& out, std::size_t maxFrames) override;
    bool atEnd() const override;
    const std::string& getError() const override;

private:
    // Never null, so the queries also work before `open` and then report size 0 and no sound.
    std::unique_ptr<DecoderState> m_state = std::make_unique<DecoderState>();
};

bool FFmpegVideoDecoder::open(const std::string& checkedPath, unsigned audioRate, std::string& error)
{
    // Damaged pictures are concealed and reported through `getError`, not on the terminal.
    av_log_set_level(AV_LOG_QUIET);
    // A fresh state drops the previous file with its queues, times and error.
    m_state = std::make_unique<DecoderState>();
    DecoderState& state = *m_state;
    AVDictionary* options = nullptr;
    // Limits FFmpeg to the file protocol, so a playlist that names a network address cannot make
    // it connect there.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // "file:" in front: a name is a path, never a protocol of its own.
    const std::string url = "file:" + checkedPath;
    const int opened = avformat_open_input(&state.format, url.c_str(), nullptr, &options);
    // avformat_open_input leaves unused entries in the dictionary, so it is freed on success and
    // failure alike.
    av_dict_free(&options);
    if (opened < 0) {
        error = "cannot open: " + errorText(opened);
        return false;
    }
    // Reads ahead to fill in what the header lacks, such as the picture size; the packets read are
    // kept and still come out of av_read_frame.
    if (avformat_find_stream_info(state.format, nullptr) < 0) {
        error = "no stream information";
        return false;
    }
    state.videoStream = av_find_best_stream(state.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (state.videoStream < 0) {
        error = "no video stream";
        return false;
    }
    std::string reason;
    state.video = state.openDecoder(state.videoStream, reason);
    if (!state.video) {
        error = "video: " + reason;
        return false;
    }
    if (state.video->width <= 0 || state.video->height <= 0 || state.video->width > MAX_PICTURE_SIDE ||
        state.video->height > MAX_PICTURE_SIDE) {
        error = "unusable picture size " + std::to_string(state.video->width) + "x" + std::to_string(state.video->height);
        return false;
    }
    // The rate is inverted into a duration: 30000/1001 pictures per second gives about 0.0334
    // seconds. Both parts must be positive, or the default stays.
    const AVRational rate = av_guess_frame_rate(state.format, state.format->streams[state.videoStream], nullptr);
    if (rate.num > 0 && rate.den > 0)
        state.frameDuration = av_q2d(av_inv_q(rate));

    state.audioRate = audioRate;
    // A rate of 0 asks for no sound. Audio trouble does not fail `open`: `audio` stays or becomes
    // null and its packets are then skipped.
    if (audioRate > 0) {
        state.audioStream = av_find_best_stream(state.format, AVMEDIA_TYPE_AUDIO, -1, state.videoStream, nullptr, 0);
        if (state.audioStream >= 0) {
            state.audio = state.openDecoder(state.audioStream, reason);
            if (state.audio && !state.openResampler()) {
                swr_free(&state.resampler);
                avcodec_free_context(&state.audio); // the pictures still play, silently
            }
        }
    }
    state.frame = av_frame_alloc();
    state.packet = av_packet_alloc();
    if (!state.frame || !state.packet) {
        error = "out of memory";
        return false;
    }
    return true;
}

int FFmpegVideoDecoder::width() const
{
    return m_state->video ? m_state->video->width : 0;
}

int FFmpegVideoDecoder::height() const
{
    return m_state->video ? m_state->video->height : 0;
}

bool FFmpegVideoDecoder::hasAudio() const
{
    return m_state->audio != nullptr;
}

bool FFmpegVideoDecoder::nextPicture(Picture& out)
{
    DecoderState& state = *m_state;
    if (!state.video)
        return false;
    // One step may yield no picture, one or several, and any sound met on the way is queued for
    // `takeAudio`. Pictures still queued after the end of the file are handed out before this
    // returns false.
    while (state.pictures.empty())
        if (!state.decodeStep())
            return false;
    out = std::move(state.pictures.front());
    state.pictures.pop_front();
    return true;
}

bool FFmpegVideoDecoder::bufferAudio(std::size_t frames)
{
    DecoderState& state = *m_state;
    if (!state.audio)
        return false;
    // Stops at enough sound, at the end of the file or at the picture limit. In the last case the
    // caller must take pictures before more sound can be decoded.
    while (state.sound.size() < frames * 2u && state.pictures.size() < MAX_WAITING_PICTURES)
        if (!state.decodeStep())
            break;
    // False can still leave a shorter remainder, which `takeAudio` hands out.
    return state.sound.size() >= frames * 2u;
}

std::size_t FFmpegVideoDecoder::takeAudio(std::vector<float>& out, std::size_t maxFrames)
{
    std::deque<float>& sound = m_state->sound;
    // Whole frames only: with 1000 floats queued and `maxFrames` 1024, 500 frames are appended to
    // `out`, whose earlier content stays. Nothing is decoded here.
    const std::size_t frames = std::min(maxFrames, sound.size() / 2u);
    out.insert(out.end(), sound.begin(), sound.begin() + std::ptrdiff_t(frames * 2u));
    sound.erase(sound.begin(), sound.begin() + std::ptrdiff_t(frames * 2u));
    return frames;
}

bool FFmpegVideoDecoder::atEnd() const
{
    // Looks at pictures only; sound may still be queued.
    return m_state->readEnd && m_state->pictures.empty();
}

const std::string& FFmpegVideoDecoder::getError() const
{
    // Holds the latest problem met while decoding; failures of `open` go to its own parameter. The
    // reference dies with the state, at the next `open` or with the decoder.
    return m_state->error;
}

} // namespace Platform

// The module's one entry point (see platform/VideoDecoder.h).
extern "C" __attribute__((visibility("default"))) Platform::VideoDecoder* quindle_create_video_decoder()
{
    // The caller owns the object and must delete it while the module is still loaded, since its
    // destructor's code lives here.
    return new Platform::FFmpegVideoDecoder();
}
