/*
 * Keeps a journal on disk for watched documents while they are modified. An edit goes to the
 * document's WriteSchedule, whose due signal leads to writeOf(), which takes the text and passes
 * it to the writer; drop() cancels the schedule and removes the journal once the text is saved or
 * its window closed. The map from document to schedule and journal name ties these paths together.
 * ensureOpen() opens the store on first need, so writing and offering both call it first. At
 * start, offerLeftJournals() claims what earlier runs left and restores, keeps or discards it.
 */
#include "recoveryjournal.h"

#include "errorbox.h"
#include "journalentry.h"
#include "journalstore.h"
#include "journalwriter.h"
#include "mdiedit.h"
#include "programinfo.h"
#include "writeschedule.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

#include <cstdlib>

namespace {

// Whose journals are written when the program ends through exit() from within its event loop:
// Qt's X11 platform ends it so when the display goes away with the session.
RecoveryJournal *writtenAtExit = nullptr;

void writeJournalsAtExit()
{
    // The destructor clears the pointer, so an exit after the journal is gone writes nothing.
    if (writtenAtExit)
        writtenAtExit->writeAllNow();
}

// As many of the first words as make a short line.
QString firstWords(const QString &text)
{
    // Only the first 240 characters (60 * 4) are simplified, so a huge text costs no more than a
    // short one. Collapsing whitespace shrinks them; a result still over 60 characters is cut
    // there and gets an ellipsis.
    constexpr qsizetype shown = 60;
    const QString words = text.left(shown * 4).simplified();
    return words.size() <= shown ? words : words.left(shown).trimmed() + u'…';
}

QString describe(const JournalEntry &entry)
{
    const QString what = entry.isUntitled()
        ? QStringLiteral("%1: «%2»").arg(TEditForm::UntitledName(), firstWords(entry.text))
        : QDir::toNativeSeparators(entry.path);
    const QString when = QLocale(QLocale::Belarusian).toString(entry.changed.toLocalTime(), QStringLiteral("d.MM.yyyy HH:mm:ss"));
    // Both values go in through one arg() call, so a "%2" inside the document's text or path is
    // not taken for a place marker.
    return QStringLiteral("• %1 — зменены %2").arg(what, when);
}

QString faultOf(const JournalStore::Unreadable &journal)
{
    if (!journal.reason.isEmpty())
        return journal.reason;
    switch (journal.fault) {
    case JournalFormat::Fault::Cut:
        return QStringLiteral("ён абрэзаны");
    case JournalFormat::Fault::Damaged:
        return QStringLiteral("ён пашкоджаны");
    default:
        return QStringLiteral("гэта не журнал %1").arg(ProgramInfo::title());
    }
}

bool askToBringBack(QWidget *parent, const QList<JournalStore::Left> &journals)
{
    QStringList lines;
    for (const JournalStore::Left &journal : journals)
        lines << describe(journal.entry);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Незахаваны тэкст"),
                    QStringLiteral("%1 скончыў працу, не захаваўшы тэкст гэтых вокнаў:\n\n%2\n\nВярнуць іх?")
                        .arg(ProgramInfo::title(), lines.join(u'\n')),
                    QMessageBox::NoButton, parent);
    QPushButton *bringBack = box.addButton(QStringLiteral("Вярнуць"), QMessageBox::AcceptRole);
    QPushButton *decline = box.addButton(QStringLiteral("Не вяртаць"), QMessageBox::RejectRole);
    box.setDefaultButton(bringBack);
    // Escape or closing the box counts as declining, which leads on to the second question and
    // does not yet lose the text.
    box.setEscapeButton(decline);
    box.exec();
    return box.clickedButton() == bringBack;
}

// The second, explicit answer it takes to lose the text: keeping it is the default.
bool askToThrowAway(QWidget *parent)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Незахаваны тэкст"),
                    QStringLiteral("Пакінуць гэты тэкст да наступнага запуску ці выкінуць яго назаўсёды?"),
                    QMessageBox::NoButton, parent);
    QPushButton *keep = box.addButton(QStringLiteral("Пакінуць"), QMessageBox::RejectRole);
    QPushButton *throwAway = box.addButton(QStringLiteral("Выкінуць назаўсёды"), QMessageBox::DestructiveRole);
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    return box.clickedButton() == throwAway;
}

void tellUnreadable(QWidget *parent, const QString &folder, const QList<JournalStore::Unreadable> &journals)
{
    QStringList lines;
    for (const JournalStore::Unreadable &journal : journals)
        lines << QStringLiteral("• %1: %2").arg(journal.name, faultOf(journal));
    showError(parent, QStringLiteral("Гэтыя файлы ў «%1» не прачытаць як журналы незахаванага тэксту; яны засталіся як былі:\n\n%2")
                          .arg(QDir::toNativeSeparators(folder), lines.join(u'\n')));
}

}

