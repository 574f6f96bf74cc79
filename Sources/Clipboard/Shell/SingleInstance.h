#pragma once

#include <QObject>

// One running copy per desktop session. The first start owns the session-bus name
// org.quillbox.Quillbox and answers ShowPanel() there; a later start finds that owner, asks it to
// open its panel and ends, so that two copies never write one history over each other. Without a
// session bus every start runs on its own. GUI thread.
class SingleInstance : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quillbox.Quillbox")

public:
    static constexpr auto serviceName = "org.quillbox.Quillbox";
    static constexpr auto objectPath = "/org/quillbox/Quillbox";

    enum class Start {
        // This process owns the name (or there is no session bus): it runs.
        Run,
        // Another copy owns the name and was asked to open its panel: this one ends.
        HandedOver,
        // Another copy owns the name but did not answer.
        OwnerNotAnswering,
    };

    explicit SingleInstance(QObject *parent = nullptr);

    // Claims the name, or hands the start over to the copy that owns it.
    Start claim();

public Q_SLOTS:
    // The D-Bus method of a later start.
    Q_SCRIPTABLE void ShowPanel();

Q_SIGNALS:
    void showPanelRequested();
};
