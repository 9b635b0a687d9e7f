#pragma once
// The tone-mapping engine: the state the operators read and write, the dispatcher that runs
// the chosen method for a Quick, Full, 2x Fine or final render, the finishing chain every
// operator ends with, and the preview refresh. The Tone Mapping dialog derives from it and
// sets its members from the controls; other dialogs use a hidden engine for single operators.
//
// Where the members live (folders under tonemap/engine/):
//   ToneMapEngine.cpp               construction, host, slider values, working copies, the
//                                   dispatcher (RunToneMapping), the 16-bit result and its TIFF
//   ToneMapEngineRefresh.cpp        RefreshPostProcessing, RefreshFinePreview
//   operators/ToneMapEngine<Method>.cpp   one driver per method: MapEyeCatching, MapUltraContrast
//                                   (and Natural, FromXyz), MapSmoothCompressor, MapAutoAdaptive,
//                                   MapPhotographic, MapHumanEye, MapGradientDomain (and
//                                   SolveGradientDomain); ToneMapEngineDisplayMapping: MapForDisplay
//   pseudo/ToneMapEnginePseudo{Source,Drivers,EyeCatching,UltraContrast}.cpp   the pseudo-HDR
//                                   source, its render drivers and its two operators
//   finishing/FinishedOutput.h                  WriteFinishedOutput, the operators' output loop
//   finishing/ToneMapEngineFinishPixel.cpp      BeginFinishing, ShapeFinishedRow, StoreFinishedRow,
//                                   ShapeFinishedColour, ApplyVividColors
//   finishing/ToneMapEngineColorOperations.cpp  ApplyColorOperations and its steps
//   finishing/ToneMapEngineFinishingTail.cpp    ApplyFinishingTail, ApplyFinishing16, colour match,
//                                   noise reduction, clarity, de-haze, Orton
//   finishing/ToneMapEngineMatchReference.cpp   the colour-match reference: its profiles,
//                                   LoadMatchReference, ApplyStreamMatch
//   finishing/ToneMapEnginePickerThumbnails.cpp RenderFilterThumbnail, RenderKelvinThumbnail,
//                                   MakePickerReference
//   filters/ToneMapEngine{RadialFilter,SketchFilter,HatchWatercolor}.cpp   the picture filters
//   PanoSource.cpp, FinalResultSave.cpp   m_bPano360 and m_nPanoExtension: the source widened
//                                   for "360 Pano", and the final render saved with its seam blended
// The kernels the members call (kernels/, and the free helpers beside each group) know nothing
// of the engine.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/BitmapImage.h"
#include "image/CurveTable.h"
#include "image/HdrImage.h"
#include "tonemap/engine/ParameterBlocks.h"
#include "tonemap/engine/ToneMapHost.h"
#include "tonemap/engine/filters/FilterTable.h"
#include "tonemap/engine/finishing/ColorMatch.h"
#include "tonemap/engine/finishing/KelvinTable.h"

struct FloatPlane;
class CPseudoSourceRows;

enum RenderType : int { RENDER_QUICK = 0, RENDER_FULL = 1, RENDER_FINE = 2, RENDER_FINAL = 3 };

// The seven finishing arguments every operator takes last, in this order.
struct FinishingArgs {
    bool curves = false;
    bool equalizer = false;
    bool hueShift = false;
    int filter = 0;
    bool colorMatch = false;
    float matchStrength = 0.0f;
    int kelvinIndex = 0;
};

// What a settings stream's matching switch came to.
enum class MatchStreamOutcome { Off, KeptHeld, Loaded, Missing };

class CToneMapEngine {
public:
    CToneMapEngine();
    virtual ~CToneMapEngine();
    CToneMapEngine(const CToneMapEngine&) = delete;
    CToneMapEngine& operator=(const CToneMapEngine&) = delete;

    // The host stays owned by the caller; nullptr restores the null host.
    void SetHost(IToneMapHost* host);
    IToneMapHost& Host() const { return *m_pHost; }

    // Renders the current method for the render type (any type but 1, 2, 3 is Quick) into
    // m_result (and m_pResult16). False when nothing was rendered: a method without an
    // operator, a missing source, or memory that ran out (reported through the host).
    bool RunToneMapping(int type);

