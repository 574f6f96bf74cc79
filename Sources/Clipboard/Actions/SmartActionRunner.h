#pragma once

#include "SmartActions.h"

#include <QObject>
#include <QString>
#include <functional>

class HistoryViewModel;

// Carries out the effects of smart actions on the main thread, after the view model has shown the
// action's own toast. So far only Copy is carried out: the text goes on the clipboard and the
// change is marked as the program's own. The other effects are not handled yet.
class SmartActionRunner : public QObject
{
    Q_OBJECT

public:
    using WriteText = std::function<void(const QString &text)>;

    explicit SmartActionRunner(WriteText writeText, QObject *parent = nullptr);

    void perform(const SmartActionEffect &effect, HistoryViewModel &viewModel);

private:
    WriteText m_writeText;
};
