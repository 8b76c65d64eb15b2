#pragma once

#include "mdiedit.h"

#include <QByteArray>
#include <QDir>
#include <QMdiArea>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// What the save tests share: a document window on screen over a scratch folder,
// and the means to run a row again in a process of its own. A disk that fills up
// and a user whom permissions bind need one: such a row runs its program again
// for itself, in a private mount namespace with a small tmpfs, or with every
// capability dropped.
class SaveFixture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

protected:
    QString path(const QString &relative) const { return QDir(folder).filePath(relative); }
    QString text() const;
    // Runs the current row in this program again under `wrapper`, and takes its verdict.
    void runRowIn(const QStringList &wrapper, const QString &folderForChild);

    QTemporaryDir settings;
    std::unique_ptr<QTemporaryDir> dir;
    QString folder;
    std::unique_ptr<TEditForm> form;
    std::function<void()> liftLimit; // undoes what a row limited, at its end
    std::unique_ptr<QMdiArea> area; // where a row needs the window in a frame's area, as the program has it
};

inline const QByteArray oldBytes("old\r\n");
// What another program writes instead.
inline const QByteArray rewrittenBytes("rewritten by another program\r\n");
// The answers to the question about a file changed on disk.
inline const QString replaceButton = QStringLiteral("Замяніць");
inline const QString keepButton = QStringLiteral("Не замяняць");

// Where a child run finds its small disk mounted.
inline constexpr char folderVariable[] = "VESKOR_FAULTS_FOLDER";

// Set in a child run: the row runs here and now, whatever this process may do.
bool isChild();
// Root with its capabilities writes into read-only files: found out by trying.
bool permissionsBind();
