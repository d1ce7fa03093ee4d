/*
 * Looks up the message for a result code in a hash and falls back to the service's own tip, then
 * to the general text. The same class serves as the filled global table and as an initially empty
 * table that addAll() fills.
 */
#include "MyErrTipStr_c.h"

MyErrTipStr_c::MyErrTipStr_c(Init init)
{
    if (!init.doInit)
        return;
    m_texts = {
        {-1, QStringLiteral("未知网络错误")},
        {403, QStringLiteral("请求被拒绝")},
        {404, QStringLiteral("请求不存在")},
        {500, QStringLiteral("服务错误")},
        {502, QStringLiteral("服务暂时不可用")},
        {503, QStringLiteral("服务正在维护中")},
        {4000, QStringLiteral("请登录账号")},
        {4001, QStringLiteral("权限不足")},
        {4003, QStringLiteral("请求被拒绝")},
        {4004, QStringLiteral("请求资源无法找到")},
        {4010, QStringLiteral("请求参数缺失")},
        {4011, QStringLiteral("请求参数错误")},
        {4012, QStringLiteral("已被删除")},
        {4013, QStringLiteral("请勿重复操作")},
        {4014, QStringLiteral("已被封禁")},
        {4015, QStringLiteral("违反限制条件")},
        {4016, QStringLiteral("访问太频繁")},
        {4017, QStringLiteral("访问次数太多")},
        {4018, QStringLiteral("验证失败")},
        {5000, QStringLiteral("服务器错误")},
        {6001, QStringLiteral("网络状态错误")},
        {7001, QStringLiteral("网络连接超时")},
        {7002, QStringLiteral("网络请求超时")},
        {7003, QStringLiteral("网络接收超时")},
        {7005, QStringLiteral("返回的数据过大")},
    };
}

const MyErrTipStr_c &MyErrTipStr_c::_instance()
{
    // Const, so addAll() cannot change the shared texts; the static is initialised once even when
    // threads race for it.
    static const MyErrTipStr_c global(Init{.doInit = true});
    return global;
}

std::optional<QString> MyErrTipStr_c::get(qint64 code) const
{
    const auto it = m_texts.constFind(code);
    if (it == m_texts.cend())
        return std::nullopt;
    return *it;
}

// With the built-in table, 404 and any tip gives the 404 text; 9999 with tip "x" gives "x"; 9999
// without a tip gives the text for -1.
std::optional<QString> MyErrTipStr_c::tryGet(qint64 code, const QString &tip) const
{
    if (auto text = get(code))
        return text;
    // An empty tip is returned as a value here, so it does not fall through to the general text.
    if (code == 1777 || code == 2777 || code == 4777 || code == 5777)
        return tip;
    if (!tip.isEmpty())
        return tip;
    // Still nothing when this table has no entry for -1, as in one built without doInit.
    return get(-1);
}

void MyErrTipStr_c::addAll(const QHash<qint64, QString> &texts)
{
    // A code already in the table gets the new text.
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        m_texts.insert(it.key(), it.value());
}