    // Pseudo-HDR source pictures (packed RGB, top row first), copied; false when the size is
    // not a valid picture size or memory runs out (the previous source stays).
    bool SetPseudoSource8(const std::uint8_t* rgb, int width, int height);
    bool SetPseudoSource16(const std::uint16_t* rgb, int width, int height);
    // The same for a picture the engine takes over without copying it.
    bool AdoptPseudoSource(std::unique_ptr<std::uint8_t[]> rgb, int width, int height);
    bool AdoptPseudoSource(std::unique_ptr<std::uint16_t[]> rgb, int width, int height);
    void ClearPseudoSource();
    // Resizes the pseudo-HDR picture to at least 10 x 10: "2 Pass Smooth", or bicubic for an
    // 8-bit picture. False, with the picture unchanged, when there is none or memory runs out.
    bool ResizePseudoSource(int width, int height, bool bicubic);

    // Pseudo-HDR render drivers (methods 0 and 1 on one ordinary photograph).
    bool RunPseudoEyeCatching(int type);
    bool RunPseudoUltraContrast(int type);
    // Pseudo-HDR operators: the 8-bit forms map rgb in place, the 16-bit forms map rgb16 into out.
    void MapPseudoEyeCatching8(std::uint8_t* rgb, int width, int height, float brightness, float saturation,
                               float vivid, float radius, float strength, float smoothness, float gamma, bool curves,
                               bool equalizer, bool hueShift, int filter, bool colorMatch, float matchStrength,
                               int kelvinIndex);
    void MapPseudoEyeCatching16(std::uint8_t* out, const std::uint16_t* rgb16, int width, int height,
                                float brightness, float saturation, float vivid, float radius, float strength,
                                float smoothness, float gamma, bool curves, bool equalizer, bool hueShift, int filter,
                                bool colorMatch, float matchStrength, int kelvinIndex);
    void MapPseudoUltraContrast8(std::uint8_t* rgb, int width, int height, float gamma, float vivid, float natural,
                                 float radius, float strength, float smoothness, bool curves, bool equalizer,
                                 bool hueShift, int filter, bool colorMatch, float matchStrength, int kelvinIndex);
    void MapPseudoUltraContrast16(std::uint8_t* out, const std::uint16_t* rgb16, int width, int height, float gamma,
                                  float vivid, float natural, float radius, float strength, float smoothness,
                                  bool curves, bool equalizer, bool hueShift, int filter, bool colorMatch,
                                  float matchStrength, int kelvinIndex);

