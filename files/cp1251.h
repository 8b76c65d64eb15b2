#pragma once

#include <QChar>

// Windows-1251, the documents' code page, as a fixed table, because Qt's named
// codecs beyond UTF and Latin-1 exist only in builds with ICU. The undefined
// byte 0x98 maps to U+0098, so every byte 0x01-0xFF has a character and back.
namespace Cp1251 {

QChar toUnicode(unsigned char byte);

// The byte for a character, or 0 when the code page has none (NUL itself
// never occurs in a document).
unsigned char fromUnicode(QChar ch);

}
