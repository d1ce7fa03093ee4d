/*
 * Gives QML the patterns and hints straight from UserRules, so the fields and the C++ checks share
 * one source; only the pattern text passes, not any options set on an expression.
 */
#include "UserRulesView.h"

#include "UserRules.h"

QString UserRulesView::emailCode() { return UserRules::reg_emailcode.pattern(); }
QString UserRulesView::email() { return UserRules::reg_email.pattern(); }
QString UserRulesView::name() { return UserRules::reg_name.pattern(); }
QString UserRulesView::passwd() { return UserRules::reg_passwd.pattern(); }
QString UserRulesView::loginName() { return UserRules::reg_loginName.pattern(); }
QString UserRulesView::passwdHint() { return UserRules::passwdHint; }
QString UserRulesView::nameHint() { return UserRules::nameHint; }
QString UserRulesView::loginNameHint() { return UserRules::loginNameHint; }
