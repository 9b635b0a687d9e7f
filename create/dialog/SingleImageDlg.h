#pragma once
// "You have loaded only one image": the picture merged as a full HDR on the left, as a
// pseudo-HDR on the right, and the choice between them.

#include "ui/SkinDialog.h"
#include "ui/ThumbnailStatic.h"

class CSingleImageDlg : public CSkinDialog {
    Q_OBJECT

public:
    enum Choice : int { FULL_HDR = 0, PSEUDO_HDR = 1 };

    explicit CSingleImageDlg(QWidget* parent = nullptr);
    ~CSingleImageDlg() override;

    // The caption of the choice.
    static QString ChoiceCaption(int choice);

    int m_nChoice = FULL_HDR;
    // Set their pictures before the dialog shows.
    CThumbnailStatic m_fullPreview;
    CThumbnailStatic m_pseudoPreview;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
