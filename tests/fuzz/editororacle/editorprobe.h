#pragma once

#include <QList>
#include <QtGlobal>

class SourceEditor;

// What the fuzzer reads of the editor beyond its public interface: positions
// of its text (which do not count the breaks between the pieces of a long
// line), where those breaks are, and where the layout starts each row. The
// only place that knows how the editor holds a long line.
namespace EditorProbe {

qsizetype textPosition(const SourceEditor &editor, int documentPosition);
// The text positions where a piece of a long line starts after the first.
QList<qsizetype> seams(const SourceEditor &editor);
// The text position of the first character of every row, top to bottom.
QList<qsizetype> rowStarts(const SourceEditor &editor);

}
