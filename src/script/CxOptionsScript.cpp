// The script class CxOptions: scripts open, read, change and write their own
// options files.  Texts read back are cut where the engine's readers cut them.
// A file is opened only where scripts may read and written only where they
// may write (QorScriptPath.h), the file the object already names included:
// an object opened from the game's data must not write its changes back.
#include "core/CxOptions.h"
#include "files/QorScriptPath.h"
#include "script/CxLuaEngine.h"
#include "script/CxScriptApi.h"
#include "script/CxScriptBinding.h"

#include <cstdio>

namespace {
using Opt = CxOptions;

// Read access is checked first. A nonzero refusal code from QorCheckScriptPath goes back to the
// script unchanged and the object is left as it was; otherwise the object's own Open result is the
// answer.
int32_t Open(Opt& o, const char* path)
{
    if (int refused = QorCheckScriptPath(path, QOR_SCRIPT_READ)) return refused;
    return o.Open(path);
}
// The object's Create gives back no code, so the answer is the error code the object holds once
// Create has run.
int32_t Create(Opt& o, const char* path)
{
    if (int refused = QorCheckScriptPath(path, QOR_SCRIPT_WRITE)) return refused;
    o.Create(path);
    return o.GetErrorCode();
}
// The check uses the path the object already holds, not one from the script. An object opened from
// a place scripts may read but not write is refused here before anything is written. The method
// table also binds Commit to this function.
int32_t Save(Opt& o)
{
    if (int refused = QorCheckScriptPath(o.GetPath(), QOR_SCRIPT_WRITE)) return refused;
    return o.Save();
}
int32_t SaveAs(Opt& o, const char* path)
{
    if (int refused = QorCheckScriptPath(path, QOR_SCRIPT_WRITE)) return refused;
    return o.SaveAs(path);
}
void Close(Opt& o) { o.Close(); }
void KeepBackup(Opt& o, bool on) { o.SetKeepBackup(on); }
void SetSubject(Opt& o, const char* words) { o.SetSubject(words); }
const char* GetFileName(Opt& o) { return o.GetPath(); }
// Scripts always get 0 from AddSetting, whatever the object did with the setting.
int32_t AddSetting(Opt& o, const char* section, const char* key, const char* value)
{
    o.AddSetting(section, key, value);
    return 0;
}
int32_t DeleteSetting(Opt& o, const char* section, const char* key)
{
    o.DeleteSetting(section, key);
    return o.GetErrorCode();
}
int32_t DeleteSection(Opt& o, const char* section)
{
    o.DeleteSection(section);
    return o.GetErrorCode();
}

// The value is read into a 256-byte buffer, and that size is passed to the object's reader as the
// limit. A script that passes no default gets the empty string as the fallback.
CxString GetString(Opt& o, const char* section, const char* key, std::optional<const char*> def)
{
    char value[256];
    o.GetString(section, key, value, def.value_or(""), sizeof value);
    return CxString(value);
}
void SetString(Opt& o, const char* section, const char* key, const char* value) { o.SetString(section, key, value); }

// Lua numbers arrive as doubles, and the default is narrowed to float before the lookup, so the
// script gets float precision back.
float GetFloat(Opt& o, const char* section, const char* key, double def)
{
    float value = 0;
    o.GetFloat(section, key, &value, float(def));
    return value;
}
// The value is stored as text formatted with "%f", which keeps six decimals. For example, 1.5 is
// saved as "1.500000".
void SetFloat(Opt& o, const char* section, const char* key, double value)
{
    char text[64];
    snprintf(text, sizeof text, "%f", value);
    o.SetString(section, key, text);
}
int32_t GetInt(Opt& o, const char* section, const char* key, int32_t def)
{
    int32_t value = 0;
    o.GetInt(section, key, &value, def);
    return value;
}
void SetInt(Opt& o, const char* section, const char* key, int32_t value) { o.SetInt(section, key, value); }

// This takes the raw Lua stack: index 1 is the object, 2 the section, 3 the key, and 4 and 5
// optional defaults where nil counts as 0. The defaults are formatted in the same "a, b" form a
// stored pair uses, and the text is then parsed back with sscanf. Example: defaults 2 and 3 on a
// missing key give "2.000000, 3.000000", which parses to 2 and 3. If the stored text holds one
// number, the second result stays 0.
int GetNumericPair(lua_State* L, Opt& o)
{
    const char* section = ScriptCheckString(L, 2);
    const char* key = ScriptCheckString(L, 3);
    double first = lua_isnoneornil(L, 4) ? 0 : ScriptCheckNumber(L, 4);
    double second = lua_isnoneornil(L, 5) ? 0 : ScriptCheckNumber(L, 5);
    char def[96], value[256];
    snprintf(def, sizeof def, "%f, %f", first, second);
    o.GetString(section, key, value, def, sizeof value);
    float a = 0, b = 0;
    sscanf(value, "%f, %f", &a, &b);
    lua_pushnumber(L, a);
    lua_pushnumber(L, b);
    return 2;
}

// A later duplicate key overwrites an earlier one, as table fields do.
int GetSection(lua_State* L, Opt& o)
{
    // The table is pushed before the lookup, so an unknown section still returns an empty table.
    // Inside the loop each value is pushed on top of the table, which is why lua_setfield names
    // the table at -2.
    const char* name = ScriptCheckString(L, 2);
    lua_newtable(L);
    CxOptionSection* section = o.FindSection(name);
    if (!section) return 1;
    for (CxListNode<CxOptionVariable*>* node = section->variables.GetHead(); node; node = node->next) {
        lua_pushstring(L, node->value->value.Text());
        lua_setfield(L, -2, node->value->key.Text());
    }
    return 1;
}

// The all-null entry ends the table. Commit and Save share one function.
const CxScriptMethod kMethods[] = {
    ScriptMethod("Open", &Open),
    ScriptMethod("Create", &Create),
    ScriptMethod("Save", &Save),
    ScriptMethod("SaveAs", &SaveAs),
    ScriptMethod("Close", &Close),
    ScriptMethod("Commit", &Save),
    ScriptMethod("GetFileName", &GetFileName),
    ScriptMethod("KeepBackup", &KeepBackup),
    ScriptMethod("SetSubject", &SetSubject),
    ScriptMethod("AddSetting", &AddSetting),
    ScriptMethod("DeleteSetting", &DeleteSetting),
    ScriptMethod("DeleteSection", &DeleteSection),
    ScriptMethod("GetString", &GetString),
    ScriptMethod("SetString", &SetString),
    ScriptMethod("GetNumericPair", &GetNumericPair),
    ScriptMethod("GetFloat", &GetFloat),
    ScriptMethod("SetFloat", &SetFloat),
    ScriptMethod("GetInt", &GetInt),
    ScriptMethod("SetInt", &SetInt),
    ScriptMethod("GetSection", &GetSection),
    {nullptr, nullptr, nullptr},
};
}  // namespace

const CxScriptClass kCxOptionsScriptClass = ScriptClass<CxOptions>("CxOptions", nullptr, kMethods);

// The engine's binding result is passed through as this function's answer.
int BindCxOptions(CxLuaEngine& engine) { return ScriptBindClass(engine, kCxOptionsScriptClass); }
