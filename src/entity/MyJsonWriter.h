#pragma once

#include <QString>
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
    void integer(qint64 v);
    void integer(const std::optional<qint64> &v);   // null when absent
    void null();

    // Appends utf8 as a JSON string; broken UTF-8 is written as dumpJsonStd writes it (replaced).
    static void appendString(std::string &out, std::string_view utf8);

private:
    void separate();

    std::string &m_out;
    bool m_first = true;   // no value yet in the open object or array
};
