/*
 * Turns four lyric style records into JSON objects and back, and clamps the values that their
 * setters receive. Reading text goes through one shared template, which parses it, hands the
 * object to the record's own reader and falls back to a default record when anything throws. Each
 * record's reader starts from a default-built record and overwrites field by field through small
 * typed helpers, so a text that lacks newer keys still loads. Writer and reader of a record must
 * use the same key spellings, or a field silently returns to its default on the next load. The
 * only shared state is the logger.
 */
#include "MyLyricStyle.h"

#include "MyLogger.h"

#include <algorithm>
#include <stdexcept>

namespace {

// The logger is built on the first call and then reused; C++ makes that first initialisation safe
// even when several threads arrive together.
const MyLogger &themeLog()
{
    static const MyLogger logger(QStringLiteral("ThemeStore"));
    return logger;
}

// Being noreturn, it lets the readers drop straight through to the conversion after a failed type
// test. The key ends up in the exception text, for example "wrong type at fontSize", which
// fromText writes to the log.
[[noreturn]] void wrongType(const char *key)
{
    throw std::runtime_error(std::string("wrong type at ") + key);
}

// The strict readers: a missing key or null leaves the field as it is (its default).
const ordered_json *value(const ordered_json &obj, const char *key)
{
    // On a JSON value that is not an object, find gives end(), so every key would look missing
    // rather than raise an error.
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return nullptr;
    // The pointer refers into obj, so it may be used only while that object lives and is
    // unchanged.
    return &*it;
}

void readReal(const ordered_json &obj, const char *key, double &field)
{
    if (const ordered_json *v = value(obj, key)) {
        // The test is on the stored number kind, not on the value: 60.0 passes, while 60 parses as
        // an integer and throws.
        if (!v->is_number_float())
            wrongType(key);
        field = v->get<double>();
    }
}

void readBool(const ordered_json &obj, const char *key, bool &field)
{
    if (const ordered_json *v = value(obj, key)) {
        if (!v->is_boolean())
            wrongType(key);
        field = v->get<bool>();
    }
}

// Gives nothing for a missing or null key, so each caller can keep its default, and throws for a
// real, text or any other kind.
std::optional<qint64> readInt(const ordered_json &obj, const char *key)
{
    const ordered_json *v = value(obj, key);
    if (!v)
        return std::nullopt;
    // The unsigned test has to come first, because is_number_integer is also true for unsigned
    // numbers. The mask drops the high bits, so the result is never negative.
    if (v->is_number_unsigned())
        return qint64(v->get<std::uint64_t>() & 0xFFFFFFFFFFFFull);
    // Signed numbers must be accepted too: the parser makes non-negative integers unsigned, but an
    // object straight from toJson holds its enum codes as signed ints.
    if (!v->is_number_integer())
        wrongType(key);
    return v->get<std::int64_t>();
}

void readColor(const ordered_json &obj, const char *key, MyLyricColor &field)
{
    const ordered_json *v = value(obj, key);
    if (!v)
        return;
    // Both integer kinds are cut to their low 32 bits. A negative number therefore reads as its
    // two's complement pattern: -1 becomes 0xFFFFFFFF and -16777216 becomes 0xFF000000.
    if (v->is_number_unsigned())
        field = quint32(v->get<std::uint64_t>() & 0xFFFFFFFFu);
    else if (v->is_number_integer())
        field = quint32(std::uint64_t(v->get<std::int64_t>()) & 0xFFFFFFFFu);
    else
        wrongType(key);
}

void readAlign(const ordered_json &obj, const char *key, MyTextAlign_e &field, MyTextAlign_e fallback)
{
    // A missing code keeps the field, while a code outside 1..3, such as 7, gives the fallback.
    // The range test precedes the cast, so the field holds only named enum values.
    if (const auto code = readInt(obj, key))
        field = (*code >= 1 && *code <= 3) ? MyTextAlign_e(*code) : fallback;
}

void readShadow(const ordered_json &obj, const char *key, MyTextShadowStyle_e &field, MyTextShadowStyle_e fallback)
{
    // The valid codes have gaps, so they are listed one by one: 10 is accepted, but 11 gives the
    // fallback.
    if (const auto code = readInt(obj, key))
        field = (*code == 1 || *code == 10 || *code == 20) ? MyTextShadowStyle_e(*code) : fallback;
}

// The widening to 64 bits stores the colour as an unsigned number. No colour is written as null,
// which the readers skip, so it comes back as none.
ordered_json color(const MyLyricColor &c) { return c ? ordered_json(std::uint64_t(*c)) : ordered_json(nullptr); }

// Clamps only a value that is present: with 21..150, 10 gives 21 and 200 gives 150. The fallback
// is returned unclamped, so callers must pass one that lies in their range.
double clampOr(std::optional<double> v, double lo, double hi, double fallback)
{
    return v ? std::clamp(*v, lo, hi) : fallback;
}

// The text reader of every record: defaults and one log entry on any failure.
template <typename T>
T fromText(const QString &text)
{
    try {
        const ordered_json json = ordered_json::parse(text.toStdString());
        // Without this test, a text such as "[]" would give the defaults with no log entry, since
        // every key lookup would merely find nothing.
        if (!json.is_object())
            throw std::runtime_error("not a JSON object");
        return T::fromJson(json);
    } catch (const std::exception &e) {
        // Catches parse errors and wrong types alike, as both derive from std::exception. The
        // whole text is logged with the reason.
        themeLog().severe(MyLogItem(QStringLiteral("json 解析错误"), QStringList{QString::fromUtf8(e.what()), text}));
        // A fresh record is returned, so fields read before the failure are lost too; no half-read
        // style gets out.
        return T();
    }
}

} // namespace

