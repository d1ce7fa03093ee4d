#pragma once

class QQmlEngine;

// Installs the view layer's image providers on the program's engine (before the root view
// loads). Types marked QML_ELEMENT in this folder need no call: they are in Tesselo.View.
void myInstallViewProviders(QQmlEngine &engine);
