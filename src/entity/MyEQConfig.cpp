/*
 * Converts equaliser bands and presets between their structs, JSON, the filter text and a plain
 * exchange text. The band reader clamps numbers but throws on wrong types, and each caller decides
 * what a failure costs: a band list skips the element, a preset fails as a whole, and the preset
 * list sets the raw element aside for the next save. A preset stores its bands as JSON text inside
 * a string, so reading one takes two parsing passes.
 */
#include "MyEQConfig.h"

#include "MyEntityJson.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>

// --- band -----------------------------------------------------------------------------------

MyEQConfigItem_c MyEQConfigItem_c::fromJson(const ordered_json &obj)
{
    MyEQConfigItem_c band;
    // The fallbacks come from the fresh band itself, so the defaults are kept in the struct alone.
    // A stored frequency of -5 becomes 0, and a gain of 35 becomes 20.
    band.centerFrequency = std::max(myjson::getReal(obj, "centerFrequency", band.centerFrequency), 0.0);
    band.gain = std::clamp(myjson::getReal(obj, "gain", band.gain), minGain, maxGain);
    band.width = myjson::getReal(obj, "width", band.width);
    if (const ordered_json *v = myjson::find(obj, "width_type"))
        band.width_type = myjson::toStr(*v, "width_type");
    return band;
}

ordered_json MyEQConfigItem_c::toJson() const
{
    ordered_json j = ordered_json::object();
    j["centerFrequency"] = centerFrequency;
    j["gain"] = gain;
    j["width"] = width;
    j["width_type"] = toStd(width_type);
    return j;
}

QString MyEQConfigItem_c::fixed2(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (std::fabs(v) >= 1e21) {
        char buf[64];
        // Without a format argument to_chars writes the shortest text that reads back as the same
        // double, which fits well within 64 characters, so the error code is not examined.
        const auto res = std::to_chars(buf, buf + sizeof buf, v);
        return QString::fromLatin1(buf, res.ptr - buf);
    }
    // Negative zero also equals 0 and is replaced here, so its sign cannot reach the text.
    return QString::number(v == 0 ? 0.0 : v, 'f', 2);
}

QString MyEQConfigItem_c::toFilterText(const QList<MyEQConfigItem_c> &bands)
{
    QStringList parts;
    // Bands of 31 Hz at 2.5 and 62 Hz at -3 give
    // "equalizer=f=31.00:g=2.50,equalizer=f=62.00:g=-3.00".
    for (const MyEQConfigItem_c &b : bands)
        parts << QStringLiteral("equalizer=f=") + fixed2(b.centerFrequency) + QStringLiteral(":g=") + fixed2(b.gain);
    return parts.join(u',');
}

QString MyEQConfigItem_c::listToJsonText(const QList<MyEQConfigItem_c> &bands)
{
    ordered_json array = ordered_json::array();
    for (const MyEQConfigItem_c &b : bands)
        array.push_back(b.toJson());
    return dumpJson(array);
}

std::optional<QList<MyEQConfigItem_c>> MyEQConfigItem_c::listFromJsonText(const QString &text, QStringList *errors)
{
    ordered_json array;
    try {
        array = myjson::parse(text.toStdString());
    } catch (const std::exception &e) {
        if (errors)
            *errors << myjson::errorText(e);
        return std::nullopt;
    }
    // Valid JSON of another kind gives no list and adds nothing to errors, unlike text that fails
    // to parse.
    if (!array.is_array())
        return std::nullopt;
    QList<MyEQConfigItem_c> bands;
    for (const ordered_json &element : array) {
        // The try sits inside the loop so that one bad element costs only itself.
        try {
            bands << fromJson(element);
        } catch (const std::exception &e) {
            if (errors)
                *errors << myjson::errorText(e) + QStringLiteral(": ") + dumpJson(element);
        }
    }
    return bands;
}

QString MyEQConfigItem_c::exportText(const QList<MyEQConfigItem_c> &bands)
{
    QString out;
    for (qsizetype i = 0; i < bands.size(); ++i) {
        out += fixed2(bands[i].centerFrequency) + u'/' + fixed2(bands[i].gain) + QStringLiteral("; ");
        if ((i + 1) % 3 == 0)
            out += u'\n';
    }
    return out;
}

