#pragma once

#include "textspec.h"

#include <QPoint>
#include <QString>

// One thing a user or the window does, as a line of a case file.
struct Operation
{
    enum class Type {
        Key,        // key <name> [C][S]
        Type,       // type <escaped text>: one key event per character
        Insert,     // insert <spec>: the window's insertion at the caret
        Append,     // append <spec>: the window's AppendLine
        Menu,       // menu cut|copy|paste|delete|selectall|clear: the window's command
        Clip,       // clip lf|crlf|cr <spec>: another program puts text on the clipboard
        ClipEmpty,  // clipempty: the clipboard is emptied
        Click,      // click x y [S]
        DoubleClick,
        TripleClick,
        DoubleThenClick, // dclickclick x1 y1 x2 y2: a double click, at once a click elsewhere
        Drag,       // drag x1 y1 x2 y2
        Resize,     // resize w h
        Caret,      // caret position anchor: the program selects (text positions)
        Wheel,      // wheel steps
    };
    Type type = Type::Key;
    int key = 0;
    bool control = false;
    bool shift = false;
    QString literal;
    TextSpec::Text text;
    QString option; // the menu command, or the line break of a clip
    QPoint from;
    QPoint to;
    qsizetype position = 0;
    qsizetype anchor = 0;

    QString format() const;
    static bool parse(const QString &line, Operation &operation);
    // Whether it presses a mouse button.
    bool presses() const;
};

// The keys the fuzzer presses, by their names in case files.
struct KeyName
{
    int key;
    const char *name;
};
extern const KeyName keyNames[];
extern const int keyNameCount;