    // Method 0, "Eye Catching".
    void MapEyeCatching(std::uint8_t* out, CHdrImage* source, float brightness, float mix, float vivid, float radius,
                        float strength, float smoothness, float gamma, bool curves, bool equalizer, bool hueShift,
                        int filter, bool colorMatch, float matchStrength, int kelvinIndex);
    // Method 1, "Ultra-Contrast"; hands the call to MapUltraContrastNatural when mix is 0.
    void MapUltraContrast(std::uint8_t* out, CHdrImage* source, float gamma, float vivid, float mix, float radius,
                          float strength, float smoothness, bool curves, bool equalizer, bool hueShift, int filter,
                          bool colorMatch, float matchStrength, int kelvinIndex);
    void MapUltraContrastNatural(std::uint8_t* out, CHdrImage* source, float gamma, float vivid, float mix,
                                 float radius, float strength, float smoothness, bool curves, bool equalizer,
                                 bool hueShift, int filter, bool colorMatch, float matchStrength, int kelvinIndex);
    // Method 2, "Smooth Compressor".
    void MapSmoothCompressor(std::uint8_t* out, CHdrImage* source, float middle, float light, float dark,
                             float saturation, float radius, float gamma, bool curves, bool equalizer, bool hueShift,
                             int filter, bool colorMatch, float matchStrength, int kelvinIndex);
    // Method 3, "Auto-Adaptive".
    void MapAutoAdaptive(std::uint8_t* out, CHdrImage* source, float vivid, float radius, float strength, float gamma,
                         bool curves, bool equalizer, bool hueShift, int filter, bool colorMatch, float matchStrength,
                         int kelvinIndex);
    // Method 5, "Human Eye".
    void MapHumanEye(std::uint8_t* out, CHdrImage* source, float brightness, float mix, float vivid, float radius,
                     float strength, float gamma, bool curves, bool equalizer, bool hueShift, int filter,
                     bool colorMatch, float matchStrength, int kelvinIndex);
    // A quick displayable rendering without any dialog setting but the vivid formula: the
    // histogram library, a fixed vivid amount of 0.2 and the gamma. Final as stored.
    void MapForDisplay(std::uint8_t* out, CHdrImage* source, float gamma);
    // Method 4, "Photographic". Throws std::bad_alloc when memory runs out (the dispatcher
    // reports it as a failed render).
    void MapPhotographic(std::uint8_t* out, const CHdrImage& source, float key, float phi, int scales, int lowScale,
                         int highScale, bool localScales, float gamma, float saturation, float vivid, bool curves,
                         bool equalizer, bool hueShift, int filter, bool colorMatch, float matchStrength,
                         int kelvinIndex);
    // Method -1, the gradient-domain operator; the Kelvin choice does not apply to it.
    void MapGradientDomain(std::uint8_t* out, const CHdrImage& source, float alphaFactor, float beta,
                           float saturation, float gamma, bool curves, bool equalizer, bool hueShift, int filter,
                           bool colorMatch, float matchStrength);
    // The operators above with the finishing arguments packed, as the dispatcher calls them;
    // the forms above are thin wrappers around these.
    void MapEyeCatching(std::uint8_t* out, CHdrImage* source, float brightness, float mix, float vivid, float radius,
                        float strength, float smoothness, float gamma, const FinishingArgs& args);
    void MapUltraContrast(std::uint8_t* out, CHdrImage* source, float gamma, float vivid, float mix, float radius,
                          float strength, float smoothness, const FinishingArgs& args);
    void MapUltraContrastNatural(std::uint8_t* out, CHdrImage* source, float gamma, float vivid, float mix,
                                 float radius, float strength, float smoothness, const FinishingArgs& args);
    void MapSmoothCompressor(std::uint8_t* out, CHdrImage* source, float middle, float light, float dark,
                             float saturation, float radius, float gamma, const FinishingArgs& args);
    void MapAutoAdaptive(std::uint8_t* out, CHdrImage* source, float vivid, float radius, float strength, float gamma,
                         const FinishingArgs& args);
    void MapHumanEye(std::uint8_t* out, CHdrImage* source, float brightness, float mix, float vivid, float radius,
                     float strength, float gamma, const FinishingArgs& args);
    void MapPhotographic(std::uint8_t* out, const CHdrImage& source, float key, float phi, int scales, int lowScale,
                         int highScale, bool localScales, float gamma, float saturation, float vivid,
                         const FinishingArgs& args);
    // The Kelvin choice of args is ignored.
    void MapGradientDomain(std::uint8_t* out, const CHdrImage& source, float alphaFactor, float beta,
                           float saturation, float gamma, const FinishingArgs& args);
    // Its luminance step, with progress on the preview strip: compressed luminance, about 0..1.
    void SolveGradientDomain(const FloatPlane& luminance, FloatPlane& out, float alphaFactor, float beta);
    // Writes the 16-bit result as a TIFF and uses up the 16-bit request; false when nothing
    // was written (no pixels: the request stays).
    bool WriteTiff16(const std::string& path, const std::uint16_t* pixels, int width, int height,
                     LinkRule links = LinkRule::kFollow);

    // Colour operations on one pixel (values 0..255) in place; x, y and width, height place it
    // in its picture (the Manga pattern).
    void ApplyColorOperations(float* r, float* g, float* b, bool curves, bool equalizer, bool hueShift, int filter,
                              int kelvinIndex, int x, int y, int width, int height);
    // Hyperbolic vivid colours on values 0..1.
    static void ApplyVividColors(float amount, float* r, float* g, float* b);
    // The start of the per-pixel finishing of a colour on 0..1, in place: vivid (hyperbolic or
    // linear), gamma, x 255.
    static void ShapeFinishedColour(float* c, float vivid, bool hyperbolic, float gamma);
    void BuildKelvinLut(int row) { m_kelvin.Build(row); }
    void ApplyKelvin(float* r, float* g, float* b, int row) { m_kelvin.Apply(r, g, b, row); }
    // Matches an 8-bit RGB buffer to the reference in place; 0 when amount <= 0, else 1.
    int ApplyColorMatch(std::uint8_t* rgb, int width, int height, float amount);

