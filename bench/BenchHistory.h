#pragma once

#include "ClipItem.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QString>
#include <QUuid>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

// The history the benchmarks of the running program start from, and what they see of its windows.
namespace BenchHistory {

constexpr int clipCount = 500;
constexpr int pictureCount = 50;
// The first picture clip's row in the panel (the three pinned clips come first).
constexpr int firstPictureRow = 5;

// Pictures of a typical screenshot's size, each different, with text and gradients.
inline QByteArray picturePng(int index)
{
    QImage picture(1280, 800, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 1280, 800);
    gradient.setColorAt(0, QColor::fromHsv((index * 37) % 360, 120, 220));
    gradient.setColorAt(1, QColor::fromHsv((index * 53 + 180) % 360, 160, 90));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(Qt::white);
    for (int line = 0; line < 30; ++line)
        painter.drawText(40, 30 + line * 25, QStringLiteral("Screenshot %1, line %2").arg(index).arg(line));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

// history.json and images/ under <dataHome>/Quillbox, as the program stores them: 500 clips, newest
// first, the first three pinned, every tenth from the sixth on a picture, the rest texts and links.
// Needs a QGuiApplication.
inline void write(const QString &dataHome)
{
    const QDir folder(dataHome + QStringLiteral("/Quillbox"));
    QDir().mkpath(folder.filePath(QStringLiteral("images")));
    QRandomGenerator random(7);
    const double now = referenceSeconds(QDateTime::currentDateTimeUtc());
    QJsonArray array;
    for (int i = 0; i < clipCount; ++i) {
        ClipItem clip;
        clip.id = QUuid::createUuid();
        clip.createdAt = now - i * 60;
        clip.isPinned = i < 3;
        clip.sourceApp = QStringLiteral("Editor");
        clip.bundleID = QStringLiteral("org.example.Editor");
        if (i % (clipCount / pictureCount) == firstPictureRow) {
            const QByteArray png = picturePng(i);
            const QString name
                = QString::fromLatin1(QCryptographicHash::hash(png, QCryptographicHash::Sha256).toHex())
                + QStringLiteral(".png");
            QFile file(folder.filePath(QStringLiteral("images/") + name));
            file.open(QIODevice::WriteOnly);
            file.write(png);
            clip.type = ClipType::Image;
            clip.content = file.fileName();
        } else if (i % 4 == 1) {
            clip.type = ClipType::Link;
            clip.content
                = QStringLiteral("https://example.com/articles/%1?ref=%2").arg(i).arg(random.generate());
        } else {
            clip.type = ClipType::Text;
            clip.content = QStringLiteral("Note %1: the meeting moved to %2, bring the invoice and the notes")
                               .arg(i)
                               .arg(random.bounded(24));
        }
        array.append(clip.toJson());
    }
    QFile file(folder.filePath(QStringLiteral("history.json")));
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// write() before any program of the benchmark runs: pictures need an application object, which a
// benchmark's own process makes for the moment on the offscreen platform.
inline void writeOffscreen(const QString &dataHome)
{
    int argc = 1;
    char name[] = "bench";
    char *argv[] = { name, nullptr };
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    {
        QGuiApplication maker(argc, argv);
        write(dataHome);
    }
    if (platform.isNull())
        qunsetenv("QT_QPA_PLATFORM");
    else
        qputenv("QT_QPA_PLATFORM", platform);
}

// Whether the program's panel is on screen, as another client of `connection` sees it: an
// override-redirect window 620 wide, viewable.
inline bool panelViewable(xcb_connection_t *c)
{
    using Free = decltype(&std::free);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::unique_ptr<xcb_query_tree_reply_t, Free> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    if (!tree)
        return false;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, Free> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr),
            &std::free);
        std::unique_ptr<xcb_get_geometry_reply_t, Free> geometry(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr), &std::free);
        if (attributes && geometry && attributes->override_redirect
            && attributes->map_state == XCB_MAP_STATE_VIEWABLE && geometry->width == 620)
            return true;
    }
    return false;
}

} // namespace BenchHistory
