/*
 * Decides the encoding a document is saved in and remembers what the decision rests on. afterRead
 * records the state of the file, forSave weighs it against what the text declares now and asks the
 * user if the two differ, and afterSave records what was written. forSave leaves the file's
 * recorded state alone, so afterSave has to follow a successful write, or the next save goes by
 * the old encoding.
 */
#include "documentencoding.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>

using PageEncoding::Encoding;

namespace {

std::optional<Encoding> askEncoding(QWidget *parent, const QString &path, Encoding declared, Encoding file,
                                    Encoding proposed)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Кадыроўка"),
                    QStringLiteral("Тэкст абвяшчае кадыроўку %1, а файл «%2» запісаны ў кадыроўцы %3. "
                                   "У якой кадыроўцы яго захаваць?")
                        .arg(PageEncoding::name(declared), QDir::toNativeSeparators(path), PageEncoding::name(file)),
                    QMessageBox::NoButton, parent);
    box.setInformativeText(QStringLiteral("Браўзер чытае старонку ў той кадыроўцы, якую яна абвяшчае."));
    QPushButton *asDeclared = box.addButton(QStringLiteral("Захаваць у %1").arg(PageEncoding::name(declared)),
                                            QMessageBox::AcceptRole);
    QPushButton *asFile = box.addButton(QStringLiteral("Захаваць у %1").arg(PageEncoding::name(file)),
                                        QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QStringLiteral("Скасаваць"), QMessageBox::RejectRole);
    box.setDefaultButton(proposed == declared ? asDeclared : asFile);
    // Escape and closing the box count as this button, so they end in nullopt too.
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == asDeclared)
        return declared;
    if (box.clickedButton() == asFile)
        return file;
    return std::nullopt;
}

}

// Starts from a fresh object, so an answer given for the former text does not carry over.
void DocumentEncoding::afterRead(Encoding encoding, bool withBom, std::optional<Encoding> declared)
{
    *this = DocumentEncoding();
    fileEncoding = encoding;
    fileBom = withBom;
    declaredInFile = declared;
}

std::optional<DocumentEncoding::Target> DocumentEncoding::forSave(const PageEncoding::TextParts &text, QWidget *parent,
                                                                   const QString &path)
{
    Target target;
    target.declared = PageEncoding::declaredIn(text);
    if (!target.declared || !fileEncoding || *target.declared == *fileEncoding) {
        // With no disagreement left the old answer is dropped, so a later one is asked about anew.
        answeredFor.reset();
        target.encoding = target.declared.value_or(fileEncoding.value_or(Encoding::Windows1251));
    } else if (answeredFor == target.declared) {
        // Reached when the user kept the file's encoding: the texts still disagree at each save,
        // but the question was answered.
        target.encoding = answer;
    } else {
        // A disagreement the file already had is kept unless the user says otherwise; a new declaration is followed.
        const Encoding proposed = target.declared == declaredInFile ? *fileEncoding : *target.declared;
        // A Windows-1251 file that declared UTF-8 when it was read gets Windows-1251 proposed; if
        // that declaration was added since, UTF-8 is proposed.
        const std::optional<Encoding> chosen = askEncoding(parent, path, *target.declared, *fileEncoding, proposed);
        if (!chosen)
            return std::nullopt;
        // Set only after a real choice: a cancelled question is asked again at the next save.
        answeredFor = target.declared;
        answer = *chosen;
        target.encoding = *chosen;
    }
    // The mark goes back only into the UTF-8 file it came from.
    target.bom = fileBom && target.encoding == Encoding::Utf8;
    return target;
}

void DocumentEncoding::afterSave(const Target &target)
{
    fileEncoding = target.encoding;
    fileBom = target.bom;
    declaredInFile = target.declared;
}
