#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// Puts a plain text into a read-only TextEdit's document with extra space between its lines,
// which TextEdit has no property for. Laying out a long preview (up to 20000 characters) takes
// longer than a frame, so a long text arrives in two steps: its first few thousand characters at
// once, which fill the pane, and the rest once the text has stayed the same for a moment; keys
// that move on quickly through long clips never pay for the rest. Each step lays out only what it
// adds, in the line spacing already set.
//
//     TextEdit { id: edit; readOnly: true; textFormat: TextEdit.PlainText }
//     TextFeed { edit: edit; text: viewModel.previewText; lineSpacing: 4 }
class TextFeed : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QQuickItem *edit READ edit WRITE setEdit NOTIFY editChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(qreal lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)
    // Whether the whole text is in the edit.
    Q_PROPERTY(bool complete READ isComplete NOTIFY completeChanged)

public:
    // What the first step holds at most, in user-perceived characters: more than the pane shows.
    static constexpr qsizetype firstStep = 1500;
    // How long the text stays the same before the rest follows.
    static constexpr int restDelayMs = 50;

    explicit TextFeed(QObject *parent = nullptr);

    QQuickItem *edit() const { return m_edit; }
    void setEdit(QQuickItem *edit);
    QString text() const { return m_text; }
    void setText(const QString &text);
    qreal lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(qreal spacing);
    bool isComplete() const { return m_fed == m_text.size(); }

Q_SIGNALS:
    void editChanged();
    void textChanged();
    void lineSpacingChanged();
    void completeChanged();

private:
    // Starts over with the first step.
    void refeed();
    void feedRest();
    // Appends m_text from m_fed up to `end`.
    void append(qsizetype end);

    QPointer<QQuickItem> m_edit;
    QString m_text;
    qreal m_lineSpacing = 0;
    // How much of m_text the document holds.
    qsizetype m_fed = 0;
    QTimer m_rest;
};
