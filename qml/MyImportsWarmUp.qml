import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import QtQuick.Window
import Tesselo.View

// Imports what the root view imports first, loaded ahead of it at start-up (MyStartWarmUp).
QtObject {}
