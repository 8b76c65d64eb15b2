#pragma once

#include "operation.h"
#include "textspec.h"

#include <QList>
#include <QSize>
#include <QString>

// A session to replay: the window's size, the loaded text and what was done.
//   # comments
//   size 700 500
//   ignore rows,scroll      kinds of difference not compared (see ignored())
//   text <spec>
//   <one operation a line>
struct Case
{
    QSize size{700, 500};
    TextSpec::Text text;
    QStringList ignore;
    QList<Operation> operations;
    QStringList comments;

    QString header() const;
    QString format() const;
    // False with the reason in error.
    static bool parse(const QString &content, Case &result, QString &error);
    static bool read(const QString &path, Case &result, QString &error);
    bool write(const QString &path) const;
};
