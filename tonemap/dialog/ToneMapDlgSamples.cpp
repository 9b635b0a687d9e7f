// Samples of the Tone Mapping dialog: snapshots of the settings in small windows that put
// them back on a click. Nothing is written to disk.

#include "tonemap/dialog/SampleWnd.h"
#include "tonemap/dialog/ToneMapDlg.h"

#include "platform/archive/ArchiveReader.h"
#include "platform/archive/ArchiveWriter.h"
#include "platform/archive/ToneSettings.h"
#include "platform/kit/KitError.h"
#include "tonemap/dialogcore/SampleThumbnail.h"
#include "tonemap/engine/finishing/KelvinTable.h"
#include "tonemap/engine/ToneSettingsTransfer.h"

#include <QCoreApplication>
#include <QCursor>

namespace {
constexpr int kGrabBandY = 5;
constexpr int kResampleBilinear = 0;

// The preview picture at the thumbnail size of the sample's control, 24 bits; empty on failure.
void MakeThumbnail(const CBitmapImage& picture, const QSize& control, CBitmapImage& thumbnail)
{
    const SampleThumbSize size = FitThumbnail(picture.GetWidth(), picture.GetHeight(), control.width(), control.height());
    CBitmapImage rgb;
    const CBitmapImage* source = picture.As24Bit(rgb);
    if (!source || thumbnail.Resample(*source, size.width, size.height, kResampleBilinear) != KIT_OK)
        thumbnail.Free();
}
}  // namespace

void CToneMapDlg::OnSample()
{
    if (m_preview.m_image.GetWidth() <= 0 || m_preview.m_image.GetHeight() <= 0)
        return;
    if (m_bSameAsLastSample) {
        m_preview.ShowCaptionOnce(QStringLiteral("Same data as the Last Sample !"));
        return;
    }
    auto* sample = new CSampleWnd;
    UpdateData(true);
    SetEngineInputs();
    StoreSliderValues();
    sample->m_snapshot = StoreSnapshot();
    if (!sample->Create(this)) {
        delete sample;
        return;
    }
    const QSize control = sample->m_preview.size();
    const QPoint cursor = QCursor::pos();
    sample->move(cursor.x() - control.width() / 2, cursor.y() - kGrabBandY);

    MakeThumbnail(m_preview.m_image, control, sample->m_preview.m_image);
    sample->m_pOwner = this;
    sample->m_preview.update();

    m_samples.emplace_back(sample);
    sample->setWindowTitle(QStringLiteral("Sample #%1").arg(m_samples.size()));
    // Before the pump: a second click it delivers finds this sample taken.
    m_bSameAsLastSample = 1;
    QPointer<CSampleWnd> alive(sample);
    QCoreApplication::processEvents();
    if (alive)
        alive->BeginDrag();
}

QByteArray CToneMapDlg::StoreSnapshot()
{
    CArchiveWriter ar;
    ar.WriteInt32(m_nKelvinIndex);
    WriteToneSettings(ar, CaptureToneSettings(*this));
    const auto& bytes = ar.Bytes();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

bool CToneMapDlg::LoadSnapshot(const QByteArray& snapshot)
{
    CArchiveReader ar({reinterpret_cast<const std::uint8_t*>(snapshot.constData()), static_cast<std::size_t>(snapshot.size())});
    std::int32_t kelvin = 0;
    ToneSettings settings;
    // Read through the same checks as a settings file: a bad snapshot changes nothing.
    if (!ar.ReadInt32(kelvin) || kelvin < 0 || kelvin > kKelvinRowCount || !ReadToneSettings(ar, settings))
        return false;
    m_nKelvinIndex = kelvin;
    ApplySettings(settings);
    return true;
}

bool CToneMapDlg::RestoreSample(const QByteArray& snapshot)
{
    CloseFloatingPanels();
    return LoadSnapshot(snapshot);
}
