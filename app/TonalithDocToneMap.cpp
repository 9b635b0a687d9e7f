// The Tone Mapping dialog on the document's picture ("Tone Map HDR Image") and on the one
// photograph of the creation workflow's pseudo-HDR route.

#include "app/TonalithDoc.h"

#include "image/HdrImage.h"
#include "image/SourceExposure.h"
#include "platform/base/MessageBox.h"
#include "tonemap/dialog/ToneMapDlg.h"
#include "tonemap/dialog/ToneMapDocument.h"

#include <functional>

namespace {
// What the dialog may ask of the document: a refresh when the source changed, help pages.
class DocumentForToneMapping : public IToneMapDocument {
public:
    explicit DocumentForToneMapping(CTonalithDoc& document) : m_document(document) {}
    void RefreshWithProgress() override { m_document.RefreshWithProgress(); }
    void ShowHelpPage(const QString& page) override { m_document.ShowHelpPage(page); }

private:
    CTonalithDoc& m_document;
};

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
    ShowToneMapDialog(*this, &m_hdr, m_strPathName, [](CToneMapDlg&) { return true; });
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
