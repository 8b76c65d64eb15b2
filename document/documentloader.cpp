#include "documentloader.h"

#include "documentbuilder.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressBar>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

// A load shorter than this shows no progress, so that no bar flashes by.
constexpr int progressDelayMs = 300;

}

LoadResult loadDocument(const QString &path, const DocumentLook &look, QWidget *progressArea)
{
    // The document is filled where no layout or paint can see it, then handed
    // over whole: the editor's thread only has to lay out what it shows.
    LoadResult result;
    std::atomic<int> permille = 0;
    QThread *const callerThread = QThread::currentThread();
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        TextFile::ReadResult read = TextFile::read(path);
        static_cast<TextFile::ReadOutcome &>(result) = read;
        if (read.status == TextFile::ReadResult::Ok) {
            result.document = buildDocument(read.text, look, &permille);
            result.document->moveToThread(callerThread);
        }
    }));

    QProgressBar progress(progressArea);
    progress.hide();
    progress.setRange(0, 1000);
    progress.setFormat(QStringLiteral("Файл адчыняецца… %p%"));
    const int width = qMin(360, progressArea->width() - 20);
    progress.setGeometry((progressArea->width() - width) / 2, progressArea->height() / 3, width, progress.sizeHint().height());
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, &progress, [&] {
        progress.setValue(permille);
        progress.setVisible(clock.elapsed() >= progressDelayMs);
    });

    QEventLoop waiting;
    QObject::connect(worker.get(), &QThread::finished, &waiting, &QEventLoop::quit);
    poll.start();
    worker->start();
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    // A quit ends the loop early; the result is the worker's until it is done.
    worker->wait();
    return result;
}
