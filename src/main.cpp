// The process entry point and the one application object.
#include "game/CVornApp.h"
#include "game/CVornDataFolder.h"

#include <cstdio>
#include <cstring>

#ifndef VORN_BUILD_DATA_DIR
#define VORN_BUILD_DATA_DIR ""
#endif

namespace {
// The game itself ignores its arguments; these two are what every program
// on a command line answers, before it looks for data or opens a window.
bool AnswerInformationArguments(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %d.%02d build %d (%s)\n", gVornAppInfo.name, int(gVornAppInfo.versionMajor),
                        int(gVornAppInfo.versionMinor), int(gVornAppInfo.build), gVornAppInfo.buildDate);
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("Usage: vorn [--help | --version]\n"
                        "Adopt a kitten and look after it in a 3D house.\n\n"
                        "  --help     show this text and exit\n"
                        "  --version  show the version and exit\n\n"
                        "Alt+Enter or F11 switches between a window and the full screen.\n"
                        "Other arguments are ignored.\n");
            return true;
        }
    }
    return false;
}
}  // namespace

int main(int argc, char** argv)
{
    if (AnswerInformationArguments(argc, argv)) return 0;
    if (!EnterGameDataFolder(VORN_BUILD_DATA_DIR)) return 1;
    // Made only now: the application reads its options file in the data folder.
    static CVornApp theApp;
    return QorMain(argc, argv);
}
