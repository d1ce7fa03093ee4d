#pragma once

#include <QHash>
#include <QLocale>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// The interface texts kept in the translation table: key, zh_CN text, en_US text (nullptr: the
// key has no English text). zh_CN holds every key; en_US a subset. "\n" is a line break.
// clang-format off
#define MY_VIEW_STR_TABLE(X) \
    X(main_title, u"Tesselo", u"TesseloMusic") \
    X(tabs_home, u"主页", u"Home") \
    X(tabs_user, u"我的", u"User") \
    X(songInfo_name_default, u"音乐", u"song") \
    X(songInfo_artist_default, u"群星", u"artist") \
    X(userName_default, u"游客", u"Tourist") \
    X(playlist_btn_text, u"歌单", u"list") \
    X(song_btn_text, u"本地", u"song") \
    X(lyric_btn_text, u"歌词", u"lyric") \
    X(sex_boy, u"男", u"boy") \
    X(sex_girl, u"女", u"girl") \
    X(userStar, u"关注", nullptr) \
    X(userFans, u"粉丝", nullptr) \
    X(sign_userName, u"用户名", u"userName") \
    X(sign_passwd, u"密码", u"password") \
    X(sign_confirmPasswd, u"重复一次密码", u"confirm password") \
    X(signIn, u"登录", u"signIn") \
    X(signUp, u"注册", u"signUp") \
    X(signOut, u"退出登录", nullptr) \
    X(access_public, u"公开", nullptr) \
    X(access_protected, u"保护", nullptr) \
    X(access_private, u"私密", nullptr) \
    X(copyright_original, u"原创", nullptr) \
    X(copyright_reprint, u"转载", nullptr) \
    X(btn_add, u"添加", nullptr) \
    X(btn_edit, u"修改", nullptr) \
    X(btn_cancle, u"取消", nullptr) \
    X(btn_dialog_defaultConfirm, u"确定", nullptr) \
    X(btn_dialog_defalutCancle, u"取消", nullptr) \
    X(btn_setClocking, u"定时", nullptr) \
    X(btn_msgClear, u"清空", nullptr) \
    X(btn_image_change, u"更换", nullptr) \
    X(btn_lyricBarrage, u"歌词弹幕", nullptr) \
    X(btn_updatePopup_after, u"稍后再说", nullptr) \
    X(btn_updatePopup_ignore, u"忽略本次", nullptr) \
    X(btn_updatePopup_update, u"更新", nullptr) \
    X(btn_updateMsg_watch, u"查看", nullptr) \
    X(btn_checkUpdate, u"检查更新", nullptr) \
    X(btn_contactMe, u"联系开发者", nullptr) \
    X(btn_user_openEdit, u"修改信息", nullptr) \
    X(btn_reflush_load_localSongs, u"重新扫描", nullptr) \
    X(btn_addSong_selectLocalFile, u"选择文件", nullptr) \
    X(alert_signOut, u"确定退出账号?", nullptr) \
    X(alert_list_editCancle, u"确定放弃修改?", nullptr) \
    X(alert_songs_remove, u"确认删除以下歌曲?", nullptr) \
    X(alert_llists_remove, u"确认删除以下歌单?", nullptr) \
    X(alert_lyrics_remove, u"确认删除以下歌词?", nullptr) \
    X(alert_MyList_remove, u"确认删除?", nullptr) \
    X(alert_gotoBiliVideo, u"是否跳转到该B站视频?", nullptr) \
    X(labelText_setClocking, u"定时停止播放", nullptr) \
    X(labelText_access_passwd, u"访问密码", nullptr) \
    X(labelText_playlist_name, u"歌单名称", nullptr) \
    X(labelText_playlist_depict, u"描述", nullptr) \
    X(labelText_song_name, u"歌曲名称", nullptr) \
    X(labelText_song_artist, u"艺术家", nullptr) \
    X(labelText_song_bvid, u"BV号", nullptr) \
    X(labelText_song_url, u"音乐链接", nullptr) \
    X(labelText_song_local, u"本地文件", nullptr) \
    X(labelText_search, u"搜索", nullptr) \
    X(labelText_update, u"新版本", nullptr) \
    X(labelText_notice, u"新公告", nullptr) \
    X(labelText_lyric_name, u"歌词名称", nullptr) \
    X(labelText_lyric_depict, u"歌词描述", nullptr) \
    X(labelText_copyright, u"版权", nullptr) \
    X(labelText_copyright_original, u"这个歌词是我制作的！", nullptr) \
    X(labelText_copyright_reprint, u"这个歌词是别人制作的，且允许我转载", nullptr) \
    X(labelText_editLyricTime, u"修改时间", nullptr) \
    X(labelText_editLyricTime_ms, u"修改毫秒", nullptr) \
    X(labelText_editLyric_add, u"添加歌词", nullptr) \
    X(labelText_selectLyric, u"选择歌词", nullptr) \
    X(labelText_selectLyric_my, u"我的", nullptr) \
    X(labelText_selectLyric_search, u"搜索", nullptr) \
    X(name_localSongs, u"本地歌曲", nullptr) \
    X(tip_loading_localSongs, u"正在扫描本地歌曲...", nullptr) \
    X(tip_loadSucc_localSongs, u"扫描完成", nullptr) \
    X(tip_loadError_localSongs, u"扫描失败", nullptr) \
    X(log_load_local_songs_faild, u"扫描本地歌曲失败", nullptr) \
    X(hintText_selectLyric_search, u"搜索歌词", nullptr) \
    X(tag_bili, u"bili", nullptr) \
    X(tag_link, u"链接", nullptr) \
    X(tag_local, u"本地", nullptr) \
    X(tag_update_important, u"重要", nullptr) \
    X(tip_song_url_audio, u"音乐来源", nullptr) \
    X(tip_clickToSignIn, u"点击登录账号", nullptr) \
    X(tip_network_UnknownErr, u"未知错误", nullptr) \
    X(tip_sign_userNameError, u"用户名格式错误", nullptr) \
    X(tip_sign_passwdError, u"密码格式错误", nullptr) \
    X(tip_sign_passwdConfirmError, u"两次输入的密码不一致", nullptr) \
    X(tip_signIn_succ, u"已登录", nullptr) \
    X(tip_signUp_succ, u"注册成功", nullptr) \
    X(tip_signOut, u"已退出登录", nullptr) \
    X(tip_noLyric, u"暂无歌词", nullptr) \
    X(tip_noSelectPlaylist, u"请选择歌单", nullptr) \
    X(tip_noCheckMyListItem, u"请选中要删除的内容", nullptr) \
    X(tip_noCheckPlaylist, u"请选中要删除的歌单", nullptr) \
    X(tip_noCheckSong, u"请选中要删除的歌曲", nullptr) \
    X(tip_noCheckLyric, u"请选中要删除的歌词", nullptr) \
    X(tip_access_public, u"所有人都可以访问", nullptr) \
    X(tip_access_protected, u"他人访问时需要验证密码", nullptr) \
    X(tip_access_private, u"只有自己可以访问", nullptr) \
    X(tip_access, u"访问权限", nullptr) \
    X(tip_song_src_bvid, u"将B站视频作为歌曲加入歌单", nullptr) \
    X(tip_song_src_link, u"填入音乐文件的下载链接", nullptr) \
    X(tip_song_src_local, u"使用本地音乐文件", nullptr) \
    X(tip_msg_num, u"条消息", nullptr) \
    X(tip_setClocking_start, u"后停止播放", nullptr) \
    X(tip_setClocking_stop, u"后停止播放", nullptr) \
    X(tip_setClocking_exist, u"已有定时器", nullptr) \
    X(tip_setClocking_doStop, u"倒计时结束，停止播放", nullptr) \
    X(tip_setClocking_length0, u"请选择定时时长", nullptr) \
    X(tip_openBarrage_succ, u"悬浮窗权限获取成功", nullptr) \
    X(tip_openBarrage_failed, u"悬浮窗权限获取失败", nullptr) \
    X(tip_update_alreadyLast, u"当前版本已经是最新的辣", nullptr) \
    X(tip_update_msgTitle, u"发现新版本", nullptr) \
    X(tip_update_msgContent, u"可以升级", nullptr) \
    X(tip_update_necessary, u"新版本包含重要更新，必须更新才能继续使用哦", nullptr) \
    X(tip_update_toWebFaild, u"跳转浏览器失败", nullptr) \
    X(tip_notice_msgTitle, u"发现新通知", nullptr) \
    X(tip_lists_empty, u"空空如也~", nullptr) \
    X(tip_songs_empty, u"空空如也~", nullptr) \
    X(tip_lyrics_empty, u"空空如也~", nullptr) \
    X(tip_user_needLogin, u"请先登录账号", nullptr) \
    X(tip_barrage_overlayContent, u"歌词弹幕", nullptr) \
    X(tip_editLyric_timeMS_err, u"输入值有误", nullptr) \
    X(tip_editLyric_add, u"请填入歌词\n支持多行歌词、自动识别时间前缀", nullptr) \
    X(tip_selectLyric_noSelectLyric, u"请选择歌词", nullptr) \
    X(tip_addSongs_bvErr, u"请输入正确的bv号", nullptr)
