#include "TextEngine.h"

#include <memory>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

extern "C" Q_DECL_EXPORT bool quillboxTextEngineLines(
    const uchar *grey, int width, int height, int bytesPerLine, QStringList *lines)
{
    static_assert(std::is_same_v<decltype(&quillboxTextEngineLines), TextEngine::LinesFunction>);
    tesseract::TessBaseAPI engine;
    // The data path comes from the installed package (Debian's tesseract-ocr-eng).
    if (engine.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0)
        return false;
    engine.SetPageSegMode(tesseract::PSM_AUTO);
    engine.SetImage(grey, width, height, 1, bytesPerLine);
    // Screen pictures carry no resolution; without one the engine guesses and warns on stderr.
    engine.SetSourceResolution(96);
    if (engine.Recognize(nullptr) != 0)
        return false;
    const std::unique_ptr<tesseract::ResultIterator> line(engine.GetIterator());
    if (!line)
        return true;
    do {
        const std::unique_ptr<char[]> text(line->GetUTF8Text(tesseract::RIL_TEXTLINE));
        if (!text)
            continue;
        const QString trimmed = QString::fromUtf8(text.get()).trimmed();
        if (!trimmed.isEmpty())
            lines->append(trimmed);
    } while (line->Next(tesseract::RIL_TEXTLINE));
    return true;
}
