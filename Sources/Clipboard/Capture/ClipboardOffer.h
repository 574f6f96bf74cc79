#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

// Why a format of the clipboard could not be read.
enum class ReadFailure {
    // No answer in time, or the owner went away first.
    NoAnswer,
    // The owner answered that it cannot give the format.
    Refused,
    // An incremental transfer stopped sending.
    Stalled,
    // More than the reader takes in one change.
    TooLarge,
};

// What one change of the clipboard offers, read in full before the GUI thread sees it: its
// formats and the data of the formats the watcher's rules asked for. Handed over as a
// std::shared_ptr<const ClipboardOffer> and never changed after that.
struct ClipboardOffer
{
    struct Read
    {
        QByteArray data;
        // None when `data` is the owner's whole answer.
        std::optional<ReadFailure> failure;
    };

    // Owned by a window of the program: its own write, or a copy in one of its text fields
    // (nothing else is filled in then).
    bool ownedByProgram = false;
    // The owner's list of formats could not be read.
    std::optional<ReadFailure> formatsFailure;
    // The X11 target names, without the protocol targets TARGETS, MULTIPLE, TIMESTAMP and
    // SAVE_TARGETS; empty when nobody owns the clipboard.
    QStringList formats;
    // The formats read, by name.
    QHash<QString, Read> reads;
    // When the reader learnt of the change.
    std::chrono::steady_clock::time_point changedAt {};

    bool has(const QString &format) const { return formats.contains(format); }
    // None when the format was not read.
    const Read *read(const QString &format) const;

    // The format that carries the plain text: the first offered of UTF8_STRING,
    // "text/plain;charset=utf-8", "text/plain" (UTF-8 as well) and STRING (Latin-1).
    std::optional<QString> textFormat() const;
    // The text of textFormat(), decoded; none when it was not read in full.
    std::optional<QString> text() const;

    static bool isProtocolTarget(const QString &format);
    // For the capture log: "the owner did not answer", "the transfer stalled", …
    static QString describe(ReadFailure failure);
};
