// Script host: any text run as a command string must end in a result or a
// printed script error, never a crash, within a work and a memory budget.
//
// One engine serves every input: building one per input cost more than most
// inputs do.  Before each input the tables the engine set up (the globals,
// the libraries, the classes, the string metatable, and every table reachable
// from them) get back their own keys, values and metatables, and what the
// last input made is collected.
//
// Work is counted in units: one per VM instruction, a few per call, one per
// 16 bytes the state allocates (so building strings and tables, in the VM or
// in a C function, is paid for as it happens), and a large sum for each call
// of the C functions whose work is neither instructions nor allocation
// (sorting, shifting a table, a full collection).  The state holds at most
// 8 MB and no block over 16 KB, which bounds each of those calls too.
// string.rep of an empty string allocates nothing however often it repeats,
// so its count is checked before it runs.
//
// CxOptions is bound without the methods that name files, so no input can
// write or delete anything.  Lua's pattern matcher backtracks without bound
// inside one C call, and a finaliser runs with hooks off; neither is the
// host's code, so pattern functions and proxies with metatables are taken
// away rather than let them stall the run.
#include "core/CxError.h"
#include "script/CxLuaEngine.h"
#include "script/CxScriptApi.h"

#include <lua.hpp>

#include <cstdint>
#include <string>

