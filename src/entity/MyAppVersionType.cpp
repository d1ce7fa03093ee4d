/*
 * Turns a build's branch text into an enum value, and a system text together with such a value
 * into the Chinese title and description of the build. The result of the first lookup can be
 * handed straight to the second. Both are plain, case-sensitive comparisons without state; unknown
 * input ends in Undefined or in empty words, not in an error.
 */
#include "MyAppVersionType.h"

MyAppBranchType_e MyAppVersionType_c::branchOf(const QString &branch)
{
    if (branch == QLatin1String("Main"))
        return MyAppBranchType_e::BMain;
    if (branch == QLatin1String("QRB7"))
        return MyAppBranchType_e::BQRB7;
    if (branch == QLatin1String("QRVERDICT"))
        return MyAppBranchType_e::BQRVERDICT;
    return MyAppBranchType_e::Undefined;
}

QString MyAppVersionType_c::getShowName(const QString &type, MyAppBranchType_e branch, MyObj_c<QString> &depict)
{
    QString system;
    QString edition;
    if (type == QLatin1String("android")) {
        system = QStringLiteral("安卓");
        if (branch == MyAppBranchType_e::BMain) {
            edition = QStringLiteral("完整版");
            depict.value = QStringLiteral("• 系统要求：Android 5.0 及以上; \n• 完整的播放能力和功能支持。");
        } else if (branch == MyAppBranchType_e::BQRB7) {
            edition = QStringLiteral("泛支持版");
            depict.value = QStringLiteral("• 系统要求：Android 4.1 及以上;\n• 当完整版闪退时可尝试该版本。\n"
                                          "• 支持安卓4.x，移除了播放组件Libmpv，因此缺失了部分播放能力。");
        } else {
            // Clears whatever text the caller's object held before. BQRVERDICT and Undefined both
            // come here and leave the edition word empty.
            depict.value = QString();
        }
    } else if (type == QLatin1String("windows")) {
        system = QStringLiteral("Windows");
        if (branch == MyAppBranchType_e::BMain) {
            edition = QStringLiteral("完整版");
            depict.value = QStringLiteral("• 系统要求：64位 windows 10 及以上");
        } else {
            // On Windows BQRB7 lands here too, so its title is just "Windows ".
            depict.value = QString();
        }
    } else if (type == QLatin1String("ios")) {
        system = QStringLiteral("苹果");
    } else if (type == QLatin1String("linux")) {
        system = QStringLiteral("Linux");
    } else if (type == QLatin1String("macos")) {
        system = QStringLiteral("Mac");
    }
    return system + u' ' + edition;
}
