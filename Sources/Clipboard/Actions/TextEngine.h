#pragma once

#include <QStringList>

// The entry point of the text-recognition module (quillbox-ocr.so), which holds everything that
// links libtesseract, so that the program maps the engine and its libraries only once a picture's
// text is first asked for. TextRecognizer loads the module and resolves the entry point by this
// name; the module and the program are built together, so Qt types may cross.
namespace TextEngine {

inline constexpr char entryPoint[] = "quillboxTextEngineLines";

// `grey` is an 8-bit grey picture of `width` × `height` pixels, `bytesPerLine` bytes a row. Fills
// `lines` with the recognised text lines in reading order, each trimmed, empty ones left out;
// false when the engine cannot start or fails.
using LinesFunction
    = bool (*)(const uchar *grey, int width, int height, int bytesPerLine, QStringList *lines);

}
