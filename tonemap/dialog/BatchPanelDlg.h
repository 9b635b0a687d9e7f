#pragma once
// The batch list panel (template 205), laid over the Tone Mapping dialog's preview: every item
// of the batch folder as a captioned thumbnail, double-click to load one into the dialog,
// Remove / Remove All, "Auto Remove Data", and "Process Batch !" to render and save them all.
// It shows the batch folder and the set "Add to Batch" feeds.

#include "tonemap/batch/BatchFolder.h"
#include "tonemap/dialog/BatchThumbnailRead.h"
#include "ui/CaptionStatic.h"
#include "ui/SkinDialog.h"
#include "ui/ThumbnailGrid.h"

#include <QString>
#include <QStringList>

#include <string>

#include <vector>

class CToneMapDlg;

class CBatchPanelDlg : public CSkinDialog {
    Q_OBJECT

public:
    explicit CBatchPanelDlg(QWidget* parent = nullptr);
    ~CBatchPanelDlg() override;

    // Creates the panel as a child of parent over the placeholder's rectangle, hidden.
    bool CreateOver(QWidget* parent, QWidget* placeholder);
    // Any positive value shows it: the owner's preview gives way and 1153 says "Hide Batch".
    void ShowPanel(int show);
    // ShowPanel(0) only when it shows: a hidden panel leaves the preview and help page alone.
    void HidePanel();
    bool IsShown() const { return IsWindowCreated() && isVisible(); }

    // Re-reads the folder and selects the item at selectPath (none when no item is there).
    void FillList(const QString& selectPath);
    void SetSetName(const QString& setPath);
    void ShowFolder(const QString& folder);
    QString GetSetPath() const { return m_setPath; }
    // Makes the item's set current, switches the owner to it and reads the item into the owner,
    // then renders Quick when asked. False (the current set kept) with the reason; with
    // folderBusy, also while another program changes the set's folder (*folderBusy set).
    bool LoadItem(const QString& itemPath, bool render = true, std::string* reason = nullptr,
                  bool* folderBusy = nullptr);
    void SelectItem(int index);
    // Remove, Remove All, Process Batch and Hide: off while a run lasts.
    void EnableRunButtons(bool enable);

    void OnRemove();
    void OnRemoveAll();
    void OnAutoRemove();
    void OnProcessBatch();

    CToneMapDlg* m_pOwner = nullptr;  // not owned; set before each showing
    CThumbnailGrid m_grid;
    QStringList m_itemPaths;               // entry i belongs to grid item i
    std::vector<BatchListEntry> m_entries;  // the same items, as the run takes them
    QString m_pendingItem;
    CCaptionStatic m_caption;
    CBatchThumbnailRead m_thumbnailRead;
    int m_bAutoRemove = 1;
    QString m_setPath;  // batch folder + set name, no extension
    QString m_folder;   // ending in a separator
    QString m_refillSelection;  // selected again when a listing that found the folder busy is redone
    int m_refillTries = 0;
    int m_loadTries = 0;  // of the double-clicked item, while its folder was busy
    std::string m_unsettledTold;  // the unsettled stage last told of, told once

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnOK() override;
    void OnCancel() override {}
    void OnHScroll(int code, unsigned pos, QWidget* sender) override;
    void OnTimer(int id) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsListIndex(int index) const { return index >= 0 && index < int(m_itemPaths.size()); }
    void ShowOwnerPreview(bool shown);
    void ReadThumbnails();
    // Tells the user of a stage a listing could not settle (once for each).
    void TellUnsettled(const FileFailure& unsettled);
};
