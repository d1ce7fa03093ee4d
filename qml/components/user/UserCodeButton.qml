import QtQuick
import Tesselo.Components

// The e-mail code button beside a code field: "获取验证码", highlighted and tappable while a code
// may be asked for; else the countdown and " 秒", not tappable.
//
// Properties: countdown (a page's MyEmailCodeCountdown), request (function run on a tap).
MyBtn {
    property var countdown: null
    property var request: null
    objectName: "codeButton"
    size: 100
    text: countdown ? countdown.text : ""
    selected: !!countdown && countdown.allowed
    shadow: false
    tap: !!countdown && countdown.allowed ? () => request() : null
}
