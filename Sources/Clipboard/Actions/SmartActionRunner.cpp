#include "SmartActionRunner.h"

#include "HistoryViewModel.h"

SmartActionRunner::SmartActionRunner(WriteText writeText, QObject *parent)
    : QObject(parent)
    , m_writeText(std::move(writeText))
{ }

void SmartActionRunner::perform(const SmartActionEffect &effect, HistoryViewModel &viewModel)
{
    switch (effect.kind) {
    case SmartActionEffect::Kind::Copy:
        if (m_writeText)
            m_writeText(effect.payload);
        if (viewModel.markOwnChange)
            viewModel.markOwnChange();
        return;
    case SmartActionEffect::Kind::OpenURL:
    case SmartActionEffect::Kind::RevealInFinder:
    case SmartActionEffect::Kind::CopyFileToDesktop:
    case SmartActionEffect::Kind::RecognizeText:
    case SmartActionEffect::Kind::CopyQRCode:
    case SmartActionEffect::Kind::CopyMarkdownLink:
        // Not carried out yet.
        return;
    }
}
