/*
 * Reads and writes two theme settings as JSON: the padding fractions and the pair of background
 * pictures. Each reader fills a local record and returns it only if no value present was refused;
 * otherwise it returns a default record, so one bad value also drops the good ones. The padding
 * reader does this with early returns, the picture reader by throwing to a single catch that logs
 * the error with the text.
 */
#include "MyThemeSettings.h"

#include "MyLogger.h"

#include <cmath>
#include <stdexcept>

namespace {

const MyLogger &themeLog()
{
    static const MyLogger logger(QStringLiteral("ThemeStore"));
    return logger;
}

} // namespace

ordered_json MyPadding_c::toJson() const
{
    ordered_json j;
    j["top"] = top;
    j["bottom"] = bottom;
    j["left"] = left;
    j["right"] = right;
    return j;
}

MyPadding_c MyPadding_c::fromJsonStr(const QString &text)
{
    const ordered_json json = parseJsonOrDiscard(text);
    if (json.is_discarded() || !json.is_object())
        return {};
    MyPadding_c p;
    const std::pair<const char *, double *> sides[] = {{"top", &p.top}, {"bottom", &p.bottom}, {"left", &p.left}, {"right", &p.right}};
    for (const auto &[key, field] : sides) {
        const auto it = json.find(key);
        if (it == json.end())
            continue;
        // Returns a new record, not `p`, so sides already read are dropped: {"top":0.1,"left":"x"}
        // gives four zeros.
        if (!it->is_number() || !std::isfinite(it->get<double>()))
            return {};
        *field = it->get<double>();
    }
    return p;
}

ordered_json MyThemeBackgroundImg_c::toJson() const
{
    ordered_json j;
    j["img"] = img ? ordered_json(toStd(img->toString())) : ordered_json(nullptr);
    j["musicWarpImg"] = musicWarpImg ? ordered_json(toStd(musicWarpImg->toString())) : ordered_json(nullptr);
    return j;
}

MyThemeBackgroundImg_c MyThemeBackgroundImg_c::fromJsonStr(const QString &text)
{
    try {
        const ordered_json json = ordered_json::parse(text.toStdString());
        if (!json.is_object())
            throw std::runtime_error("not a JSON object");
        MyThemeBackgroundImg_c record;
        const auto read = [&json](const char *key) -> std::optional<MySrcImage_c> {
            const auto it = json.find(key);
            if (it == json.end() || it->is_null())
                return std::nullopt;
            // The throw leaves the lambda for the outer catch, so a bad "musicWarpImg" also
            // discards an `img` already read.
            if (!it->is_string())
                throw std::runtime_error(std::string("not a picture reference: ") + key);
            return MySrcImage_c::fromMySrc(MySrc_c<MySrcInfo_c>::fromUtf8(it->get<std::string>()));
        };
        record.img = read("img");
        record.musicWarpImg = read("musicWarpImg");
        return record;
    } catch (const std::exception &e) {
        themeLog().severe(MyLogItem(QStringLiteral("json解析错误"), QStringList{QString::fromUtf8(e.what()), text}));
        return {};
    }
}
