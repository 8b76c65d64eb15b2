#include "replacequestion.h"

#include "filestamp.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {

QString changedOnDiskQuestion(const QString &path, bool becameLink)
{
    const QString link = becameLink ? QStringLiteral("Цяпер пад гэтай назвай сімвальная спасылка на «%1»: тэкст "
                                                     "запішацца туды.\n\n")
                                          .arg(QDir::toNativeSeparators(QFileInfo(path).symLinkTarget()))
                                    : QString();
    return QStringLiteral("Файл «%1» змяніўся на дыску пасля таго, як яго адчынілі ці захавалі ў гэтым акне: "
                          "яго змяніла іншая праграма ці іншае акно.\n\n"
                          "%2Замяніць файл на дыску тэкстам з гэтага акна? Тое, што цяпер у файле, прападзе.\n\n"
                          "«Не замяняць» пакідае файл як ёсць, а тэкст у акне; яго можна захаваць пад іншай "
                          "назвай праз «Захаваць як...».")
        .arg(QDir::toNativeSeparators(path), link);
}

QString cutQuestion(const QString &path, qint64 hiddenBytes)
{
    return QStringLiteral("Файл «%1» паказаны ў гэтым акне не ўвесь: чытанне спынілася на нулявым байце (NUL). "
                          "Калі замяніць файл тэкстам з гэтага акна, прападуць %2 байтаў ад гэтага байта да канца "
                          "файла.\n\n"
                          "Замяніць файл на дыску тэкстам з гэтага акна?\n\n"
                          "«Не замяняць» пакідае файл як ёсць, а тэкст у акне; яго можна захаваць пад іншай "
                          "назвай праз «Захаваць як...».")
        .arg(QDir::toNativeSeparators(path))
        .arg(hiddenBytes);
}

// Replace or keep, keeping by default and on Esc.
bool replaceAsked(QWidget *parent, const QString &question)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Пацверджанне"), question, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Замяніць"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Не замяняць"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

}

bool ReplaceQuestion::askIfChanged(QWidget *parent, const FileStamp &stamp, const QString &path)
{
    if (!stamp.isOf(path) || !stamp.changedOnDisk())
        return true;
    return replaceAsked(parent, changedOnDiskQuestion(path, stamp.becameLink()));
}

bool ReplaceQuestion::askIfCut(QWidget *parent, const FileStamp &stamp, const QString &path, qint64 hiddenBytes)
{
    if (hiddenBytes == 0 || !stamp.isOf(path))
        return true;
    return replaceAsked(parent, cutQuestion(path, hiddenBytes));
}
