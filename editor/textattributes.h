#pragma once

#include <QString>

class QFont;
class QTextCursor;

namespace TextAttributes {

// The look of the character after the cursor in the IAccessible2 text
// attributes that Qt gives for plain text ("font-family:…;font-size:…;"),
// its font completed by the document's.
QString of(const QTextCursor &cursor, const QFont &documentFont);

}
