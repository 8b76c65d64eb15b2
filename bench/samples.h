#pragma once

#include <QString>

// Texts of the kinds people write and receive, generated on the spot so that no
// bulk data is kept: pages of HTML lines with Belarusian prose, and minified
// pages that hold everything on one line. The same size always gives the same text.
namespace Samples {

// Lines of 60-120 characters separated by LF, about `bytes` bytes once saved (CR LF).
QString htmlPage(qsizetype bytes);

// One line of about `bytes` characters, without a break.
QString minifiedPage(qsizetype bytes);

// Writes a text in the document file format; false when the file cannot be written.
bool writeDocument(const QString &path, const QString &text);

}
