#pragma once

#include <QFileDialog>

#include <optional>

// One entry of a dialog's file-type list: what the user reads, what it filters.
struct FileFilter
{
    QString label;
    QString patterns; // space-separated, e.g. "*.html *.htm"
};

// The dialogs are kept by their owners, so each remembers the file type last
// confirmed in it. They are Qt's own widgets, not the system's, so that they
// speak the program's language everywhere and behave alike on every system.
class FileDialog : public QFileDialog
{
    Q_OBJECT

public:
    FileDialog(QWidget *parent, const QString &title, AcceptMode mode, const QList<FileFilter> &filters);

    // Shows the dialog with a proposed file; the confirmed path, or nothing when cancelled.
    std::optional<QString> choose(const QString &proposed);

protected:
    // Called with the typed or chosen path; returns the path to confirm, or
    // nothing (after telling the user why) to keep the dialog open.
    virtual std::optional<QString> confirm(const QString &path) { return path; }

    void accept() override;
    void done(int result) override;

    // The file type the user sees selected.
    FileFilter shownFilter() const;

private:
    QString entryOf(const QString &selected) const;

    QList<FileFilter> fileFilters;
    QString confirmedFilter;
    QString chosen;
};

// Accepts any name, also of a file that does not exist yet.
class OpenDialog : public FileDialog
{
    Q_OBJECT

public:
    explicit OpenDialog(QWidget *parent);

    // Proposes the file last opened through this dialog.
    std::optional<QString> chooseFile();

private:
    QString lastOpened;
};

// Accepts a new or an existing file whose folder exists; replaces an existing
// file without asking, refuses a read-only one; adds to a new name that has no
// extension that of the file type shown, or the default one under all files.
class SaveDialog : public FileDialog
{
    Q_OBJECT

public:
    SaveDialog(QWidget *parent, const QString &title, const QList<FileFilter> &filters, const QString &defaultExtension);

    static QList<FileFilter> textFilters();
    static QList<FileFilter> codeFilters();

protected:
    std::optional<QString> confirm(const QString &path) override;
    void showEvent(QShowEvent *event) override;

private:
    QString extensionForNewName() const;

    QString extension;
};
