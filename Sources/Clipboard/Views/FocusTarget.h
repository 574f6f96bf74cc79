#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class FocusFrames;

// Marks its parent item as a focusable control of the panel under `key` (FocusKeyCodec text,
// "row:<uuid>"): the parent's whole frame is reported to `frames` while the parent is visible.
// It draws nothing and takes no input. A change of key registers the control anew, as the last.
class FocusTarget : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(FocusFrames *frames READ frames WRITE setFrames NOTIFY framesChanged)
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)

public:
    explicit FocusTarget(QQuickItem *parent = nullptr);
    ~FocusTarget() override;

    FocusFrames *frames() const { return m_frames; }
    void setFrames(FocusFrames *frames);
    QString key() const { return m_key; }
    void setKey(const QString &key);

Q_SIGNALS:
    void framesChanged();
    void keyChanged();

protected:
    void componentComplete() override;

private:
    void reregister();

    QPointer<FocusFrames> m_frames;
    QString m_key;
};
