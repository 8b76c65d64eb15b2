#include "translation.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace {

QLocale belarusian() { return QLocale(QLocale::Belarusian, QLocale::Belarus); }

QString sizeText(qint64 bytes)
{
    static const QStringList units{u"Б"_s, u"КБ"_s, u"МБ"_s, u"ГБ"_s, u"ТБ"_s};
    double amount = double(bytes);
    qsizetype unit = 0;
    while (amount >= 1024 && unit + 1 < units.size()) {
        amount /= 1024;
        ++unit;
    }
    return belarusian().toString(amount, 'f', unit == 0 ? 0 : 2) + u' ' + units.at(unit);
}

QString fileTypeText(const QFileInfo &file)
{
    const QString suffix = file.suffix().toLower();
    if (suffix == "html"_L1 || suffix == "htm"_L1)
        return u"HTML-старонка"_s;
    if (suffix == "txt"_L1)
        return u"Тэкставы файл"_s;
    if (suffix == "dll"_L1)
        return u"Файл DLL"_s;
    return u"Файл"_s;
}

// Qt's own provider asks the MIME database, which reads a file whose name does
// not settle its type: a folder such as /proc holds files whose reading never
// ends. Here the name decides, and no file is opened to list a folder.
class NameOnlyFileIcons : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;

    QIcon icon(const QFileInfo &info) const override
    {
        if (info.isRoot())
            return icon(Drive);
        return icon(info.isDir() ? Folder : File);
    }

    QString type(const QFileInfo &info) const override
    {
        return info.isFile() ? fileTypeText(info) : QFileIconProvider::type(info);
    }
};

// Owned by the dialog and made before its model asks for icons, so it outlives every use.
class FileIconsHolder : public QObject
{
public:
    using QObject::QObject;
    NameOnlyFileIcons icons;
};

// Columns of QFileSystemModel: name, size, type, date modified.
class BelarusianFileDetails : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || files == nullptr || index.column() == 0)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QFileInfo file = files->fileInfo(source);
        switch (index.column()) {
        case 1:
            return file.isFile() ? sizeText(file.size()) : QString();
        case 2:
            // Folders and drives already have Belarusian names from the catalogue.
            return file.isFile() ? fileTypeText(file) : QIdentityProxyModel::data(index, role);
        case 3:
            return belarusian().toString(files->lastModified(source), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

}

void installTranslation(QCoreApplication &app)
{
    auto *qtTexts = new QTranslator(&app);
    if (!qtTexts->load(QStringLiteral(":/i18n/qt_be.qm"))) {
        // Only a broken build gets here: the catalogue is compiled into the program.
        qWarning("The Belarusian catalogue of Qt's texts is missing from the program");
        delete qtTexts;
        return;
    }
    app.installTranslator(qtTexts);
}

void translateFileDetails(QFileDialog &dialog)
{
    dialog.setIconProvider(&(new FileIconsHolder(&dialog))->icons);
    dialog.setProxyModel(new BelarusianFileDetails(&dialog));
}
