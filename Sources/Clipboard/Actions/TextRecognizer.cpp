#include "TextRecognizer.h"

#include <QPainter>
#include <memory>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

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

}

QStringList TextRecognizer::lines(const QImage &picture)
{
    if (picture.isNull())
        return {};
    const QImage grey = greyOverWhite(picture);
    tesseract::TessBaseAPI engine;
    // The data path comes from the installed package (Debian's tesseract-ocr-eng).
    if (engine.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0)
        return {};
    engine.SetPageSegMode(tesseract::PSM_AUTO);
    engine.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    // Screen pictures carry no resolution; without one the engine guesses and warns on stderr.
    engine.SetSourceResolution(96);
    if (engine.Recognize(nullptr) != 0)
        return {};
    QStringList result;
    const std::unique_ptr<tesseract::ResultIterator> line(engine.GetIterator());
    if (!line)
        return result;
    do {
        const std::unique_ptr<char[]> text(line->GetUTF8Text(tesseract::RIL_TEXTLINE));
        if (!text)
            continue;
        const QString trimmed = QString::fromUtf8(text.get()).trimmed();
        if (!trimmed.isEmpty())
            result.append(trimmed);
    } while (line->Next(tesseract::RIL_TEXTLINE));
    return result;
}
