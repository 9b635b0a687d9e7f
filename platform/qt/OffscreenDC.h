#pragma once
// Flicker-free painting: drawing goes into an off-screen image in the target's coordinates
// and is copied to the target in one go when the object goes out of scope. A widget target
// must be painted from its paintEvent; an image target lets tests render the same paint code.

#include "platform/qt/Dc.h"

#include <QImage>
#include <QPainter>

class QWidget;

class COffscreenDC : public CDC {
public:
    // rect: the area to paint, in the target's coordinates; the whole target when null.
    explicit COffscreenDC(QWidget* target, const CRect* rect = nullptr);
    explicit COffscreenDC(QImage* target, const CRect* rect = nullptr);
    ~COffscreenDC() override;

private:
    void Begin(const QFont& font, qreal pixelRatio);

    QWidget* m_targetWidget = nullptr;
    QImage* m_targetImage = nullptr;
    CRect m_rect;
    QImage m_image;
    QPainter m_memoryPainter;
};
