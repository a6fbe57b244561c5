/*
 * Turns text into Lua chunks for both the host and scripts, always through ScriptLoadBuffer, which
 * refuses text whose first byte starts the binary signature. Files are read whole into
 * zero-terminated blocks by ScriptReadFile. The block is then loaded and freed before anything
 * runs. ScriptInstallLoaders swaps the standard loadstring, load and loadfile for versions built
 * on these helpers. It also rebuilds require's searcher list, keeping the first existing searcher
 * and adding SearchModule, which reads package.path through its environment.
 */
#include "script/CxLuaLoad.h"
#include "core/CxError.h"
#include "files/QorFile.h"
#include "files/QorScriptPath.h"
#include "foundation/CxMemory.h"
#include "script/CxLuaEngine.h"

#include <lua.hpp>

#include <cstring>

// ------------------------------------------------------------- loading text
namespace {
// The chunk name as the message shows it: printable and short, since the
// host names command strings by their whole text.
void PushShortName(lua_State* L, const char* name)
{
    // Up to 48 characters are copied, with each control character shown as '?'. A longer name gets
    // "..." appended, so a 60-character command string shows as its first 48 characters and "...".
    char shortName[64];
    size_t n = 0;
    for (; name && name[n] && n < 48; ++n) {
        unsigned char c = static_cast<unsigned char>(name[n]);
        shortName[n] = (c < 32 || c == 127) ? '?' : char(c);
    }
    shortName[n] = 0;
    lua_pushfstring(L, "%s%s", shortName, (name && name[n]) ? "..." : "");
}
}  // namespace

