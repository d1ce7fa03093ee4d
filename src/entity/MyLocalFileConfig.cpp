/*
 * Describes which local files to look for and how to order them, and tests single paths against
 * the extension and size rules. The extension fragments are kept as text and also as one compiled
 * expression, which the constructor and setFileEXT() rebuild through initFileEXTReg(). For
 * storage, enums are translated to numeric codes and back by the helper pairs at the top, so the
 * two sides of each pair must change together. Unknown codes fall back to a default instead of
 * failing.
 */
#include "MyLocalFileConfig.h"

#include "MyEntityJson.h"

#include <QFileInfo>

using namespace myjson;

namespace {

// These numbers go into the saved JSON, so changing one alters the meaning of configurations
// already stored. fromJson() holds the reverse mapping for both.
int findTypeCode(MyLocalFileFindType_e t) { return t == MyLocalFileFindType_e::FastBySystem ? 2 : 1; }
int orderCode(MySortOrder_e o) { return o == MySortOrder_e::Desc ? 1 : 2; }

int sortTypeCode(MyLocalFileSortType_e t)
{
    switch (t) {
    case MyLocalFileSortType_e::Name: return 1;
    case MyLocalFileSortType_e::ChangedTime: return 2;
    case MyLocalFileSortType_e::Size: return 3;
    case MyLocalFileSortType_e::CreatedTime: return 4;
    case MyLocalFileSortType_e::AppendTime: return 5;
    case MyLocalFileSortType_e::Rand: return 6;
    case MyLocalFileSortType_e::Artist: return 7;
    case MyLocalFileSortType_e::FileName: return 8;
    }
    // Reached only by a value outside the enum, which is then stored as Name.
    return 1;
}

MyLocalFileSortType_e sortTypeOf(qint64 code)
{
    switch (code) {
    case 2: return MyLocalFileSortType_e::ChangedTime;
    case 3: return MyLocalFileSortType_e::Size;
    case 4: return MyLocalFileSortType_e::CreatedTime;
    case 5: return MyLocalFileSortType_e::AppendTime;
    case 6: return MyLocalFileSortType_e::Rand;
    case 7: return MyLocalFileSortType_e::Artist;
    case 8: return MyLocalFileSortType_e::FileName;
    // Code 1 and any unknown code end here, including the -1 that fromJson() uses for a missing
    // key.
    default: return MyLocalFileSortType_e::Name;
    }
}

int hashTypeCode(SongHashCalcType_e t)
{
    switch (t) {
    case SongHashCalcType_e::None: return 1;
    case SongHashCalcType_e::Increment: return 2;
    case SongHashCalcType_e::All: return 3;
    }
    return 1;
}

SongHashCalcType_e hashTypeOf(qint64 code)
{
    return code == 2 ? SongHashCalcType_e::Increment : code == 3 ? SongHashCalcType_e::All : SongHashCalcType_e::None;
}

ordered_json textList(const QStringList &list)
{
    // Starting from array() makes an empty list come out as [] and not as null.
    ordered_json a = ordered_json::array();
    for (const QString &s : list)
        a.push_back(toStd(s));
    return a;
}

} // namespace

const QStringList &MyLocalFileConfig_c::defaultFileEXT()
{
    // Built once on first use, and the language makes that initialization thread-safe. The entries
    // are regular expression fragments, not plain suffixes: mp3 is stored as \.mp3 with the dot
    // escaped.
    static const QStringList list = [] {
        QStringList out;
        for (const char *ext : {"mp3", "flac", "wav", "m4a", "aac", "aa3", "ape", "ac3", "aiff", "aif", "aifc", "afc",
                                "alac", "wma", "dsf", "diff", "oma", "ogg", "oga", "opus", "ra", "thd", "mka", "3gp",
                                "m4s", "mp4", "mkv", "wmv", "flv", "avi", "mov", "m4v", "asf", "rm"})
            out << QStringLiteral("\\.") + QString::fromLatin1(ext);
        return out;
    }();
    return list;
}

MyLocalFileConfig_c::MyLocalFileConfig_c(QStringList paths_, QStringList ignorePaths_, MyLocalFileFindType_e findType_,
                                         double limitSize_, QStringList fileEXT_, MySortOrder_e order_,
                                         MyLocalFileSortType_e type_, SongHashCalcType_e calcHashType_)
    : paths(std::move(paths_))
    , ignorePaths(std::move(ignorePaths_))
    , findType(findType_)
    , limitSize(limitSize_)
    , order(order_)
    , type(type_)
    , calcHashType(calcHashType_)
    , m_fileEXT(std::move(fileEXT_))
{
    // Must run after m_fileEXT has been initialized, since the expression is built from it.
    initFileEXTReg();
}

