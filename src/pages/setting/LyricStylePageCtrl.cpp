/*
 * Turns edits named by string keys into typed changes of one of four lyric style records held by
 * the theme store. An edit method passes a small change function to edit(), which picks the record
 * type for the current kind, copies the record, lets the function look the key up in that type's
 * field table, and puts the copy back if the change was accepted. The store's change signal for
 * the current kind comes in through m_notify and goes out as styleChanged, after which style()
 * reads the record afresh. No record is cached here between calls; the kind and its connection are
 * the state kept.
 */
#include "LyricStylePageCtrl.h"

#include "GlobalStore.h"
#include "ThemeStore.h"

#include <QHash>

#include <functional>
#include <optional>

namespace {

// Null while no ThemeStore is registered. The callers test for that, so an edit is then dropped
// and style() gives an empty map.
ThemeStore *theme() { return MyStoreRegistry::has<ThemeStore>() ? GlobalStore::theme_s() : nullptr; }

// Invalid, null and unconvertible values all become nullopt: "12.5" gives 12.5, while "abc" ends
// up the same as null.
std::optional<double> optNumber(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// Packs the colour into one QRgb, alpha included, which style() unpacks with fromRgba. A value
// that does not convert to a valid colour counts as no colour, just like null.
MyLyricColor optColor(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    const QColor c = v.value<QColor>();
    return c.isValid() ? MyLyricColor(c.rgba()) : std::nullopt;
}

// The editable fields of one record type: a number with its setter, a flag, a colour, an
// alignment, the shadow. Fields without a setter of their own are set directly.
template <typename R>
struct StyleFields {
    // The setters take the optional itself, so a field decides on its own what null means: hand it
    // to the record's setter or fall back to the present value.
    QHash<QString, std::function<void(R &, std::optional<double>)>> numbers;
    QHash<QString, bool R::*> flags;
    QHash<QString, MyLyricColor R::*> colours;
    QHash<QString, MyTextAlign_e R::*> aligns;
    // Tells setCode at run time whether this record accepts textShadowStyle, which has no entry in
    // the maps above.
    bool hasShadow = false;
};

// Plain 0..1 fields written directly (the desktop positions have no setter of their own).
template <typename R>
std::function<void(R &, std::optional<double>)> clamped01(double R::*field)
{
    // Null keeps the present value, though that is clamped as well. An input of 1.4 is stored as
    // 1.0 and -0.2 as 0.0.
    return [field](R &r, std::optional<double> v) { r.*field = std::clamp(v.value_or(r.*field), 0.0, 1.0); };
}

const StyleFields<MyLyricScrollStyle_c> &scrollFields()
{
    using R = MyLyricScrollStyle_c;
    // Built on the first call and shared afterwards. The entries hold member pointers and
    // captureless functions, not a record, so one table serves any copy passed in. The
    // initialisers must stay in the order in which StyleFields declares its members.
    static const StyleFields<R> f{
        .numbers = {{QStringLiteral("fontSize"), [](R &r, std::optional<double> v) { r.setFontSize(v); }},
                    {QStringLiteral("selectFontSize"), [](R &r, std::optional<double> v) { r.setSelectFontSize(v); }},
                    {QStringLiteral("itemLinePadding"), [](R &r, std::optional<double> v) { r.set_itemLinePadding(v); }}},
        .flags = {{QStringLiteral("isBlod"), &R::isBlod}, {QStringLiteral("isBlodSelect"), &R::isBlodSelect}},
        .colours = {{QStringLiteral("fontColor"), &R::fontColor}, {QStringLiteral("selectFontColor"), &R::selectFontColor}},
        .aligns = {{QStringLiteral("textAlign"), &R::textAlign}},
    };
    return f;
}

const StyleFields<MyLyricDesktopStyle_c> &desktopFields()
{
    using R = MyLyricDesktopStyle_c;
    // Null is treated in two ways here: fontSize, lyricNum and offsetTime pass it on to the
    // setter, while paddingSize and the two barrage positions fall back to the value the record
    // already has.
    static const StyleFields<R> f{
        .numbers = {{QStringLiteral("fontSize"), [](R &r, std::optional<double> v) { r.setFontSize(v); }},
                    {QStringLiteral("lyricNum"), [](R &r, std::optional<double> v) {
                         // The cast drops the fraction, so 2.9 becomes 2; null stays null instead
                         // of turning into 0.
                         r.setLyricNum(v ? std::optional<int>(int(*v)) : std::nullopt);
                     }},
                    {QStringLiteral("offsetTime"), [](R &r, std::optional<double> v) { r.setOffsetTime(v); }},
                    {QStringLiteral("paddingSize"), [](R &r, std::optional<double> v) { r.setPaddingSize(v.value_or(r.paddingSize)); }},
                    {QStringLiteral("vBarrageDy"), clamped01<R>(&R::vBarrageDy)},
                    {QStringLiteral("hBarrageDy"), clamped01<R>(&R::hBarrageDy)}},
        .flags = {{QStringLiteral("isBlod"), &R::isBlod},
                  {QStringLiteral("showTranslate"), &R::showTranslate},
                  {QStringLiteral("enableMuiltLine"), &R::enableMuiltLine},
                  {QStringLiteral("showAppendInfo"), &R::showAppendInfo},
                  {QStringLiteral("hideWhenPause"), &R::hideWhenPause}},
        .colours = {{QStringLiteral("fontColor"), &R::fontColor}, {QStringLiteral("selectFontColor"), &R::selectFontColor}},
        .aligns = {{QStringLiteral("textAlign"), &R::textAlign}, {QStringLiteral("appendInfoTextAlign"), &R::appendInfoTextAlign}},
        .hasShadow = true,
    };
    return f;
}

const StyleFields<MyLyricStatuBarStyle_c> &statuBarFields()
{
    using R = MyLyricStatuBarStyle_c;
    // There is no selectFontColor and no alignment in this table, so setColor with that key, or
    // setCode with textAlign, finds no entry and stores nothing for this kind.
    static const StyleFields<R> f{
        .numbers = {{QStringLiteral("fontSize"), [](R &r, std::optional<double> v) { r.setFontSize(v); }},
                    {QStringLiteral("offsetTime"), [](R &r, std::optional<double> v) { r.setOffsetTime(v); }},
                    {QStringLiteral("barrageDyPx"), [](R &r, std::optional<double> v) { r.setBarrageDyPx(v.value_or(r.barrageDyPx)); }},
                    {QStringLiteral("hBarrageDx"), [](R &r, std::optional<double> v) { r.setHBarrageDx(v.value_or(r.hBarrageDx)); }},
                    {QStringLiteral("vBarrageDx"), [](R &r, std::optional<double> v) { r.setVBarrageDx(v.value_or(r.vBarrageDx)); }},
                    {QStringLiteral("widthPercent"), [](R &r, std::optional<double> v) { r.setWidthPercent(v.value_or(r.widthPercent)); }}},
        .flags = {{QStringLiteral("isBlod"), &R::isBlod},
                  {QStringLiteral("showTranslate"), &R::showTranslate},
                  {QStringLiteral("hideWhenPause"), &R::hideWhenPause}},
        .colours = {{QStringLiteral("fontColor"), &R::fontColor}},
        .hasShadow = true,
    };
    return f;
}

const StyleFields<MyLyricBarrageStyle_c> &barrageFields()
{
    using R = MyLyricBarrageStyle_c;
    // The keys follow the members' spelling, "Hight", although the setters are spelt "Height"; a
    // lookup with the other spelling finds nothing. For the four barrage numbers null keeps the
    // present value.
    static const StyleFields<R> f{
        .numbers = {{QStringLiteral("fontSize"), [](R &r, std::optional<double> v) { r.setFontSize(v); }},
                    {QStringLiteral("offsetTime"), [](R &r, std::optional<double> v) { r.setOffsetTime(v); }},
                    {QStringLiteral("vBarrageDy"), [](R &r, std::optional<double> v) { r.setVBarrageDy(v.value_or(r.vBarrageDy)); }},
                    {QStringLiteral("vBarrageHight"), [](R &r, std::optional<double> v) { r.setVBarrageHeight(v.value_or(r.vBarrageHight)); }},
                    {QStringLiteral("hBarrageDy"), [](R &r, std::optional<double> v) { r.setHBarrageDy(v.value_or(r.hBarrageDy)); }},
                    {QStringLiteral("hBarrageHight"), [](R &r, std::optional<double> v) { r.setHBarrageHeight(v.value_or(r.hBarrageHight)); }}},
        .flags = {{QStringLiteral("isBlod"), &R::isBlod}, {QStringLiteral("showTranslate"), &R::showTranslate}},
        .colours = {{QStringLiteral("fontColor"), &R::fontColor}, {QStringLiteral("selectFontColor"), &R::selectFontColor}},
        .hasShadow = true,
    };
    return f;
}

// The record of a kind: read a copy, change it, hand it back to the store (which stores it).
template <typename R>
struct Record;
// The primary template has no definition, so a record type without a specialisation fails to
// compile. A new kind needs a specialisation with fields, get and put, and a case in withKind.
template <>
struct Record<MyLyricScrollStyle_c> {
    static const StyleFields<MyLyricScrollStyle_c> &fields() { return scrollFields(); }
    static MyLyricScrollStyle_c get(ThemeStore *t) { return t->lyricScrollStyle(); }
    static void put(ThemeStore *t, MyLyricScrollStyle_c r)
    {
        // The save call takes no record, so the new value has to be in the store before it runs.
        // The other three kinds do both through one setter.
        t->lyricScrollStyleRef() = std::move(r);
        t->saveLyricScrollStyle();
    }
};
template <>
struct Record<MyLyricDesktopStyle_c> {
    static const StyleFields<MyLyricDesktopStyle_c> &fields() { return desktopFields(); }
    static MyLyricDesktopStyle_c get(ThemeStore *t) { return t->lyricDesktopStyle(); }
    static void put(ThemeStore *t, MyLyricDesktopStyle_c r) { t->setLyricDesktopStyle(std::move(r)); }
};
template <>
struct Record<MyLyricStatuBarStyle_c> {
    static const StyleFields<MyLyricStatuBarStyle_c> &fields() { return statuBarFields(); }
    static MyLyricStatuBarStyle_c get(ThemeStore *t) { return t->lyricStatuBarStyle(); }
    static void put(ThemeStore *t, MyLyricStatuBarStyle_c r) { t->setLyricStatuBarStyle(std::move(r)); }
};
template <>
struct Record<MyLyricBarrageStyle_c> {
    static const StyleFields<MyLyricBarrageStyle_c> &fields() { return barrageFields(); }
    static MyLyricBarrageStyle_c get(ThemeStore *t) { return t->lyricBarrageStyle(); }
    static void put(ThemeStore *t, MyLyricBarrageStyle_c r) { t->setLyricBarrageStyle(std::move(r)); }
};

// Runs `fn` with the record type of `kind`.
template <typename F>
void withKind(int kind, F &&fn)
{
    // The Record objects are empty and serve to carry a type. The callback is compiled for the
    // four types, whichever kind is chosen at run time, so its body must be valid for each of
    // them.
    switch (kind) {
    case LyricStylePageCtrl::Scroll: fn(Record<MyLyricScrollStyle_c>()); return;
    case LyricStylePageCtrl::Desktop: fn(Record<MyLyricDesktopStyle_c>()); return;
    case LyricStylePageCtrl::StatuBar: fn(Record<MyLyricStatuBarStyle_c>()); return;
    case LyricStylePageCtrl::Barrage: fn(Record<MyLyricBarrageStyle_c>()); return;
    // An unknown kind runs nothing: edit() then stores nothing and style() returns an empty map.
    default: return;
    }
}

// Changes the record of `kind` with `change` (which answers whether it knew the field) and
// stores it.
template <typename Change>
void edit(int kind, Change &&change)
{
    ThemeStore *t = theme();
    if (!t)
        return;
    // The parameter is taken by value so that decltype gives the plain Record type, whose static
    // functions can then be called.
    withKind(kind, [&](auto rec) {
        using Rec = decltype(rec);
        // This is a copy, so a change that is refused leaves the store's record as it was and
        // causes no write.
        auto record = Rec::get(t);
        if (change(record, Rec::fields()))
            Rec::put(t, std::move(record));
    });
}

// JSON null becomes a nullptr variant, which QML sees as null, whereas the empty variant at the
// end, used for strings, arrays and objects, reads as undefined. Integers keep 64 bits instead of
// passing through double.
QVariant toVariant(const ordered_json &v)
{
    if (v.is_null())
        return QVariant::fromValue(nullptr);
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number_float())
        return v.get<double>();
    if (v.is_number_integer())
        return QVariant::fromValue(v.get<qint64>());
    return {};
}

} // namespace