// clang-format on

// A locale as the lookup sees it: a language code and an optional country code, e.g. "en" "GB".
struct MyViewLocale_c {
    QString language;
    QString country;

    // Parses "en_GB", "en-GB", "zh" or a QLocale's name; deprecated codes are replaced ("iw" by "he").
    static MyViewLocale_c fromName(const QString &name);
    static MyViewLocale_c fromQLocale(const QLocale &locale);
    QString name() const;   // "en_GB", or "en" without a country
    bool operator==(const MyViewLocale_c &) const = default;
};

// The translation table and its lookup. One instance serves C++ and QML (singleton "MyViewStr");
// QML binds to `texts` (every key in the current language), so a locale change redraws the views.
class MyViewStr_c : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString locale READ localeName NOTIFY localeChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY localeChanged)
    Q_PROPERTY(QVariantMap controlLabels READ controlLabels NOTIFY localeChanged)

public:
    static MyViewStr_c *instance();

    // Locale name → key → text: "zh_CN" (every key) and "en_US".
    static const QHash<QString, QHash<QString, QString>> &keys();
    // The keys in table order.
    static const QStringList &keyList();

    // The lookup: the exact language_COUNTRY map, then any map of the same language, then zh_CN,
    // then the key itself. Without a locale the key itself is the text.
    static QString lookup(const QString &key, const std::optional<MyViewLocale_c> &locale);

    // The current locale (the device's, set at start-up); nothing until set.
    const std::optional<MyViewLocale_c> &currentLocale() const { return m_locale; }
    void setLocale(std::optional<MyViewLocale_c> locale);
    QString localeName() const { return m_locale ? m_locale->name() : QString(); }

    // The key's text in the current locale.
    Q_INVOKABLE QString text(const QString &key) const { return lookup(key, m_locale); }
    QVariantMap texts() const;
    // Labels of the standard text and time controls in the current language; empty where the
    // toolkit's own labels apply.
    QVariantMap controlLabels() const;