namespace {
constexpr long kBudget = 1000000;
constexpr int kInstructionStep = 1000;
constexpr long kCallCost = 50;
constexpr long kHeavyCallCost = 20000;
constexpr size_t kBytesPerUnit = 16;
constexpr size_t kHeldBound = 8u << 20;
constexpr size_t kBlockBound = 16u << 10;
constexpr double kLongestRepeat = double(kBlockBound);

const char* const kSetUp =
    "print = function() end _ALERT = print dofile = print loadfile = print require = print"
    " for _, m in ipairs({ 'Open', 'Create', 'Save', 'SaveAs', 'Commit', 'Close' }) do CxOptions[m] = nil end"
    " package.loadlib = nil"
    " for _, f in ipairs({ 'find', 'match', 'gmatch', 'gsub' }) do string[f] = nil end";

// Registry keys (their addresses).
char gCopiesKey, gMetatablesKey, gHeavyKey;

struct Host {
    CxLuaEngine engine;
    long spent = 0;
    size_t allocatedSeen = 0;
};
Host* gHost = nullptr;

int Quiet(int, const char*) { return 0; }
void Silent(const char*) {}

// ------------------------------------------------------------- budget
void Charge(lua_State* L, long units)
{
    size_t allocated = gHost->engine.GetBytesAllocated();
    long bytesUnits = long((allocated - gHost->allocatedSeen) / kBytesPerUnit);
    gHost->allocatedSeen += size_t(bytesUnits) * kBytesPerUnit;
    gHost->spent += units + bytesUnits;
    if (gHost->spent > kBudget) luaL_error(L, "work budget spent");
}

void Hook(lua_State* L, lua_Debug* ar)
{
    if (ar->event == LUA_HOOKCOUNT) return Charge(L, kInstructionStep);
    long cost = kCallCost;
    int top = lua_gettop(L);
    lua_pushlightuserdata(L, &gHeavyKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_getinfo(L, "f", ar) && lua_istable(L, -2)) {
        lua_rawget(L, -2);
        if (lua_isnumber(L, -1)) cost = long(lua_tonumber(L, -1));
    }
    lua_settop(L, top);
    Charge(L, cost);
}

int BoundedRepeat(lua_State* L)
{
    size_t length = 0;
    luaL_checklstring(L, 1, &length);
    double count = luaL_checknumber(L, 2);
    if (count * double(length ? length : 1) > kLongestRepeat) return luaL_error(L, "string.rep: result too long");
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// newproxy(true) gives a userdata whose __gc a script can set.
int PlainProxy(lua_State* L)
{
    if (lua_toboolean(L, 1)) return luaL_error(L, "newproxy: only plain proxies here");
    lua_settop(L, 0);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_call(L, 0, 1);
    return 1;
}

void Replace(lua_State* L, const char* table, const char* name, lua_CFunction wrapper)
{
    if (table) lua_getglobal(L, table);
    else lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_getfield(L, -1, name);
    lua_pushcclosure(L, wrapper, 1);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

void MarkHeavy(lua_State* L, const char* table, const char* name)
{
    lua_pushlightuserdata(L, &gHeavyKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (table) lua_getglobal(L, table);
    else lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_getfield(L, -1, name);
    lua_remove(L, -2);
    lua_pushnumber(L, double(kHeavyCallCost));
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// ------------------------------------------------------------- snapshot
// copies[t] = a shallow copy of t, metatables[t] = its metatable or false,
// for t and every table reachable from it through keys, values and
// metatables.  Indices 1 and 2 hold copies and metatables.
void Record(lua_State* L, int table)
{
    lua_checkstack(L, 8);
    lua_pushvalue(L, table);
    lua_rawget(L, 1);
    bool seen = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (seen) return;
    lua_newtable(L);
    int copy = lua_gettop(L);
    lua_pushvalue(L, table);
    lua_pushvalue(L, copy);
    lua_rawset(L, 1);
    lua_pushvalue(L, table);
    if (!lua_getmetatable(L, table)) lua_pushboolean(L, 0);
    lua_rawset(L, 2);
    if (lua_getmetatable(L, table)) {
        Record(L, lua_gettop(L));
        lua_pop(L, 1);
    }
    lua_pushnil(L);
    while (lua_next(L, table)) {
        lua_pushvalue(L, -2);
        lua_pushvalue(L, -2);
        lua_rawset(L, copy);
        if (lua_istable(L, -1)) Record(L, lua_gettop(L));
        if (lua_istable(L, -2)) Record(L, lua_gettop(L) - 1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

int Snapshot(lua_State* L)
{
    lua_settop(L, 0);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    Record(L, 3);
    lua_pushliteral(L, "");
    if (lua_getmetatable(L, -1)) Record(L, lua_gettop(L));
    lua_settop(L, 2);
    lua_pushlightuserdata(L, &gMetatablesKey);
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, &gCopiesKey);
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return 0;
}

// Clearing a field that exists is allowed while a traversal runs.
int Restore(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushlightuserdata(L, &gCopiesKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, &gMetatablesKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushnil(L);
    while (lua_next(L, 1)) {   // 3: the table, 4: its copy
        lua_pushnil(L);
        while (lua_next(L, 3)) {
            lua_pop(L, 1);
            lua_pushvalue(L, -1);
            lua_rawget(L, 4);
            bool kept = !lua_isnil(L, -1);
            lua_pop(L, 1);
            if (kept) continue;
            lua_pushvalue(L, -1);
            lua_pushnil(L);
            lua_rawset(L, 3);
        }
        lua_pushnil(L);
        while (lua_next(L, 4)) {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, 3);
        }
        lua_pushvalue(L, 3);
        lua_rawget(L, 2);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_pushnil(L);
        }
        lua_setmetatable(L, 3);
        lua_pop(L, 1);
    }
    return 0;
}

int Prepare(lua_State* L)
{
    lua_pushlightuserdata(L, &gHeavyKey);
    lua_newtable(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
    for (const char* name : {"sort", "insert", "remove", "concat", "maxn"}) MarkHeavy(L, "table", name);
    for (const char* name : {"collectgarbage", "unpack"}) MarkHeavy(L, nullptr, name);
    Replace(L, "string", "rep", BoundedRepeat);
    Replace(L, nullptr, "newproxy", PlainProxy);
    return Snapshot(L);
}

Host* MakeHost()
{
    auto* host = new Host;
    if (host->engine.Init() != 0 || BindCxOptions(host->engine) != 0 || host->engine.RunString(kSetUp) != 0 ||
        lua_cpcall(host->engine.GetState(), Prepare, nullptr) != 0)
        __builtin_trap();   // the harness itself is broken: nothing it runs would mean anything
    return host;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetErrorCallback(Quiet);
    SetPrintListener(Silent);
    SetErrorCount(0);
    if (!gHost) gHost = MakeHost();
    CxLuaEngine& engine = gHost->engine;
    lua_State* L = engine.GetState();
    lua_settop(L, 0);
    if (lua_cpcall(L, Restore, nullptr) != 0) __builtin_trap();
    lua_gc(L, LUA_GCCOLLECT, 0);

    std::string text(reinterpret_cast<const char*>(data), size);
    gHost->spent = 0;
    gHost->allocatedSeen = engine.GetBytesAllocated();
    engine.SetMemoryLimit(engine.GetMemoryHeld() + kHeldBound, kBlockBound);
    lua_sethook(L, Hook, LUA_MASKCALL | LUA_MASKCOUNT, kInstructionStep);
    engine.RunString(text.c_str());
    engine.EvalNumber(text.c_str(), 0);
    lua_sethook(L, nullptr, 0, 0);
    engine.SetMemoryLimit(0);
    return 0;
}
