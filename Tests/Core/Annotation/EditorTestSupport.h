/*
 * Builds annotation sessions in known states and prints editor values as readable text when an
 * assertion fails. The session builders stack: changedSession() starts from freshSession() and
 * selectedSession() from changedSession(), so a change low in the chain reaches the states above
 * it. The printers for variant-like values find the held alternative by type where a payload is
 * shown, and by index where a name is enough.
 */
#pragma once

// Fixtures and gtest printers shared by the editor lifecycle and key tests.

#include "AnnotationTestSupport.h"
#include "EditorLifecycle.h"
#include <ostream>

namespace EditorTest {

inline AnnotationSession freshSession()
{
    return AnnotationTest::session();
}

// One arrow across the picture, not selected.
inline AnnotationSession changedSession()
{
    AnnotationSession session = freshSession();
    // No tool is chosen first, so the arrow depends on the tool a fresh session starts with.
    session.place(QPointF(20, 20), QPointF(120, 60));
    return session;
}

// The arrow of changedSession(), selected.
inline AnnotationSession selectedSession()
{
    AnnotationSession session = changedSession();
    // This is the first point changedSession() gives to place(); move both together, or the
    // selection can miss the arrow.
    session.select(QPointF(20, 20), 4);
    return session;
}

// A new text box being typed into, holding `text`.
inline AnnotationSession typingSession(const QString &text = QString())
{
    AnnotationSession session = freshSession();
    // Must come before place(), which would otherwise draw with the starting tool.
    session.chooseTool(AnnotationTool::Text);
    session.place(QPointF(30, 30));
    if (!text.isEmpty())
        session.setText(text);
    return session;
}

// The id is built from the character code: 'a' (0x61) gives an id ending in 61 and the path
// /pictures/a.png. Equal names give equal clips.
inline ClipItem pictureClip(char name)
{
    const QString letter = QString(QLatin1Char(name));
    // Fixed identifiers keep failure messages readable.
    const QUuid id(
        QStringLiteral("00000000-0000-0000-0000-0000000000%1").arg(int(name), 2, 16, QLatin1Char('0')));
    return ClipItem { id, ClipType::Image, QStringLiteral("/pictures/") + letter + QStringLiteral(".png"),
        QStringLiteral("Viewer"), QStringLiteral("org.example.Viewer"), 700000000, false };
}

}

// Stands outside EditorTest because gtest finds PrintTo by argument-dependent lookup, in the
// namespace of the printed type.
inline void PrintTo(EditorExit exit, std::ostream *os)
{
    *os << EditorExits::verb(exit).toStdString();
}

inline void PrintTo(AnnotationTool tool, std::ostream *os)
{
    *os << "tool#" << int(tool);
}

inline void PrintTo(const EditorLifecycle::Outcome &outcome, std::ostream *os)
{
    using O = EditorLifecycle::Outcome;
    if (const auto *o = outcome.get<O::Flatten>())
        *os << "flatten(" << o->generation << ")";
    else if (const auto *o = outcome.get<O::Commit>())
        *os << "commit(" << EditorExits::verb(o->exit).toStdString() << ", " << o->path.toStdString() << ", "
            << o->original.content.toStdString() << ", " << o->generation << ")";
    else if (const auto *o = outcome.get<O::Paste>())
        *os << "paste(" << o->snippet.toStdString() << ")";
    else if (const auto *o = outcome.get<O::Toast>())
        *os << "toast(" << o->text.toStdString() << ")";
    else if (const auto *o = outcome.get<O::Close>())
        *os << "close(" << o->selecting.toString().toStdString() << ")";
    else
        *os << "dismiss";
}

inline void PrintTo(const EditorLifecycle::Key &key, std::ostream *os)
{
    using K = EditorLifecycle::Key;
    if (const auto *k = key.get<K::Exit>())
        *os << "exit(" << EditorExits::verb(k->exit).toStdString() << ")";
    else if (const auto *k = key.get<K::ChooseTool>())
        *os << "chooseTool(" << int(k->tool) << ")";
    else {
        // Indexed by the variant's position, so the order must follow its alternatives. The first
        // two entries only hold places, as the branches above print those kinds.
        static const char *const names[]
            = { "exit", "chooseTool", "escape", "confirm", "undo", "redo", "deleteSelection", "other" };
        *os << names[key.value.index()];
    }
}

inline void PrintTo(const EditorLifecycle::KeyOutcome &outcome, std::ostream *os)
{
    using K = EditorLifecycle::KeyOutcome;
    // Same order rule as for Key; "finish" also gets its exit appended below.
    static const char *const names[]
        = { "finish", "notHandled", "handled", "close", "keepEditing", "confirmDiscard" };
    *os << names[outcome.value.index()];
    if (const auto *k = outcome.get<K::Finish>())
        *os << "(" << EditorExits::verb(k->exit).toStdString() << ")";
}
