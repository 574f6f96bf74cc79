#pragma once

class QQmlEngine;

// The program's QML module "Quillbox" (C++ types and the files of qml/, served from
// qrc:/Quillbox/). Every engine that loads the program's QML goes through prepareEngine().
namespace QuillboxQml {

// Selects the Basic style (Qt 6.4 would pick Fusion), registers the bundled symbol font and
// lets `import Quillbox` find the module's QML files. Needs a QGuiApplication.
void prepareEngine(QQmlEngine &engine);

}
