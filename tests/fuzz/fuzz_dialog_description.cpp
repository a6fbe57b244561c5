// Dialog description files: any bytes, read as the description of each kind
// of dialog the game lays out from one (the framework's plain dialog, the
// yes/no question with its text in the player's language, the house's
// menu), must describe the dialog, register its name, make its buttons and
// answer its commands and idle time-outs without crashing or growing
// without bound.  The game's data folder is mounted, so a description that
// names the game's pictures loads them.  No script engine runs: the lines a
// dialog would run go nowhere.
#include "core/CxError.h"
#include "core/CxOptions.h"
#include "display/CxButton.h"
#include "display/CxDisplayTree.h"
#include "display/CxNotify.h"
#include "events/CxEvent.h"
#include "files/CxDirectoryFileSystem.h"
#include "files/CxFileSystemList.h"
#include "framework/CKelButton.h"
#include "framework/CKelDialog.h"
#include "game/screens/CGameDialogs.h"
#include "game/world/CMenuDialog.h"
#include "graphics/CxFont.h"
#include "graphics/QorImageFilters.h"

#include <cstdint>

namespace {
int Quiet(int, const char*) { return 0; }

void SetUpOnce()
{
    static bool done = false;
    if (done) return;
    done = true;
    static CxDirectoryFileSystem fallback;
    static CxFileSystemList mounted;
    mounted.NewFileSystem("<InstallPath>", VORN_SOURCE_DIR "/data");
    InitDisplayTree(CxSize{640, 480});
    CreateDefaultFont();
    RegisterEngineImageFilters();
}

void Exercise(CKelDialog& dialog, CxOptions& description)
{
    dialog.Describe(description);
    CxLinkedList<CxString> none;
    dialog.OnCommand("Center", none);
    for (const char* name : {"Yes", "No", "Button0", "Kennel", "Quit"})
        if (CKelButton* button = dialog.FindButton(name))
            dialog.OnNotify(NOTIFY_BUTTON, button, BUTTON_CODE_CLICKED, 0);
    CxLinkedList<CxString> arguments;
    arguments.AddTail(CxString("7"));
    delete dialog.CreateEvent(dialog.GetName(), "EndModal", arguments);
    for (int count = 1; count <= 3; ++count) dialog.OnIdleTimeOut(count);
    dialog.CheckIdle();
    dialog.Describe(description);   // described again, as a dialog loaded twice is
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16)) return 0;
    SetErrorCallback(Quiet);
    SetErrorCount(0);
    SetUpOnce();
    {
        CxOptions description;
        description.LoadFromMemory(data, size);
        CKelDialog plain;
        Exercise(plain, description);
        CYesNoDialog question;
        Exercise(question, description);
        CMenuDialog menu;
        Exercise(menu, description);
    }
    CxEvent::DestroyAllChannels();
    return 0;
}
