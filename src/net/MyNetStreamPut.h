#pragma once

#include "MyNetTransfer.h"

// A PUT of a file (rq.bodyDevice, not sequential; from its current position to its end) written
// on a worker thread over a connection of its own (HTTP/1.1, TLS for https), so that the body
// goes out in large writes without a round trip through the GUI thread for each piece.
//
// The request carries "Content-Length", "Expect: 100-continue" and "Connection: close"; the body
// follows the server's "100 Continue", or one second without an answer (servers that ignore the
// expectation). An answer that arrives before the body is complete ends the sending: a refusal
// (401, 507 …) costs no more of the body. A 417 is asked once more without the expectation.
//
// The same rules as myNetTransfer: "Authorization" from rq.authorize (the connection's origin
// decides), the trusted certificate rule of rq.trustedCertPem, the quiet-time limits of each
// phase (connecting, sending, receiving), cancellation through rq.cancelToken (and when the
// application quits). Progress reaches rq.onSendProgress on the calling thread at each further
// hundredth of the body or every 100 ms, and (total, total) once the body is out.
//
// Gives the outcome as myNetTransfer would; nothing when the server answers with a redirect (the
// caller sends the request through myNetTransfer, which follows it). Never throws.
QCoro::Task<std::optional<MyNetOutcome_c>> myNetStreamPut(MyNetRequest_c rq);
