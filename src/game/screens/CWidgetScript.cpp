/*
 * Exposes RisingText and CMeter to Lua. Thin free functions forward each script call to a member
 * function. Null-terminated method tables list them, and a script class ties each table to its C++
 * type. RegisterWidgetScriptClasses binds the two classes in order.
 */
#include "game/screens/CWidgetScript.h"

#include "app/CxGameWindow.h"
#include "app/CxRoomManager.h"
#include "display/CxDisplayScript.h"
#include "game/screens/CMeter.h"
#include "game/screens/RisingText.h"
#include "script/CxLuaEngine.h"
#include "script/CxScriptBinding.h"

#include <cmath>

namespace {
// ---------------------------------------------------------------- RisingText
// Make(text, x, y, parent, font, alpha, red, green, blue, size [, rise, speed, anchor]);
// a nil parent is the current room.
int Make(lua_State* L, RisingText& t)
{
    // Argument 1 is the object the method is called on, so the script's arguments start at index
    // 2.
    const char* text = ScriptCheckString(L, 2);
    int32_t x = ScriptCheckInt(L, 3), y = ScriptCheckInt(L, 4);
    CxDisplayObject* parent = nullptr;
    if (!lua_isnoneornil(L, 5)) parent = static_cast<CxDisplayObject*>(ScriptCheckObject(L, 5, &kCxDisplayObjectScriptClass));
    else if (CxRoomManager* rooms = GetScriptRoomManager()) parent = rooms->GetCurrentRoom();
    int32_t numbers[6];
    // Indices 6 to 11 are, in order, font, alpha, red, green, blue and point size; all are
    // required integers.
    for (int i = 0; i < 6; ++i) numbers[i] = ScriptCheckInt(L, 6 + i);
    // Missing optional arguments become the -1 or 0 sentinels that RisingText::Make replaces with
    // its defaults.
    int32_t rise = lua_isnoneornil(L, 12) ? -1 : ScriptCheckInt(L, 12);
    double speed = lua_isnoneornil(L, 13) ? -1 : ScriptCheckNumber(L, 13);
    int32_t anchor = lua_isnoneornil(L, 14) ? 0 : ScriptCheckInt(L, 14);
    // A non-finite speed is turned into -1, so Make falls back to its default of 70 pixels a
    // second instead of animating at NaN or infinity.
    int code = t.Make(text, x, y, parent, numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5], rise,
                      std::isfinite(speed) ? float(speed) : -1.0f, anchor);
    // The script receives 0 or an error code as its one result.
    lua_pushnumber(L, code);
    return 1;
}
// The remaining wrappers only forward; ScriptMethod adapts their plain C++ signatures to Lua.
void Destroy(RisingText& t) { t.Destroy(); }
bool IsDestroyed(RisingText& t) { return t.IsDestroyed(); }
const char* GetText(RisingText& t) { return t.GetText(); }

// The all-null entry marks the end of the table.
const CxScriptMethod kRisingTextMethods[] = {
    ScriptMethod("Make", &Make),
    ScriptMethod("Destroy", &Destroy),
    ScriptMethod("IsDestroyed", &IsDestroyed),
    ScriptMethod("GetText", &GetText),
    {nullptr, nullptr, nullptr},
};

// ---------------------------------------------------------------- CMeter
int32_t SetValueBar(CMeter& m, const char* path) { return m.SetValueBar(path); }
int32_t SetMidValueBar(CMeter& m, const char* path) { return m.SetMidValueBar(path); }
int32_t SetMaxBar(CMeter& m, const char* path) { return m.SetMaxBar(path); }
void SetValue(CMeter& m, int32_t v) { m.SetValue(v); }
void SetMidValue(CMeter& m, int32_t v) { m.SetMidValue(v); }
void SetMaxValue(CMeter& m, int32_t v) { m.SetMaxValue(v); }
int32_t GetValue(CMeter& m) { return m.GetValue(); }
int32_t GetMidValue(CMeter& m) { return m.GetMidValue(); }
int32_t GetMaxValue(CMeter& m) { return m.GetMaxValue(); }
bool IsFull(CMeter& m) { return m.IsFull(); }
bool IsEmpty(CMeter& m) { return m.IsEmpty(); }
void Increment(CMeter& m, int32_t by) { m.Increment(by); }
float GetPercent(CMeter& m) { return m.GetPercent(); }
void SetVertical(CMeter& m, bool on) { m.SetVertical(on); }
bool IsVertical(CMeter& m) { return m.IsVertical(); }

// The table is terminated by the null entry.
const CxScriptMethod kMeterMethods[] = {
    ScriptMethod("SetValueBar", &SetValueBar), ScriptMethod("SetMidValueBar", &SetMidValueBar),
    ScriptMethod("SetMaxBar", &SetMaxBar),     ScriptMethod("SetValue", &SetValue),
    ScriptMethod("SetMidValue", &SetMidValue), ScriptMethod("SetMaxValue", &SetMaxValue),
    ScriptMethod("GetValue", &GetValue),       ScriptMethod("GetMidValue", &GetMidValue),
    ScriptMethod("GetMaxValue", &GetMaxValue), ScriptMethod("IsFull", &IsFull),
    ScriptMethod("IsEmpty", &IsEmpty),         ScriptMethod("Increment", &Increment),
    ScriptMethod("GetPercent", &GetPercent),   ScriptMethod("SetVertical", &SetVertical),
    ScriptMethod("IsVertical", &IsVertical),   {nullptr, nullptr, nullptr},
};

// RisingText is given no parent class.
const CxScriptClass kRisingTextScriptClass = ScriptClass<RisingText>("RisingText", nullptr, kRisingTextMethods);
// CMeter names the display-object script class as its parent.
const CxScriptClass kMeterScriptClass =
    ScriptClass<CMeter, CxDisplayObject>("CMeter", &kCxDisplayObjectScriptClass, kMeterMethods);
}  // namespace

// Binding stops at the first failure. If RisingText fails, CMeter is never bound, and the first
// nonzero code is returned.
int RegisterWidgetScriptClasses(CxLuaEngine& engine)
{
    int code = ScriptBindClass(engine, kRisingTextScriptClass);
    if (code == 0) code = ScriptBindClass(engine, kMeterScriptClass);
    return code;
}