    // Colour-match profiles in m_strProfileFolder. The readers change the reference only on
    // success; a refused file changes nothing.
    bool WriteColorMatchProfile(const std::string& path, const CBitmapImage& thumb);
    bool ReadColorMatchProfile(const std::string& path);
    bool ReadProfileThumbnail(const std::string& path);
    void FindColorMatchProfiles();
    static bool FileExists(const std::string& path);
    std::string LastMatchFilePath() const;
    // "Load Image": a picture of any depth becomes the reference (matching on, no profile),
    // written to "Last_File.tmp" too. False, nothing changed, when it has no pixels.
    bool LoadMatchReference(const CBitmapImage& picture);
    // A settings stream's matching switch and profile: an empty profile keeps a reference
    // already held; one that cannot be resolved or read switches matching off.
    MatchStreamOutcome ApplyStreamMatch(bool on, const std::string& storedProfile);
    // Picker thumbnails: source rendered with one filter (the dialog's other colour settings)
    // or white-balanced for one Kelvin index. Target has the source's size.
    void RenderFilterThumbnail(const CBitmapImage& source, CBitmapImage& target, int filter);
    void RenderKelvinThumbnail(const CBitmapImage& source, CBitmapImage& target, int kelvinIndex);
    // The current result fitted into 120 x 76, and a working copy of its size; false (both
    // empty) without a result.
    bool MakePickerReference(CBitmapImage& reference, CBitmapImage& work) const;
    // Whole-picture steps the panels and dialogs also run on their own previews.
    void WaveletDenoise(std::uint8_t* rgb, int width, int height, double amount);
    void ApplyOrton(std::uint8_t* rgb, int width, int height, int filter);

    // Re-applies gamma, colour operations, colour match and filters to the last Quick or
    // 2x Fine result, into the preview image.
    virtual void RefreshPostProcessing();
    // The same from a 2x Fine result into the image of a "Fine Preview" window.
    void RefreshFinePreview(const CBitmapImage& source, CBitmapImage& target);

    // Parameter blocks.
    void SetMethodDefaults(int method) { m_blocks.SetMethodDefaults(method, m_bPseudoHdr != 0); }
    void StoreSliderValues();
    void LoadSliderValues();

    // The six slider rows of a method, kept to its sliders' ranges (NaN to the minimum):
    // values from settings files and memory slots may lie outside them.
    std::array<float, 6> ClampedRows(int method) const;

    // Radius scale of the operators for a picture of width w: w / placeholder width, at least 1.
    float RadiusScale(int width) const;
    // Builds the working copies a render of this type reads when they are empty: the copy
    // fitted to the preview area, and for 2x Fine the one of twice that size (never larger
    // than the source). Nothing in pseudo-HDR mode or without an HDR source.
    void PrepareWorkingCopies(int type);

    // --- Engine state (set by the dialog; operators only read it unless noted) ---
    CHdrImage* m_pSourceHdr = nullptr;  // not owned
    CHdrImage m_hdrPreview;             // reduced working copy, source of Quick renders
    CHdrImage m_hdrFine;                // double-size working copy, source of 2x Fine renders
    CBitmapImage m_result;              // 8-bit result, written by every render
    std::unique_ptr<std::uint16_t[]> m_pResult16;  // written when m_bWant16Bit is set
    int m_bWant16Bit = 0;
    int m_bResultStale = 0;
    int m_nMethod = METHOD_EYE_CATCHING;
    double m_dRow1 = 0, m_dRow2 = 0, m_dRow3 = 0, m_dRow4 = 0, m_dRow5 = 0, m_dRow6 = 0;
    double m_dGamma = 1.0;

    int m_bPseudoHdr = 0;
    // The pseudo-HDR source: a copy the engine owns (callers replace their pictures freely).
    // The pointers point into the copies; null when there is no picture of that depth.
    const std::uint8_t* m_pPseudoSource8 = nullptr;
    const std::uint16_t* m_pPseudoSource16 = nullptr;
    int m_nPseudoWidth = 0;
    int m_nPseudoHeight = 0;
    int m_bNoiseSimulation = 0;
    // Top-left of the noise-reduction dialog's crop in the source; -1 until it is first placed.
    int m_nCropX = -1;
    int m_nCropY = -1;

