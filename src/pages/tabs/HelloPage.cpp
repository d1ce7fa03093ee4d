/*
 * Supplies the welcome page's tabs as lists built in code and turns a tap on a row into a route, a
 * browser page or a sheet. QML gets display rows from entriesOf() and sends back a tab number and
 * a row index; tap() builds the list again, picks the entry and passes it to tapEntry(), which
 * calls one of the replaceable openers. Sheet actions return to QML through the sheetRequested
 * signal, and the sheet texts are fetched separately. The chosen tab lives in the singleton, so
 * the static functions and QML share it.
 */
#include "HelloPage.h"

#include "MyLogger.h"
#include "MyRoute.h"
#include "MyTask.h"

#include <QDesktopServices>
#include <QQmlEngine>

#ifndef TESSELO_HELP_URL
// A build may define this beforehand, as a string literal because it is pasted into
// QStringLiteral. It has to end in a slash: helpUrl() joins the parts without a separator, so
// "help/" and "index" give "help/index.html".
#define TESSELO_HELP_URL "https://tesselo.app/help/"
#endif

namespace {

const MyLogger &mylog()
{
    // Built on the first call, so the logger does not depend on the order in which static objects
    // of different source files are initialised.
    static const MyLogger logger(QStringLiteral("HelloPage"));
    return logger;
}

// The article of a help entry below the help site's address.
QString helpUrl(const QString &article) { return HelloPage::helpBaseUrl() + article + QStringLiteral(".html"); }

// These entries carry a url and neither an action nor a route, so a tap on them gets as far as the
// address check in tapKind(). The position in the list is the index that tap() receives.
QList<_MyTipObj_c> helpTips()
{
    QList<_MyTipObj_c> tips;
    tips.append({.title = QStringLiteral("使用帮助首页"),
                 .text = QStringLiteral("前往查看所有的使用帮助"),
                 .url = helpUrl(QStringLiteral("index"))});
    tips.append({.title = QStringLiteral("创建歌单"),
                 .text = QStringLiteral("如何创建一个歌单"),
                 .url = helpUrl(QStringLiteral("create-playlist"))});
    tips.append({.title = QStringLiteral("添加歌曲"),
                 .text = QStringLiteral("如何为歌单添加歌曲"),
                 .url = helpUrl(QStringLiteral("add-songs"))});
    tips.append({.title = QStringLiteral("本地歌词的扫描和上传"),
                 .text = QStringLiteral("上传本地歌词即可让多端共享使用"),
                 .url = helpUrl(QStringLiteral("local-lyrics"))});
    tips.append({.title = QStringLiteral("创建/自制歌词"),
                 .text = QStringLiteral("创建并制作一个歌词，以便歌词弹幕等功能使用"),
                 .url = helpUrl(QStringLiteral("make-lyrics"))});
    tips.append({.title = QStringLiteral("为歌曲绑定歌词"),
                 .text = QStringLiteral("如何为一首歌曲绑定歌词"),
                 .url = helpUrl(QStringLiteral("bind-lyric"))});
    tips.append({.title = QStringLiteral("本地歌曲的扫描、批量添加到歌单"),
                 .text = QStringLiteral("自定义本地歌曲的扫描位置和大小限制，以及批量添加到歌单"),
                 .url = helpUrl(QStringLiteral("local-songs"))});
    tips.append({.title = QStringLiteral("导入bili视频合集为歌曲"),
                 .text = QStringLiteral("一键导入视频合集的多首歌曲"),
                 .url = helpUrl(QStringLiteral("bili-collection"))});
    tips.append({.title = QStringLiteral("导入bili收藏夹"),
                 .text = QStringLiteral("一键导入bili收藏夹"),
                 .url = helpUrl(QStringLiteral("bili-favourites"))});
    // The second line is left empty here; toVariant() still passes the "text" key, and the tap
    // depends on the url alone.
    tips.append({.title = QStringLiteral("导入指定up的投稿和合集"),
                 .text = QString(),
                 .url = helpUrl(QStringLiteral("bili-uploader"))});
    tips.append({.title = QStringLiteral("添加Webdav歌曲"),
                 .text = QStringLiteral("点击查看webdav相关使用帮助"),
                 .url = helpUrl(QStringLiteral("webdav"))});
    return tips;
}

// Mixes entries that open a route, entries that open a sheet and entries that are plain
// information. For a GuideSheet entry the `sheet` string must equal a key of guides() character
// for character, spaces included, since it is what the text is looked up by.
QList<_MyTipObj_c> recommendTips()
{
    QList<_MyTipObj_c> tips;
    tips.append({.title = QStringLiteral("多系统平台支持"),
                 .text = QStringLiteral("• 点击前往下载\n• [多端同步/多系统支持/自适应横竖屏]\n• Tesselo允许多端同时登录，且已支持 [手机/平板/车机/电视:安卓]、[电脑:windows]\n• 您在多个设备上登录相同账号，即可自动同步 歌单、歌词、webdav连接、音乐云盘 等。"),
                 .route = QStringLiteral("/serverManage/app/download")});
    // Needs no sheet name: the text of this sheet comes from lagSheetDescription() and
    // lagSheetRows(), not from guides().
    tips.append({.title = QStringLiteral("减少卡顿三板斧"),
                 .text = QStringLiteral("如果您使用时觉得卡顿，请点击查看降低卡顿感的方法"),
                 .action = HelloAction_e::LagSheet});
    tips.append({.title = QStringLiteral("车机/电视 使用指南"),
                 .text = QStringLiteral("点击查看详细说明"),
                 .action = HelloAction_e::GuideSheet,
                 .sheet = QStringLiteral("车机/电视 使用指南")});
    tips.append({.title = QStringLiteral("Webdav 使用指南"),
                 .text = QStringLiteral("点击查看详细说明"),
                 .action = HelloAction_e::GuideSheet,
                 .sheet = QStringLiteral("Webdav 使用指南")});
    tips.append({.title = QStringLiteral("音乐云盘 使用指南"),
                 .text = QStringLiteral("点击查看详细说明"),
                 .action = HelloAction_e::GuideSheet,
                 .sheet = QStringLiteral("音乐云盘 使用指南")});
    tips.append({.title = QStringLiteral("多端同步与跨设备播放音乐"),
                 .text = QStringLiteral("点击查看详细说明"),
                 .action = HelloAction_e::GuideSheet,
                 .sheet = QStringLiteral("多端同步与跨设备播放音乐")});
    tips.append({.title = QStringLiteral("视频MV / [Anime4K]实时画质提升"),
                 .text = QStringLiteral("设置-音视频播放；当源文件为视频时，播放视频画面而不是只有音乐"),
                 .route = QStringLiteral("/setting/musicplay")});
    tips.append({.title = QStringLiteral("沉浸模式"),
                 .text = QStringLiteral("• 主页-侧滑；开启后播放页面不操作一段时间后自动隐藏一些按钮。\n• 如果您只希望隐藏而不进入全屏，请在播放页面长按右上角的 沉浸模式 按钮，然后点击 [仅隐藏]"),
                 .route = QStringLiteral("/setting/ui")});
    tips.append({.title = QStringLiteral("上传本地歌词"),
                 .text = QStringLiteral("歌词-本地歌词-右上角三个点-上传到云；上传后可在多端同步使用"),
                 .route = QStringLiteral("/lyrics")});
    tips.append({.title = QStringLiteral("歌词制作"),
                 .text = QStringLiteral("歌词-我的歌词-创建歌词"),
                 .route = QStringLiteral("/lyrics")});
    tips.append({.title = QStringLiteral("主题风格：拟物/扁平/微光/透镜"),
                 .text = QStringLiteral("设置-主题；可跟随系统、跟随时间自动切换"),
                 .route = QStringLiteral("/setting/theme")});
    // With no action, route or url the row shows no arrow and tapKind() answers Nothing.
    tips.append({.title = QStringLiteral("音调调节"),
                 .text = QStringLiteral("播放页面-更多；男女声色转变/绿巨人、小黄人音效")});
    tips.append({.title = QStringLiteral("播放页面触摸锁定"),
                 .text = QStringLiteral("• 播放页面-长按右上角沉浸模式按钮-触摸锁定；\n• 开启后，播放页面除了顶栏之外的区域都无法触摸。")});
    tips.append({.title = QStringLiteral("随机播放模式选择"),
                 .text = QStringLiteral("设置-音视频播放；可选 真随机/伪随机 播放方式"),
                 .route = QStringLiteral("/setting/musicplay")});
    tips.append({.title = QStringLiteral("方形歌曲图"),
                 .text = QStringLiteral("设置-界面"),
                 .route = QStringLiteral("/setting/ui")});
    tips.append({.title = QStringLiteral("网格布局"),
                 .text = QStringLiteral("设置-界面；开启后将会把一些列表替换为网格布局展示，这在横屏、大屏设备体验更佳"),
                 .route = QStringLiteral("/setting/ui")});
    tips.append({.title = QStringLiteral("播放页面功能"),
                 .text = QStringLiteral("设置-界面；"),
                 .route = QStringLiteral("/setting/ui")});
    tips.append({.title = QStringLiteral("自定义App启动位置"),
                 .text = QStringLiteral("设置-界面；"),
                 .route = QStringLiteral("/setting/ui")});
    tips.append({.title = QStringLiteral("屏幕缩放与边距调整"),
                 .text = QStringLiteral("设置-界面-屏幕缩放与边距调整；"),
                 .route = QStringLiteral("/setting/ui/windowPadding")});
    tips.append({.title = QStringLiteral("播放页面背景样式"),
                 .text = QStringLiteral("设置-主题-播放页面背景样式；\n• 渐变色/模糊渐变\n• 天气背景：拥有晴天、雨天、飘雪等天气背景。"),
                 .route = QStringLiteral("/setting/theme")});
    tips.append({.title = QStringLiteral("自定义背景图"),
                 .text = QStringLiteral("设置-主题-自定义背景图；\n可自定义白昼、夜间模式下不同背景图、播放页面背景图。"),
                 .route = QStringLiteral("/setting/theme")});
    tips.append({.title = QStringLiteral("自定义主题配置"),
                 .text = QStringLiteral("设置-主题-自定义主题；\n通过 JSON 个性化配置主题的各种细节"),
                 .route = QStringLiteral("/setting/theme")});
    tips.append({.title = QStringLiteral("本地歌曲摘要计算"),
                 .text = QStringLiteral("扫描本地歌曲弹窗-摘要计算；\n启用后可提高速度、节省流量、并在多端有相同本地歌曲文件时支持跨端播放，但会大幅增加扫描时间")});
    tips.append({.title = QStringLiteral("视频逐帧播放"),
                 .text = QStringLiteral("当播放视频时，开启[显示更多操作]即可进行逐帧播放")});
    tips.append({.title = QStringLiteral("自动更新本地歌曲列表"),
                 .text = QStringLiteral("设置-音视频播放；在启动app时将自动增量扫描本地歌曲"),
                 .route = QStringLiteral("/setting/musicplay")});
    // Has both a route and an action. tapKind() tests the action first, so a tap requests the
    // sheet and does not go to the settings page.
    tips.append({.title = QStringLiteral("音频焦点"),
                 .text = QStringLiteral("点击查看详细说明；\n不被其他应用打断播放、不打断其他应用、播放时压低其他应用的声音 等"),
                 .route = QStringLiteral("/setting/musicplay"),
                 .action = HelloAction_e::GuideSheet,
                 .sheet = QStringLiteral("音频焦点")});
    return tips;
}

// Of these four entries the third alone has a route, so it is the one row with an arrow on this
// tab.
QList<_MyTipObj_c> newFutureTips()
{
    QList<_MyTipObj_c> tips;
    tips.append({.title = QStringLiteral("歌曲下载"),
                 .text = QStringLiteral("支持下载音乐云盘、webdav歌曲")});
    tips.append({.title = QStringLiteral("歌词解析能力增强"),
                 .text = QStringLiteral("支持后置时间类型")});
    tips.append({.title = QStringLiteral("悬浮歌词功能增加"),
                 .text = QStringLiteral("• 桌面歌词、状态栏歌词增加 暂停播放时隐藏 \n• 桌面歌词增加 显示歌曲名和歌手、位置选择"),
                 .route = QStringLiteral("/setting/lyric")});
    tips.append({.title = QStringLiteral("增加音乐格式支持"),
                 .text = QStringLiteral(".aa3,.ac3,.aiff,.aif,.aifc,.afc,.alac,.diff,.oma,.opus,.3gp")});
    return tips;
}

// The guide sheets, each under its level-two headings.
const QHash<QString, QString> &guides()
{
    // Built once and then shared by reference. The texts are raw strings, which keeps the
    // Markdown's line breaks as typed; such a string ends at the first closing bracket directly
    // followed by a double quote, so a guide containing that pair would need a custom delimiter.
    // Renaming a key means renaming the `sheet` of its entry in recommendTips() too.
    static const QHash<QString, QString> texts{
        {QStringLiteral("车机/电视 使用指南"), QStringLiteral(R"(## 扫描外部存储卡
- 移动硬盘、U 盘或存储卡插入后，系统通常把它挂载在 `/media/用户名/` 或 `/run/media/用户名/` 下。
- 在 本地歌曲-扫描歌曲 中添加该挂载目录即可扫描其中的歌曲；拔出后这些歌曲会暂时无法播放，重新插入即可恢复。

## 降低卡顿
- 在 设置-界面-动画效果 中选择较低的动画效果，并关闭歌曲图旋转、歌曲图波浪。
- 在 设置-主题-播放页面背景样式 中选择 [无]。
- 没有独立显卡的设备上，窗口越大、内容越多，绘制越吃力，可适当缩小窗口。

## 网格布局
- 在 设置-界面 中开启网格布局后，歌单、歌曲等列表会以网格展示，适合横屏、大屏设备。

## 无网络建议配置
- 在 设置-界面 中开启离线启动，启动时不再等待网络。
- 只使用本地歌曲时，无需登录账号，所有本地功能都可以正常使用。

## 开机自启动和自动播放
- 在桌面环境的「开机启动 / 自动启动应用」设置中添加 Tesselo，即可在登录后自动启动。
- 在 设置-音视频播放 中开启启动时自动播放，启动后会继续播放上次的歌曲。

## 便捷操作
- 主页：`/` 打开搜索，`Esc` 打开或关闭侧边栏，`F12` 切换日间/夜间主题，`Ctrl + Enter` 打开播放页面。
- 键盘上的媒体键（播放/暂停、上一曲、下一曲）在任何窗口中都可以使用。

## 电视遥控器
- 遥控器的方向键、确定键和返回键会被系统当作键盘按键：返回键可以关闭当前页面，播放全屏视频时方向键可以快进、快退和切换歌曲。

## 播放无声音
- 检查系统的音量和输出设备是否正确，以及 Tesselo 在系统音量设置中没有被静音。
- 在 设置-音视频播放 中检查输出设备；外接音箱、HDMI 输出有时需要在系统声音设置中手动选择。

## 屏幕缩放、边距调整
- 在 设置-界面-屏幕缩放与边距调整 中可以调整整体缩放和四周边距，适合电视或显示器边缘被裁切的情况。
)")},
        {QStringLiteral("Webdav 使用指南"), QStringLiteral(R"(## 添加 webdav支持
- 在 设置-插件 中安装 [webdav支持]；安装完成后，在 功能主页 点击 webdav 入口，添加服务器地址、用户名和密码即可浏览和播放其中的歌曲。
- 地址需要以 `http://` 或 `https://` 开头，例如 `https://example.com/dav/`。

## 无法播放
- 确认服务器地址、用户名和密码正确，并且当前网络可以访问该服务器。
- 部分服务器限制了同时连接数或下载速度，可以稍后再试，或先把歌曲缓存到本地。

## 自签名证书
- 使用自签名证书的 https 服务器需要先让系统信任该证书：把证书放入 `/usr/local/share/ca-certificates/` 后运行 `sudo update-ca-certificates`。
)")},
        {QStringLiteral("音乐云盘 使用指南"), QStringLiteral(R"(## 添加 音乐云盘支持
- 您需要在 设置-插件 中安装 [音乐云盘支持]；安装完成后，在 功能主页 即可看到快捷入口。
)")},
        {QStringLiteral("多端同步与跨设备播放音乐"), QStringLiteral(R"(## 多端同步
- 在多台设备上登录同一个账号后，歌单、歌词、webdav 连接、音乐云盘等内容会自动同步。

## 跨设备播放音乐
- 云端歌单中的 B 站歌曲、链接歌曲、webdav 歌曲和音乐云盘歌曲在每台设备上都可以直接播放。
- 本地歌曲开启摘要计算后，只要另一台设备上有相同的歌曲文件，也可以直接播放。
)")},
        {QStringLiteral("音频焦点"), QStringLiteral(R"(## 音频焦点
- 多个应用同时发出声音时，由系统的声音服务（PulseAudio 或 PipeWire）混合播放；Tesselo 会作为独立的播放流出现在系统的音量设置中。

## 不被其他应用打断播放
- 其他应用开始播放时，Tesselo 会继续播放，不会被自动暂停。

## 不打断其他应用播放
- Tesselo 开始播放时不会暂停其他应用；如需单独调节音量，可在系统的音量设置中分别调节每个应用。
)")},
    };
    return texts;
}

} // namespace

// The route, url and action stay on the C++ side; QML learns just whether there is something to
// tap, and names the entry by its index afterwards.
QVariantMap _MyTipObj_c::toVariant() const
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("text"), text}, {QStringLiteral("arrow"), hasArrow()}};
}

HelloPage *HelloPage::instance()
{
    // Created on first use without a parent, so its lifetime is tied to no QML engine and the
    // chosen tab is kept when the page closes.
    static HelloPage *const s = new HelloPage();
    return s;
}

HelloPage *HelloPage::create(QQmlEngine *, QJSEngine *)
{
    // An engine takes ownership of what a singleton's create() returns unless told otherwise.
    // Without this line it would delete the object on shutdown and leave instance() with a
    // dangling pointer.
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

// Setting the tab that is already chosen emits nothing, which also stops a two-way binding from
// looping. The member is assigned before the signal, so a handler that reads showType sees the new
// tab.
void HelloPage::setShowType(HelloPageShowType_e type)
{
    HelloPage *s = instance();
    if (s->m_showType == type)
        return;
    s->m_showType = type;
    emit s->showTypeChanged();
}

void HelloPage::setShowTypeInt(int type)
{
    // QML can write any integer, and casting an unknown one would store a tab that has no entries.
    // A value such as 3 or -1 is dropped and the current tab stays. The test relies on Help being
    // the first enumerator and NewFuture the last; a tab added after NewFuture would need this
    // bound moved, as well as those in entriesOf() and tap().
    if (type >= int(HelloPageShowType_e::Help) && type <= int(HelloPageShowType_e::NewFuture))
        setShowType(HelloPageShowType_e(type));
}

QString HelloPage::helpBaseUrl() { return QStringLiteral(TESSELO_HELP_URL); }

// The list is built afresh on each call, in a fixed order. That order is what lets an index taken
// from entriesOf() still mean the same entry in tap().
QList<_MyTipObj_c> HelloPage::entries(HelloPageShowType_e tab)
{
    switch (tab) {
    case HelloPageShowType_e::Help: return helpTips();
    case HelloPageShowType_e::Recommend: return recommendTips();
    case HelloPageShowType_e::NewFuture: return newFutureTips();
    }
    // Reached only by a value cast from outside the enumeration. Leaving out a default label lets
    // the compiler warn when a new tab is not handled above.
    return {};
}

// Decides without side effects, so the outcome of a tap can be known without opening anything. The
// order of the tests is the priority between an action, a route and an address.
HelloPage::Tap_e HelloPage::tapKind(const _MyTipObj_c &entry)
{
    if (entry.action != HelloAction_e::None)
        return Tap_e::RunAction;
    if (entry.route)
        return Tap_e::OpenRoute;
    // Strict parsing refuses malformed addresses that the tolerant default would repair. The
    // scheme is tested as well because a relative reference like "index.html" is a valid QUrl but
    // gives a browser nothing to open.
    if (entry.url && QUrl(*entry.url, QUrl::StrictMode).isValid() && !QUrl(*entry.url).scheme().isEmpty())
        return Tap_e::OpenUrl;
    return Tap_e::Nothing;
}

// The optionals can be dereferenced below because tapKind() answers OpenRoute or OpenUrl only when
// the matching one is set. The result names the kind of tap, not its success: when the opener
// refuses an address, a warning is logged and OpenUrl is still returned.
HelloPage::Tap_e HelloPage::tapEntry(const _MyTipObj_c &entry)
{
    const Tap_e kind = tapKind(entry);
    switch (kind) {
    case Tap_e::RunAction: openers().runAction(entry.action, entry.sheet); break;
    case Tap_e::OpenRoute: openers().openRoute(*entry.route); break;
    case Tap_e::OpenUrl:
        if (!openers().openUrl(QUrl(*entry.url)))
            mylog().warning(MyLogItem(QStringLiteral("open help"), QStringList{QStringLiteral("no browser took"), *entry.url}));
        break;
    case Tap_e::Nothing: break;
    }
    return kind;
}

HelloPage::Openers &HelloPage::openers()
{
    // One set for the whole process, handed out by mutable reference, so a replaced function stays
    // in force until it is put back. A replacement must not be empty, as calling an empty
    // std::function throws. The default runAction only emits a signal, with the enum as an int to
    // match the signal's parameter; the sheet appears when a page is connected to it.
    static Openers o{
        .openRoute = [](const QString &route) { myDetach(MyRoute_c::toNamed(route), QStringLiteral("open ") + route, mylog()); },
        .openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); },
        .runAction = [](HelloAction_e action, const QString &sheet) { emit instance()->sheetRequested(int(action), sheet); },
    };
    return o;
}

// An unknown name gives an empty string, because QHash::value() falls back to a
// default-constructed value and adds nothing to the table.
QString HelloPage::guideMarkdown(const QString &sheet) { return guides().value(sheet); }

QString HelloPage::lagSheetDescription()
{
    return QStringLiteral("• 动画、模糊渐变 等对性能消耗大，您可以按照以下提示来调整设置，减少卡顿。\n"
                          "• 当然如果您的设备性能较好，使用流畅的情况下启用这些能获得更丝滑的体验~\n");
}

QVariantList HelloPage::lagSheetRows()
{
    // Keeps the two key names in one place, so the rows cannot differ in the keys QML reads.
    const auto row = [](const QString &title, const QString &text) {
        return QVariantMap{{QStringLiteral("title"), title}, {QStringLiteral("text"), text}};
    };
    return {
        row(QStringLiteral("移除播放页面背景样式"),
            QStringLiteral("• 播放页面背景样式性能消耗很大！\n• 您可以在 设置-主题-播放页面背景样式 中调整为 [无] 可减少卡顿。\n")),
        row(QStringLiteral("减少动画"),
            QStringLiteral("• 默认下开启了很多动画，在性能好的设备上可以有丝滑的体验，但对于性能差的设备这是灾难性的。\n"
                           "• 您可以在 设置-界面-动画效果 中选择较低的动画效果，并尝试关闭歌曲图旋转、歌曲图波浪等。\n")),
        row(QStringLiteral("减少显示的内容"),
            QStringLiteral("• 在 设置-界面 中，可关闭[显示歌曲列表项的歌曲图]，这可以减少卡顿。\n"
                           "• 设置-界面-播放页面功能，默认包含了所有功能页面，您可以依据您的需求，选择合适的功能页面可减少卡顿。\n")),
    };
}

// An unknown tab number gives an empty list. The range is tested before the cast so that entries()
// receives a real enumerator.
QVariantList HelloPage::entriesOf(int tab) const
{
    QVariantList out;
    if (tab < int(HelloPageShowType_e::Help) || tab > int(HelloPageShowType_e::NewFuture))
        return out;
    for (const _MyTipObj_c &entry : entries(HelloPageShowType_e(tab)))
        out.append(entry.toVariant());
    return out;
}

// Tab and index come from QML and are both checked before use; a bad one answers Nothing and opens
// nothing. For example, tap(2, 2) picks the third NewFuture entry, whose route makes the result 2
// (OpenRoute), while tap(2, 4) is past the end of the four entries and gives 0.
int HelloPage::tap(int tab, int index) const
{
    if (tab < int(HelloPageShowType_e::Help) || tab > int(HelloPageShowType_e::NewFuture))
        return int(Tap_e::Nothing);
    const QList<_MyTipObj_c> list = entries(HelloPageShowType_e(tab));
    if (index < 0 || index >= list.size())
        return int(Tap_e::Nothing);
    return int(tapEntry(list.at(index)));
}
