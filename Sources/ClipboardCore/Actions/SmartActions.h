#pragma once

#include <QList>
#include <QString>
#include <functional>

class QTimeZone;
struct ClipItem;

// What the application layer does when a smart action runs; each kind carries one text.
struct SmartActionEffect
{
    enum class Kind {
        // Put `payload` on the clipboard as plain text (marked as the program's own change).
        Copy,
        // Open the link `payload`.
        OpenURL,
        // Show the file `payload` in the file manager.
        RevealInFinder,
        // Copy the picture file `payload` into the Desktop folder.
        CopyFileToDesktop,
        // Recognise the text in the picture file `payload` and copy it.
        RecognizeText,
        // Make a QR code of `payload` and copy the picture.
        CopyQRCode,
        // Fetch the title of the page at `payload` and copy a Markdown link.
        CopyMarkdownLink,
    };

    Kind kind = Kind::Copy;
    QString payload;

    friend bool operator==(const SmartActionEffect &, const SmartActionEffect &) = default;
};

struct SmartActionResult
{
    SmartActionEffect effect;
    // Confirms the action; the application layer shows it before it carries out the effect.
    QString toast;

    friend bool operator==(const SmartActionResult &, const SmartActionResult &) = default;
};

// One entry of a clip's action list. `run` is pure and may be called any number of times from
// any thread: it owns copies of what it needs and assembles the result's texts.
struct SmartAction
{
    // Shown on the chip and in the command sheet, filtered on, and the key of the action's symbol.
    QString label;
    std::function<SmartActionResult()> run;
};

// The catalogue: which actions a clip offers, in order, and what each does. Every detector runs
// while the list is built and `run` keeps its result, except for the JSON and XML rewrites of long
// texts: for those the list only tests that the document parses and fits the output limit, and
// `run` writes it (the writing costs several times the test, and most lists are never run).
namespace SmartActions {

// The clip's content is used as stored (untrimmed); "Convert to date" shows dates in `timeZone`.
QList<SmartAction> actions(const ClipItem &item, const QTimeZone &timeZone);
// As above in the system's time zone at the moment of the call.
QList<SmartAction> actions(const ClipItem &item);

}
