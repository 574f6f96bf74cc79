#pragma once

#include "ClipItem.h"
#include "ClipListModel.h"
#include "FocusKey.h"
#include "PanelFocusTarget.h"
#include "PanelKey.h"
#include "PanelServices.h"
#include "PreviewDisplay.h"
#include "SmartActions.h"
#include "SpatialNav.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <map>
#include <optional>
#include <utility>

class JSONHistoryStore;

// The history panel's one state object: a copy of the history, the search query and type filter,
// the rows that pass both, the per-type counts, the selection, where keyboard focus is, the QR
// picture of the preview and the command sheet's state, together with every operation of the
// panel and its key map. The views render it and change it only through its properties and
// invokables.
//
// The setters of query, filter, selectedID and cmdkQuery carry side effects that run on every
// assignment, also of an equal value (recomputing the rows, renewing the selection, returning focus
// to the list, clearing the QR preview, re-highlighting the sheet's first row); their change
// signals fire only on a real change, so bindings cannot loop. Everything that reaches beyond this
// object (clipboard, toasts, paste, smart-action effects, files, clock) goes through PanelServices
// or the three callbacks. Main thread only.
class HistoryViewModel final : public QObject
{
    Q_OBJECT
    // The rows; owned by the view model.
    Q_PROPERTY(ClipListModel *rows READ rows CONSTANT)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY itemsChanged)
    Q_PROPERTY(int visibleCount READ visibleCount NOTIFY visibleChanged)
    // Clips per type of the whole history, keyed by the type's raw value; absent types have no entry.
    Q_PROPERTY(QVariantMap counts READ countsMap NOTIFY countsChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // The type filter's raw value; empty for all types.
    Q_PROPERTY(QString filter READ filterName WRITE setFilterName NOTIFY filterChanged)
    // Lower case without braces; empty when nothing is selected.
    Q_PROPERTY(QString selectedID READ selectedIdText WRITE setSelectedIdText NOTIFY selectedIDChanged)
    // The selected clip's fields (clipId, type, content, sourceApp, bundleID, createdAt, isPinned,
    // rowTitle, typeTitle, tint); empty without a selection. The content of a text or code clip is
    // its preview's cut (previewText), never more than 20000 characters.
    Q_PROPERTY(QVariantMap selectedItem READ selectedItemMap NOTIFY selectedItemChanged)
    Q_PROPERTY(QImage qrPreview READ qrPreview NOTIFY qrPreviewChanged)
    Q_PROPERTY(bool hasQrPreview READ hasQrPreview NOTIFY qrPreviewChanged)
    // Changes whenever the search field is to take the typing focus and the entrance is to replay.
    Q_PROPERTY(QString focusToken READ focusTokenText NOTIFY focusTokenChanged)
    // The focused control's key (FocusKeyCodec form); empty while the list has focus.
    Q_PROPERTY(QString focusKey READ focusKeyText WRITE setFocusKeyText NOTIFY focusChanged)
    Q_PROPERTY(bool cmdkOpen READ cmdkOpen WRITE setCmdkOpen NOTIFY cmdkOpenChanged)
    Q_PROPERTY(int cmdkIndex READ cmdkIndex WRITE setCmdkIndex NOTIFY cmdkIndexChanged)
    Q_PROPERTY(QString cmdkQuery READ cmdkQuery WRITE setCmdkQuery NOTIFY cmdkQueryChanged)
    Q_PROPERTY(QStringList smartActionLabels READ smartActionLabels NOTIFY smartActionsChanged)
    Q_PROPERTY(QStringList cmdkActionLabels READ cmdkActionLabels NOTIFY cmdkActionsChanged)
    // The symbol name of each of those actions, in the same order.
    Q_PROPERTY(QStringList smartActionSymbols READ smartActionSymbols NOTIFY smartActionsChanged)
    Q_PROPERTY(QStringList cmdkActionSymbols READ cmdkActionSymbols NOTIFY cmdkActionsChanged)
    // What the preview shows of a selected text or code clip: its first 20000 characters, and
    // whether it has more. Empty for other clips.
    Q_PROPERTY(QString previewText READ previewText NOTIFY selectedItemChanged)
    Q_PROPERTY(bool previewTruncated READ previewTruncated NOTIFY selectedItemChanged)

public:
    // The on-screen frames of the focusable controls in the panel's coordinate space (y down), in
    // the order the views reported them; that order settles ties of the spatial search.
    using FrameTable = QList<std::pair<FocusKey, QRectF>>;

    // Fills the lists from `store` at once. The store must outlive the view model.
    HistoryViewModel(JSONHistoryStore &store, PanelServices services, QObject *parent = nullptr);
    ~HistoryViewModel() override;

    // Set by the composition root; each is skipped while unset.
    std::function<void()> onRequestClose;
    std::function<void()> markOwnChange;
    std::function<void(const ClipItem &clip, const QImage &picture)> onAnnotate;

    const PanelServices &services() const { return m_services; }

    // --- State

    const QList<ClipItem> &items() const { return m_items; }
    const QList<ClipItem> &visible() const { return m_visible; }
    ClipListModel *rows() const { return m_rows; }
    int itemCount() const { return int(m_items.size()); }
    int visibleCount() const { return int(m_visible.size()); }
    const std::map<ClipType, int> &counts() const { return m_counts; }
    QVariantMap countsMap() const;

    QString query() const { return m_query; }
    void setQuery(const QString &query);

    std::optional<ClipType> filter() const { return m_filter; }
    void setFilter(std::optional<ClipType> filter);
    QString filterName() const;
    // An unknown name is ignored.
    void setFilterName(const QString &name);

    std::optional<QUuid> selectedID() const { return m_selectedID; }
    void setSelectedID(std::optional<QUuid> id);
    QString selectedIdText() const;
    void setSelectedIdText(const QString &id);

    // The visible clip with the selected id; none without one. Looked up in the rows only.
    std::optional<ClipItem> selectedItem() const;
    QVariantMap selectedItemMap() const;

    QImage qrPreview() const { return m_qrPreview; }
    bool hasQrPreview() const { return !m_qrPreview.isNull(); }
    void setQrPreview(const QImage &picture);

    QUuid focusToken() const { return m_focusToken; }
    void setFocusToken(const QUuid &token);
    QString focusTokenText() const { return m_focusToken.toString(QUuid::WithoutBraces); }

    PanelFocusTarget focus() const { return m_focus; }
    void setFocus(const PanelFocusTarget &focus);
    QString focusKeyText() const;
    // Empty text focuses the list; an unknown key is ignored.
    void setFocusKeyText(const QString &key);

    const FrameTable &frames() const { return m_frames; }
    // Replaces the whole table; a key listed twice keeps its first place and its last frame.
    // Redraws nothing.
    void setFrames(const FrameTable &frames);
    // The same from QML: a list of {key: FocusKeyCodec text, rect: rectangle}; bad entries are skipped.
    Q_INVOKABLE void setFrameList(const QVariantList &frames);

    bool cmdkOpen() const { return m_cmdkOpen; }
    void setCmdkOpen(bool open);
    int cmdkIndex() const { return m_cmdkIndex; }
    void setCmdkIndex(int index);
    QString cmdkQuery() const { return m_cmdkQuery; }
    void setCmdkQuery(const QString &query);

    // The selected clip's smart actions in catalogue order, computed once per clip.
    QList<SmartAction> smartActions() const;
    // smartActions() whose lower-cased label contains the lower-cased cmdkQuery.
    QList<SmartAction> cmdkActions() const;
    QStringList smartActionLabels() const;
    QStringList cmdkActionLabels() const;
    QStringList smartActionSymbols() const;
    QStringList cmdkActionSymbols() const;

    // The preview's cut of the selected text or code clip, made once per clip.
    PreviewDisplay::PreviewText preview() const;
    QString previewText() const { return preview().shown; }
    bool previewTruncated() const { return preview().truncated; }

    // --- Lists and selection

    Q_INVOKABLE void refresh();
    // Starts the panel from a clean slate with `id` (else the first row) selected.
    void panelWillShow(std::optional<QUuid> id);
    Q_INVOKABLE void selectFirst();
    Q_INVOKABLE void selectLast();

    // --- Item operations (each takes its own copy: the lists change under it)

    void paste(ClipItem clip);
    void copy(ClipItem clip);
    void deleteClip(ClipItem clip);
    void annotate(ClipItem clip);
    void togglePin(ClipItem clip);
    Q_INVOKABLE void clearHistory();
    // Adds the editor's result at `path` as a picture clip with the edited clip's source; returns
    // the id of the history's picture clip for that file (an existing one when it was there).
    std::optional<QUuid> addAnnotateResult(const QString &path, ClipItem from);
    // Pastes the visible clip with this id (a double click on its row), whatever is selected.
    Q_INVOKABLE void pasteClip(const QString &id);

    // --- Focus, keys and the command sheet

    // What a click on a control and Return on it while focused both do.
    void activate(const FocusKey &key);
    Q_INVOKABLE void activate(const QString &key);
    // Moves focus from `from` (none: the selected row) to the nearest control in `move`.
    void spatialHop(FocusMove move, std::optional<FocusKey> from);
    // True when the key was handled and must not reach the text field or the panel.
    bool handleKey(const PanelKey &key);

    Q_INVOKABLE void openCmdk();
    // A click on the sheet's row: highlights it, runs its action, closes the sheet.
    Q_INVOKABLE void runCmdkRow(int position);
    void runSmartAction(const SmartAction &action);

Q_SIGNALS:
    void itemsChanged();
    void visibleChanged();
    void countsChanged();
    void queryChanged();
    void filterChanged();
    void selectedIDChanged();
    void selectedItemChanged();
    void qrPreviewChanged();
    void focusTokenChanged();
    void focusChanged();
    void cmdkOpenChanged();
    void cmdkIndexChanged();
    void cmdkQueryChanged();
    void smartActionsChanged();
    void cmdkActionsChanged();
    // The text field holding the typing focus (the search field, or the sheet's filter) is to
    // paste `text` over its selection, as its own paste would.
    void fieldPasteRequested(const QString &text);

private:
    struct FoldedClip
    {
        QString content;
        std::optional<QString> sourceApp;
        QString foldedSourceApp;
    };

    void recomputeVisible();
    void ensureSelection();
    bool matchesQuery(const ClipItem &clip, const QString &foldedQuery);
    // Emits the derived signals whose value moved since the last call.
    void publishSelection();

    bool writeToPasteboard(const ClipItem &clip);
    void bump(const ClipItem &clip);
    void missingFile(ClipItem clip);
    double nowSeconds() const;
    void showToast(const QString &text);

    void activateFocused();
    void routeArrow(FocusMove move);
    void moveSelection(int step);
    bool searchCaretAllowsHop(FocusMove move, const PanelKey &key) const;
    std::optional<QRectF> frameOf(const FocusKey &key) const;
    void moveCmdk(int step);
    void runCmdkAt(int position);
    void runCmdkOrdinal(int ordinal);
    bool handleSheetKey(const PanelKey &key);
    bool handlePasteKey(const PanelKey &key);

    JSONHistoryStore &m_store;
    PanelServices m_services;
    ClipListModel *m_rows;

    QList<ClipItem> m_items;
    QList<ClipItem> m_visible;
    std::map<ClipType, int> m_counts;
    QString m_query;
    std::optional<ClipType> m_filter;
    std::optional<QUuid> m_selectedID;
    QImage m_qrPreview;
    QUuid m_focusToken;
    PanelFocusTarget m_focus = PanelFocusTarget::list();
    FrameTable m_frames;
    bool m_cmdkOpen = false;
    int m_cmdkIndex = 0;
    QString m_cmdkQuery;

    // The actions of the clip last asked for; a clip's content never changes under its id.
    mutable std::optional<std::pair<QUuid, QList<SmartAction>>> m_actionsCache;
    // The preview's cut of the clip last shown.
    mutable std::optional<std::pair<QUuid, PreviewDisplay::PreviewText>> m_previewCache;
    // Search haystacks folded once per clip, kept in step with the history by refresh().
    QHash<QUuid, FoldedClip> m_folded;
    // What the derived properties last showed, to signal only their real changes.
    std::optional<ClipItem> m_publishedSelection;
    QStringList m_publishedCmdkLabels;
};
