/*
 * Supplies labelled JSON byte strings, well-formed and malformed, that probe how a log line is
 * parsed. Each entry pairs a label with its input and carries no expected result, so whoever runs
 * the list must decide what counts as correct.
 */
#pragma once

// Fragments of log files for the reader's tests, kept apart from the test's source: moc cannot read
// raw string literals like these.
#include <QByteArray>
#include <QList>

#include <utility>

inline QList<std::pair<const char *, QByteArray>> oddLogFragments()
{
    // Text under "content" is JSON inside a JSON string, so its escapes are decoded twice: \\n in
    // a raw literal becomes \n after the outer pass and a line feed after the inner one. Rows with
    // raw bytes use ordinary literals, split before a "b" because a hex escape would swallow it as
    // another digit. The bytes are exact: c0 af is "/" in two bytes, ed a0 80 encodes U+D800, and
    // f4 90 80 80 encodes U+110000, one past the limit.
    return {
        {"escapes and a surrogate pair", QByteArray(R"({"levelValue":800,"levelName":"INFO","message":"m","time":5,"content":"{\"prefix\":\"a\\\"b\\\\c\\/\\n\\u00e9\\ud83c\\udfb5\",\"msg\":[\"\\t\"]}"})")},
        {"nulls and missing members", QByteArray(R"({"levelName":null,"content":null,"time":null})")},
        {"booleans and reals as numbers", QByteArray(R"({"levelValue":true,"time":12.9,"sequenceNumber":3.0})")},
        {"unknown members and nesting", QByteArray(R"({"x":{"levelValue":"no"},"y":[1,[2]],"levelValue":900})")},
        {"a number where a text belongs", QByteArray(R"({"levelName":5})")},
        {"a text where a number belongs", QByteArray(R"({"time":"5"})")},
        {"a list where a text belongs", QByteArray(R"({"message":["m"]})")},
        {"not an object", QByteArray(R"([1,2])")},
        {"content not an item", QByteArray(R"({"levelValue":800,"content":"plain words"})")},
        {"content with numbers among its items", QByteArray(R"({"content":"{\"prefix\":null,\"msg\":[1,\"a\",null]}"})")},
        {"content with another member", QByteArray(R"({"content":"{\"prefix\":\"p\",\"other\":1}"})")},
        {"content with a lone surrogate", QByteArray(R"({"content":"{\"prefix\":\"\\ud83c\"}"})")},
        {"content with a bad escape", QByteArray(R"({"content":"{\"prefix\":\"\\x\"}"})")},
        {"content with spaces", QByteArray(R"({"content":" { \"msg\" : [ \"a\" , \"b\" ] , \"prefix\" : \"p\" } "})")},
        {"trailing garbage", QByteArray(R"({"levelValue":800} x)")},
        {"invalid UTF-8 in a text", QByteArray("{\"levelValue\":800,\"message\":\"a\xff\"}")},
        {"leading zero", QByteArray(R"({"levelValue":0800})")},
        {"negative and zero numbers", QByteArray(R"({"levelValue":-5,"time":0,"sequenceNumber":-0})")},
        {"past 64 bits", QByteArray(R"({"time":99999999999999999999})")},
        {"the smallest 64-bit number", QByteArray(R"({"time":-9223372036854775808})")},
        {"an exponent", QByteArray(R"({"time":1e3})")},
        {"a member twice", QByteArray(R"({"levelName":"A","levelName":"B","time":1,"time":2})")},
        {"an empty object", QByteArray(R"({})")},
        {"a trailing comma", QByteArray(R"({"levelValue":800,})")},
        {"a raw control character", QByteArray("{\"message\":\"a\tb\"}")},
        {"an overlong UTF-8 form", QByteArray("{\"message\":\"a\xc0\xaf" "b\"}")},
        {"a raw surrogate in UTF-8", QByteArray("{\"message\":\"a\xed\xa0\x80" "b\"}")},
        {"past U+10FFFF in UTF-8", QByteArray("{\"message\":\"a\xf4\x90\x80\x80" "b\"}")},
        {"four-byte UTF-8 and escapes", QByteArray("{\"message\":\"\xf0\x9f\x8e\xb5 \\u0000 \\/ \\ud83c\\udfb5\",\"content\":\"{\\\"prefix\\\":\\\"\xe5\x91\xa8\\\\u00e9\\\"}\"}")},
        {"a cut UTF-8 sequence", QByteArray("{\"message\":\"a\xe5\x91\"}")},
    };
}
