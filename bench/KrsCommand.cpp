// krs dump FILE: the settings stream as read, one name=value a line in stream order.
// krs load [FILE...] -o OUT: a fresh engine applies each FILE as "L" does and writes OUT as "S" does.

#include "bench/BenchCommand.h"

#include "platform/archive/ToneSettingsFile.h"
#include "tonemap/engine/ParameterBlocks.h"
#include "tonemap/engine/ToneSettingsTransfer.h"

#include <cstdio>
#include <string>

namespace {
// Writes one name=value line to standard output with the value in decimal.
void PrintInt(const std::string& name, int value)
{
    std::printf("%s=%d\n", name.c_str(), value);
}

void PrintDouble(const std::string& name, double value)
{
    // The %.17g format gives enough significant digits for the printed double to read back to the
    // same value.
    std::printf("%s=%.17g\n", name.c_str(), value);
}

void PrintFloat(const std::string& name, float value)
{
    // The %.9g format is enough digits to round-trip a float; the float is widened to double
    // because printf takes its variadic floats as double.
    std::printf("%s=%.9g\n", name.c_str(), double(value));
}

// Prints one line per value of the method's parameter block, named by the layout's field keys;
// when no layout is found for s.method the loop condition is false at once and nothing is printed.
void PrintBlock(const ToneSettings& s)
{
    const ParameterBlockLayout* layout = FindParameterBlockLayout(s.method);
    for (std::size_t f = 0; layout && f < s.block.size(); ++f) {
        const char* key = layout->fields[f].key;
        // A field whose key is null is printed under the name GammaCopy.
        PrintDouble(key ? key : "GammaCopy", s.block[f]);
    }
}

// Prints nothing when the stream had no light-mask group, and only UseAB when the group is present
// but disabled; the channel, blur, table and curve follow only when enabled.
void PrintLightMask(const ToneSettings& s)
{
    if (!s.hasLightMask)
        return;
    const ToneLightMask& mask = s.lightMask;
    PrintInt("UseAB", mask.enabled);
    if (!mask.enabled)
        return;
    PrintInt("ABChannel", mask.channel);
    PrintFloat("ABBlur", mask.blur);
    for (std::size_t i = 0; i < mask.table.size(); ++i)
        PrintFloat("ABvalue" + std::to_string(i), mask.table[i]);
    // The x and y vectors are walked with one index, so x's size sets how many ABcurveX/ABcurveY
    // pairs are printed.
    for (std::size_t i = 0; i < mask.x.size(); ++i) {
        PrintFloat("ABcurveX" + std::to_string(i), mask.x[i]);
        PrintFloat("ABcurveY" + std::to_string(i), mask.y[i]);
    }
}

// Prints the enabled flag, the point count and then each point, e.g. for "Curves" with two points:
// Curves, Curves.count=2, Curves.x0, Curves.y0, Curves.x1, Curves.y1.
void PrintCurve(const std::string& name, const ToneCurve& curve)
{
    PrintInt(name, curve.enabled);
    PrintInt(name + ".count", int(curve.points.size()));
    for (std::size_t i = 0; i < curve.points.size(); ++i) {
        PrintDouble(name + ".x" + std::to_string(i), curve.points[i].x);
        PrintDouble(name + ".y" + std::to_string(i), curve.points[i].y);
    }
}

// Each group is printed only when its has-flag says the stream carried it, so absent groups leave
// no lines.
void PrintOptionalGroups(const ToneSettings& s)
{
    if (s.hasEqualizerRange)
        PrintInt("EqualizerRange", s.equalizerRange);
    if (s.hasColorGroup) {
        PrintInt("HyperVivid", s.hyperVivid);
        std::printf("MatchProfile=%s\n", s.matchProfile.c_str());
        PrintInt("ColorMatch", s.colorMatch);
        PrintFloat("MatchStrength", s.matchStrength);
    }
    if (s.hasBwGroup) {
        PrintFloat("BwR", s.bwWeightR);
        PrintFloat("BwG", s.bwWeightG);
        PrintFloat("BwB", s.bwWeightB);
        PrintFloat("OrtonSize", s.ortonSize);
    }
}

int Dump(const std::string& path)
{
    ToneSettings s;
    std::string reason;
    // On a read failure the result of BenchFail is returned and nothing is printed to standard
    // output.
    if (!ReadToneSettingsFile(path, s, reason))
        return BenchFail(path, reason);
    // The print order below is fixed, so two dumps can be compared line by line.
    PrintInt("Method", s.method);
    PrintBlock(s);
    PrintLightMask(s);
    PrintDouble("Gamma", s.gamma);
    PrintCurve("Curves", s.curves);
    PrintCurve("Equalizer", s.equalizer);
    PrintCurve("HueShift", s.hueShift);
    PrintInt("Clarity", s.clarity);
    PrintInt("DeHaze", s.dehaze);
    PrintInt("Filter", s.filter);
    PrintOptionalGroups(s);
    return 0;
}

int Load(const BenchArgs& args)
{
    std::string out;
    std::vector<std::string> inputs;
    // Starts at 1 to skip the "load" word. Here "load a b -o out c" gives inputs a, b and c with
    // OUT out. A later -o replaces an earlier one, and a trailing "-o" with no value is taken as
    // an input path.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size())
            out = args[++i];
        else
            inputs.push_back(args[i]);
    }
    if (out.empty())
        return BenchFail("krs load", "missing -o OUT");
    CToneMapEngine engine;
    // The engine starts from every method's defaults loaded onto the slider rows, so values a file
    // does not carry keep their defaults.
    engine.SetMethodDefaults(kAllMethods);
    engine.LoadSliderValues();
    bool failed = false;
    for (const std::string& path : inputs) {
        ToneSettings s;
        std::string reason;
        if (!ReadToneSettingsFile(path, s, reason)) {
            // A file that cannot be read is reported and skipped; the rest are still applied, OUT
            // is still written, and the exit code becomes 1.
            BenchFail(path, reason);
            failed = true;
            continue;
        }
        ApplyToneSettings(engine, s);
        // The method switch puts the block onto the rows.
        engine.LoadSliderValues();
    }
    // The slider rows are stored back into the engine before CaptureToneSettings reads it.
    engine.StoreSliderValues();
    if (!WriteToneSettingsFile(out, CaptureToneSettings(engine)))
        return BenchFail(out, BenchWriteReason());
    return failed ? 1 : 0;
}

int RunKrs(const BenchArgs& args)
{
    // dump needs exactly one FILE; load takes any number of arguments and checks them itself;
    // anything else prints the usage and returns 2.
    if (args.size() == 2 && args[0] == "dump")
        return Dump(args[1]);
    if (!args.empty() && args[0] == "load")
        return Load(args);
    std::fprintf(stderr, "usage: halvora-bench krs dump FILE | krs load [FILE...] -o OUT\n");
    return 2;
}
}  // namespace

HALVORA_BENCH_COMMAND(krs, "dump FILE | load [FILE...] -o OUT",
                      "print a Method and Color Settings file, or apply files in order and save the result", RunKrs);
