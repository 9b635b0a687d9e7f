// The Tone Mapping dialog on the document's picture ("Tone Map HDR Image" and "View Batch...")
// and on the one photograph of the creation workflow's pseudo-HDR route.

#include "app/TonalithDoc.h"

#include "image/HdrImage.h"
#include "image/SourceExposure.h"
#include "platform/base/MessageBox.h"
#include "tonemap/dialog/ToneMapDlg.h"
#include "tonemap/dialog/ToneMapDocument.h"

#include <functional>
#include <vector>

namespace {
// What the dialog may ask of the document: a refresh when the source changed, help pages.
class DocumentForToneMapping : public IToneMapDocument {
public:
    explicit DocumentForToneMapping(CTonalithDoc& document) : m_document(document) {}
    void RefreshWithProgress() override { m_document.RefreshWithProgress(); }
    void ShowHelpPage(const QString& page) override { m_document.ShowHelpPage(page); }
    // A picture that came from a batch set is on disk already: replacing it loses nothing.
    bool HasUnsavedChanges() const override { return m_document.IsModified() && !m_bSetPicture; }
    bool ConfirmReplaceImage() override
    {
        return !HasUnsavedChanges() ||
               AfxMessageBox("Unsaved changes!\nThe HDR image has changes that were not saved.\nReplace it with the "
                             "batch set's picture?",
                             MB_YESNO | MB_ICONWARNING) == IDYES;
    }
    void ImageReplacedBySet() override
    {
        m_bSetPicture = true;
        m_document.AdoptBatchSetPicture();
    }

private:
    CTonalithDoc& m_document;
    bool m_bSetPicture = false;
};

constexpr int kNoImageSide = 123;

// The dialog on source, with the tone-mapping help page while it is open. prepare sets what
// differs between the callers and may refuse; then nothing is shown.
void ShowToneMapDialog(CTonalithDoc& owner, CHdrImage* source, const QString& sourcePath,
                       const std::function<bool(CToneMapDlg&)>& prepare)
{
    owner.ShowHelpPage(QStringLiteral("tonemap2.htm"));
    DocumentForToneMapping document(owner);
    CToneMapDlg dialog;
    dialog.m_pDocument = &document;
    dialog.m_strSourcePath = sourcePath;
    dialog.m_sourcePictures = owner.BracketPictures();
    dialog.m_pSourceHdr = source;
    if (prepare(dialog))
        dialog.DoModal();
    owner.ShowHelpPage(QStringLiteral("index.htm"));
}
}  // namespace

void CTonalithDoc::OnToneMapHdr()
{
    AttachToPanes();
    if (!m_hdr.HasData()) {
        AfxMessageBox("No HDR yet!\nYou need to first load or create HDR file");
        return;
    }
    ShowToneMapDialog(*this, &m_hdr, SaveNameSource(), [](CToneMapDlg&) { return true; });
}

void CTonalithDoc::RunPseudoHdrToneMapping(SourceExposure& record, const std::string& savePath)
{
    ShowToneMapDialog(*this, &m_hdr, QString::fromStdString(savePath), [&record](CToneMapDlg& dialog) {
        dialog.m_bPseudoHdr = 1;
        const bool copied = record.is16Bit
                                ? dialog.SetPseudoSource16(record.pixels16.data(), record.width, record.height)
                                : dialog.SetPseudoSource8(record.pixels8.data(), record.width, record.height);
        if (!copied)
            AfxMessageBox("Memory allocation error!");
        return copied;
    });
}

void CTonalithDoc::OnViewBatch()
{
    AttachToPanes();
    ShowToneMapDialog(*this, &m_hdr, SaveNameSource(), [this](CToneMapDlg& dialog) {
        dialog.m_bBatchView = 1;
        if (m_hdr.HasData())
            return true;
        // The black "no image" picture: nothing renders until an item brings a source.
        const std::vector<std::uint8_t> black(std::size_t(kNoImageSide) * kNoImageSide * 3, 0);
        dialog.m_bPseudoHdr = 1;
        if (!dialog.SetPseudoSource8(black.data(), kNoImageSide, kNoImageSide)) {
            AfxMessageBox("Memory allocation error!");
            return false;
        }
        return true;
    });
}

void CTonalithDoc::AdoptBatchSetPicture()
{
    SetPathName(QString(), false);
    m_strTitle = QStringLiteral("Untitled");
    SetModifiedFlag(true);
}
