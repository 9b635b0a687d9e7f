#pragma once
// The "Fine Preview" window (template 208): a 2x Fine result at its own size, outside the
// Tone Mapping dialog. A click on the picture, Enter or Esc closes it; it deletes itself.

#include "image/BitmapImage.h"
#include "tonemap/dialog/PictureWnd.h"

#include <QString>

class CFinePreviewWnd : public CPictureWnd {
    Q_OBJECT

public:
    CFinePreviewWnd();

    // Shows image (copied) at its size, centred on parent; false when the window cannot be made.
    bool Create(QWidget* parent, const CBitmapImage* image, const QString& caption);

    int m_nImageWidth = 100;
    int m_nImageHeight = 100;

protected:
    bool OnInitDialog() override;
    void OnHScroll(int code, unsigned pos, QWidget* sender) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const CBitmapImage* m_pImage = nullptr;
};
