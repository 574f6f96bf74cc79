#pragma once

#include "EditorExit.h"
#include "EditorModel.h"

#include <QtQml/qqmlregistration.h>

// Names the editor's model in QML, so that views can declare `required property EditorModel model`,
// and the core's EditorExit enum (EditorExit.Save, …), while the editor's library stays free of QtQml.
struct EditorModelQml
{
    Q_GADGET
    QML_FOREIGN(EditorModel)
    QML_NAMED_ELEMENT(EditorModel)
    QML_UNCREATABLE("Created by the composition root")
};

namespace EditorExitQml {
Q_NAMESPACE
QML_NAMED_ELEMENT(EditorExit)
QML_FOREIGN_NAMESPACE(EditorExits)
}
