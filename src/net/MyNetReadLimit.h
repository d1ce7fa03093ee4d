#pragma once

#include <QtGlobal>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// Makes a request on nam (make calls one of its methods) and gives its reply the read limit
// backlog (QNetworkReply::setReadBufferSize) before Qt's connection thread has read any of the
// answer, however slowly the calling thread goes on meanwhile.
//
// Qt's connection thread (one per manager: the HTTP exchanges of all its replies run there)
// learns a reply's limit only from a message that follows the request's own, and until then
// reads the answer as fast as it comes: a calling thread left without the processor between the
// two let it read hundreds of MiB. A request with a body is started later, from the event loop,
// and the limit set when it is made never reaches that thread. So that thread is held still (at a
// message posted ahead of the request) until both messages are posted, and then takes them one
// after the other before it looks at any socket: at once for a request that starts when made, on
// the turn of the event loop after Qt starts it for one that starts later.
QNetworkReply *myNetRequestWithReadLimit(QNetworkAccessManager *nam, qint64 backlog, const std::function<QNetworkReply *()> &make);
