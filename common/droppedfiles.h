#pragma once

#include <QStringList>

class QMimeData;

// The local files among what is being dragged, in their order; empty for a
// drag of text or of addresses that are not local files.
QStringList droppedFiles(const QMimeData *data);
