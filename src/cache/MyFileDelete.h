#pragma once

#include <QString>

// Deletes target (a file, a link or a folder with everything in it) when it lies strictly inside
// folder, both by its written path and by the real location of its parent folder, so that a link
// on the way cannot lead the deletion elsewhere. A link is removed itself, never what it points
// to, and links inside a deleted folder are not followed. A missing target is no error.
// Gives the empty text on success, else what went wrong. Safe to call from worker threads.
QString myDeleteInside(const QString &folder, const QString &target);
