#pragma once

// The equaliser model: bands, named presets of bands, their JSON forms (settings rows 1130006
// and 1130014), and the two plain-text forms bands leave and enter the program with.
#include "MyJson.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One band: a centre frequency with a gain. The width fields are carried and stored, never used
// by the filter.
// JSON: {"centerFrequency": 31.0, "gain": 0.0, "width": 200.0, "width_type": "h"}, reals always
// written with a fraction part.
struct MyEQConfigItem_c {
    static constexpr double minGain = -20;
    static constexpr double maxGain = 20;

    double centerFrequency = 0;   // Hz
    double gain = 0;              // dB, within minGain … maxGain
    double width = 200;
    QString width_type = QStringLiteral("h");

    // A missing key takes its default; an integer is read as a real. A frequency below 0 reads as
    // 0 and a gain outside the range as the nearest bound, so a stored band never asks the filter
    // for what the editors could not set. Throws MyJsonTypeError on a value of another JSON type.
    static MyEQConfigItem_c fromJson(const ordered_json &obj);
    ordered_json toJson() const;
    bool operator==(const MyEQConfigItem_c &) const = default;

    // A number as the filter text and the export text write it: fixed-point with exactly two
    // decimals ("NaN" for not-a-number; at a magnitude of 1e21 or more the shortest general form).
    static QString fixed2(double v);

    // The libmpv "af" text of the bands: "equalizer=f=<freq>:g=<gain>" per band, joined by ",";
    // empty for no bands.
    static QString toFilterText(const QList<MyEQConfigItem_c> &bands);

    // The JSON array text of row 1130006.
    static QString listToJsonText(const QList<MyEQConfigItem_c> &bands);
    // Reads a JSON array of band objects. `errors` receives one text per element that is not a
    // readable band (the element is skipped); none when the text does not decode to an array.
    static std::optional<QList<MyEQConfigItem_c>> listFromJsonText(const QString &text, QStringList *errors = nullptr);

    // The export text: "<freq>/<gain>; " per band, a line break after every third band.
    static QString exportText(const QList<MyEQConfigItem_c> &bands);
    // Merges every band found in free text into `bands` (kept in ascending frequency): a band of
    // a frequency already present sets that band's gain; others are inserted in order. Gains are
    // clamped to the range; matches with a negative frequency or unreadable numbers are skipped.
    // Returns the number of bands read from the text.
    static int importText(const QString &text, QList<MyEQConfigItem_c> &bands);
};

// One preset: a named band list.
// JSON: {"name": ..., "depict": ..., "list": "<JSON text of the band array>"} — "list" is a text
// holding JSON, not an array.
struct MyEQConfigPage_c {
    QString name = QStringLiteral("[未知]");
    QString depict;
    QList<MyEQConfigItem_c> list;

    // "name" and "depict" default when missing; "list" is required and must be a text; when its
    // JSON is not an array the preset has no bands. Throws (MyJsonTypeError, nlohmann parse
    // errors) on anything else, including a band that cannot be read.
    static MyEQConfigPage_c fromJson(const ordered_json &obj);
    ordered_json toJson() const;
    bool operator==(const MyEQConfigPage_c &) const = default;

    // "自定义预设": seven flat bands at 31, 62, 250, 1000, 2000, 4000 and 8000 Hz.
    static MyEQConfigPage_c defaultPage();

    // The presets read from row 1130014.
    struct Pagelist {
        // None: no text, text that does not decode, or JSON that is not an array.
        std::optional<QList<MyEQConfigPage_c>> pages;
        // Array elements that are not readable presets, kept verbatim so that saving the list
        // again writes them back instead of losing them.
        QList<ordered_json> unreadable;
        // [error text, failing text] per problem, for the log.
        QList<QStringList> errors;
    };
    static Pagelist readPagelist(const std::optional<QString> &text);
    // The JSON array text of the presets, followed by the kept unreadable elements.
    static QString pagelistToJsonText(const QList<MyEQConfigPage_c> &pages, const QList<ordered_json> &unreadable = {});

    // The current preset from row 1130015: the stored index moved into 0 … count - 1 (the nearest
    // valid index); 0 when there is no value or it is not a whole number.
    static int pageIndexFromStored(const std::optional<QString> &text, int count);
};