LyricStylePageCtrl::LyricStylePageCtrl(QObject *parent) : QObject(parent)
{
    // Joined before setKind so that the styleChanged emitted there is passed on as updated too.
    // The setKind call is needed although m_kind already starts as Scroll, because it makes the
    // connection to the store.
    connect(this, &LyricStylePageCtrl::styleChanged, this, &LyricStylePageCtrl::updated);
    setKind(Scroll);
}

void LyricStylePageCtrl::setKind(int kind)
{
    m_kind = kind;
    // The old connection has to go first, or changes of the previous kind's record would still
    // raise styleChanged. On the first call the handle is empty and disconnecting it does nothing.
    disconnect(m_notify);
    if (ThemeStore *t = theme()) {
        switch (kind) {
        case Scroll: m_notify = connect(t, &ThemeStore::lyricScrollStyleChanged, this, &LyricStylePageCtrl::styleChanged); break;
        case Desktop: m_notify = connect(t, &ThemeStore::lyricDesktopStyleChanged, this, &LyricStylePageCtrl::styleChanged); break;
        case StatuBar: m_notify = connect(t, &ThemeStore::lyricStatuBarStyleChanged, this, &LyricStylePageCtrl::styleChanged); break;
        case Barrage: m_notify = connect(t, &ThemeStore::lyricBarrageStyleChanged, this, &LyricStylePageCtrl::styleChanged); break;
        default: break;
        }
    }
    // Emitted even without a store or with the same kind again, since both the kind and style
    // properties rely on this signal.
    emit styleChanged();
}

