/*
 * Reads and writes the two remembered choices as text, turning unusable values into defaults on
 * reading.
 */
#include "EditorStyle.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace EditorStyle {

namespace {

QSettings settings()
{
    // Each call makes a short-lived object, which writes pending changes when it is destroyed at
    // the end of the caller's statement, so no settings object is shared.
    return QSettings(u"Quillbox"_s, u"Quillbox"_s);
}

// A value stored as another type (a number, a list) reads as text that names nothing.
QString storedText(const char *key)
{
    const QVariant value = settings().value(QLatin1String(key));
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

}

AnnotationColor color()
{
    return AnnotationColor::fromId(storedText("editorColor")).value_or(AnnotationColors::red());
}

void setColor(const AnnotationColor &color)
{
    settings().setValue(u"editorColor"_s, color.id);
}

AnnotationSize size()
{
    return AnnotationSizes::fromRawValue(storedText("editorSize")).value_or(AnnotationSize::Medium);
}

void setSize(AnnotationSize size)
{
    settings().setValue(u"editorSize"_s, AnnotationSizes::rawValue(size));
}

}
