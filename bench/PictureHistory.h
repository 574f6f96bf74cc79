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
#include <QString>
#include <QUuid>

// Histories of picture clips for the benchmarks that run the real program. QImage and QPainter
// need a QGuiApplication.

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
