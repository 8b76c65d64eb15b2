#include "filedialogs.h"

#include "translation.h"

#include <QApplication>
#include <QMessageBox>

namespace {

QString filterEntry(const FileFilter &filter)
{
    return QStringLiteral("%1 (%2)").arg(filter.label, filter.patterns);
}

QStringList filterEntries(const QList<FileFilter> &filters)
{
    QStringList result;
    for (const FileFilter &filter : filters)
        result << filterEntry(filter);
    return result;
}

}

FileDialog::FileDialog(QWidget *parent, const QString &title, AcceptMode mode, const QList<FileFilter> &filters)
    : QFileDialog(parent, title)
    , fileFilters(filters)
{
    setOptions(DontUseNativeDialog | HideNameFilterDetails | DontConfirmOverwrite);
    setAcceptMode(mode);
    setFileMode(AnyFile);
    translateFileDetails(*this);
    setNameFilters(filterEntries(filters));
    confirmedFilter = filterEntries(filters).constFirst();
}

std::optional<QString> FileDialog::choose(const QString &proposed)
{
    selectNameFilter(confirmedFilter);
    if (!proposed.isEmpty())
        selectFile(proposed);
    chosen.clear();
    if (exec() != Accepted)
        return std::nullopt;
    confirmedFilter = entryOf(selectedNameFilter());
    return chosen;
}

FileFilter FileDialog::shownFilter() const
{
    const QString entry = entryOf(selectedNameFilter());
    for (const FileFilter &filter : fileFilters) {
        if (filterEntry(filter) == entry)
            return filter;
    }
    return fileFilters.constFirst();
}

QString FileDialog::entryOf(const QString &selected) const
{
    // With the details hidden, Qt 6.4 answers the label alone, which selectNameFilter() cannot find.
    for (const FileFilter &filter : fileFilters) {
        if (filter.label == selected)
            return filterEntry(filter);
    }
    return selected;
}

void FileDialog::accept()
{
    const QStringList files = selectedFiles();
    if (files.isEmpty())
        return;
    const QFileInfo typed(files.constFirst());
    if (typed.isDir()) {
        QFileDialog::accept(); // opens the folder
        return;
    }
    if (const std::optional<QString> path = confirm(typed.absoluteFilePath())) {
        chosen = *path;
        QDialog::accept();
    }
}

void FileDialog::done(int result)
{
    // Enter in the name field can end the dialog while the field's completion
    // list is up. The list is a window of its own: it would stay on screen
    // after the kept dialog hides, and go on taking the keys.
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->hide();
    QFileDialog::done(result);
}

OpenDialog::OpenDialog(QWidget *parent)
    : FileDialog(parent, QStringLiteral("Адчыніць"), AcceptOpen,
                 {{QStringLiteral("HTML старонкі (*.html/*.htm)"), QStringLiteral("*.html *.htm")},
                  {QStringLiteral("Тэкставы код (*.txt)"), QStringLiteral("*.txt")},
                  {QStringLiteral("Закадзіраваная перадача (*.dll)"), QStringLiteral("*.dll")},
                  {QStringLiteral("Усе файлы"), QStringLiteral("*")}})
{
}

std::optional<QString> OpenDialog::chooseFile()
{
    std::optional<QString> path = choose(lastOpened);
    if (path)
        lastOpened = *path;
    return path;
}

SaveDialog::SaveDialog(QWidget *parent, const QString &title, const QList<FileFilter> &filters, const QString &defaultExtension)
    : FileDialog(parent, title, AcceptSave, filters)
    , extension(defaultExtension)
{
    setSizeGripEnabled(false);
}

void SaveDialog::showEvent(QShowEvent *event)
{
    FileDialog::showEvent(event);
    // Before the window is mapped, so that the window manager offers no resizing either.
    setFixedSize(size());
}

QList<FileFilter> SaveDialog::textFilters()
{
    return {{QStringLiteral("HTML старонкі (*.html/*.htm)"), QStringLiteral("*.html *.htm")},
            {QStringLiteral("Тэкставы код (*.txt)"), QStringLiteral("*.txt")},
            {QStringLiteral("Усе файлы"), QStringLiteral("*")}};
}

QList<FileFilter> SaveDialog::codeFilters()
{
    return {{QStringLiteral("DLL код (*.dll)"), QStringLiteral("*.dll")}};
}

// A typed name gets the extension the user sees offered: "*.html *.htm" gives "html".
QString SaveDialog::extensionForNewName() const
{
    const QString first = shownFilter().patterns.section(u' ', 0, 0);
    return first.startsWith(QLatin1String("*.")) ? first.mid(2) : extension;
}

std::optional<QString> SaveDialog::confirm(const QString &path)
{
    QFileInfo target(path);
    if (!target.exists() && !target.fileName().contains(u'.'))
        target.setFile(path + u'.' + extensionForNewName());

    const QFileInfo folder(target.absolutePath());
    QString refusal;
    if (!folder.isDir())
        refusal = QStringLiteral("Папкі «%1» няма. Выберыце існуючую папку.").arg(QDir::toNativeSeparators(folder.filePath()));
    // The owner's write bit, too: root may write anything, yet a read-only file stays read-only to the user.
    else if (target.exists() && (!target.isWritable() || !(target.permissions() & QFileDevice::WriteOwner)))
        refusal = QStringLiteral("Файл «%1» толькі для чытання. Выберыце іншую назву.").arg(QDir::toNativeSeparators(target.filePath()));

    if (!refusal.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), refusal);
        return std::nullopt;
    }
    return target.absoluteFilePath();
}