// ---- MyLyricScrollStyle_c

void MyLyricScrollStyle_c::setFontSize(std::optional<double> v) { fontSize = clampOr(v, 21, 150, 60); }
// The value used for none repeats the member's default in the header; change both together.
void MyLyricScrollStyle_c::setSelectFontSize(std::optional<double> v) { selectFontSize = clampOr(v, 21, 150, 75); }
void MyLyricScrollStyle_c::set_itemLinePadding(std::optional<double> v) { itemLinePadding = clampOr(v, 0, 500, 50); }

// Keys keep the order of these assignments, because ordered_json preserves insertion order; moving
// a line changes the text produced.
ordered_json MyLyricScrollStyle_c::toJson() const
{
    ordered_json j;
    j["fontSize"] = fontSize;
    j["selectFontSize"] = selectFontSize;
    j["fontColor"] = color(fontColor);
    j["selectFontColor"] = color(selectFontColor);
    j["itemLinePadding"] = itemLinePadding;
    j["enableMuiltLine"] = enableMuiltLine;
    j["isBlod"] = isBlod;
    j["isBlodSelect"] = isBlodSelect;
    j["textAlign"] = int(textAlign);
    return j;
}

MyLyricScrollStyle_c MyLyricScrollStyle_c::fromJson(const ordered_json &json)
{
    MyLyricScrollStyle_c s;
    readReal(json, "fontSize", s.fontSize);
    readReal(json, "selectFontSize", s.selectFontSize);
    readColor(json, "fontColor", s.fontColor);
    readColor(json, "selectFontColor", s.selectFontColor);
    readReal(json, "itemLinePadding", s.itemLinePadding);
    readBool(json, "enableMuiltLine", s.enableMuiltLine);
    readBool(json, "isBlod", s.isBlod);
    readBool(json, "isBlodSelect", s.isBlodSelect);
    // The fallback equals the member's default, so an unknown code and a missing key give the same
    // result.
    readAlign(json, "textAlign", s.textAlign, MyTextAlign_e::Center);
    return s;
}

MyLyricScrollStyle_c MyLyricScrollStyle_c::fromJsonStr(const QString &text) { return fromText<MyLyricScrollStyle_c>(text); }

// ---- MyLyricDesktopStyle_c

void MyLyricDesktopStyle_c::setFontSize(std::optional<double> v) { fontSize = clampOr(v, 21, 99, 51); }
void MyLyricDesktopStyle_c::setLyricNum(std::optional<int> v) { lyricNum = v ? std::clamp(*v, 1, 7) : 2; }
void MyLyricDesktopStyle_c::setPaddingSize(double v) { paddingSize = std::clamp(v, 0.0, 200.0); }
void MyLyricDesktopStyle_c::setOffsetTime(std::optional<double> v) { offsetTime = clampOr(v, -700, 700, 1.0); }