    int m_bHyperVivid = 0;
    int m_bLightMask = 0;
    std::unique_ptr<float[]> m_pLightMaskLut;  // 256 values used, 257 allocated
    float m_fLightMaskBlur = 0.0f;
    int m_nLightMaskChannel = 0;
    std::array<float, 10> m_fLightMaskX;
    std::array<float, 10> m_fLightMaskY;

    int m_bClarity = 0;
    int m_bDehaze = 0;
    int m_bNoiseReduction = 0;
    double m_dNoiseAmount = 20.0;
    // "360 Pano": the check box, and the columns the source is widened by (0 = not widened).
    int m_bPano360 = 0;
    int m_nPanoExtension = 0;
    int m_bColorMatch = 0;
    std::string m_matchProfile;  // the colour-match profile file; may be empty
    int m_nKelvinIndex = 0;
    int m_nFilter = 0;
    int m_bCurves = 0;
    int m_bEqualizer = 0;
    int m_bHueShift = 0;
    float m_fBwWeightR = 0.3f;
    float m_fBwWeightG = 0.59f;
    float m_fBwWeightB = 0.11f;
    float m_fOrtonSize = 0.05f;
    int m_nEqualizerRange = 1;
    CCurveTable m_curveEqualizer;
    CCurveTable m_curveCurves;
    CCurveTable m_curveHueShift;
    CKelvinLut m_kelvin;
    CColorMatch m_colorMatch;
    CBitmapImage m_matchThumb;                // reference thumbnail, 24-bit
    std::vector<std::string> m_matchProfiles;  // profile paths, as FindColorMatchProfiles found them
    std::string m_strProfileFolder;            // where profiles and "Last_File.tmp" live
    bool m_bMatchReference = false;            // m_matchCdf holds a real reference
    CParameterBlocks m_blocks;

    // Radial filters: the cached mask and what it was built for.
    std::unique_ptr<std::uint8_t[]> m_pRadialMask;
    int m_nRadialMaskWidth = 0;
    int m_nRadialMaskHeight = 0;
    int m_nRadialMaskFilter = 0;
    // "Pen && Ink": the pen texture, loaded on first use from m_strPenInkPatternPath.
    CBitmapImage m_penInkPattern;
    std::string m_strPenInkPatternPath;

    // Inputs the dialog copies from its controls before every render.
    int m_nGammaPos = 100;           // gamma slider 1094: gamma = position / 100
    int m_nMatchStrengthPos = 255;   // match-strength slider 1122: strength = position / 255
    int m_nPlaceholderWidth = 543;   // client size of the preview placeholder 1053 (362 x 257 dialog units)
    int m_nPlaceholderHeight = 417;
    // The image the preview control shows; the refresh writes it.
    CBitmapImage m_previewImage;

protected:
    // The finishing tail on the 8-bit result (and the 16-bit one), after the operator's output
    // loop; colour matching takes its strength from the slider, not from args.
    void ApplyFinishingTail(std::uint8_t* rgb, int width, int height, const FinishingArgs& args);
    // Whole-picture finishing steps on the 8-bit result.
    void ApplyClarity8(std::uint8_t* rgb, int width, int height);
    void ApplyDehaze8(std::uint8_t* rgb, int width, int height);
    // The same whole-picture steps on the 16-bit result (noise reduction, clarity, de-haze,
    // Orton). The tail runs it; a 16-bit save must not run it again.
    void ApplyFinishing16(std::uint16_t* rgb, int width, int height, int filter);
    void ApplyRadialFilter(std::uint8_t* rgb, int width, int height, int filter, std::uint16_t* rgb16);
    // Builds (or keeps, when cached for this size and filter) the blurred light-area mask.
    void BuildRadialMask(int width, int height, int filter);
    void ApplySketchFilter(std::uint8_t* rgb, int width, int height, int filter, std::uint16_t* rgb16);
    void ApplyHatchWatercolor(std::uint8_t* rgb, int width, int height, int filter, std::uint16_t* rgb16);
    void NormalizeLocalLightness(std::uint8_t* plane, int width, int height, int channels, double radius, double a,
                                 double b, double c, double d);
    // Pen texture byte at (x, y), wrapped; 255 without a texture.
    std::uint8_t PatternPixel(int x, int y) const;

