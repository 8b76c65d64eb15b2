#pragma once

#include <QList>
#include <QString>

#include <cstdint>

// A text described by how to make it rather than held: lines of runs, each a
// kind of text of a length made from a seed. A case file stays small with a
// line of 200 000 characters in it, and the shrinker can halve a run or drop
// it. A shorter run of the same seed is mostly the start of the longer one.
namespace TextSpec {

enum class Kind {
    Words,    // Latin words and spaces
    Solid,    // letters without a space
    Base64,
    Tags,     // minified HTML
    Cyrillic, // Belarusian words and spaces
    Marks,    // letters with combining marks
    Astral,   // surrogate pairs among letters, no spaces
    Tabs,     // words between tabs
    Digits,
    NoBreak,  // words between no-break spaces
    Literal,
};

struct Run
{
    Kind kind = Kind::Words;
    int length = 0;
    uint32_t seed = 0;
    QString literal; // the run's text when kind is Literal
};

using Line = QList<Run>;
using Text = QList<Line>;

// The text with LF between the lines.
QString make(const Text &text);
QString makeRun(const Run &run);
qsizetype length(const Text &text);

// "words:5000:17,base64:4100:3|cyrillic:20:5": runs by commas, lines by bars;
// a literal run is lit: and its UTF-8 with %XX for anything but letters and digits.
QString format(const Text &text);
bool parse(const QString &spec, Text &text);

QString escape(const QString &text);
QString unescape(const QString &text);

}
