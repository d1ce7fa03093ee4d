#pragma once

#include <QProcessEnvironment>
#include <QSGRendererInterface>

// Chooses how Qt Quick draws, before the first window exists: through OpenGL on a machine with a
// graphics device, in software on one without. There OpenGL is itself a software rasteriser
// (Mesa's llvmpipe), which costs more than Qt Quick's own software renderer: loading it and
// compiling each shader with LLVM takes longer than a start's first frames, and every frame is
// drawn whole, where the software renderer draws only what changed. Video follows: libmpv draws
// into an OpenGL framebuffer or into memory (MyVideoOutput).
//
// Qt's own settings win: QT_QUICK_BACKEND=software draws in software, any other backend or
// QSG_RHI_BACKEND=opengl draws through OpenGL; LIBGL_ALWAYS_SOFTWARE draws in software.
void myChooseGraphicsApi();
// The choice for an environment and whether a graphics device may be opened.
QSGRendererInterface::GraphicsApi myGraphicsApiFor(const QProcessEnvironment &env, bool hasGraphicsDevice);
// How the program draws: the choice myChooseGraphicsApi made (before it ran, the toolkit's own).
// Code that prepares for one way of drawing asks here, not QQuickWindow::graphicsApi(): Qt 6.4
// answers OpenGL there even once the software renderer is chosen.
QSGRendererInterface::GraphicsApi myChosenGraphicsApi();