QVariantMap LyricStylePageCtrl::style() const
{
    QVariantMap out;
    ThemeStore *t = theme();
    if (!t)
        return out;
    withKind(m_kind, [&](auto rec) {
        using Rec = decltype(rec);
        const auto record = Rec::get(t);
        const ordered_json json = record.toJson();
        for (auto it = json.begin(); it != json.end(); ++it)
            out.insert(QString::fromStdString(it.key()), toVariant(it.value()));
        // Runs after the JSON loop because insert replaces an existing key: the colour fields end
        // up as QColor or null, whatever form toJson gave them.
        for (auto it = Rec::fields().colours.cbegin(); it != Rec::fields().colours.cend(); ++it) {
            const MyLyricColor c = record.*(it.value());
            out.insert(it.key(), c ? QVariant(QColor::fromRgba(*c)) : QVariant::fromValue(nullptr));
        }
    });
    return out;
}

void LyricStylePageCtrl::number(const QString &field, const QVariant &value)
{
    // Converted once, outside the typed callback. Text that is not a number therefore acts on the
    // field exactly as null does.
    const std::optional<double> v = optNumber(value);
    edit(m_kind, [&](auto &record, const auto &fields) {
        const auto it = fields.numbers.constFind(field);
        // A key missing from this kind's table answers false, so edit() skips the write.
        if (it == fields.numbers.cend())
            return false;
        it.value()(record, v);
        return true;
    });
}

