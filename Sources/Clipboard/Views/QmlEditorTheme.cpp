/*
 * Serves the editor's colours to QML from two sources: the token set that isDark picks, and the
 * application palette for the accent pair. No colour is cached: each getter reads its source anew,
 * so emitting lookChanged is enough to make bindings refresh.
 */
#include "QmlEditorTheme.h"

#include "DesktopAppearance.h"
#include "EditorTheme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlEngine>

QmlEditorTheme::QmlEditorTheme(DesktopAppearance *appearance, QObject *parent)
    : QObject(parent)
    , m_appearance(appearance)
{
    if (appearance)
        connect(appearance, &DesktopAppearance::darkChanged, this, &QmlEditorTheme::lookChanged);
    // The platform theme changes the palette, and with it the accent, when the desktop's theme changes.
    if (qGuiApp)
        qGuiApp->installEventFilter(this);
}

QmlEditorTheme *QmlEditorTheme::create(QQmlEngine *engine, QJSEngine *)
{
    // Looked up once per instance: an appearance added to the engine later is not picked up.
    auto *appearance = engine->findChild<DesktopAppearance *>(QString(), Qt::FindDirectChildrenOnly);
    // Created without a parent, as the QML engine takes ownership of the singleton it gets here.
    return new QmlEditorTheme(appearance);
}

bool QmlEditorTheme::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application object sees events of other objects too, hence the check of the
    // receiver.
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange)
        Q_EMIT lookChanged();
    // Returning true would keep the event from its receiver.
    return false;
}

bool QmlEditorTheme::isDark() const
{
    // The QPointer turns null if the appearance is destroyed first; the light tokens then apply.
    return m_appearance && m_appearance->isDark();
}

QColor QmlEditorTheme::backdrop() const
{
    return EditorTheme::tokens(isDark()).backdrop;
}

QColor QmlEditorTheme::raised() const
{
    return EditorTheme::tokens(isDark()).raised;
}

QColor QmlEditorTheme::hair() const
{
    return EditorTheme::tokens(isDark()).hair;
}

QColor QmlEditorTheme::hoverFill() const
{
    return EditorTheme::tokens(isDark()).hoverFill;
}

QColor QmlEditorTheme::selectedFill() const
{
    return EditorTheme::tokens(isDark()).selectedFill;
}

QColor QmlEditorTheme::text1() const
{
    return EditorTheme::tokens(isDark()).text1;
}

QColor QmlEditorTheme::text2() const
{
    return EditorTheme::tokens(isDark()).text2;
}

QColor QmlEditorTheme::text3() const
{
    return EditorTheme::tokens(isDark()).text3;
}

QColor QmlEditorTheme::scrim() const
{
    return EditorTheme::tokens(isDark()).scrim;
}

QColor QmlEditorTheme::accent() const
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

QColor QmlEditorTheme::accentText() const
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::HighlightedText);
}
