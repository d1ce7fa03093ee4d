#pragma once

#include "MyErrTipStr_c.h"
#include "MyLogger.h"
#include "MyPopup.h"

// A call of the maker's service whose client side is not built yet: it logs a warning naming
// itself, shows the "service unavailable" message (the 502 text) and answers nothing, as a
// failed request would.
inline void myServicePending(const QString &logger, const QString &call)
{
    MyLogger(logger).warning(MyLogItem(call, QStringList{QStringLiteral("not available in this version")}));
    MyPopup::showSWinToast(MyErrTipStr_c::_instance().get(502).value_or(QString()));
}
