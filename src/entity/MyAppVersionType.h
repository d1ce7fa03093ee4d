#pragma once

#include "MyObj_c.h"

#include <QString>

// The release branch of a published build. A record's `branch` text maps to it exactly (case
// matters): "Main", "QRB7", "QRVERDICT"; any other text is Undefined.
enum class MyAppBranchType_e { BMain, BQRB7, BQRVERDICT, Undefined };

struct MyAppVersionType_c {
    static MyAppBranchType_e branchOf(const QString &branch);

    // The client download page's name of a build: the system word, a blank and the edition
    // word ("安卓 完整版", "Linux ", " " for a system it does not know). Where the build has a
    // description of its own (Android and Windows), `depict` receives it — the empty text for an
    // edition without one; for other systems `depict` is left as the caller set it.
    static QString getShowName(const QString &type, MyAppBranchType_e branch, MyObj_c<QString> &depict);
};
