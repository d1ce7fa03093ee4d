// User records: the public record's defaults, the two readers (a whole record, a merge into one),
// their type checks and the merge rules of passwd and icon; the private sign-in record with and
// without its token; neither reader logs the text it failed on (it holds e-mail, phone, token).
#include "EntityTestUtil.h"
#include "MyEntityJson.h"
#include "UserEntity.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

ordered_json obj(const char *text) { return ordered_json::parse(text); }

} // namespace

class TestUserEntity : public QObject {
    Q_OBJECT

private slots:
    void emptyMapGivesEveryDefault()
    {
        const UserDataEntity_c u = UserDataEntity_c::fromJson(ordered_json::object());
        QCOMPARE(u, UserDataEntity_c());
        QCOMPARE(u.uid, qint64(-1));
        QCOMPARE(u.level, qint64(0));
        QVERIFY(u.icon.src.isEmpty());
        QCOMPARE(u.icon.info.type, MySrcType_e::Undefined);
        // Twenty-one keys in the order of the record.
        const ordered_json j = u.toJson();
        QStringList keys;
        for (auto it = j.begin(); it != j.end(); ++it)
            keys << QString::fromStdString(it.key());
        QCOMPARE(keys, (QStringList{u"uid"_s, u"name"_s, u"passwd"_s, u"state"_s, u"usid"_s, u"phone"_s, u"email"_s,
                                    u"created_time"_s, u"icon"_s, u"motto"_s, u"sex"_s, u"birthday"_s, u"level"_s,
                                    u"experience"_s, u"has_tag_qq"_s, u"has_tag_wx"_s, u"listen_len"_s,
                                    u"createPlayList_num"_s, u"starPlayList_num"_s, u"createSongNum"_s, u"createLyricNum"_s}));
    }

    void roundTripKeepsTheAvatarKind()
    {
        UserDataEntity_c u;
        u.uid = 7;
        u.name = u"测试"_s;
        u.email = u"a@b.c"_s;
        u.icon = UserDataEntity_c::iconFrom(u"{\"type\":\"mycos\"}https://cos.example/a.png"_s);
        u.has_tag_qq = true;
        u.level = 3;
        u.experience = 900;
        QCOMPARE(u.icon.info.type, MySrcType_e::MyCos);
        const UserDataEntity_c back = UserDataEntity_c::fromJson(ordered_json::parse(u.toJsonStr().toStdString()));
        QCOMPARE(back, u);
        // A bare address stays of kind Undefined (the avatar view loads it as a link).
        QCOMPARE(UserDataEntity_c::iconFrom(u"https://x/a.png"_s).info.type, MySrcType_e::Undefined);
    }

    void wrongTypeFailsTheWholeRead_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addRow("uid as text") << QByteArray(R"({"uid":"7"})");
        QTest::addRow("name as number") << QByteArray(R"({"name":7})");
        QTest::addRow("qq tag as number") << QByteArray(R"({"has_tag_qq":1})");
        QTest::addRow("level as real") << QByteArray(R"({"level":1.5})");
        QTest::addRow("icon as object") << QByteArray(R"({"icon":{}})");
    }
    void wrongTypeFailsTheWholeRead()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(MyJsonTypeError, UserDataEntity_c::fromJson(ordered_json::parse(json.constData())));
    }

    void mergeRules()
    {
        UserDataEntity_c u = UserDataEntity_c::fromJson(obj("{\"uid\":7,\"name\":\"a\",\"passwd\":\"kept\",\"icon\":\"https://x/a.png\",\"motto\":\"m\"}"));
        // Absent and null keys leave the fields; an empty passwd leaves it too.
        UserDataEntity_c::cFromJson(obj(R"({"name":null,"passwd":"","level":2})"), u);
        QCOMPARE(u.name, u"a"_s);
        QCOMPARE(u.passwd, u"kept"_s);
        QCOMPARE(u.level, qint64(2));
        QCOMPARE(u.icon.src, u"https://x/a.png"_s);
        QCOMPARE(u.motto, u"m"_s);
        // An empty icon gives an empty avatar.
        UserDataEntity_c::cFromJson(obj(R"({"icon":""})"), u);
        QVERIFY(u.icon.src.isEmpty());
        // A failing key keeps what was merged before it.
        QVERIFY_THROWS_EXCEPTION(MyJsonTypeError, UserDataEntity_c::cFromJson(obj(R"({"uid":8,"name":9})"), u));
        QCOMPARE(u.uid, qint64(8));
        QCOMPARE(u.name, u"a"_s);
    }

    // The text reader logs the error alone: the text holds the e-mail address and phone number.
    void textMergeLogsNoText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("not json") << QString::fromUtf8(R"({"email":"me@secret.example","phone":"13912345678")");
        QTest::addRow("wrong type") << QString::fromUtf8(R"({"email":"me@secret.example","phone":13912345678})");
        QTest::addRow("a list") << QString::fromUtf8(R"(["me@secret.example"])");
    }
    void textMergeLogsNoText()
    {
        QFETCH(QString, text);
        LogCapture log;
        UserDataEntity_c u;
        QVERIFY(!UserDataEntity_c::cFromJsonStr(text, u));
        QCOMPARE(log.lines(), QStringList{u"UserStore/json 解析错误"_s});
        const QString logged = log.entries().constFirst().msg.join(u' ');
        QVERIFY2(!logged.contains(u"secret"_s) && !logged.contains(u"1391234"_s), qPrintable(logged));
        QVERIFY(UserDataEntity_c::cFromJsonStr(QString::fromUtf8(R"({"email":"a@b.c"})"), u));
        QCOMPARE(u.email, u"a@b.c"_s);
    }

    void privateRecord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("uid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hasToken");
        QTest::addRow("signed in") << QString::fromUtf8(R"({"uid":7,"name":"t","passwd":"","jwt":"tok"})") << qint64(7) << u"t"_s << true;
        QTest::addRow("signed out") << QString::fromUtf8(R"({"uid":7,"name":"t","passwd":"","jwt":null})") << qint64(7) << u"t"_s << false;
        QTest::addRow("a stored passwd") << QString::fromUtf8(R"({"uid":7,"name":"t","passwd":"old","jwt":"tok"})") << qint64(7) << u"t"_s << true;
        QTest::addRow("no uid") << QString::fromUtf8(R"({"name":"t","jwt":"tok"})") << qint64(-1) << u"t"_s << true;
        QTest::addRow("unreadable") << QString::fromUtf8(R"({"uid":7,"jwt":"secret-token")") << qint64(-1) << QString() << false;
    }
    void privateRecord()
    {
        QFETCH(QString, text);
        QFETCH(qint64, uid);
        QFETCH(QString, name);
        QFETCH(bool, hasToken);
        LogCapture log;
        const UserPrivateEntity_c r = UserPrivateEntity_c::fromJsonStr(text);
        QCOMPARE(r.uid, uid);
        QCOMPARE(r.name, name);
        QCOMPARE(r.jwt.has_value(), hasToken);
        for (const auto &e : log.entries())
            QVERIFY(!e.msg.join(u' ').contains(u"secret-token"_s));
        // Written back, passwd is always empty and a missing token is null.
        const ordered_json j = ordered_json::parse(r.toJsonStr().toStdString());
        QCOMPARE(j["passwd"].get<std::string>(), std::string());
        QCOMPARE(j["jwt"].is_null(), !hasToken);
    }
};

QTEST_GUILESS_MAIN(TestUserEntity)
#include "tst_userentity.moc"
