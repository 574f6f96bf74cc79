#pragma once

#include <QIcon>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A file clip's icon from the desktop's icon theme (FileIcons), fitted into the item. `hasIcon`
// is false when the theme has none; the caller then shows the program's own glyph.
//
//     FileIconView { path: clip.content; isFolder: facts.isFolder; width: 96; height: 96 }
class FileIconView : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY iconChanged)
    Q_PROPERTY(bool isFolder READ isFolder WRITE setFolder NOTIFY iconChanged)
    Q_PROPERTY(bool hasIcon READ hasIcon NOTIFY iconChanged)

public:
    explicit FileIconView(QQuickItem *parent = nullptr);

    QString path() const { return m_path; }
    void setPath(const QString &path);
    bool isFolder() const { return m_isFolder; }
    void setFolder(bool isFolder);
    bool hasIcon() const { return !m_icon.isNull(); }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void iconChanged();

private:
    void lookUp();

    QString m_path;
    bool m_isFolder = false;
    QIcon m_icon;
};