RecoveryJournal::RecoveryJournal(QWidget *messageParent, const QString &folder)
    : messageParent(messageParent)
    , store(std::make_unique<JournalStore>(folder.isEmpty() ? JournalStore::defaultFolder() : folder))
{
    // The folder is opened at the first need of it, after the frame is on screen.
    static const bool atExit = std::atexit(writeJournalsAtExit) == 0;
    // The exit handler is registered once per process, but the slot it reads can be taken again:
    // after the first journal is destroyed, the next one constructed fills it.
    if (atExit && !writtenAtExit)
        writtenAtExit = this;
}

RecoveryJournal::~RecoveryJournal()
{
    if (writtenAtExit == this)
        writtenAtExit = nullptr;
    // The writer finishes with the store it writes to still there.
    writer.reset();
}

bool RecoveryJournal::ensureOpen()
{
    // An existing writer means that the store is open. A failed open leaves it null, so the next
    // call tries again.
    if (writer)
        return true;
    if (!store->open(openFailure))
        return false;
    writer = std::make_unique<JournalWriter>(*store);
    connect(writer.get(), &JournalWriter::failed, this, [this](const QString &, const QString &reason) { tellFailure(reason); });
    // A run of failures shows one message; after a successful write, the next failure is told
    // again.
    connect(writer.get(), &JournalWriter::written, this, [this] { failureTold = false; });
    return true;
}

void RecoveryJournal::watch(TEditForm *document)
{
    auto *schedule = new WriteSchedule(document);
    watched.insert(document, {schedule, {}});
    connect(document, &TEditForm::edited, schedule, &WriteSchedule::changed);
    connect(schedule, &WriteSchedule::due, this, [this, document] { writeOf(document); });
    connect(document, &TEditForm::modificationChanged, this, [this, document](bool modified) {
        if (!modified)
            drop(document);
    });
    connect(document, &TEditForm::closed, this, [this, document] { drop(document); });
    // The document is already being destroyed here, so its address serves only as the key and the
    // object is not touched.
    connect(document, &QObject::destroyed, this, [this, document] { watched.remove(document); });
}

void RecoveryJournal::writeOf(TEditForm *document)
{
    Watched &window = watched[document];
    // The text may have become unmodified since the write was scheduled; a journal written now
    // would offer back text that needs no recovery.
    if (!document->isModified()) {
        drop(document);
        return;
    }
    if (!ensureOpen()) {
        tellFailure(openFailure);
        return;
    }
    // The name is chosen at the first write and kept, even after drop(), so later writes replace
    // the same journal and remove() finds it.
    if (window.name.isEmpty())
        window.name = store->newName();
    // Times only the taking of the text, not the write, and gives the schedule the milliseconds.
    QElapsedTimer taking;
    taking.start();
    JournalEntry entry = document->journalEntry();
    window.schedule->taken(taking.elapsed());
    writer->write(window.name, std::move(entry));
}

void RecoveryJournal::drop(TEditForm *document)
{
    const auto found = watched.find(document);
    if (found == watched.end())
        return;
    found->schedule->cancel();
    // A document that was edited but not yet written has no name, and cancelling its schedule is
    // enough.
    if (writer && !found->name.isEmpty())
        writer->remove(found->name);
}

void RecoveryJournal::writeAllNow()
{
    if (!ensureOpen())
        return;
    for (auto window = watched.begin(); window != watched.end(); ++window) {
        TEditForm *document = window.key();
        if (!document->isModified())
            continue;
        // The entry is written just below, so a write still pending for this window would only
        // repeat it.
        window->schedule->cancel();
        if (window->name.isEmpty())
            window->name = store->newName();
        writer->write(window->name, document->journalEntry());
    }
    writer->flush();
}

void RecoveryJournal::tellFailure(const QString &reason)
{
    if (failureTold)
        return;
    failureTold = true;
    showError(messageParent,
              QStringLiteral("Не ўдаецца запісаць журнал незахаванага тэксту ў «%1»: %2.\n\nМожна працаваць далей, але пакуль "
                             "тэкст не захаваны ў файл, збой або раптоўнае завяршэнне праграмы яго страцяць.")
                  .arg(QDir::toNativeSeparators(store->folder()), reason));
}

void RecoveryJournal::offerLeftJournals(const std::function<TEditForm *()> &newWindow)
{
    if (!ensureOpen())
        return;
    // The claims taken here end in each branch below, through releaseClaims() or discardClaimed().
    const JournalStore::Found found = store->claimLeftJournals();
    if (!found.journals.isEmpty()) {
        if (askToBringBack(messageParent, found.journals)) {
            for (const JournalStore::Left &journal : found.journals) {
                TEditForm *document = newWindow();
                // newWindow must already have passed the document to watch(): otherwise this adds
                // an entry with a null schedule, which drop() and writeAllNow() dereference.
                // Setting the name before restore() makes any write that follows go to the adopted
                // journal instead of a new one.
                watched[document].name = store->adopt(journal.name);
                document->restore(journal.entry);
            }
            store->releaseClaims();
        } else if (askToThrowAway(messageParent)) {
            store->discardClaimed();
        } else {
            store->releaseClaims();
        }
    } else {
        store->releaseClaims();
    }
    if (!found.unreadable.isEmpty())
        tellUnreadable(messageParent, store->folder(), found.unreadable);
}
