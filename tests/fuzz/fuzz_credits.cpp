// The credits text: any bytes as the credits file, split into lines, laid
// out in the game's font and rendered into the scrolling surface at the
// depth the first byte picks, then scrolled a few steps.  Kept to 8 KB: a
// longer file is only taller text, cut at the same height.
#include "core/CxError.h"
#include "core/CxOptions.h"
#include "display/CxDisplayTree.h"
#include "files/CxDirectoryFileSystem.h"
#include "framework/CKelCreditsDialog.h"
#include "graphics/CxFont.h"
#include "graphics/QorImageFilters.h"
#include "FuzzScratch.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
int Quiet(int, const char*) { return 0; }

const std::string& CreditsFile()
{
    static const std::string file = [] {
        static CxDirectoryFileSystem fallback;   // "<DEFAULT>", as the game has it
        InitDisplayTree(CxSize{640, 480});
        CreateDefaultFont();
        RegisterEngineImageFilters();
        return (FuzzScratchFolder() / "credits.txt").string();
    }();
    return file;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 8192) return 0;
    SetErrorCallback(Quiet);
    SetErrorCount(0);
    const std::string& file = CreditsFile();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
    }
    std::string keys = "[Credits]\nTextFile=<DEFAULT>" + file + "\nDepth=" + (data[0] & 1 ? "32" : "16") +
                       "\nTextSpacing=" + std::to_string(int(data[0] >> 1) - 30) + "\nFontColor=250, 240, 200\n";
    CxOptions options;
    options.LoadFromMemory(keys.data(), keys.size());
    CKelCreditsDialog credits(options);
    for (int step = 0; step < 4; ++step) credits.OnTimer(nullptr);
    return 0;
}
