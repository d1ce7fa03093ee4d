/*
 * Turns the text form of picture references into provider addresses and answers questions about
 * them for QML. Each call parses the text anew and keeps no state here; whether a reference can
 * load is decided by its plan, and the pictures themselves stay with MyImageLoader.
 */
#include "MyImageKit.h"

#include "MyImageLoader.h"
#include "MyImagePlan.h"
#include "MyImageProvider.h"
#include "MySvgProvider.h"

namespace {

MySrcImage_c parse(const QString &text) { return MySrcImage_c::fromMySrc(MySrc_c<MySrcInfo_c>::fromString(text)); }

MySrcType_e kindArg(int kind)
{
    // QML passes a plain int, so a number outside the enum becomes Undefined instead of an invalid
    // enum value.
    return kind >= int(MySrcType_e::Bili) && kind <= int(MySrcType_e::Undefined) ? MySrcType_e(kind) : MySrcType_e::Undefined;
}

} // namespace

QString MyImageKit::sourceText(int kind, const QString &value) const
{
    return MySrcImage_c(value, MySrcInfo_c{kindArg(kind)}).toString();
}

int MyImageKit::kindOf(const QString &srcText) const { return int(parse(srcText).info.type); }

bool MyImageKit::isEmpty(const QString &srcText) const { return parse(srcText).src.isEmpty(); }

bool MyImageKit::hasLoader(const QString &srcText, int autoKind) const
{
    return myImagePlan(parse(srcText), kindArg(autoKind)).route != MyImageRoute_e::None;
}

QString MyImageKit::providerUrl(const QString &srcText, int autoKind, const QColor &dim, bool circle, double radius,
                                double boxWidth, double boxHeight) const
{
    if (!hasLoader(srcText, autoKind))
        return {};
    // Whole pixels keep tiny layout changes from making new cache entries: widths 99.6 and 100.2
    // both give 100.
    const MyImageClip_c clip{circle, radius, QSizeF(qRound(boxWidth), qRound(boxHeight))};
    return QStringLiteral("image://") + MyImageProvider::name + u'/'
           + MyImageProvider::idFor(srcText, kindArg(autoKind), dim.alpha() == 0 ? QColor() : dim, clip);
}

QString MyImageKit::fallbackUrl() const { return QStringLiteral("qrc:/") + fallbackAsset; }

void MyImageKit::evict(const QString &srcText, int autoKind) const
{
    // Memory keys start with the plan's address, so this drops every size, dimming and clip of the
    // picture; its disk cache file stays.
    MyImageLoader::instance()->evict(myImagePlan(parse(srcText), kindArg(autoKind)).address);
}

QString MyImageKit::svgUrl(const QString &name, const QColor &tint) const
{
    return QStringLiteral("image://") + MySvgProvider::name + u'/'
           + MySvgProvider::idFor(QStringLiteral("svg/") + name + QStringLiteral(".svg"), tint);
}

QString MyImageKit::svgImageUrl(const QString &name, const QColor &dim) const
{
    // The invalid colour fills the tint's place; dim is the argument after it.
    return QStringLiteral("image://") + MySvgProvider::name + u'/'
           + MySvgProvider::idFor(QStringLiteral("svg/img/") + name + QStringLiteral(".svg"), QColor(),
                                  dim.alpha() == 0 ? QColor() : dim);
}