int MyEQConfigItem_c::importText(const QString &text, QList<MyEQConfigItem_c> &bands)
{
    // Group 1 is the frequency and group 3 the gain; a sign is accepted only before the gain. A
    // pair must be followed by a semicolon, white space or the end of the text: "31/2.5; 62=-3"
    // holds two bands, while "31/2dB" holds none.
    static const QRegularExpression pattern(
        QStringLiteral("(\\d+(\\.\\d*)?)[/:,=]([+-]?\\d+(\\.\\d*)?)(;|\\s+|\\r|\\n|$)"));
    int read = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        bool okFrequency = false, okGain = false;
        const double frequency = m.captured(1).toDouble(&okFrequency);
        const double gain = m.captured(3).toDouble(&okGain);
        if (!okFrequency || !okGain || frequency < 0)
            continue;
        MyEQConfigItem_c band;
        band.centerFrequency = frequency;
        band.gain = std::clamp(gain, minGain, maxGain);
        ++read;
        // Finds the first band at or above the frequency, which needs the list in ascending order.
        // With 31, 62 and 250 present, 100 stops at index 2 and is inserted before 250, while 62
        // stops at index 1 and changes only that gain, keeping the band's width.
        qsizetype at = 0;
        for (; at < bands.size(); ++at) {
            if (bands[at].centerFrequency > frequency)
                break;
            if (bands[at].centerFrequency == frequency)
                break;
        }
        // The size test must come first, because the search ends one past the last band when every
        // frequency is lower.
        if (at < bands.size() && bands[at].centerFrequency == frequency)
            bands[at].gain = band.gain;
        else
            bands.insert(at, band);
    }
    return read;
}

// --- preset ---------------------------------------------------------------------------------

MyEQConfigPage_c MyEQConfigPage_c::fromJson(const ordered_json &obj)
{
    MyEQConfigPage_c page;
    if (const ordered_json *v = myjson::find(obj, "name"))
        page.name = myjson::toStr(*v, "name");
    if (const ordered_json *v = myjson::find(obj, "depict"))
        page.depict = myjson::toStr(*v, "depict");
    const ordered_json *list = myjson::find(obj, "list");
    if (!list)
        throw MyJsonTypeError("\"list\": missing");
    // A band that throws here abandons the whole preset, so no caller sees one with part of its
    // bands.
    const ordered_json bands = myjson::parse(myjson::toUtf8Ref(*list, "list"));
    if (bands.is_array())
        for (const ordered_json &element : bands)
            page.list << MyEQConfigItem_c::fromJson(element);
    return page;
}

ordered_json MyEQConfigPage_c::toJson() const
{
    ordered_json j = ordered_json::object();
    j["name"] = toStd(name);
    j["depict"] = toStd(depict);
    j["list"] = toStd(MyEQConfigItem_c::listToJsonText(list));
    return j;
}

MyEQConfigPage_c MyEQConfigPage_c::defaultPage()
{
    MyEQConfigPage_c page;
    page.name = QStringLiteral("自定义预设");
    for (double f : {31.0, 62.0, 250.0, 1000.0, 2000.0, 4000.0, 8000.0}) {
        MyEQConfigItem_c band;
        band.centerFrequency = f;
        page.list << band;
    }
    return page;
}

MyEQConfigPage_c::Pagelist MyEQConfigPage_c::readPagelist(const std::optional<QString> &text)
{
    Pagelist out;
    // A missing text is not a problem to log: pages stays unset and errors stays empty.
    if (!text)
        return out;
    ordered_json array;
    try {
        array = myjson::parse(text->toStdString());
    } catch (const std::exception &e) {
        out.errors << QStringList{myjson::errorText(e), *text};
        return out;
    }
    if (!array.is_array()) {
        out.errors << QStringList{QStringLiteral("expected an array, got ") + QString::fromLatin1(array.type_name()), *text};
        return out;
    }
    QList<MyEQConfigPage_c> pages;
    for (const ordered_json &element : array) {
        try {
            pages << fromJson(element);
        } catch (const std::exception &e) {
            out.unreadable << element;
            out.errors << QStringList{myjson::errorText(e), dumpJson(element)};
        }
    }
    // Set only once the array has been walked, so "[]" gives an empty list, distinct from the
    // unset value of a failed read.
    out.pages = std::move(pages);
    return out;
}

QString MyEQConfigPage_c::pagelistToJsonText(const QList<MyEQConfigPage_c> &pages, const QList<ordered_json> &unreadable)
{
    ordered_json array = ordered_json::array();
    for (const MyEQConfigPage_c &p : pages)
        array.push_back(p.toJson());
    // The kept elements go last, so a stored order of unreadable, A is written back as A,
    // unreadable.
    for (const ordered_json &kept : unreadable)
        array.push_back(kept);
    return dumpJson(array);
}

int MyEQConfigPage_c::pageIndexFromStored(const std::optional<QString> &text, int count)
{
    // The count test also protects the clamp below, whose upper bound would otherwise fall under
    // its lower one.
    if (!text || count < 1)
        return 0;
    bool ok = false;
    const qint64 index = text->trimmed().toLongLong(&ok);
    if (!ok)
        return 0;
    // With three presets a stored 7 gives 2 and -1 gives 0.
    return int(std::clamp<qint64>(index, 0, count - 1));
}
