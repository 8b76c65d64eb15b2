// drawpictures <resources folder>: draws every button picture with its @2x rendition
// into pictures/, lists them in pictures/pictures.qrc and draws the program icon
// for the desktop into icons/hicolor/.
#include "pictures.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

namespace {

// The device pixel ratio lets picture.draw keep its own coordinates at any scale: a 32x32 picture
// at scale 2 gets a 64x64 image, and the point 16,16 lands on pixel 32,32.
QImage render(const Picture &picture, qreal scale)
{
    QImage image((QSizeF(picture.size) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // A new QImage holds uninitialised memory; without this the painter would blend onto garbage
    // and paintedArea would count it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    picture.draw(painter);
    return image;
}

// The smallest rectangle holding every pixel that is not fully transparent.
QRect paintedArea(const QImage &image)
{
    // Uniting with a null rectangle gives the other one, so the first painted pixel sets the area.
    // For a fully transparent image it stays null.
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

QString rectText(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Writes files below the resources folder. A failure goes into m_errors and the work continues, so
// one run reports all the problems it meets. draw also gathers the names that writeResourceList
// needs, so that call comes last.
class Writer
{
public:
    explicit Writer(const QDir &resources) : m_resources(resources) {}

    void drawPicture(const Picture &picture)
    {
        const QString base = QStringLiteral("pictures/") + picture.name;
        draw(picture, 1, base + QStringLiteral(".png"));
        draw(picture, 2, base + QStringLiteral("@2x.png"));
    }

    void drawDesktopIcon(const Picture &icon, int size)
    {
        const QString folder = QStringLiteral("icons/hicolor/%1x%1/apps/").arg(size);
        m_resources.mkpath(folder);
        // The width alone sets the scale, so the icon has to be square to fit its folder: 32 wide,
        // drawn for 48, gives 1.5.
        draw(icon, qreal(size) / icon.size.width(), folder + icon.name + QStringLiteral(".png"));
    }

    void writeResourceList()
    {
        QString text;
        QTextStream out(&text);
        out << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/pictures\">\n";
        for (const QString &file : std::as_const(m_pictureFiles))
            out << "    <file>" << file << "</file>\n";
        out << "</qresource>\n</RCC>\n";
        out.flush();
        save(QStringLiteral("pictures/pictures.qrc"), text.toUtf8());
    }

    QStringList errors() const { return m_errors; }

private:
    void draw(const Picture &picture, qreal scale, const QString &path)
    {
        const QImage image = render(picture, scale);
        // The visible area in image pixels: 4,4 24x24 becomes 8,8 48x48 at scale 2. contains() is
        // false for a null rectangle, so a picture that paints nothing is reported too. The file
        // is written even after such a report.
        const QRect visible(picture.visibleArea.topLeft() * scale, picture.visibleArea.size() * scale);
        const QRect painted = paintedArea(image);
        if (!visible.contains(painted))
            m_errors << QStringLiteral("%1: drawn at %2, but a button shows only %3")
                            .arg(path, rectText(painted), rectText(visible));

        // QSaveFile replaces the target only in commit(), so a failed step leaves an earlier file
        // as it was.
        QSaveFile file(m_resources.filePath(path));
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
            m_errors << QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
            return;
        }
        // Desktop icons stay out of the list. Names are kept relative to pictures/ because rcc
        // resolves them from the folder of the .qrc file.
        if (path.startsWith(QStringLiteral("pictures/")))
            m_pictureFiles << path.mid(QStringLiteral("pictures/").size());
    }

    void save(const QString &path, const QByteArray &contents)
    {
        QSaveFile file(m_resources.filePath(path));
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit())
            m_errors << QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
    }

    QDir m_resources;
    QStringList m_pictureFiles;
    QStringList m_errors;
};

QStringList missingFonts()
{
    QStringList missing;
    // QFontInfo names the font really matched, so a substitute shows up as a different family.
    for (const QString &family : fontFamilies()) {
        if (QFontInfo(QFont(family)).family() != family)
            missing << family;
    }
    return missing;
}

int fail(const QStringList &messages)
{
    for (const QString &message : messages)
        std::fprintf(stderr, "drawpictures: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Only fonts are needed, no screen; offscreen also keeps the desktop's settings out.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The constructor picks the platform plugin, so the variable must be set before it; the font
    // lookups below need the application object.
    QGuiApplication application(argc, argv);

    const QStringList arguments = application.arguments();
    if (arguments.size() != 2)
        return fail({QStringLiteral("usage: drawpictures <resources folder>")});
    const QDir resources(arguments.at(1));
    // Writer creates only the icon folders, so pictures/ has to exist already.
    if (!resources.exists(QStringLiteral("pictures")))
        return fail({QStringLiteral("%1 has no pictures folder").arg(resources.path())});
    if (const QStringList missing = missingFonts(); !missing.isEmpty())
        return fail({QStringLiteral("font not installed: %1").arg(missing.join(QStringLiteral(", ")))});

    Writer writer(resources);
    const QList<Picture> all = pictures();
    for (const Picture &picture : all) {
        writer.drawPicture(picture);
        if (picture.name == programIconName()) {
            for (const int size : {32, 48, 64, 128, 256})
                writer.drawDesktopIcon(picture, size);
        }
    }
    // Needs the names gathered by the loop above; a picture that could not be saved is missing
    // from the list.
    writer.writeResourceList();
    return writer.errors().isEmpty() ? 0 : fail(writer.errors());
}
