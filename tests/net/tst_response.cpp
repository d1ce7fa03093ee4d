/*
 * Checks how a network reply turns into the service's envelope of code, data and tip, and how that
 * envelope is then judged, printed and turned into a text for the user. Replies are built in
 * memory, so no server takes part. Qt Test pairs a slot with the slot of the same name ending in
 * _data and runs it once for each row of that table. Log entries are counted through a listener
 * that lives only while the reply is parsed.
 */
#include "MyErrTipStr_c.h"
#include "MyLogger.h"
#include "MyNetTypes.h"
#include "MyResponse_c.h"

#include <QTest>

class TestResponse : public QObject {
    Q_OBJECT

    static MyNetResp response(const QByteArray &body, MyRespType_e type = MyRespType_e::Json)
    {
        // The status is fixed at 200, so the outcome of a test depends on the body and the type
        // alone.
        auto r = std::make_shared<MyNetResponse_c>();
        r->statusCode = 200;
        r->body = body;
        r->responseType = type;
        return r;
    }

private slots:
    void envelope_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("data");   // compact JSON of the payload
        QTest::addColumn<QString>("tip");
        QTest::addColumn<bool>("logged");     // one "Json解析错误" entry
        // The body and the code need their explicit types: Qt Test stores a bare literal as
        // QString and an undecorated number as int, and a value whose type differs from its column
        // stops the run.
        QTest::addRow("full") << QByteArray(R"({"code":2000,"data":{"a":[1,2.5]},"tip":"ok"})") << qint64(2000) << R"({"a":[1,2.5]})" << "ok" << false;
        QTest::addRow("code only: data {} and tip empty") << QByteArray(R"({"code":2000})") << qint64(2000) << "{}" << "" << false;
        // A null code counts as missing and gives -1, yet the reply still passes as an envelope:
        // data is {} and nothing is logged.
        QTest::addRow("null members take defaults") << QByteArray(R"({"code":null,"data":null,"tip":null})") << qint64(-1) << "{}" << "" << false;
        QTest::addRow("no code") << QByteArray(R"({"data":1})") << qint64(-1) << "1" << "" << false;
        QTest::addRow("list payload") << QByteArray(R"({"code":2777,"data":[],"tip":"x"})") << qint64(2777) << "[]" << "x" << false;
        // A reply that can't be used gives -1 with an empty JSON text as data. That text, ""
        // instead of {}, tells it from an envelope that merely lacks its members.
        QTest::addRow("HTML from a proxy") << QByteArray("<html><body>502</body></html>") << qint64(-1) << R"("")" << "" << true;
        QTest::addRow("a JSON list") << QByteArray("[1,2]") << qint64(-1) << R"("")" << "" << true;
        QTest::addRow("empty body") << QByteArray() << qint64(-1) << R"("")" << "" << true;
        QTest::addRow("text code") << QByteArray(R"({"code":"2000"})") << qint64(-1) << R"("")" << "" << true;
        // The code must be a JSON integer. 2000.0 is read as a real number, and one member of the
        // wrong type discards the whole envelope.
        QTest::addRow("real code") << QByteArray(R"({"code":2000.0})") << qint64(-1) << R"("")" << "" << true;
        QTest::addRow("numeric tip") << QByteArray(R"({"code":2000,"tip":5})") << qint64(-1) << R"("")" << "" << true;
        // This body is valid JSON, but not an object, so it is logged like a syntax error.
        QTest::addRow("JSON null") << QByteArray("null") << qint64(-1) << R"("")" << "" << true;
    }
    void envelope()
    {
        QFETCH(QByteArray, body);
        QFETCH(qint64, code);
        QFETCH(QString, data);
        QFETCH(QString, tip);
        QFETCH(bool, logged);
        int entries = 0;
        const int id = MyLogger::addListener([&](MyLogLevel level, const QString &logger, const QString &message, qint64, qint64) {
            if (level == MyLogLevel::Severe && logger == QLatin1String("MyNet_c") && message.contains(QStringLiteral("Json解析错误")))
                ++entries;
        });
        const MyNetResp resp = response(body);
        const MyResponse_c env = MyResponse_c::fromResp(resp);
        MyResponse_c::fromResp(resp);   // the second parse is served from the response
        // The listener holds a reference to the local counter, and a failing QCOMPARE returns at
        // once, so it has to go before the first check.
        MyLogger::removeListener(id);
        QCOMPARE(env.code, code);
        QCOMPARE(dumpJson(env.data), data);
        QCOMPARE(env.tip, tip);
        // Two calls were made above, so a count of 1 also shows that an unusable reply is kept and
        // not parsed and logged again.
        QCOMPARE(entries, logged ? 1 : 0);
        QVERIFY(resp->respCache.has_value());
        QCOMPARE(*resp->respCache, env);
    }

    void specialResponses()
    {
        // No response at all gives the same envelope as an unusable body: -1, an empty text and no
        // tip.
        QCOMPARE(MyResponse_c::fromResp(nullptr), MyResponse_c(-1, "", QString()));
        // A media body passes as a success, whatever its bytes.
        QCOMPARE(MyResponse_c::fromResp(response("\x89PNG", MyRespType_e::Bytes)).code, qint64(2000));
        // A plain-text answer is parsed like JSON.
        QCOMPARE(MyResponse_c::fromResp(response(R"({"code":4000})", MyRespType_e::Plain)).code, qint64(4000));
        QVERIFY(MyResponse_c::fromResp(nullptr).isFaild_external());
    }

    // The column plain is the result without options, notEmpty the one that also asks for a
    // payload.
    void success_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<bool>("notEmpty");
        QTest::addRow("2000 without data") << QByteArray(R"({"code":2000})") << true << false;
        QTest::addRow("2777 with text") << QByteArray(R"({"code":2777,"data":"x"})") << true << true;
        // Only {}, [] and "" count as empty here. The values 0 and false are real answers, so
        // emptiness can't be tested by truth value.
        QTest::addRow("number 0 counts") << QByteArray(R"({"code":2000,"data":0})") << true << true;
        QTest::addRow("false counts") << QByteArray(R"({"code":2000,"data":false})") << true << true;
        QTest::addRow("empty list") << QByteArray(R"({"code":2000,"data":[]})") << true << false;
        QTest::addRow("empty text") << QByteArray(R"({"code":2000,"data":""})") << true << false;
        QTest::addRow("map") << QByteArray(R"({"code":2000,"data":{"a":1}})") << true << true;
        QTest::addRow("error code") << QByteArray(R"({"code":4001,"data":{"a":1}})") << false << false;
        QTest::addRow("no usable reply") << QByteArray("oops") << false << false;
    }
    void success()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, plain);
        QFETCH(bool, notEmpty);
        const MyResponse_c env = MyResponse_c::fromJsonStr(QString::fromUtf8(body));
        QCOMPARE(env.isSuccess(), plain);
        QCOMPARE(env.isSuccess({.checkDataNotEmpty = true}), notEmpty);
        // Missing data has already become {}, which is empty but not null, so this option changes
        // nothing for these rows.
        QCOMPARE(env.isSuccess({.checkDataNotNull = true}), plain);
    }

    // The masked form hides the values of JwtUser and pwd and leaves user readable. The ordered
    // JSON type keeps the members as written, which the exact comparison relies on.
    void text()
    {
        const MyResponse_c env(4001, ordered_json::parse(R"({"user":"x","JwtUser":"eyJ.secret","pwd":"p"})"), QStringLiteral("t"));
        QCOMPARE(env.toString(), QStringLiteral(R"(4001; {"user":"x","JwtUser":"eyJ.secret","pwd":"p"}; t)"));
        QCOMPARE(env.toMaskedString(), QStringLiteral(R"(4001; {"user":"x","JwtUser":"***","pwd":"***"}; t)"));
        // A text payload is printed without its JSON quotes, and an empty tip still leaves the
        // last separator.
        QCOMPARE(MyResponse_c(2000, "plain", QString()).toString(), QStringLiteral("2000; plain; "));
    }

    void tips_data()
    {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("global");    // mustGet of the global table
        QTest::addColumn<QString>("request");   // tryGet of a request table with 4010 only; "-" for nothing
        QTest::addRow("404") << qint64(404) << "" << "请求不存在" << "-";
        QTest::addRow("401 has no text") << qint64(401) << "" << "未知网络错误" << "-";
        // The table's own text comes first, then the tip of the reply. The request table has no
        // 4001, so there the tip abc is used.
        QTest::addRow("table text wins over tip") << qint64(4001) << "abc" << "权限不足" << "abc";
        QTest::addRow("2777 shows the tip") << qint64(2777) << "x" << "x" << "x";
        // For 2777 an empty tip is an answer: the result is an empty text, not "nothing", and the
        // fallback text must not appear.
        QTest::addRow("2777 with empty tip shows nothing") << qint64(2777) << "" << "" << "";
        QTest::addRow("unknown code with tip") << qint64(9999) << "abc" << "abc" << "abc";
        QTest::addRow("unknown code without tip") << qint64(9999) << "" << "未知网络错误" << "-";
        QTest::addRow("request text") << qint64(4010) << "" << "请求参数缺失" << "账号不存在";
        QTest::addRow("4002 has no text") << qint64(4002) << "" << "未知网络错误" << "-";
        QTest::addRow("7004 has no text") << qint64(7004) << "" << "未知网络错误" << "-";
        QTest::addRow("7001") << qint64(7001) << "" << "网络连接超时" << "-";
        QTest::addRow("7002") << qint64(7002) << "" << "网络请求超时" << "-";
        QTest::addRow("7003") << qint64(7003) << "" << "网络接收超时" << "-";
        QTest::addRow("7005") << qint64(7005) << "" << "返回的数据过大" << "-";
    }
    void tips()
    {
        QFETCH(qint64, code);
        QFETCH(QString, tip);
        QFETCH(QString, global);
        QFETCH(QString, request);
        QCOMPARE(MyErrTipStr_c::_instance().mustGet(code, tip), global);
        // A fresh table starts without the global texts, as the 4001 row shows, so one request can
        // word a code in its own way.
        MyErrTipStr_c table;
        table.addAll({{4010, QStringLiteral("账号不存在")}});
        QCOMPARE(table.tryGet(code, tip).value_or(QStringLiteral("-")), request);
    }
};

QTEST_GUILESS_MAIN(TestResponse)
#include "tst_response.moc"
