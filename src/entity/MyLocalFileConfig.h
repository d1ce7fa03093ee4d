#pragma once

#include "MyJson.h"
#include "MyObj_c.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>

enum class MyLocalFileFindType_e { BySoft, FastBySystem };
enum class MyLocalFileSortType_e { Name, Artist, CreatedTime, ChangedTime, AppendTime, Size, FileName, Rand };
enum class SongHashCalcType_e { None, Increment, All };

// The configuration of a scan of local folders: which folders, which files (extension pattern
// and minimum size), the sort of the results and the hashing of found files.
//
// JSON (keys in this order): "paths", "ignorePaths" (lists of texts), "findType" (BySoft 1,
// FastBySystem 2), "limitSize" (a real: 512000.0), "fileEXT" (list of fragments), "order" (Desc 1,
// Asc 2), "type" (Name 1, ChangedTime 2, Size 3, CreatedTime 4, AppendTime 5, Rand 6, Artist 7,
// FileName 8), "calcHashType" (None 1, Increment 2, All 3). Unknown codes read as the defaults;
// "fileEXT" is not read back: each owner sets its own list with setFileEXT after loading.
class MyLocalFileConfig_c {
public:
    QStringList paths;         // folders to scan; empty lets the scan choose its roots
    QStringList ignorePaths;   // files and folders the scan keeps out, with what lies below them
    MyLocalFileFindType_e findType = MyLocalFileFindType_e::BySoft;
    double limitSize = -1;     // minimum size in bytes; 0 or less: none
    MySortOrder_e order = MySortOrder_e::Asc;
    MyLocalFileSortType_e type = MyLocalFileSortType_e::Name;
    SongHashCalcType_e calcHashType = SongHashCalcType_e::None;

    // The 34 audio and video fragments ("\.mp3" … "\.rm").
    static const QStringList &defaultFileEXT();

    MyLocalFileConfig_c(QStringList paths_, QStringList ignorePaths_,
                        MyLocalFileFindType_e findType_ = MyLocalFileFindType_e::BySoft, double limitSize_ = -1,
                        QStringList fileEXT_ = defaultFileEXT(), MySortOrder_e order_ = MySortOrder_e::Asc,
                        MyLocalFileSortType_e type_ = MyLocalFileSortType_e::Name,
                        SongHashCalcType_e calcHashType_ = SongHashCalcType_e::None);

    // Throws MyJsonTypeError on a value of the wrong JSON type.
    static MyLocalFileConfig_c fromJson(const ordered_json &obj);
    // Never throws: bad text is logged ("Json 解析失败") and gives the defaults with no paths.
    static MyLocalFileConfig_c fromJsonStr(const QString &text);
    ordered_json toJson() const;
    QString toString() const;

    const QStringList &fileEXT() const { return m_fileEXT; }
    // Replaces the fragments and rebuilds the pattern: each fragment + "$", joined by "|",
    // case-insensitive. No fragments: no pattern, no file passes. A pattern that does not compile
    // is logged and the previous one stays.
    void setFileEXT(QStringList fragments);

    // The extension test, then (only for a path that passes it) the size test. Both are safe to
    // call from worker threads.
    bool isAllow(const QString &path) const;
    bool isAllow_fileEXT(const QString &path) const;
    // True when limitSize <= 0; otherwise whether the file has at least limitSize bytes (a file
    // whose size cannot be read counts as -1).
    bool isAllow_size(const QString &path) const;

    bool operator==(const MyLocalFileConfig_c &o) const;

private:
    void initFileEXTReg();

    QStringList m_fileEXT;
    std::optional<QRegularExpression> m_fileEXTReg;
};
