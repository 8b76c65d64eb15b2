#pragma once

#include "pageencoding.h"

#include <QString>

#include <optional>

class QWidget;

// The encoding a document window writes its text in: the one the text
// declares at the moment of the save, else the file's as last read or
// written, else Windows-1251. When the declaration and the file disagree, the
// user chooses, once for each new declaration: a file that stays in its
// encoding keeps its bytes, one that follows its declaration reads right in a
// browser.
class DocumentEncoding
{
public:
    struct Target
    {
        PageEncoding::Encoding encoding = PageEncoding::Encoding::Windows1251;
        bool bom = false;
        std::optional<PageEncoding::Encoding> declared; // by the text being saved
    };

    // After a read; a new document has no file encoding until it is saved.
    void afterRead(PageEncoding::Encoding encoding, bool withBom, std::optional<PageEncoding::Encoding> declared);

    // What a save of the text writes, asking when the text declares the
    // encoding the file is not in; nothing when the user cancelled.
    std::optional<Target> forSave(const PageEncoding::TextParts &text, QWidget *parent, const QString &path);

    // After the text was written as the target says.
    void afterSave(const Target &target);

    // What the next save goes by besides the text: the file's encoding as last read or written
    // (none for a new document), its byte-order mark and what the text declared then.
    Target remembered() const { return {fileEncoding.value_or(PageEncoding::Encoding::Windows1251), fileBom, declaredInFile}; }
    bool hasFileEncoding() const { return fileEncoding.has_value(); }

private:
    std::optional<PageEncoding::Encoding> fileEncoding; // as last read or written
    bool fileBom = false;
    std::optional<PageEncoding::Encoding> declaredInFile; // what the text declared then
    // The last answer, and the declaration it was given for.
    std::optional<PageEncoding::Encoding> answeredFor;
    PageEncoding::Encoding answer = PageEncoding::Encoding::Windows1251;
};