ordered_json MyLyricDesktopStyle_c::toJson() const
{
    ordered_json j;
    j["fontSize"] = fontSize;
    j["fontColor"] = color(fontColor);
    j["selectFontColor"] = color(selectFontColor);
    j["vBarrageDy"] = vBarrageDy;
    j["hBarrageDy"] = hBarrageDy;
    j["lyricNum"] = lyricNum;
    j["paddingSize"] = paddingSize;
    j["isLocked"] = isLocked;
    j["enableMuiltLine"] = enableMuiltLine;
    j["isBlod"] = isBlod;
    j["showTranslate"] = showTranslate;
    j["showAppendInfo"] = showAppendInfo;
    j["hideWhenPause"] = hideWhenPause;
    j["textAlign"] = int(textAlign);
    j["appendInfoTextAlign"] = int(appendInfoTextAlign);
    j["direction"] = int(direction);
    j["textShadowStyle"] = int(textShadowStyle);
    j["offsetTime"] = offsetTime;
    return j;
}

MyLyricDesktopStyle_c MyLyricDesktopStyle_c::fromJson(const ordered_json &json)
{
    MyLyricDesktopStyle_c s;
    readReal(json, "fontSize", s.fontSize);
    readColor(json, "fontColor", s.fontColor);
    readColor(json, "selectFontColor", s.selectFontColor);
    readReal(json, "vBarrageDy", s.vBarrageDy);
    readReal(json, "hBarrageDy", s.hBarrageDy);
    // Read without the setter's limits: a stored 12 stays 12 here, whereas setLyricNum would make
    // it 7.
    if (const auto n = readInt(json, "lyricNum"))
        s.lyricNum = int(*n);
    readReal(json, "paddingSize", s.paddingSize);
    readBool(json, "isLocked", s.isLocked);
    readBool(json, "enableMuiltLine", s.enableMuiltLine);
    readBool(json, "isBlod", s.isBlod);
    readBool(json, "showTranslate", s.showTranslate);
    readBool(json, "showAppendInfo", s.showAppendInfo);
    readBool(json, "hideWhenPause", s.hideWhenPause);
    readAlign(json, "textAlign", s.textAlign, MyTextAlign_e::Center);
    readAlign(json, "appendInfoTextAlign", s.appendInfoTextAlign, MyTextAlign_e::End);
    // Codes outside 1..4 are replaced before the cast, and a missing code leaves the default
    // direction.
    if (const auto d = readInt(json, "direction"))
        s.direction = (*d >= 1 && *d <= 4) ? MyDirection_e(*d) : MyDirection_e::LeftToRight;
    readShadow(json, "textShadowStyle", s.textShadowStyle, MyTextShadowStyle_e::BlackShadow);
    readReal(json, "offsetTime", s.offsetTime);
    return s;
}

MyLyricDesktopStyle_c MyLyricDesktopStyle_c::fromJsonStr(const QString &text) { return fromText<MyLyricDesktopStyle_c>(text); }

// ---- MyLyricStatuBarStyle_c

void MyLyricStatuBarStyle_c::setFontSize(std::optional<double> v) { fontSize = clampOr(v, 10, 99, 36); }
void MyLyricStatuBarStyle_c::setBarrageDyPx(double v) { barrageDyPx = std::clamp(v, 0.0, 70.0); }
void MyLyricStatuBarStyle_c::setHBarrageDx(double v) { hBarrageDx = std::clamp(v, 0.0, 1.0); }
void MyLyricStatuBarStyle_c::setVBarrageDx(double v) { vBarrageDx = std::clamp(v, 0.0, 1.0); }
void MyLyricStatuBarStyle_c::setWidthPercent(double v) { widthPercent = std::clamp(v, 0.0, 1.0); }
void MyLyricStatuBarStyle_c::setOffsetTime(std::optional<double> v) { offsetTime = clampOr(v, -700, 700, 0.0); }

ordered_json MyLyricStatuBarStyle_c::toJson() const
{
    ordered_json j;
    j["fontSize"] = fontSize;
    j["fontColor"] = color(fontColor);
    j["barrageDyPx"] = barrageDyPx;
    j["hBarrageDx"] = hBarrageDx;
    j["vBarrageDx"] = vBarrageDx;
    j["widthPercent"] = widthPercent;
    j["showTranslate"] = showTranslate;
    j["hideWhenPause"] = hideWhenPause;
    j["isBlod"] = isBlod;
    j["textShadowStyle"] = int(textShadowStyle);
    j["offsetTime"] = offsetTime;
    return j;
}

