#pragma once

#include "ClipListModel.h"
#include "HistoryViewModel.h"

#include <QtQml/qqmlregistration.h>

// Names the panel's view-model types in QML, so that views can declare
// `required property HistoryViewModel viewModel`, while the panel's own library stays free of QtQml.
struct HistoryViewModelQml
{
    Q_GADGET
    QML_FOREIGN(HistoryViewModel)
    QML_NAMED_ELEMENT(HistoryViewModel)
    QML_UNCREATABLE("Created by the composition root")
};

struct ClipListModelQml
{
    Q_GADGET
    QML_FOREIGN(ClipListModel)
    QML_NAMED_ELEMENT(ClipListModel)
    QML_UNCREATABLE("Created by HistoryViewModel")
};
