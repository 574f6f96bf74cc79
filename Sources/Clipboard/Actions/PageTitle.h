#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// The title of a web page and its safe form. Pure; a small scanner of the page's head, not an
// HTML parser.
namespace PageTitle {

// The page's title: the content of its og:title meta tag when it has one that is not empty, else
// the text of its first <title> element, with character references decoded (which may collapse
// its white space); none when its head has neither. Only the head counts (up to </head> or
// <body>): comments and the contents of scripts, styles and inline pictures are skipped, and a
// <title> cut off before its end tag counts as none.
std::optional<QString> find(QStringView html);

// Whether the head has ended within `html`, so that nothing after it can change find().
bool headEnded(QStringView html);

// The title as it may go on the clipboard: every run of white space (line feeds included)
// becomes one space, control and bidirectional formatting characters are dropped, and the ends
// are trimmed. A pasted title can then neither run a command line nor reorder the text around it.
QString cleaned(QStringView title);

}
