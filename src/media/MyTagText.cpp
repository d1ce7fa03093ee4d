/*
 * Decodes tag bytes of uncertain encoding by trying candidates from strictest to loosest, and
 * plugs that decoder into TagLib. Each strict try gives either a whole text or nothing, so a
 * failed try leaves no half-decoded result behind, and Latin-1, which accepts every byte, closes
 * the chain. The TagLib handler only carries bytes in and UTF-8 out.
 */
#include "MyTagText.h"

#include <QStringDecoder>

#include <taglib/id3v2tag.h>
#include <taglib/tstring.h>
#include <uchardet/uchardet.h>

#include <memory>
#include <mutex>

namespace {

// True for empty input too, so an empty field leaves decodeLegacy at its first step.
bool isAscii(const QByteArray &bytes)
{
    // Where char is signed, a byte such as 0xC7 is negative and would pass as ASCII without the
    // cast.
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Decodes strictly: none when any byte sequence is invalid in the encoding.
std::optional<QString> strictDecode(QStringDecoder::Encoding encoding, const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    // Decoding is lazy: storing it in a QString runs it, and only then does hasError() tell
    // anything.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> strictDecode(const char *name, const QByteArray &bytes)
{
    QStringDecoder decoder(name, QStringDecoder::Flag::Stateless);
    // Encodings looked up by name depend on how Qt was built; an unknown one counts as a failed
    // try.
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool detectedAsWestern(const QByteArray &bytes)
{
    std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> ud(uchardet_new(), uchardet_delete);
    if (!ud || uchardet_handle_data(ud.get(), bytes.constData(), size_t(bytes.size())) != 0)
        return false;
    // The detector settles its verdict here, so this must come before the charset is read.
    uchardet_data_end(ud.get());
    const QByteArray charset = QByteArray(uchardet_get_charset(ud.get())).toUpper();
    return charset == "ISO-8859-1" || charset == "ISO-8859-15" || charset == "WINDOWS-1252";
}

class LegacyLatin1Handler : public TagLib::ID3v2::Latin1StringHandler {
public:
    TagLib::String parse(const TagLib::ByteVector &data) const override
    {
        const QString text = MyTagText_c::decodeLegacy(QByteArray(data.data(), qsizetype(data.size())));
        return TagLib::String(text.toStdString(), TagLib::String::UTF8);
    }
};

} // namespace

QString MyTagText_c::decodeLegacy(const QByteArray &bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    if (auto utf8 = strictDecode(QStringDecoder::Utf8, bytes))
        return *utf8;
    if (detectedAsWestern(bytes))
        return QString::fromLatin1(bytes);
    if (auto gb = strictDecode("GB18030", bytes))
        return *gb;
    return QString::fromLatin1(bytes);
}

void MyTagText_c::installId3Handler()
{
    static std::once_flag once;
    // The handler lives for the whole process: TagLib keeps a pointer to it.
    std::call_once(once, [] { TagLib::ID3v2::Tag::setLatin1StringHandler(new LegacyLatin1Handler); });
}
