/*
 * Hands PreviewDisplay's results to QML, with its structs unpacked into maps whose keys the views
 * read as properties. It keeps no state.
 */
#include "QmlPreviewDisplay.h"

#include "PreviewDisplay.h"

using namespace Qt::StringLiterals;

QmlPreviewDisplay::QmlPreviewDisplay(QObject *parent)
    : QObject(parent)
{ }

QString QmlPreviewDisplay::truncationNote()
{
    return PreviewDisplay::truncationNote();
}

QVariantMap QmlPreviewDisplay::colorRows(const QString &content)
{
    const std::optional<PreviewDisplay::ColorRows> rows = PreviewDisplay::colorRows(content);
    if (!rows)
        return {};
    return { { u"hex"_s, rows->hex }, { u"rgb"_s, rows->rgb }, { u"hsl"_s, rows->hsl } };
}

QVariantMap QmlPreviewDisplay::linkParts(const QString &content)
{
    const PreviewDisplay::LinkParts parts = PreviewDisplay::linkParts(content);
    // All three keys are present for any content.
    return { { u"host"_s, parts.host }, { u"path"_s, parts.path }, { u"badge"_s, parts.badge } };
}

QString QmlPreviewDisplay::commandCap(int index, bool highlighted)
{
    return PreviewDisplay::commandCap(index, highlighted);
}
