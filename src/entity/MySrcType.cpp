/*
 * Maps media-source kinds to their stored words and back through one table, where a kind's numeric
 * value is the index of its word.
 */
#include "MySrcType.h"

#include <array>

namespace {

// The positions must match MySrcType_e: Local is 6 and words[6] is "local".
constexpr std::array<std::string_view, 11> words = {
    "bili", "link", "webdav", "mylink", "myid", "mycos", "local", "localCache", "LocalCacheId", "assest", "",
};

} // namespace

std::string_view mySrcTypeWordUtf8(MySrcType_e type)
{
    const auto i = size_t(type);
    // A negative value wraps to a huge size_t, so it also fails the bound and gives an empty view.
    return i < words.size() ? words[i] : std::string_view();
}

QString mySrcTypeWord(MySrcType_e type)
{
    const std::string_view w = mySrcTypeWordUtf8(type);
    return QString::fromLatin1(w.data(), qsizetype(w.size()));
}

std::optional<MySrcType_e> MySrcTypeStr_e::toType(std::string_view utf8Word)
{
    for (size_t i = 0; i < words.size(); ++i)
        if (words[i] == utf8Word)
            return MySrcType_e(i);
    return std::nullopt;
}

std::optional<MySrcType_e> MySrcTypeStr_e::toType(QStringView word)
{
    const QByteArray utf8 = word.toUtf8();
    return toType(std::string_view(utf8.constData(), size_t(utf8.size())));
}