int ScriptLoadBuffer(lua_State* L, const char* text, size_t size, const char* name)
{
    // Only the first byte is compared, so any text starting with that byte is refused without
    // reaching luaL_loadbuffer.
    if (size > 0 && text[0] == LUA_SIGNATURE[0]) {
        PushShortName(L, name);
        lua_pushliteral(L, ": precompiled (binary) chunks are refused; load script text");
        lua_concat(L, 2);
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbuffer(L, text, size, name);
}

char* ScriptReadFile(const char* path, size_t* size)
{
    QorFileHandle* file = QorFileOpen(path, CBF_BINARY | CBF_READONLY);
    if (!file) return nullptr;
    int32_t length = QorFileGetHandleLength(file);
    // A negative length is read as an empty file. The extra byte of the block ends the text,
    // because the block is allocated zero-filled.
    if (length < 0) length = 0;
    auto* buffer = static_cast<char*>(QorAlloc(size_t(length) + 1, "CxLuaEngine", __LINE__, true));
    uint32_t got = 0;
    int code = buffer ? QorFileRead(file, buffer, uint32_t(length), &got) : ERR_OUT_OF_MEMORY;
    // The file is closed before the result is checked, so both the failure path and the success
    // path release it.
    QorFileClose(file);
    if (code != 0) {
        QorFree(buffer);
        return nullptr;
    }
    // `got` is the count of bytes actually read, which can be fewer than the length asked for.
    if (size) *size = got;
    return buffer;
}

// ------------------------------------------------------------- dofile
// The buffer is freed before the chunk runs, so an error inside it (which
// unwinds past this frame) leaves nothing behind.
int ScriptDoFile(lua_State* L)
{
    const char* path = luaL_checkstring(L, 1);
    // A refused path returns no results and prints nothing.
    if (QorCheckScriptPath(path, QOR_SCRIPT_READ) != 0) return 0;
    return ScriptRunFile(L, path);
}

int ScriptRunFile(lua_State* L, const char* path)
{
    char* text = ScriptReadFile(path, nullptr);
    if (!text) {
        // A missing file goes through ReportError, not ReportScriptError, so it is not added to
        // the engine's script error count.
        ReportError(ERR_OPEN_FILE, "Could not open %s", path);
        return 0;
    }
    // The stack height before loading lets the error path drop the message, and lets the success
    // path count the chunk's results.
    int base = lua_gettop(L);
    int status = ScriptLoadBuffer(L, text, strlen(text), path);   // the chunk ends at the first zero byte
    QorFree(text);
    if (status == 0) status = lua_pcall(L, 0, LUA_MULTRET, 0);
    if (status != 0) {
        const char* message = lua_tostring(L, -1);
        CxLuaEngine* engine = CxLuaEngine::FromState(L);
        // When the state has no owning engine, the message is dropped without being printed.
        if (engine) engine->ReportScriptError(message ? message : "(error object is not a string)");
        lua_settop(L, base);
        return 0;
    }
    return lua_gettop(L) - base;
}

// ------------------------------------------------------------- replacements
namespace {
int PushLoadResult(lua_State* L, int status)
{
    // On failure the message is already on top. Pushing nil and moving it under the message gives
    // the usual "nil, message" pair.
    if (status == 0) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int LoadString(lua_State* L)
{
    size_t size;
    const char* text = luaL_checklstring(L, 1, &size);
    // Without a name argument, the text itself names the chunk. In the binary refusal message it
    // is shortened by PushShortName.
    const char* name = luaL_optstring(L, 2, text);
    return PushLoadResult(L, ScriptLoadBuffer(L, text, size, name));
}

// The reader's pieces are gathered first, so the binary test sees the first
// byte whatever the pieces' sizes.
int Load(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const char* name = luaL_optstring(L, 2, "=(load)");
    // Trimming to the two arguments keeps the buffer above a fixed base. Each reader result is
    // pushed on top and taken by luaL_addvalue before the next call.
    lua_settop(L, 2);
    luaL_Buffer pieces;
    luaL_buffinit(L, &pieces);
    for (;;) {
        lua_pushvalue(L, 1);
        lua_call(L, 0, 1);
        if (lua_isnil(L, -1)) { lua_pop(L, 1); break; }
        if (!lua_isstring(L, -1)) return luaL_error(L, "reader function must return a string");
        // Either nil or an empty string ends the reading.
        if (lua_objlen(L, -1) == 0) { lua_pop(L, 1); break; }
        luaL_addvalue(&pieces);
    }
    luaL_pushresult(&pieces);
    size_t size;
    const char* text = lua_tolstring(L, -1, &size);
    return PushLoadResult(L, ScriptLoadBuffer(L, text, size, name));
}

int LoadFile(lua_State* L)
{
    const char* path = luaL_checkstring(L, 1);
    size_t size = 0;
    // A refused path and an unreadable file give the same "cannot open" message.
    char* text = QorCheckScriptPath(path, QOR_SCRIPT_READ) == 0 ? ScriptReadFile(path, &size) : nullptr;
    if (!text) {
        lua_pushnil(L);
        lua_pushfstring(L, "cannot open %s", path);
        return 2;
    }
    int status = ScriptLoadBuffer(L, text, strlen(text), path);
    QorFree(text);
    return PushLoadResult(L, status);
}

// require's searcher for script modules: the templates of package.path,
// looked up through the file systems.
int SearchModule(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    // A dotted name becomes a path: "a.b" gives "a" LUA_DIRSEP "b". The result stays on the stack
    // while the search runs.
    const char* module = luaL_gsub(L, name, ".", LUA_DIRSEP);
    lua_getfield(L, LUA_ENVIRONINDEX, "path");
    const char* templates = lua_tostring(L, -1);
    if (!templates) return luaL_error(L, "'package.path' must be a string");
    luaL_Buffer missing;
    luaL_buffinit(L, &missing);
    // Each template between ';' has its LUA_PATH_MARK replaced. With the installed path
    // "?.lua;?/init.lua", "a.b" tries a/b.lua and then a/b/init.lua.
    while (*templates) {
        const char* end = strchr(templates, ';');
        if (!end) end = templates + strlen(templates);
        lua_pushlstring(L, templates, size_t(end - templates));
        const char* candidate = luaL_gsub(L, lua_tostring(L, -1), LUA_PATH_MARK, module);
        // This removes the template copy and leaves only the candidate on top.
        lua_remove(L, -2);
        templates = *end ? end + 1 : end;
        // An empty template, as between ";;", gives an empty candidate, which is skipped without a
        // "no file" line.
        if (!*candidate) { lua_pop(L, 1); continue; }
        // The first candidate that scripts may read, that exists and that can be read is loaded
        // and returned as a chunk. A load error there stops require instead of trying later
        // templates.
        if (QorScriptMayAccess(candidate, QOR_SCRIPT_READ) && QorFileExists(candidate)) {
            size_t size = 0;
            char* text = ScriptReadFile(candidate, &size);
            if (text) {
                int status = ScriptLoadBuffer(L, text, strlen(text), candidate);
                QorFree(text);
                if (status != 0)
                    return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", name, candidate,
                                      lua_tostring(L, -1));
                return 1;
            }
        }
        // The candidate is replaced by its "no file" line, so only that line is on top when it is
        // added to the buffer.
        lua_pushfstring(L, "\n\tno file '%s'", candidate);
        lua_remove(L, -2);
        luaL_addvalue(&missing);
    }
    // With no file found, the gathered lines are returned for require to add to its "not found"
    // message.
    luaL_pushresult(&missing);
    return 1;
}
}  // namespace

// Scripts get no native-library loading: like the missing io and os
// libraries, it would reach past the file systems into the process.
int ScriptInstallLoaders(lua_State* L)
{
    lua_register(L, "loadstring", LoadString);
    lua_register(L, "load", Load);
    lua_register(L, "loadfile", LoadFile);

    lua_getglobal(L, "package");
    // Without a package table, only the three global loaders are replaced.
    if (!lua_istable(L, -1)) return 0;
    lua_pushliteral(L, "?.lua;?/init.lua");
    lua_setfield(L, -2, "path");
    lua_pushliteral(L, "");
    lua_setfield(L, -2, "cpath");
    lua_pushnil(L);
    lua_setfield(L, -2, "loadlib");

    // Slot 1 is filled from the old loaders' first entry only when the old list is a table.
    lua_newtable(L);                       // the new searcher list: preload, then scripts
    lua_getfield(L, -2, "loaders");
    if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, 1);
        lua_rawseti(L, -3, 1);
    }
    lua_pop(L, 1);
    // Stack from here: package, new list, package copy. The closure is moved below the copy, and
    // lua_setfenv pops the copy into the closure's environment. The closure then becomes slot 2,
    // the new list replaces package.loaders, and package is popped.
    lua_pushvalue(L, -2);                  // the searcher reads package.path through its environment
    lua_pushcclosure(L, SearchModule, 0);
    lua_insert(L, -2);
    lua_setfenv(L, -2);
    lua_rawseti(L, -2, 2);
    lua_setfield(L, -2, "loaders");
    lua_pop(L, 1);
    return 0;
}