MyLyricStatuBarStyle_c MyLyricStatuBarStyle_c::fromJson(const ordered_json &json)
{
    MyLyricStatuBarStyle_c s;
    readReal(json, "fontSize", s.fontSize);
    readColor(json, "fontColor", s.fontColor);
    readReal(json, "barrageDyPx", s.barrageDyPx);
    readReal(json, "hBarrageDx", s.hBarrageDx);
    readReal(json, "vBarrageDx", s.vBarrageDx);
    readReal(json, "widthPercent", s.widthPercent);
    readBool(json, "showTranslate", s.showTranslate);
    readBool(json, "hideWhenPause", s.hideWhenPause);
    readBool(json, "isBlod", s.isBlod);
    readShadow(json, "textShadowStyle", s.textShadowStyle, MyTextShadowStyle_e::BlackShadow);
    readReal(json, "offsetTime", s.offsetTime);
    return s;
}

MyLyricStatuBarStyle_c MyLyricStatuBarStyle_c::fromJsonStr(const QString &text) { return fromText<MyLyricStatuBarStyle_c>(text); }

// ---- MyLyricBarrageStyle_c

void MyLyricBarrageStyle_c::setFontSize(std::optional<double> v) { fontSize = clampOr(v, 21, 120, 50); }
// The field and its JSON key are both spelled "Hight", unlike the setter. Renaming the key would
// make stored heights read as missing.
void MyLyricBarrageStyle_c::setVBarrageHeight(double v) { vBarrageHight = std::clamp(v, 0.1, 1.0); }
// Clamped independently of the height, so a height of 0.8 and an offset of 0.5 are both kept even
// though they add up to more than 1.
void MyLyricBarrageStyle_c::setVBarrageDy(double v) { vBarrageDy = std::clamp(v, 0.0, 0.9); }
void MyLyricBarrageStyle_c::setHBarrageHeight(double v) { hBarrageHight = std::clamp(v, 0.1, 1.0); }
void MyLyricBarrageStyle_c::setHBarrageDy(double v) { hBarrageDy = std::clamp(v, 0.0, 0.9); }
void MyLyricBarrageStyle_c::setOffsetTime(std::optional<double> v) { offsetTime = clampOr(v, -700, 700, 0.7); }

ordered_json MyLyricBarrageStyle_c::toJson() const
{
    ordered_json j;
    j["fontSize"] = fontSize;
    j["fontColor"] = color(fontColor);
    j["selectFontColor"] = color(selectFontColor);
    j["vBarrageHight"] = vBarrageHight;
    j["vBarrageDy"] = vBarrageDy;
    j["hBarrageHight"] = hBarrageHight;
    j["hBarrageDy"] = hBarrageDy;
    j["isBlod"] = isBlod;
    j["showTranslate"] = showTranslate;
    j["textShadowStyle"] = int(textShadowStyle);
    j["offsetTime"] = offsetTime;
    return j;
}

MyLyricBarrageStyle_c MyLyricBarrageStyle_c::fromJson(const ordered_json &json)
{
    MyLyricBarrageStyle_c s;
    readReal(json, "fontSize", s.fontSize);
    readColor(json, "fontColor", s.fontColor);
    readColor(json, "selectFontColor", s.selectFontColor);
    readReal(json, "vBarrageHight", s.vBarrageHight);
    readReal(json, "vBarrageDy", s.vBarrageDy);
    readReal(json, "hBarrageHight", s.hBarrageHight);
    readReal(json, "hBarrageDy", s.hBarrageDy);
    readBool(json, "isBlod", s.isBlod);
    readBool(json, "showTranslate", s.showTranslate);
    // The fallback here is LightShimmer, this record's own default, where the desktop and status
    // bar records use BlackShadow.
    readShadow(json, "textShadowStyle", s.textShadowStyle, MyTextShadowStyle_e::LightShimmer);
    readReal(json, "offsetTime", s.offsetTime);
    return s;
}

MyLyricBarrageStyle_c MyLyricBarrageStyle_c::fromJsonStr(const QString &text) { return fromText<MyLyricBarrageStyle_c>(text); }
