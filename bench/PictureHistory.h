#pragma once

#include "ClipItem.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QRandomGenerator>
#include <QString>
#include <QUuid>

// Histories for the benchmarks that run the real program. QImage and QPainter need a
// QGuiApplication.

// A screenshot-like picture as PNG: a gradient of colours chosen by `index`, with lines of text.
inline QByteArray screenshotPng(int width, int height, int index = 0)
{
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor::fromHsv((210 + index * 37) % 360, 190, 160));
    gradient.setColorAt(1, QColor::fromHsv((40 + index * 53) % 360, 120, 230));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(Qt::white);
    for (int y = 30; y < height; y += 28)
        painter.drawText(40, y, QStringLiteral("Screenshot %1, a line of text at %2").arg(index).arg(y));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

// history.json and images/ under <dataFolder>/Quillbox, as the program stores them: one picture
// clip per PNG, the first one the newest.
inline void writePictureHistory(const QString &dataFolder, const QList<QByteArray> &pngs)
{
    const QDir folder(dataFolder + QStringLiteral("/Quillbox"));
    QDir().mkpath(folder.filePath(QStringLiteral("images")));
    const double now = referenceSeconds(QDateTime::currentDateTimeUtc());
    QJsonArray clips;
    for (qsizetype i = 0; i < pngs.size(); ++i) {
        QFile file(folder.filePath(QStringLiteral("images/")
            + QString::fromLatin1(QCryptographicHash::hash(pngs.at(i), QCryptographicHash::Sha256).toHex())
            + QStringLiteral(".png")));
        file.open(QIODevice::WriteOnly);
        file.write(pngs.at(i));
        ClipItem clip;
        clip.id = QUuid::createUuid();
        clip.type = ClipType::Image;
        clip.content = file.fileName();
        clip.createdAt = now - double(i) * 60;
        clips.append(clip.toJson());
    }
    QFile history(folder.filePath(QStringLiteral("history.json")));
    history.open(QIODevice::WriteOnly);
    history.write(QJsonDocument(clips).toJson(QJsonDocument::Compact));
}

// The mixed history of 500 clips: newest first, the first three pinned, every tenth from the sixth
// on (the panel's row mixedHistoryFirstPicture) a 1280 × 800 picture, the others texts and links.
constexpr int mixedHistoryClips = 500;
constexpr int mixedHistoryFirstPicture = 5;

inline void writeMixedHistory(const QString &dataFolder)
{
    constexpr int pictureEvery = 10;
    const QDir folder(dataFolder + QStringLiteral("/Quillbox"));
    QDir().mkpath(folder.filePath(QStringLiteral("images")));
    QRandomGenerator random(7);
    const double now = referenceSeconds(QDateTime::currentDateTimeUtc());
    QJsonArray array;
    for (int i = 0; i < mixedHistoryClips; ++i) {
        ClipItem clip;
        clip.id = QUuid::createUuid();
        clip.createdAt = now - i * 60;
        clip.isPinned = i < 3;
        clip.sourceApp = QStringLiteral("Editor");
        clip.bundleID = QStringLiteral("org.example.Editor");
        if (i % pictureEvery == mixedHistoryFirstPicture) {
            const QByteArray png = screenshotPng(1280, 800, i);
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
