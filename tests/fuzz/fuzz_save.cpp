// Saves as the game reads them: any bytes as "<AppData>pet_Fuzz.sav", listed
// by the load menu (its line: breed picture, name, money) and loaded by the
// game's own LoadPet (data/Pets/StorageFunc.lua) in the script engine, with
// the stand-ins the script tests give the pet scripts.  A pet that loads is
// saved again and must load from its new file.  LoadPet must never raise a
// script error, whatever the file holds: that ends the run.  Scripts are
// confined as in the game, to the data folder and a save folder of the
// run's own.
#include "core/CxCoreFiles.h"
#include "core/CxError.h"
#include "display/CxDisplayTree.h"
#include "files/CxDirectoryFileSystem.h"
#include "files/CxFileSystemList.h"
#include "files/QorCoreFiles.h"
#include "files/QorScriptPath.h"
#include "game/screens/CLoadMenu.h"
#include "graphics/CxFont.h"
#include "graphics/QorImageFilters.h"
#include "script/CxLuaEngine.h"
#include "script/CxScriptApi.h"
#include "FuzzScratch.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
int Quiet(int, const char*) { return 0; }
void Silent(const char*) {}

// Mounted by C++ and then hidden from the stand-ins, which would mount folders of their own.
const char* const kStandInsPrelude =
    "gScratchName = 'fuzz' local mount, make = NewFileSystem, QorFileCreateDirectory"
    " NewFileSystem = function() end QorFileCreateDirectory = function() return 0 end"
    " _restore = function() NewFileSystem, QorFileCreateDirectory = mount, make _restore = nil end";

const char* const kRoundTrip =
    "local path = '<AppData>pet_Fuzz.sav'"
    " if LoadPet(path) and gPet then"
    "   local saved = SavePet()"
    "   if saved and saved ~= path then assert(LoadPet(saved), 'a saved pet does not load') QorFileDelete(saved) end"
    " end UnLoadPet()";

struct Game {
    CxDirectoryFileSystem fallback;
    CxFileSystemList mounted;
    CxLuaEngine engine;
    std::string saveFile;
};

Game* MakeGame()
{
    auto* game = new Game;
    std::filesystem::path save = FuzzScratchFolder();
    game->saveFile = (save / "pet_Fuzz.sav").string();
    game->mounted.NewFileSystem("<InstallPath>", VORN_SOURCE_DIR "/data");
    game->mounted.NewFileSystem("<ActivityPath>", VORN_SOURCE_DIR "/data/LoadMenu");
    CxFileSystem* appData = game->mounted.NewFileSystem("<AppData>", ("<DEFAULT>" + save.string()).c_str());
    appData->RaiseBusy();
    QorConfineScripts(appData);
    SetCoreFileAccess(QorCoreFileAccess());
    InitDisplayTree(CxSize{640, 480});
    CreateDefaultFont();
    RegisterEngineImageFilters();
    CxLuaEngine& engine = game->engine;
    bool ready = engine.Init() == 0 && RegisterFileScriptFunctions(engine, &game->mounted) == 0 &&
                 BindCxOptions(engine) == 0 && engine.RunString(kStandInsPrelude) == 0;
    if (ready) engine.RunFile("<DEFAULT>" VORN_SOURCE_DIR "/tests/scripts/lua/support/standins.lua");
    if (ready) ready = engine.RunString("_restore() dofile('Pets/StorageFunc.lua')") == 0;
    if (!ready || engine.GetScriptErrorCount() != 0) __builtin_trap();   // the harness is broken
    return game;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16)) return 0;
    SetErrorCallback(Quiet);
    SetPrintListener(Silent);
    SetErrorCount(0);
    static Game* game = MakeGame();
    {
        std::ofstream out(game->saveFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    {
        CItem line;
        line.Make("<AppData>pet_Fuzz.sav", -1, &game->engine);
        line.SetSelected(true);
    }
    int errors = game->engine.GetScriptErrorCount();
    game->engine.RunString(kRoundTrip);
    if (game->engine.GetScriptErrorCount() != errors) __builtin_trap();
    return 0;
}
