#include "QuillboxQml.h"

#include "SymbolGlyphs.h"

#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

using namespace Qt::StringLiterals;

// The module lives in a static library: importing its plugin here (a file every engine's owner
// links, through prepareEngine) keeps the linker from dropping the type registrations.
Q_IMPORT_QML_PLUGIN(QuillboxPlugin)

namespace QuillboxQml {

void prepareEngine(QQmlEngine &engine)
{
    if (QQuickStyle::name() != u"Basic"_s)
        QQuickStyle::setStyle(u"Basic"_s);
    SymbolGlyphs::fontFamily();
    // The module's qmldir is at qrc:/Quillbox/qmldir; Qt 6.4 does not look under qrc:/ by itself.
    if (!engine.importPathList().contains(u"qrc:/"_s))
        engine.addImportPath(u"qrc:/"_s);
}

}
