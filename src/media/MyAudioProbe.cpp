#include "MyAudioProbe.h"

#include "MyLogger.h"

#include <QFile>

#include <dlfcn.h>

#include <memory>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

namespace {

// FFmpeg's functions, resolved from its libraries on first use. The program is not linked to
// them: mapping libavcodec and its dependencies at start would hold up the first frame.
struct AvLibrary {
    decltype(&avformat_open_input) open_input = nullptr;
    decltype(&avformat_close_input) close_input = nullptr;
    decltype(&avformat_find_stream_info) find_stream_info = nullptr;
    decltype(&av_find_best_stream) find_best_stream = nullptr;
    decltype(&av_read_frame) read_frame = nullptr;
    decltype(&avcodec_find_decoder) find_decoder = nullptr;
    decltype(&avcodec_get_name) get_name = nullptr;
    decltype(&avcodec_alloc_context3) alloc_context = nullptr;
    decltype(&avcodec_free_context) free_context = nullptr;
    decltype(&avcodec_parameters_to_context) parameters_to_context = nullptr;
    decltype(&avcodec_open2) open2 = nullptr;
    decltype(&avcodec_send_packet) send_packet = nullptr;
    decltype(&avcodec_receive_frame) receive_frame = nullptr;
    decltype(&av_packet_alloc) packet_alloc = nullptr;
    decltype(&av_packet_free) packet_free = nullptr;
    decltype(&av_packet_unref) packet_unref = nullptr;
    decltype(&av_frame_alloc) frame_alloc = nullptr;
    decltype(&av_frame_free) frame_free = nullptr;
    decltype(&av_frame_unref) frame_unref = nullptr;
    decltype(&av_strerror) strerror = nullptr;
    bool loaded = false;
};

void *openLibrary(const char *name, int major)
{
    const QByteArray versioned = QByteArray(name) + ".so." + QByteArray::number(major);
    void *handle = dlopen(versioned.constData(), RTLD_NOW | RTLD_LOCAL);
    return handle ? handle : dlopen((QByteArray(name) + ".so").constData(), RTLD_NOW | RTLD_LOCAL);
}

const AvLibrary &av()
{
    static AvLibrary lib;
    static std::once_flag once;
    std::call_once(once, [] {
        void *util = openLibrary("libavutil", LIBAVUTIL_VERSION_MAJOR);
        void *codec = openLibrary("libavcodec", LIBAVCODEC_VERSION_MAJOR);
        void *format = openLibrary("libavformat", LIBAVFORMAT_VERSION_MAJOR);
        if (!util || !codec || !format) {
            MyLogger::_instance().warning(MyLogItem(QStringLiteral("FFmpeg not loaded"),
                                                    QStringList{QString::fromLocal8Bit(dlerror())}));
            return;
        }
        const auto get = [](void *handle, const char *symbol, auto &into) {
            into = reinterpret_cast<std::remove_reference_t<decltype(into)>>(dlsym(handle, symbol));
            return into != nullptr;
        };
        lib.loaded = get(format, "avformat_open_input", lib.open_input)
                     && get(format, "avformat_close_input", lib.close_input)
                     && get(format, "avformat_find_stream_info", lib.find_stream_info)
                     && get(format, "av_find_best_stream", lib.find_best_stream)
                     && get(format, "av_read_frame", lib.read_frame)
                     && get(codec, "avcodec_find_decoder", lib.find_decoder)
                     && get(codec, "avcodec_get_name", lib.get_name)
                     && get(codec, "avcodec_alloc_context3", lib.alloc_context)
                     && get(codec, "avcodec_free_context", lib.free_context)
                     && get(codec, "avcodec_parameters_to_context", lib.parameters_to_context)
                     && get(codec, "avcodec_open2", lib.open2)
                     && get(codec, "avcodec_send_packet", lib.send_packet)
                     && get(codec, "avcodec_receive_frame", lib.receive_frame)
                     && get(codec, "av_packet_alloc", lib.packet_alloc)
                     && get(codec, "av_packet_free", lib.packet_free)
                     && get(codec, "av_packet_unref", lib.packet_unref)
                     && get(util, "av_frame_alloc", lib.frame_alloc)
                     && get(util, "av_frame_free", lib.frame_free)
                     && get(util, "av_frame_unref", lib.frame_unref)
                     && get(util, "av_strerror", lib.strerror);
        if (!lib.loaded)
            MyLogger::_instance().warning(MyLogItem(QStringLiteral("FFmpeg not loaded"),
                                                    QStringList{QStringLiteral("a function is missing")}));
    });
    return lib;
}

// Packets of the audio stream read at most before the file counts as silent: a real song gives
// its first samples from the first packet or few.
constexpr int maxAudioPackets = 64;
// Packets of any stream read at most (a video with a late audio stream, a long cover).
constexpr int maxPackets = 512;

QString avText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av().strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

struct FormatCloser {
    void operator()(AVFormatContext *c) const { av().close_input(&c); }
};
struct CodecFreer {
    void operator()(AVCodecContext *c) const { av().free_context(&c); }
};
struct PacketFreer {
    void operator()(AVPacket *p) const { av().packet_free(&p); }
};
struct FrameFreer {
    void operator()(AVFrame *f) const { av().frame_free(&f); }
};

// Takes every frame the decoder has ready; true when one of them carries samples.
bool drained(AVCodecContext *codec, AVFrame *frame)
{
    for (;;) {
        if (av().receive_frame(codec, frame) < 0)
            return false;
        const bool sound = frame->nb_samples > 0;
        av().frame_unref(frame);
        if (sound)
            return true;
    }
}

} // namespace

