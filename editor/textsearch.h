#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QTextDocument>

#include <optional>

// Finding in a document's text as the user reads it: the breaks between the
// pieces of a long line are not in it (see linepieces.h), so a match may run
// across them. Positions are the text's. The text and the matches of the last
// search are kept until the document changes, so that the next Find next only
// looks them up.
class TextSearch
{
public:
    struct Options
    {
        bool matchCase = false;
        bool wholeWords = false;
    };

    struct Found
    {
        qsizetype position = -1;
        int ordinal = 0; // from 1, among all the matches
        int count = 0;
        bool wrapped = false; // went past the end (or the start, backwards) to find it
    };

    ~TextSearch();

    // The first match at or after a position, else the first of all.
    std::optional<Found> next(QTextDocument &document, const QString &needle, Options options, qsizetype from);
    // The last match that starts before a position, else the last of all.
    std::optional<Found> previous(QTextDocument &document, const QString &needle, Options options, qsizetype before);
    // Whether the text at a position is a match.
    bool isMatchAt(QTextDocument &document, const QString &needle, Options options, qsizetype position);

    // Every match replaced, as one undo step that keeps the pieces in shape; returns how many.
    int replaceAll(QTextDocument &document, const QString &needle, const QString &replacement, Options options);

    // Lets go of the kept text.
    void forget();

private:
    const QList<qsizetype> &matches(QTextDocument &document, const QString &needle, Options options);
    void watch(QTextDocument &document);

    QPointer<QTextDocument> watched;
    QMetaObject::Connection changes;
    std::optional<QString> text;
    QString lastNeedle;
    Options lastOptions;
    std::optional<QList<qsizetype>> lastMatches;
};
