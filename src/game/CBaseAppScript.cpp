// The game-level script functions and the game options seen by scripts as
// `qor.options`.
#include "game/CBaseApp.h"

#include "app/CxRoomManager.h"
#include "core/CxTime.h"
#include "display/CxTextLayout.h"
#include "game/screens/CWidgetScript.h"
#include "game/world/C3DPhysicsObject.h"
#include "game/world/CPet.h"
#include "game/world/CPetRoom.h"
#include "game/world/CxTextureCache.h"
#include "game/world/CxWorldScript.h"
#include "graphics/CxFont.h"
#include "platform/os/PlatformSystem.h"
#include "script/CxLuaEngine.h"
#include "script/CxScriptApi.h"
#include "script/CxScriptBinding.h"

#include <lua.hpp>
#include <string>

// Declared outside the anonymous namespace so that the table below can list them beside the local
// functions.
int ScreenCaptureFn(lua_State* L);
int ScreenCaptureWithUIFn(lua_State* L);

namespace {
// Each function that needs the application goes through this. luaL_error does not return, so the
// caller only ever receives a non-null application.
CBaseApp* Game(lua_State* L)
{
    CBaseApp* app = CBaseApp::Get();
    if (!app) luaL_error(L, "no game application is running");
    return app;
}

int QorGetTickCountFn(lua_State* L) { lua_pushnumber(L, QorTickCount()); return 1; }
// The code that DoSplashScreen answers is dropped, so the script gets no result.
int DoSplashScreenFn(lua_State* L)
{
    Game(L)->DoSplashScreen();
    return 0;
}

int QorGetTimeSecondsFn(lua_State* L) { lua_pushnumber(L, double(PlatTimeSeconds())); return 1; }
int GetAppWidthFn(lua_State* L) { lua_pushnumber(L, Game(L)->GetClientWidth()); return 1; }
int GetAppHeightFn(lua_State* L) { lua_pushnumber(L, Game(L)->GetClientHeight()); return 1; }
int GetAppDepthFn(lua_State* L) { lua_pushnumber(L, Game(L)->GetDepth()); return 1; }

// Takes a boolean or a number, and any other type raises an argument error. A number is compared
// with zero as it stands, so 0.5 turns the mouse on.
int SetMouseAllowedFn(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TNUMBER && lua_type(L, 1) != LUA_TBOOLEAN) luaL_argerror(L, 1, "bad argument");
    bool on = lua_type(L, 1) == LUA_TBOOLEAN ? lua_toboolean(L, 1) != 0 : lua_tonumber(L, 1) != 0;
    Game(L)->EnableMouseInput(on);
    return 0;
}

int IsMouseAllowedFn(lua_State* L) { lua_pushboolean(L, Game(L)->IsMouseInputEnabled()); return 1; }

// The same argument rule applies, but a number goes through ScriptTruncate before it becomes a
// bool, while SetMouseAllowed compares the raw number with zero.
int SetAllowGlitterFn(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TNUMBER && lua_type(L, 1) != LUA_TBOOLEAN) luaL_argerror(L, 1, "bad argument");
    Game(L)->SetAllowGlitter(lua_type(L, 1) == LUA_TBOOLEAN ? lua_toboolean(L, 1) != 0 : ScriptTruncate(lua_tonumber(L, 1)));
    return 0;
}

int IsGlitterAllowedFn(lua_State* L)
{
    // Pushed as a number, so scripts get 0 or 1, where IsMouseAllowed gives a boolean.
    lua_pushnumber(L, Game(L)->IsGlitterAllowed());
    return 1;
}

// DoGlitter(template, x, y, gravity, lifetime, passes): a burst of up to five
// particles in the current room.
int DoGlitterFn(lua_State* L)
{
    // Every argument is checked before anything is thrown: the template name must be a string, and
    // arguments 2 to 6 must be numbers.
    if (lua_type(L, 1) != LUA_TSTRING) luaL_argerror(L, 1, "bad argument");
    for (int i = 2; i <= 6; ++i)
        if (lua_type(L, i) != LUA_TNUMBER) luaL_argerror(L, i, "bad argument");
    CBaseApp* game = Game(L);
    CxRoomManager* rooms = GetScriptRoomManager();
    CxDisplayObject* room = rooms ? rooms->GetCurrentRoom() : nullptr;
    // The room is the script room manager's current room, or null when there is none. The gravity
    // flag is on for any nonzero number. EmitGlitter may make fewer than the five particles asked
    // for.
    game->EmitGlitter(5, lua_tostring(L, 1), ScriptTruncate(lua_tonumber(L, 2)), ScriptTruncate(lua_tonumber(L, 3)),
                      lua_tonumber(L, 4) != 0, ScriptTruncate(lua_tonumber(L, 5)), ScriptTruncate(lua_tonumber(L, 6)), room);
    return 0;
}

