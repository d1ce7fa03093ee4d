// Headers nearly every test reads, parsed once for all of them (precompiled header).
// Only headers whose meaning does not depend on a target's own definitions belong here:
// QtTest, for one, reads the test's folder from a definition that differs per test.
#pragma once
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QQmlEngine>
#include <QCoroTask>
#include <QCoroSignal>
#include <QCoroTimer>
#include <nlohmann/json.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