std::optional<QString> MyAudioProbe_c::probe(const QString &path)
{
    if (!av().loaded)
        return std::nullopt;   // nothing to check with (logged once); the player's own check remains
    const QByteArray name = QFile::encodeName(path);
    AVFormatContext *opened = nullptr;
    if (const int rc = av().open_input(&opened, name.constData(), nullptr, nullptr); rc < 0)
        return QStringLiteral("not a media file (%1)").arg(avText(rc));
    std::unique_ptr<AVFormatContext, FormatCloser> format(opened);
    // Raw formats accept almost anything at a low score: a text file passes as AMR, random bytes
    // as MP3 by their extension alone. A song is recognised by its contents at least as surely as
    // by an extension.
    if (format->probe_score < AVPROBE_SCORE_EXTENSION)
        return QStringLiteral("not recognised as audio (taken for %1 with score %2 of 100)")
            .arg(QString::fromUtf8(format->iformat ? format->iformat->name : "nothing"))
            .arg(format->probe_score);

    int stream = av().find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream < 0) {
        // Containers that announce their streams only in the data (MPEG-TS and the like).
        format->probesize = 1 << 20;
        format->max_analyze_duration = 2 * AV_TIME_BASE;
        av().find_stream_info(format.get(), nullptr);
        stream = av().find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    }
    if (stream < 0)
        return QStringLiteral("no audio stream");

    const AVCodecParameters *parameters = format->streams[stream]->codecpar;
    const AVCodec *decoder = av().find_decoder(parameters->codec_id);
    if (!decoder)
        return QStringLiteral("no decoder for %1").arg(QString::fromUtf8(av().get_name(parameters->codec_id)));
    std::unique_ptr<AVCodecContext, CodecFreer> codec(av().alloc_context(decoder));
    std::unique_ptr<AVPacket, PacketFreer> packet(av().packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av().frame_alloc());
    if (!codec || !packet || !frame)
        return QStringLiteral("out of memory");
    if (av().parameters_to_context(codec.get(), parameters) < 0)
        return QStringLiteral("unusable audio parameters");
    if (const int rc = av().open2(codec.get(), decoder, nullptr); rc < 0)
        return QStringLiteral("the %1 decoder does not open (%2)").arg(QString::fromUtf8(decoder->name), avText(rc));

    int audioPackets = 0;
    for (int packets = 0; packets < maxPackets && audioPackets < maxAudioPackets; ++packets) {
        const int rc = av().read_frame(format.get(), packet.get());
        if (rc < 0)
            break;
        const bool ours = packet->stream_index == stream;
        if (ours) {
            ++audioPackets;
            av().send_packet(codec.get(), packet.get());
        }
        av().packet_unref(packet.get());
        if (ours && drained(codec.get(), frame.get()))
            return std::nullopt;
    }
    // The end of a short file: what the decoder still holds.
    av().send_packet(codec.get(), nullptr);
    if (drained(codec.get(), frame.get()))
        return std::nullopt;
    return QStringLiteral("no sound decodes from it");
}
