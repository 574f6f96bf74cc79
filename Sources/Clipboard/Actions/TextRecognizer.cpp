#include "TextRecognizer.h"

#include "TextEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QPainter>

namespace {

// The engine reads 8-bit grey; transparent pixels would read as black, so the picture is laid
// over white first.
QImage greyOverWhite(const QImage &picture)
{
    if (!picture.hasAlphaChannel())
        return picture.convertToFormat(QImage::Format_Grayscale8);
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, picture);
    painter.end();
    return flat.convertToFormat(QImage::Format_Grayscale8);
}

// The installed module beside the installed program, else the one of this build.
QString modulePath()
{
    const QDir programFolder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString installed
        = QDir::cleanPath(programFolder.filePath(QStringLiteral(QUILLBOX_OCR_MODULE_INSTALLED)));
    return QFileInfo::exists(installed) ? installed : QStringLiteral(QUILLBOX_OCR_MODULE_BUILT);
}

// Loaded on the first call, from whichever thread makes it, and kept for the process's life.
TextEngine::LinesFunction engine()
{
    static const TextEngine::LinesFunction lines = [] {
        QLibrary module(modulePath());
        module.setLoadHints(QLibrary::PreventUnloadHint);
        const auto function
            = reinterpret_cast<TextEngine::LinesFunction>(module.resolve(TextEngine::entryPoint));
        if (!function)
            qWarning().noquote() << "Text recognition is unavailable:" << module.errorString();
        return function;
    }();
    return lines;
}

}

QStringList TextRecognizer::lines(const QImage &picture)
{
    if (picture.isNull())
        return {};
    const TextEngine::LinesFunction recognize = engine();
    if (!recognize)
        return {};
    const QImage grey = greyOverWhite(picture);
    QStringList result;
    if (!recognize(grey.constBits(), grey.width(), grey.height(), int(grey.bytesPerLine()), &result))
        return {};
    return result;
}
