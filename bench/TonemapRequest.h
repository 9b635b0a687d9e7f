#pragma once
// The options of "tonemap" that other render commands share: parsing, reading the source and
// setting the engine up as the dialog would.

#include <string>

#include "bench/BenchCommand.h"
#include "image/HdrImage.h"
#include "tonemap/engine/ToneMapEngine.h"

struct TonemapRequest {
    std::string in;
    std::string out;
    int method = METHOD_EYE_CATCHING;
    int type = RENDER_FINAL;
    bool rowGiven[6] = {};
    double rows[6] = {};
    int gammaPos = 100;
    int filter = 0;
    int kelvin = 0;
    bool want16 = false;
    bool clarity = false;
    bool dehaze = false;
    double denoise = 0.0;
    bool pseudo = false;
    std::string matchProfile;  // --match: a profile to match to, as after picking it
    int matchStrengthPos = 255;
    std::string lightMask;  // curve file; empty: no mask
    int maskChannel = 0;
    double maskBlur = 0.0;
};

// IN OUT and the options; false with the reason.
bool ParseRequest(const BenchArgs& args, TonemapRequest& request, std::string& error);
// A ".hdr", ".hdri" or ".krv" file; 0 on success.
int ReadHdr(const std::string& path, CHdrImage& image);
// The photograph of a pseudo-HDR render, copied into the engine; false with the reason.
bool LoadPseudoSource(const std::string& path, CToneMapEngine& engine, std::string& why);
// IN into the engine: the photograph with --pseudo, else the HDR image read into source. False
// with the reason: for an HDR image what its reader said (said, when not empty) or a plain one.
bool LoadRequestSource(const TonemapRequest& request, CToneMapEngine& engine, CHdrImage& source,
                       const std::string& said, std::string& why);
void SetUpEngine(const TonemapRequest& request, CToneMapEngine& engine);
// --light-mask: the mask table from the curve file, sampled as the Light Mask dialog's OK does.
bool SetUpLightMask(const TonemapRequest& request, CToneMapEngine& engine, std::string& why);
// --match: the profile read as the dialog reads a picked one; false with the reader's reason.
bool SetUpMatch(const TonemapRequest& request, CToneMapEngine& engine, std::string& why);
