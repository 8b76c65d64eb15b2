/*
 * Asks, in a modal warning box, before a save overwrites a file that changed on disk behind the
 * window's back, and takes anything but a press of the replace button as a refusal.
 */
#include "replacequestion.h"

#include "filestamp.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>

namespace {

QString changedOnDiskQuestion(const QString &path)
{
    return QStringLiteral("Файл «%1» змяніўся на дыску пасля таго, як яго адчынілі ці захавалі ў гэтым акне: "
                          "яго змяніла іншая праграма ці іншае акно.\n\n"
                          "Замяніць файл на дыску тэкстам з гэтага акна? Тое, што цяпер у файле, прападзе.\n\n"
                          "«Не замяняць» пакідае файл як ёсць, а тэкст у акне; яго можна захаваць пад іншай "
                          "назвай праз «Захаваць як...».")
        .arg(QDir::toNativeSeparators(path));
}

}

bool ReplaceQuestion::askIfChanged(QWidget *parent, const FileStamp &stamp, const QString &path)
{
    // The stamp speaks for one file only, so a save to any other path goes ahead without a
    // question.
    if (!stamp.isOf(path) || !stamp.changedOnDisk())
        return true;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Пацверджанне"), changedOnDiskQuestion(path),
                    QMessageBox::Yes | QMessageBox::No, parent);
    // Only the labels change: the buttons keep their standard roles, so exec() still answers Yes
    // or No.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Замяніць"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Не замяняць"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