signals:
    void localeChanged();

private:
    explicit MyViewStr_c(QObject *parent = nullptr) : QObject(parent) {}
    std::optional<MyViewLocale_c> m_locale;
};

// One static accessor per key, named as the key, giving its text in the current locale.
struct MyViewStr_e {
#define MY_VIEW_STR_DECLARE(key, zh, en) static QString key();
    MY_VIEW_STR_TABLE(MY_VIEW_STR_DECLARE)
#undef MY_VIEW_STR_DECLARE
};

// Chinese labels of the standard text-selection toolbar and timer picker. A locale whose language
// is "zh" uses them; every label not listed keeps the toolkit's default.
struct ChineseCupertinoLocalizations {
    static bool isSupported(const MyViewLocale_c &locale) { return locale.language == QLatin1String("zh"); }
    static QString copyButtonLabel() { return QStringLiteral("复制"); }
    static QString pasteButtonLabel() { return QStringLiteral("粘贴"); }
    static QString selectAllButtonLabel() { return QStringLiteral("全选"); }
    static QString timerPickerHourLabel(int) { return QStringLiteral("时"); }
    static QStringList timerPickerHourLabels() { return {QStringLiteral("时"), QStringLiteral("时")}; }
    static QString timerPickerMinuteLabel(int) { return QStringLiteral("分"); }
    static QStringList timerPickerMinuteLabels() { return {QStringLiteral("分")}; }
    static QString timerPickerSecondLabel(int) { return QStringLiteral("秒"); }
    static QStringList timerPickerSecondLabels() { return {QStringLiteral("秒")}; }
    static QString timerPickerSecond(int second) { return QString::number(second); }
};
