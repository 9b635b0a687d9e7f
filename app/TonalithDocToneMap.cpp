// The Tone Mapping dialog on the document's picture ("Tone Map HDR Image") and on the one
// photograph of the creation workflow's pseudo-HDR route.

#include "app/TonalithDoc.h"

#include "image/SourceExposure.h"
#include "platform/base/MessageBox.h"
#include "tonemap/dialog/ToneMapDlg.h"
#include "tonemap/dialog/ToneMapDocument.h"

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
}  // namespace

void CTonalithDoc::OnToneMapHdr()
{
    AttachToPanes();
    if (!m_hdr.HasData()) {
        AfxMessageBox("No HDR yet!\nYou need to first load or create HDR file");
        return;
    }
    ShowHelpPage(QStringLiteral("tonemap2.htm"));
    DocumentForToneMapping document(*this);
    CToneMapDlg dialog;
    dialog.m_pDocument = &document;
    dialog.m_strSourcePath = m_strPathName;
    dialog.m_pSourceHdr = &m_hdr;
    dialog.DoModal();
    ShowHelpPage(QStringLiteral("index.htm"));
}

void CTonalithDoc::RunPseudoHdrToneMapping(SourceExposure& record, const std::string& savePath)
{
    ShowHelpPage(QStringLiteral("tonemap2.htm"));
    DocumentForToneMapping document(*this);
    CToneMapDlg dialog;
    dialog.m_pDocument = &document;
    dialog.m_strSourcePath = QString::fromStdString(savePath);
    dialog.m_pSourceHdr = &m_hdr;
    dialog.m_bPseudoHdr = 1;
    const bool copied = record.is16Bit
                            ? dialog.SetPseudoSource16(record.pixels16.data(), record.width, record.height)
                            : dialog.SetPseudoSource8(record.pixels8.data(), record.width, record.height);
    if (!copied) {
        AfxMessageBox("Memory allocation error!");
        return;
    }
    dialog.DoModal();
    ShowHelpPage(QStringLiteral("index.htm"));
}
