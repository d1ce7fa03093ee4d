#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>
#include <string>
#include <string_view>

// Writes compact JSON text straight into a string, byte for byte as dumpJsonStd writes the same
// value (keys in the order written, the same escapes, UTF-8 kept as it is), without building a
// JSON tree first: the records write lists of thousands of songs this way.
class MyJsonWriter {
public:
    explicit MyJsonWriter(std::string &out) : m_out(out) {}

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // A key of the open object; keys are plain ASCII names.
    MyJsonWriter &key(std::string_view name);
    void string(std::string_view utf8);
    void string(const QString &text);
    void string(const std::optional<QString> &text);   // null when absent
    void integer(qint64 v);
    void integer(const std::optional<qint64> &v);   // null when absent
    // A real as nlohmann writes it ("1500.5", "1080.0", "1e+20"); null when absent or not finite.
    void real(const std::optional<double> &v);
    void null();

    // Appends utf8 as a JSON string; broken UTF-8 is written as dumpJsonStd writes it (replaced).
    static void appendString(std::string &out, std::string_view utf8);
    // Appends text (UTF-16) as a JSON string, the same bytes as appendString of text.toUtf8().
    static void appendString(std::string &out, QStringView text);
    // Appends text as UTF-8, the bytes of text.toUtf8().
    static void appendUtf8(std::string &out, QStringView text);

private:
    void separate();

    std::string &m_out;
    bool m_first = true;   // no value yet in the open object or array
};