void MyLocalFileConfig_c::setFileEXT(QStringList fragments)
{
    m_fileEXT = std::move(fragments);
    initFileEXTReg();
}

void MyLocalFileConfig_c::initFileEXTReg()
{
    // An empty list has to be handled apart: joining nothing gives an empty pattern, which matches
    // every path. With no expression, isAllow_fileEXT() refuses every path instead.
    if (m_fileEXT.isEmpty()) {
        m_fileEXTReg.reset();
        return;
    }
    QStringList parts;
    // Each fragment gets its own end anchor, because in a|b$ the anchor would bind to b alone. The
    // result looks like \.aif$|\.mp3$, so song.MP3 passes through the case-insensitive option,
    // while song.mp3.txt does not match.
    for (const QString &f : m_fileEXT)
        parts << f + u'$';
    QRegularExpression re(parts.join(u'|'), QRegularExpression::CaseInsensitiveOption);
    if (!re.isValid()) {
        MyLogger::_instance().severe(MyLogItem(QStringLiteral("初始化匹配文件后缀失败"),
                                               QStringList{QStringLiteral("initFileEXTReg"), re.errorString()}));
        return;
    }
    re.optimize();
    m_fileEXTReg = std::move(re);
}

bool MyLocalFileConfig_c::isAllow_fileEXT(const QString &path) const
{
    return m_fileEXTReg && m_fileEXTReg->match(path).hasMatch();
}

bool MyLocalFileConfig_c::isAllow_size(const QString &path) const
{
    // Zero or a negative limit turns the check off without touching the disk, so even a missing
    // file passes here.
    if (limitSize <= 0)
        return true;
    const QFileInfo fi(path);
    // A missing file counts as -1 bytes and so fails any positive limit. The limit is in bytes and
    // inclusive: a file of exactly limitSize is allowed.
    const qint64 size = fi.exists() ? fi.size() : -1;
    return double(size) >= limitSize;
}

// The name test comes first, so the file system is asked only about paths whose extension already
// fits.
bool MyLocalFileConfig_c::isAllow(const QString &path) const { return isAllow_fileEXT(path) && isAllow_size(path); }

MyLocalFileConfig_c MyLocalFileConfig_c::fromJson(const ordered_json &obj)
{
    // Missing keys take the given defaults: -1 matches no code and leads to ascending order,
    // sorting by name and the BySoft search, and as limitSize it means no limit. The hash type
    // defaults to 1, which is None.
    const qint64 order = getInt(obj, "order", -1);
    return MyLocalFileConfig_c(getStrList(obj, "paths"), getStrList(obj, "ignorePaths"),
                               getInt(obj, "findType", -1) == 2 ? MyLocalFileFindType_e::FastBySystem
                                                                : MyLocalFileFindType_e::BySoft,
                               getReal(obj, "limitSize", -1), defaultFileEXT(),
                               order == 1 ? MySortOrder_e::Desc : MySortOrder_e::Asc,
                               sortTypeOf(getInt(obj, "type", -1)), hashTypeOf(getInt(obj, "calcHashType", 1)));
}

MyLocalFileConfig_c MyLocalFileConfig_c::fromJsonStr(const QString &text)
{
    // The temporary UTF-8 bytes live until the end of this statement, so they outlast the call
    // that reads them.
    return readJsonText(view(text.toUtf8()), MyLogger::_instance(), "Json 解析失败", fromJson, MyLocalFileConfig_c({}, {}));
}

ordered_json MyLocalFileConfig_c::toJson() const
{
    // ordered_json keeps insertion order, so the order of these lines is the order of keys in the
    // text from toString().
    ordered_json j;
    j["paths"] = textList(paths);
    j["ignorePaths"] = textList(ignorePaths);
    j["findType"] = findTypeCode(findType);
    j["limitSize"] = limitSize;
    j["fileEXT"] = textList(m_fileEXT);
    j["order"] = orderCode(order);
    j["type"] = sortTypeCode(type);
    j["calcHashType"] = hashTypeCode(calcHashType);
    return j;
}

QString MyLocalFileConfig_c::toString() const { return dumpJson(toJson()); }

bool MyLocalFileConfig_c::operator==(const MyLocalFileConfig_c &o) const
{
    // Lists compare in order, so the same paths arranged differently make two configurations
    // unequal. The compiled expression is left out because it is derived from m_fileEXT.
    return paths == o.paths && ignorePaths == o.ignorePaths && findType == o.findType && limitSize == o.limitSize
        && m_fileEXT == o.m_fileEXT && order == o.order && type == o.type && calcHashType == o.calcHashType;
}
