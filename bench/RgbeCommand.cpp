// rgbe IN OUT: reads an HDR image with the reader its extension names and writes it with
// the writer OUT's extension names.

#include <string>

#include "bench/BenchCommand.h"
#include "image/HdrImage.h"
#include "platform/base/MessageBox.h"

namespace {

// Both Radiance extensions go through the same reader and writer. The comparison is exact, against
// whatever BenchExtension returns.
bool IsRadiance(const std::string& ext)
{
    return ext == "hdr" || ext == "hdri";
}

int RunRgbe(const BenchArgs& args)
{
    if (args.size() != 2)
        return BenchFail("rgbe", "expected IN OUT");
    const std::string& in = args[0];
    const std::string& out = args[1];
    std::string message;
    BenchKeepLastMessage(message, IDOK);
    // Prefers any collected message text over the fallback, and flattens newlines to spaces so
    // each failure prints on one line.
    auto reason = [&message](const std::string& fallback) {
        std::string text = message.empty() ? fallback : message;
        for (char& c : text)
            if (c == '\n')
                c = ' ';
        return text;
    };

    CHdrImage image;
    const std::string inExt = BenchExtension(in);
    if (IsRadiance(inExt)) {
        if (image.ReadRadiance(in) != 0)
            return BenchFail(in, reason("not a readable Radiance file"));
    } else if (inExt == "krv") {
        if (const int error = image.ReadKrv(in))
            return BenchFail(in, reason("cannot read .krv file: " + BenchKitReason(error)));
    } else {
        return BenchFail(in, "unknown HDR extension (expected .hdr, .hdri or .krv)");
    }

    const std::string outExt = BenchExtension(out);
    // Cleared so that text left over from reading is not reported as a write failure.
    message.clear();
    if (IsRadiance(outExt)) {
        // The writers report differently: WriteRadiance fails on a nonzero return, while WriteKrv
        // fails on false.
        if (image.WriteRadiance(out) != 0)
            return BenchFail(out, reason(BenchWriteReason()));
    } else if (outExt == "krv") {
        if (!image.WriteKrv(out))
            return BenchFail(out, reason(BenchWriteReason()));
    } else {
        return BenchFail(out, "unknown HDR extension (expected .hdr, .hdri or .krv)");
    }
    return 0;
}

}  // namespace

HALVORA_BENCH_COMMAND(rgbe, "IN OUT", "read an HDR image (.hdr, .hdri, .krv) and write it by OUT's extension", RunRgbe);
