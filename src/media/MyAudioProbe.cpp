#include "MyAudioProbe.h"

#include <QFile>

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

namespace {

// Packets of the audio stream read at most before the file counts as silent: a real song gives
// its first samples from the first packet or few.
constexpr int maxAudioPackets = 64;
// Packets of any stream read at most (a video with a late audio stream, a long cover).
constexpr int maxPackets = 512;

QString avText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

struct FormatCloser {
    void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};
struct CodecFreer {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct PacketFreer {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct FrameFreer {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};

// Takes every frame the decoder has ready; true when one of them carries samples.
bool drained(AVCodecContext *codec, AVFrame *frame)
{
    for (;;) {
        if (avcodec_receive_frame(codec, frame) < 0)
            return false;
        const bool sound = frame->nb_samples > 0;
        av_frame_unref(frame);
        if (sound)
            return true;
    }
}

} // namespace

std::optional<QString> MyAudioProbe_c::probe(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    AVFormatContext *opened = nullptr;
    if (const int rc = avformat_open_input(&opened, name.constData(), nullptr, nullptr); rc < 0)
        return QStringLiteral("not a media file (%1)").arg(avText(rc));
    std::unique_ptr<AVFormatContext, FormatCloser> format(opened);
    // Raw formats accept almost anything at a low score: a text file passes as AMR, random bytes
    // as MP3 by their extension alone. A song is recognised by its contents at least as surely as
    // by an extension.
    if (format->probe_score < AVPROBE_SCORE_EXTENSION)
        return QStringLiteral("not recognised as audio (taken for %1 with score %2 of 100)")
            .arg(QString::fromUtf8(format->iformat ? format->iformat->name : "nothing"))
            .arg(format->probe_score);

    int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream < 0) {
        // Containers that announce their streams only in the data (MPEG-TS and the like).
        format->probesize = 1 << 20;
        format->max_analyze_duration = 2 * AV_TIME_BASE;
        avformat_find_stream_info(format.get(), nullptr);
        stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    }
    if (stream < 0)
        return QStringLiteral("no audio stream");

    const AVCodecParameters *parameters = format->streams[stream]->codecpar;
    const AVCodec *decoder = avcodec_find_decoder(parameters->codec_id);
    if (!decoder)
        return QStringLiteral("no decoder for %1").arg(QString::fromUtf8(avcodec_get_name(parameters->codec_id)));
    std::unique_ptr<AVCodecContext, CodecFreer> codec(avcodec_alloc_context3(decoder));
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    if (!codec || !packet || !frame)
        return QStringLiteral("out of memory");
    if (avcodec_parameters_to_context(codec.get(), parameters) < 0)
        return QStringLiteral("unusable audio parameters");
    if (const int rc = avcodec_open2(codec.get(), decoder, nullptr); rc < 0)
        return QStringLiteral("the %1 decoder does not open (%2)").arg(QString::fromUtf8(decoder->name), avText(rc));

    int audioPackets = 0;
    for (int packets = 0; packets < maxPackets && audioPackets < maxAudioPackets; ++packets) {
        const int rc = av_read_frame(format.get(), packet.get());
        if (rc < 0)
            break;
        const bool ours = packet->stream_index == stream;
        if (ours) {
            ++audioPackets;
            avcodec_send_packet(codec.get(), packet.get());
        }
        av_packet_unref(packet.get());
        if (ours && drained(codec.get(), frame.get()))
            return std::nullopt;
    }
    // The end of a short file: what the decoder still holds.
    avcodec_send_packet(codec.get(), nullptr);
    if (drained(codec.get(), frame.get()))
        return std::nullopt;
    return QStringLiteral("no sound decodes from it");
}
