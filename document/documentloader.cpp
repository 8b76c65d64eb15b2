#include "documentloader.h"

#include "documentbuilder.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressBar>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <new>
#include <utility>

namespace {

// A load shorter than this shows no progress, so that no bar flashes by.
constexpr int progressDelayMs = 300;
// A file above this size has its beginning shown while the whole is read; enough bytes for a screen.
constexpr qint64 bigFile = 2 * 1024 * 1024;
constexpr qint64 beginningBytes = 64 * 1024;

LoaderTestSeam::FileReader reader = TextFile::read;

}

LoadResult loadDocument(const QString &path, std::unique_ptr<QTextDocument> empty, QWidget *progressArea,
                        const BeginningShower &showBeginning)
{
    // The document is filled where no layout or paint can see it, then handed
    // over whole: the editor's thread only has to lay out what it shows.
    LoadResult result;
    std::atomic<int> permille = 0;
    QEventLoop waiting;
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            if (showBeginning && QFileInfo(path).size() > bigFile) {
                if (std::optional<QString> beginning = TextFile::beginning(path, beginningBytes))
                    QMetaObject::invokeMethod(&waiting, [&showBeginning, text = std::move(*beginning)] { showBeginning(text); });
            }
            result.read = reader(path);
            if (result.read.hasText()) {
                fillDocument(*empty, std::exchange(result.read.text, QString()), &permille);
                result.document = std::move(empty);
            }
        } catch (const std::bad_alloc &) {
            // The check before the read leaves only an estimate that fell short.
            result.document.reset();
            result.read.status = TextFile::ReadResult::Failed;
            result.read.error = TextFile::outOfMemoryError(path, QFileInfo(path).size());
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

    QObject::connect(worker.get(), &QThread::finished, &waiting, &QEventLoop::quit);
    poll.start();
    worker->start();
    // A thread is refused where the address space runs out.
    if (!worker->isRunning() && !worker->isFinished()) {
        result.read.error = TextFile::outOfMemoryError(path, QFileInfo(path).size());
        return result;
    }
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    // A quit ends the loop early; the result is the worker's until it is done.
    worker->wait();
    return result;
}

void LoaderTestSeam::setFileReader(FileReader read)
{
    reader = read ? read : TextFile::read;
}
