/*
 * Passes calls from QML on to PanelDisplay, TypeDisplay and ClipTypes, and turns their C++ results
 * into values QML can read: lists, maps and plain ints. It holds no state, so each result depends
 * on the arguments alone, apart from now(), which reads the clock.
 */
#include "QmlPanelDisplay.h"

#include "ClipItem.h"
#include "PanelDisplay.h"
#include "TypeDisplay.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

QmlPanelDisplay::QmlPanelDisplay(QObject *parent)
    : QObject(parent)
{ }

QVariantList QmlPanelDisplay::clipTypes()
{
    QVariantList list;
    for (const ClipType type : ClipTypes::allCases) {
        list.append(QVariantMap {
            { u"type"_s, int(type) },
            { u"name"_s, ClipTypes::rawValue(type) },
            { u"title"_s, TypeDisplay::meta(type).title },
        });
    }
    return list;
}

double QmlPanelDisplay::now()
{
    return referenceSeconds(QDateTime::currentDateTimeUtc());
}

QString QmlPanelDisplay::ageLabel(double createdAt, double now)
{
    // The caller passes the current time in, so a binding is evaluated again when its own clock
    // value changes.
    return PanelDisplay::ageLabel(createdAt, now);
}

QString QmlPanelDisplay::count(int n)
{
    return PanelDisplay::count(n);
}

QString QmlPanelDisplay::itemCount(int n)
{
    return PanelDisplay::itemCount(n);
}

QString QmlPanelDisplay::chipAccessibilityLabel(const QString &caption, int n)
{
    return PanelDisplay::chipAccessibilityLabel(caption, n);
}

QVariantMap QmlPanelDisplay::emptyState(const QString &query, const QString &filter)
{
    const PanelDisplay::EmptyState state = PanelDisplay::emptyState(query, ClipTypes::fromRawValue(filter));
    return {
        { u"symbol"_s, state.symbol },
        { u"fill"_s, state.fill },
        { u"title"_s, state.title },
        { u"message"_s, state.message },
    };
}

QColor QmlPanelDisplay::swatchColor(const QString &content)
{
    return PanelDisplay::swatchColor(content);
}

int QmlPanelDisplay::clipType(const QString &raw)
{
    // An unrecognised name still gives a valid enum value.
    return int(ClipTypes::fromRawValue(raw).value_or(ClipType::Text));
}