// Used in both directions, so bar and record agree: for paddingSize 0.25 is stored as 50, and 50
// is shown as 0.25.
double LyricStylePageCtrl::barScale(const QString &field)
{
    if (field == QLatin1String("paddingSize"))
        return 200;
    if (field == QLatin1String("barrageDyPx"))
        return 70;
    return 1;
}

void LyricStylePageCtrl::setFraction(const QString &field, double fraction)
{
    // Clamped before scaling, so 1.3 for barrageDyPx arrives at number() as 70, not 91. From there
    // the field's own setter has the last word.
    number(field, std::clamp(fraction, 0.0, 1.0) * barScale(field));
}

double LyricStylePageCtrl::fraction(const QString &field) const
{
    // A key the record lacks reads as 0, and a stored value beyond the scale shows as a full bar:
    // 260 for paddingSize gives 1.3, clamped to 1.
    return std::clamp(style().value(field).toDouble() / barScale(field), 0.0, 1.0);
}

void LyricStylePageCtrl::toggle(const QString &field)
{
    edit(m_kind, [&](auto &record, const auto &fields) {
        const auto it = fields.flags.constFind(field);
        if (it == fields.flags.cend())
            return false;
        // Flips the value just read from the store, not one supplied by the page, so two quick
        // calls cancel out.
        record.*(it.value()) = !(record.*(it.value()));
        return true;
    });
}

void LyricStylePageCtrl::setCode(const QString &field, int code)
{
    edit(m_kind, [&](auto &record, const auto &fields) {
        if (field == QLatin1String("textShadowStyle")) {
            if (!fields.hasShadow || (code != 1 && code != 10 && code != 20))
                return false;
            // hasShadow is a run-time value and cannot stop this line from being compiled for a
            // record without the member; the compile-time test does that.
            if constexpr (requires { record.textShadowStyle; })
                record.textShadowStyle = MyTextShadowStyle_e(code);
            return true;
        }
        const auto it = fields.aligns.constFind(field);
        // The range is checked before the cast, so a number outside 1 to 3 cannot become an enum
        // value in the record.
        if (it == fields.aligns.cend() || code < 1 || code > 3)
            return false;
        record.*(it.value()) = MyTextAlign_e(code);
        return true;
    });
}

void LyricStylePageCtrl::setColor(const QString &field, const QVariant &colour)
{
    // Null and unreadable colours both arrive as no colour and clear the field instead of being
    // refused; an unknown key is still refused below.
    const MyLyricColor c = optColor(colour);
    edit(m_kind, [&](auto &record, const auto &fields) {
        const auto it = fields.colours.constFind(field);
        if (it == fields.colours.cend())
            return false;
        record.*(it.value()) = c;
        return true;
    });
}
