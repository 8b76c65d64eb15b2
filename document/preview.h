#pragma once

#include <QString>
#include <QUrl>

class DocumentEncoding;
class SourceEditor;
class QWidget;

// A window's page in the desktop's browser. The file itself while it holds the
// window's text; otherwise a copy of the text, written as a save would write it,
// in a folder of the program's runtime folder that goes when the program ends.
// The copy of a bound window points its relative addresses at the file's folder.
class Preview
{
public:
    struct Page
    {
        QString boundFile; // empty while untitled
        bool modified = false;
    };

    // Opens the page; the user is told when it could not be.
    void open(SourceEditor &editor, const Page &page, DocumentEncoding &encoding, QWidget *window);

private:
    // Where the <base> of a copy goes: at the start of the head.
    static qsizetype basePlace(const QString &text);
    static QString baseTag(const QString &folder);

    // The address of the copy written, or an empty one when the user was told why not.
    QUrl writeCopy(SourceEditor &editor, const Page &page, DocumentEncoding &encoding, QWidget *window);

    QString copyPath; // this window's copy, one for all its previews
};