// The text wrapped into the box: the widest line and the lines' height.
int GetTextSizeFn(lua_State* L)
{
    const char* text = luaL_checkstring(L, 1);
    int32_t handle = ScriptTruncate(luaL_checknumber(L, 2));
    int size = ScriptTruncate(luaL_checknumber(L, 3));
    int32_t width = ScriptTruncate(luaL_checknumber(L, 4)), height = ScriptTruncate(luaL_checknumber(L, 5));
    // An unknown handle falls back to font -1. With neither font, or with a width of 0 or less,
    // both answers are 0.
    CxFont* font = FindFont(handle);
    if (!font) font = FindFont(-1);
    if (!font || width <= 0) {
        lua_pushnumber(L, 0);
        lua_pushnumber(L, 0);
        return 2;
    }
    CxString wrapped;
    // A height of 0 or less gives the box a bottom edge of 0. WrapText returns the line count and
    // puts the lines into wrapped, separated by '\n'.
    int lines = WrapText(text, CxRect{0, 0, width - 1, height > 0 ? height - 1 : 0}, font, size, wrapped);
    int32_t widest = 0;
    const char* line = wrapped.Text();
    // Each line is copied out so it can be measured alone. The last line has no '\n', so end stops
    // at the terminator and the loop finishes. For example, "ab\ncd" measures "ab" and then "cd".
    while (line && *line) {
        const char* end = line;
        while (*end && *end != '\n') ++end;
        std::string part(line, size_t(end - line));
        int32_t w = TextLineWidth(part.c_str(), font, size);
        if (w > widest) widest = w;
        line = *end ? end + 1 : end;
    }
    lua_pushnumber(L, widest);
    // The height is lines times (line height plus vertical spacing): three lines of 14 with
    // spacing 2 give 48.
    lua_pushnumber(L, double(lines) * (font->LineHeight(size) + font->GetSpacing().height));
    return 2;
}

// Loads the texture into the cache and lets go at once: it stays cached
// until the next purge.
int PreLoadTextureFn(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    CxTextureHandle handle;
    int code = GetTexture(name, &handle);
    // The script receives GetTexture's code, and handle is dropped at the return.
    lua_pushnumber(L, code);
    return 1;
}

// The name scripts call, paired with the C function that runs.
const luaL_Reg kGameFunctions[] = {
    {"QorGetTickCount", QorGetTickCountFn},
    {"DoSplashScreen", DoSplashScreenFn},
    {"GetAppWidth", GetAppWidthFn},
    {"GetAppHeight", GetAppHeightFn},
    {"GetAppDepth", GetAppDepthFn},
    {"SetMouseAllowed", SetMouseAllowedFn},
    {"IsMouseAllowed", IsMouseAllowedFn},
    {"QorGetTimeSeconds", QorGetTimeSecondsFn},
    {"ScreenCapture", ScreenCaptureFn},
    {"ScreenCaptureWithUI", ScreenCaptureWithUIFn},
    {"SetAllowGlitter", SetAllowGlitterFn},
    {"IsGlitterAllowed", IsGlitterAllowedFn},
    {"DoGlitter", DoGlitterFn},
    {"GetTextSize", GetTextSizeFn},
    {"PreLoadTexture", PreLoadTextureFn},
};

// Functions of the game screens that are still to come: a clear error
// instead of a missing global.
const char* const kNotAvailable[] = {"GetGlobalCButtonPosition", "PrintScreen"};
}  // namespace

void CBaseApp::RegisterScriptFunctions()
{
    // The framework's functions are registered first. With no script engine the game adds nothing.
    CKelApp::RegisterScriptFunctions();
    CxLuaEngine* engine = GetScriptEngine();
    if (!engine) return;
    for (const luaL_Reg& entry : kGameFunctions) engine->RegisterFunction(entry.name, entry.func);
    for (const char* name : kNotAvailable) RegisterNotAvailable(*engine, name);
    RegisterWorldScriptClasses(*engine);
    RegisterWidgetScriptClasses(*engine);
    RegisterPhysicsScriptClass(*engine);
    RegisterPetScript(*engine);
    // qor is created only when absent, so anything already in it survives. It must exist before
    // qor.options is set, and the temporary _tmpObj global is cleared once the subclass is made.
    engine->RunString("qor = qor or {}");
    ScriptExpose(*engine, &gameOptions_, kCxOptionsScriptClass, "qor.options = CxOptions:SubClass(_tmpObj) _tmpObj = nil");
}