    // Allocates m_pResult16 for a w x h render when a 16-bit result is wanted.
    void PrepareResult16(int width, int height);
    // Before an operator's output loop: the 16-bit result (when wanted) and the colour
    // operations' tables. Returns the 16-bit result to write, or null.
    std::uint16_t* BeginFinishing(const FinishingArgs& args, int width, int height);
    // Makes the colour operations safe to run from several threads (builds lazy tables).
    void PrepareColorOperations(const FinishingArgs& args);
    // The output loop every operator ends with: the finishing preparation, the rows in
    // parallel (rowColours(row, rgb) fills the row's colours, packed, on 0..255), each stored
    // through the colour operations, then releaseWork() (the operator's planes go before the
    // tail needs memory) and the finishing tail. Defined in finishing/FinishedOutput.h.
    template <typename RowColours, typename ReleaseWork>
    void WriteFinishedOutput(std::uint8_t* out, int width, int height, const FinishingArgs& args,
                             RowColours&& rowColours, ReleaseWork&& releaseWork);
    // The same for the local-contrast operators: colour planes r, g, b (on 0..1) times the gain
    // of the equalised over the normalised luminance (limited by mask, which may be null), then
    // vivid and gamma.
    template <typename ReleaseWork>
    void WriteGainedOutput(std::uint8_t* out, const FinishingArgs& args, const FloatPlane& r, const FloatPlane& g,
                           const FloatPlane& b, const FloatPlane& equalised, const FloatPlane& normalised,
                           const std::uint8_t* mask, float vivid, float gamma, ReleaseWork&& releaseWork);
    // The start of the per-pixel finishing on a row of colours on 0..1, in place: vivid (the
    // dialog's formula), gamma, x 255.
    void ShapeFinishedRow(float* rgb, int width, float vivid, float gamma) const;
    // The end of the per-pixel finishing for a row of colours on 0..255: colour operations,
    // 16-bit and 8-bit stores.
    void StoreFinishedRow(const float* rgb, const FinishingArgs& args, int row, int width, int height,
                          std::uint8_t* out8, std::uint16_t* out16);
    // Whether any colour operation of the arguments changes a pixel.
    static bool HasColorOperations(const FinishingArgs& args);
    float MatchStrength() const;

private:
    std::unique_ptr<std::uint8_t[]> m_pseudoCopy8;
    std::unique_ptr<std::uint16_t[]> m_pseudoCopy16;

    bool HasOperator(int method) const;
    bool RunRenderType(int type);
    bool RunOperator(CHdrImage& source, float gamma, const FinishingArgs& args);
    bool CreateResult(int width, int height);
    void ShrinkResultToPreview();
    FinishingArgs DialogFinishingArgs() const;
    void GreyFilterStep(float* r, float* g, float* b, int filter) const;
    void MangaStep(float* r, float* g, float* b, int filter, int x, int y, int width) const;
    void EqualizerAndHueShift(float* r, float* g, float* b, bool equalizer, bool hueShift) const;
    bool NeedsColorRefresh(float gamma) const;
    void RefreshPixels(const CBitmapImage& source, CBitmapImage& target, const std::uint8_t* table);

    // The pseudo-HDR operators on an 8-bit or 16-bit source alike, into out.
    void MapPseudoEyeCatchingRows(std::uint8_t* out, const CPseudoSourceRows& source, float brightness,
                                  float saturation, float vivid, float radius, float strength, float smoothness,
                                  float gamma, const FinishingArgs& args);
    void MapPseudoUltraContrastRows(std::uint8_t* out, const CPseudoSourceRows& source, float gamma, float vivid,
                                    float natural, float radius, float strength, float smoothness,
                                    const FinishingArgs& args);
    // Ultra-Contrast from the source's X, Y, Z planes on: the HDR and the pseudo-HDR forms
    // alike. g and lum are work planes of the same size; library may be null.
    void MapUltraContrastFromXyz(std::uint8_t* out, FloatPlane& x, FloatPlane& y, FloatPlane& z, FloatPlane& g,
                                 FloatPlane& lum, std::unique_ptr<std::uint8_t[]> library, float gamma, float vivid,
                                 float mix, float radius, float strength, float smoothness, const FinishingArgs& args);

    NullToneMapHost m_nullHost;
    IToneMapHost* m_pHost = &m_nullHost;
};
