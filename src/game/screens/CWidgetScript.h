// The script classes of the game's widgets: RisingText (a root class) and
// CMeter (a CxDisplayObject).
#pragma once

class CxLuaEngine;

int RegisterWidgetScriptClasses(CxLuaEngine& engine);
