#pragma once
// "Create new HDRI image": the list of source pictures with their exposure values (typed, from
// the files' metadata or guessed from their brightness), a preview of the selected picture and
// the HDR simulator. OK hands over the paths and EVs; with one picture it first asks whether it
// becomes a full HDR or a pseudo-HDR.

#include "create/dialog/ExposureMetadataRead.h"
#include "image/BitmapImage.h"
#include "ui/SkinDialog.h"
#include "ui/SkinListBox.h"
#include "ui/ThumbnailRead.h"
#include "ui/ThumbnailStatic.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CSingleImageDlg;

// One picture of the list.
struct ExposureEntry {
    QString path;
    double ev = 0.0;
    bool evSet = false;  // 0.0 is a real EV
    bool evReading = false;  // the EV the file records is still being read beside the window
    int brightness = 0;
    CBitmapImage thumbnail;        // 24 bits, empty until first needed
    bool noThumbnail = false;      // the thumbnail is the "No Thumbnail" pattern
    bool thumbnailRead = false;    // read once, a picture or the pattern: never read again
};

class CCreateHdrDlg : public CSkinDialog {
    Q_OBJECT

public:
    explicit CCreateHdrDlg(QWidget* parent = nullptr);
    ~CCreateHdrDlg() override;

    // The EV metadata, the list line and the drop filter, by path.
    static bool IsDroppableImage(const QString& path);
    static QString ListLine(const ExposureEntry& entry);
    // The Import Images filter: every format the source loader reads (".jpeg" and ".tiff"
    // too), then "All files".
    static QString AddImagesFilter();

    // Appends entries, then refreshes as Add Images does; the EVs their files record are read
    // beside the window and fill in when they arrive (a value typed meanwhile wins).
    void AddImages(const QStringList& paths);
    void OnAddImages();
    void OnRemoveImage();
    void OnSelChangeImageList();
    void OnChangeEv();
    void OnGuessEv();
    void OnRecalcSimulator();
    void OnSimulatorMethod();
    void OnAutoUpdate();
    void FillImageList();
    // 0 when the user cancelled the single-image choice, else 1.
    int CheckSingleImage();
    // Waits, with a progress window, until every entry's thumbnail was read beside the window;
    // false when the user cancelled.
    bool WaitForThumbnails();
    int ThumbnailsRead() const;
    bool AllThumbnailsRead() const;
    // Waits, with a progress window, until every entry's recorded EV was read; false when the
    // user cancelled.
    bool WaitForExposures();
    bool AllExposuresRead() const;
    // Shows the entry's thumbnail in the selected-image preview.
    void ShowThumbnail(const ExposureEntry& entry);

    // Outputs of OK.
    int m_nCount = 0;
    std::vector<float> m_factors;
    std::vector<float> m_evs;
    QStringList m_paths;
    bool m_bSingleImage = false;

    double m_dEvEdit = 0.0;
    bool m_bAlign = true;
    bool m_bAutoUpdate = true;
    int m_nSimulatorMethod = 0;
    std::vector<std::unique_ptr<ExposureEntry>> m_entries;
    ExposureEntry* m_pSelected = nullptr;
    CThumbnailStatic m_selectedPreview;
    CThumbnailStatic m_simulatorPreview;
    CSkinListBox m_list;
    // Help pages go to the main window's help pane.
    std::function<void(const QString& page)> m_showHelpPage;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(int id) override;
    void OnTimer(int id) override;
    void OnDestroy() override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // The file dialog of Add Images: the chosen paths, empty on Cancel. Tests replace it.
    virtual QStringList RunAddImagesDialog();
    // Shows the single-image choice; IDOK or IDCANCEL. The gallery replaces it.
    virtual int RunSingleImageDialog(CSingleImageDlg& dialog);

private:
    void ShowHelpPage(const char* page);
    void ExchangeControls();
    void SelectFirstLine();
    void AfterListChange();
    void SetEvEdit(double ev);
    // Measure every picture beside the window; false when the user cancelled.
    bool GuessThorough(std::vector<int>& brightness);
    bool GuessQuick(std::vector<int>& brightness);
    void RefreshSimulatorIfAuto();
    // Reads the thumbnail wanted next beside the window: the selected entry's first, then, when
    // the simulator waits for them, the others in list order.
    void ReadNextThumbnail();
    void OnThumbnailRead(ExposureEntry* entry, ThumbnailResult& result);
    // Reads the recorded EVs of every entry still waiting for one; a read already running for
    // an earlier list is dropped.
    void ReadRecordedExposures();
    void OnExposuresRead(const std::vector<ExposureEntry*>& entries, const RecordedExposures& exposures);

    bool m_bSettingEdit = false;
    CThumbnailRead m_thumbnailRead;
    CExposureMetadataRead m_exposureRead;
    ExposureEntry* m_pReading = nullptr;  // the entry whose thumbnail is being read
    bool m_bSimulatorWaiting = false;     // a simulator refresh waits for thumbnails
    bool m_bReadAll = false;              // every thumbnail is wanted, simulator or not
};
