#pragma once

#include <QColor>
#include <QIcon>
#include <QQuickPaintedItem>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The icon of the application a clip was copied from, found by the clip's bundle identifier
// through IconCache; without an icon, a monogram: the first character of the application's name
// in white on a rounded square whose hue follows the name. Square, as large as the item.
//
//     AppIconView { bundleID: clip.bundleID; sourceApp: clip.sourceApp; width: 16; height: 16 }
class AppIconView : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    // Empty: the clip has none.
    Q_PROPERTY(QString bundleID READ bundleID WRITE setBundleID NOTIFY bundleIDChanged)
    // A string, or undefined/null when the clip has no source application ("?").
    Q_PROPERTY(QVariant sourceApp READ sourceApp WRITE setSourceApp NOTIFY sourceAppChanged)
    Q_PROPERTY(bool hasIcon READ hasIcon NOTIFY bundleIDChanged)
    // The corner radius the icon (or monogram) is clipped to; 0 leaves it as it is.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit AppIconView(QQuickItem *parent = nullptr);

    QString bundleID() const { return m_bundleID; }
    void setBundleID(const QString &bundleID);
    QVariant sourceApp() const { return m_sourceApp; }
    void setSourceApp(const QVariant &sourceApp);
    bool hasIcon() const { return !m_icon.isNull(); }
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    void paint(QPainter *painter) override;

    // The monogram's name: the source application, "?" when there is none.
    static QString monogramName(const QVariant &sourceApp);
    // Its first user-perceived character in upper case; empty for an empty name.
    static QString monogramLetter(const QString &name);
    // Hue |h mod 360| / 360 of the name's hash h (stable for a run), saturation 0.55,
    // brightness 0.75.
    static QColor monogramColor(const QString &name);

Q_SIGNALS:
    void bundleIDChanged();
    void sourceAppChanged();
    void radiusChanged();

private:
    QString m_bundleID;
    QVariant m_sourceApp;
    QIcon m_icon;
    qreal m_radius = 0;
};
