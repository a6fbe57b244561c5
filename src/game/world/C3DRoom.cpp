/*
 * The base of the 3D rooms. BeginRender, RenderScene and EndRender bracket a frame: push device
 * state, apply the camera and clear, draw the scene manager, then pop. PrepareRoom and StartRoom
 * record the room as the running one, register the world classes, camera functions and scene for
 * scripts, and set the projection. StopRoom unlinks the scene's children and gives up the running
 * slot. The Lua camera functions act on whichever room is running and raise a Lua error when none
 * is. CreateEvent and OnCommand turn text commands into camera spline or zoom events, or set the
 * camera directly, and pass other kinds on to CBaseRoom.
 */
#include "game/world/C3DRoom.h"

#include "core/CxTime.h"
#include "events/CxEventWords.h"
#include "game/world/Cx3DObject.h"
#include "game/world/CxAngles.h"
#include "game/world/CxSplineEvents.h"
#include "game/world/CxWorldScript.h"
#include "foundation/Qorstr.h"
#include "graphics/CxD3DDevice.h"
#include "script/CxLuaEngine.h"

#include <lua.hpp>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {
// True only when all three components are finite; used to ignore NaN or infinite points from
// scripts.
bool Finite3(const float* a) { return std::isfinite(a[0]) && std::isfinite(a[1]) && std::isfinite(a[2]); }
}  // namespace

// Shared by every 3D room and the preview room. Colour and alpha are the texture modulated by the
// diffuse colour, blended over the target by source alpha. An alpha reference of 0 with
// GREATEREQUAL lets any alpha pass the comparison.
void SetModelDrawStates(CxD3DDevice* device)
{
    device->SetTextureStageState(0, GPUTSS_COLOROP, GPUTOP_MODULATE);
    device->SetTextureStageState(0, GPUTSS_COLORARG1, GPUTA_TEXTURE);
    device->SetTextureStageState(0, GPUTSS_COLORARG2, GPUTA_DIFFUSE);
    device->SetTextureStageState(0, GPUTSS_ALPHAOP, GPUTOP_MODULATE);
    device->SetTextureStageState(0, GPUTSS_ALPHAARG1, GPUTA_TEXTURE);
    device->SetTextureStageState(0, GPUTSS_ALPHAARG2, GPUTA_DIFFUSE);
    device->SetRenderState(GPURS_ALPHABLENDENABLE, 1);
    device->SetRenderState(GPURS_BLENDOP, GPUBLENDOP_ADD);
    device->SetRenderState(GPURS_SRCBLEND, GPUBLEND_SRCALPHA);
    device->SetRenderState(GPURS_DESTBLEND, GPUBLEND_INVSRCALPHA);
    device->SetRenderState(GPURS_ALPHAREF, 0);
    device->SetRenderState(GPURS_ALPHAFUNC, GPUCMP_GREATEREQUAL);
    device->SetRenderState(GPURS_ZENABLE, 1);
    device->SetRenderState(GPURS_ZWRITEENABLE, 1);
    device->SetRenderState(GPURS_LIGHTING, 1);
}

C3DRoom::C3DRoom() = default;

void C3DRoom::BeginRender(CxD3DDevice* device)
{
    if (!device) return;
    // Clips are timed by the shared tick count in seconds, the same clock the preview room uses.
    Cx3DObject::SetGameTime(float(QorTickCount()) / 1000.0f);
    // Everything pushed here is popped in EndRender, so the states set below do not leak past the
    // frame.
    device->PushRenderStates();
    device->PushMaterial();
    device->PushTransform(GPUTS_PROJECTION);
    device->PushTransform(GPUTS_WORLD);
    GpuMaterial material;
    // A dim diffuse colour with a strong ambient, so models are lit mostly by the room's ambient_
    // value.
    material.diffuse = GpuColorValue{0.2f, 0.2f, 0.2f, 1.0f};
    material.ambient = GpuColorValue{0.7f, 0.7f, 0.7f, 1.0f};
    device->SetMaterial(material);
    SetModelDrawStates(device);
    // ambient_ comes from SetAmbient, which the script's SetGlobalAmbientLight calls.
    device->SetRenderState(GPURS_AMBIENT, ambient_);
    device->SetRenderState(GPURS_SPECULARENABLE, 0);
    device->SetRenderState(GPURS_CULLMODE, GPUCULL_CCW);
    device->SetRenderState(GPURS_DITHERENABLE, 0);
    device->SetRenderState(GPURS_NORMALIZENORMALS, 1);
    device->MultiplyTransform(GPUTS_PROJECTION, camera_.projection);
    device->MultiplyTransform(GPUTS_WORLD, camera_.GetView());
    device->Clear(0, nullptr, GPUCLEAR_TARGET | GPUCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
}

void C3DRoom::RenderScene(const RenderContext& context) { scene_.Render(context); }

void C3DRoom::EndRender(CxD3DDevice* device)
{
    if (!device) return;
    device->PopTransform(GPUTS_WORLD);
    device->PopTransform(GPUTS_PROJECTION);
    device->PopMaterial();
    device->PopRenderStates();
}

// ---------------------------------------------------------------- the room's life
namespace {
// Read by the camera functions through GetRunning. Each room clears it only while it still points
// at that room.
C3DRoom* gRunning = nullptr;
}

C3DRoom* C3DRoom::GetRunning() { return gRunning; }
void C3DRoom::SetRunning(C3DRoom* room) { gRunning = room; }

void C3DRoom::PrepareRoom()
{
    CBaseRoom::PrepareRoom();
    // Set here as well as in StartRoom, so scripts that run while the room is being prepared can
    // already reach it through the camera functions.
    gRunning = this;
    CxLuaEngine* engine = GetScriptEngine();
    // Without a script engine, nothing is registered.
    if (!engine) return;
    RegisterWorldScriptClasses(*engine);
    RegisterCameraFunctions(*engine);
    // The chunk stores the exposed scene as Room.m_cSceneManager and then nils _tmpObj.
    ScriptExpose(*engine, &scene_, kCxSceneManagerScriptClass,
                 "Room.m_cSceneManager = CxSceneManager:SubClass(_tmpObj) _tmpObj = nil");
}

void C3DRoom::StartRoom()
{
    gRunning = this;
    CxOptions& description = GetDescription();
    float fov = description.ReadFloat("Camera", "FieldOfView", 0);
    // Applied only when the angle is strictly between 0 and 180 degrees. The default of 0 means a
    // description without [Camera] FieldOfView keeps the camera's existing projection. For
    // example, 60 is passed as 60 * kRadiansPerDegree.
    if (fov > 0 && fov < 180) {
        float zNear = description.ReadFloat("Camera", "Near", 0.1f), zFar = description.ReadFloat("Camera", "Far", 100);
        camera_.SetPerspective(fov * kRadiansPerDegree, float(width_) / float(height_), zNear, zFar);
    }
    // The base room starts only after the projection is in place.
    CBaseRoom::StartRoom();
}

void C3DRoom::StopRoom()
{
    CBaseRoom::StopRoom();
    // The scene's objects belong to the scripts; what is still linked is
    // let go so that nothing points into the room once it is gone.
    std::vector<CxRenderable*> children = scene_.GetChildren();
    // The children are iterated from a copy because UnLink changes the scene's child list.
    for (CxRenderable* child : children) child->UnLink();
    sceneShown_ = false;
    if (gRunning == this) gRunning = nullptr;
}

C3DRoom::~C3DRoom()
{
    if (gRunning == this) gRunning = nullptr;
}

void C3DRoom::OnPaint(CxRenderTarget* target, const CxRect* rect)
{
    // Once the scene is shown, the display object's own paint runs instead of the room's picture.
    if (sceneShown_) CxDisplayObject::OnPaint(target, rect);
    else CBaseRoom::OnPaint(target, rect);
}

// ---------------------------------------------------------------- camera functions
namespace {
C3DRoom* Room(lua_State* L)
{
    C3DRoom* room = C3DRoom::GetRunning();
    // luaL_error does not return, so callers of Room always get a non-null room.
    if (!room) luaL_error(L, "no 3D room is running");
    return room;
}

float Number(lua_State* L, int index)
{
    // Only true Lua numbers are accepted; anything else raises an argument error, which does not
    // return.
    if (lua_type(L, index) != LUA_TNUMBER) luaL_argerror(L, index, "bad argument");
    return float(lua_tonumber(L, index));
}

// Three finite numbers, or the call changes nothing.
bool Point(lua_State* L, float out[3])
{
    // A non-number raises an error, while a NaN or infinite number makes Point return false, and
    // each setter then returns without changes.
    for (int i = 0; i < 3; ++i) out[i] = Number(L, i + 1);
    return Finite3(out);
}

int Push3(lua_State* L, const float v[3])
{
    for (int i = 0; i < 3; ++i) lua_pushnumber(L, v[i]);
    return 3;
}

int GetCameraPositionFn(lua_State* L) { return Push3(L, Room(L)->GetCamera().eye); }
int GetCameraTargetFn(lua_State* L) { return Push3(L, Room(L)->GetCamera().target); }

// Projects a world point to room pixels and returns x and y as two integers.
int GetScreenPositionFn(lua_State* L)
{
    float p[3];
    for (int i = 0; i < 3; ++i) p[i] = Number(L, i + 1);
    C3DRoom* room = Room(L);
    int x = 0, y = 0;
    room->GetCamera().ScreenPosition(p, room->GetRoomWidth(), room->GetRoomHeight(), &x, &y);
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    return 2;
}

int SetCameraPositionFn(lua_State* L)
{
    float p[3];
    if (!Point(L, p)) return 0;
    CxCamera& camera = Room(L)->GetCamera();
    for (int i = 0; i < 3; ++i) camera.eye[i] = p[i];
    camera.valid = 1;
    return 0;
}

int SetCameraLookAtFn(lua_State* L)
{
    float p[3];
    if (!Point(L, p)) return 0;
    CxCamera& camera = Room(L)->GetCamera();
    for (int i = 0; i < 3; ++i) camera.target[i] = p[i];
    camera.valid = 1;
    return 0;
}

int SetCameraVectorFn(lua_State* L)
{
    float d[3];
    if (!Point(L, d)) return 0;
    CxCamera& camera = Room(L)->GetCamera();
    // The direction is added to the eye. For example, eye (0, 10, 0) with d (0, 0, -5) gives
    // target (0, 10, -5).
    for (int i = 0; i < 3; ++i) camera.target[i] = camera.eye[i] + d[i];
    camera.valid = 1;
    return 0;
}

int SetCameraUpFn(lua_State* L)
{
    float d[3];
    if (!Point(L, d)) return 0;
    CxCamera& camera = Room(L)->GetCamera();
    for (int i = 0; i < 3; ++i) camera.up[i] = d[i];
    camera.valid = 1;
    return 0;
}

int SetCameraDistanceFn(lua_State* L)
{
    Room(L)->GetCamera().SetDistance(Number(L, 1));
    return 0;
}

int SetGlobalAmbientLightFn(lua_State* L)
{
    uint32_t c[4];
    for (int i = 0; i < 4; ++i) {
        float v = Number(L, i + 1);
        // Each value is truncated and masked to 8 bits: 300 gives 44, 255.9 gives 255, -1 gives
        // 255, and NaN gives 0.
        c[i] = std::isfinite(v) ? uint32_t(int64_t(v) & 255) : 0;
    }
    // Arguments come in as red, green, blue, alpha and are packed alpha-high. For example, (255,
    // 128, 0, 255) becomes 0xFFFF8000.
    Room(L)->SetAmbient((c[3] << 24) | (c[0] << 16) | (c[1] << 8) | c[2]);
    return 0;
}

// No sentinel entry is needed, since RegisterCameraFunctions walks the array with a range-for.
const luaL_Reg kCameraFunctions[] = {
    {"GetCameraPosition", GetCameraPositionFn},   {"GetCameraTarget", GetCameraTargetFn},
    {"GetScreenPosition", GetScreenPositionFn},   {"SetCameraPosition", SetCameraPositionFn},
    {"SetCameraLookAt", SetCameraLookAtFn},       {"SetCameraVector", SetCameraVectorFn},
    {"SetCameraUp", SetCameraUpFn},               {"SetCameraDistance", SetCameraDistanceFn},
    {"SetGlobalAmbientLight", SetGlobalAmbientLightFn},
};
}  // namespace

int RegisterCameraFunctions(CxLuaEngine& engine)
{
    // Always returns 0.
    for (const luaL_Reg& entry : kCameraFunctions) engine.RegisterFunction(entry.name, entry.func);
    return 0;
}

// ---------------------------------------------------------------- commands and events
namespace {
// One float per argument, in order, with 0 as the fallback passed to EventNumber.
std::vector<float> Numbers(CxLinkedList<CxString>& arguments)
{
    std::vector<float> out;
    for (int i = 0; i < int(arguments.GetCount()); ++i) out.push_back(EventNumber(arguments, i, 0.0f));
    return out;
}
}  // namespace

CxEvent* C3DRoom::CreateEvent(const char* creatorName, const char* kind, CxLinkedList<CxString>& arguments)
{
    bool move = TextEquals(kind, "MoveCamera", true), track = TextEquals(kind, "TrackCamera", true);
    bool zoom = TextEquals(kind, "ZoomCamera", true);
    if (!move && !track && !zoom) return CBaseRoom::CreateEvent(creatorName, kind, arguments);
    std::vector<float> n = Numbers(arguments);
    // The first number is the sample count (default 0), the second the speed (default 100); a zoom
    // also takes a third number, which defaults to 1.
    int samples = n.size() > 0 ? int(n[0]) : 0;
    float speed = n.size() > 1 ? n[1] : 100.0f;
    if (zoom) return NewZoomCameraEvent(samples, speed, n.size() > 2 ? n[2] : 1.0f);
    std::vector<CxVec3> points;
    // The spline starts at the camera's current eye for MoveCamera, or at its current target for
    // TrackCamera. Triples from index 2 follow it. For example, numbers {20, 50, 1, 2, 3, 4, 5, 6,
    // 7} give the start point, (1, 2, 3) and (4, 5, 6); the lone 7 is dropped.
    const float* start = move ? camera_.eye : camera_.target;
    points.push_back(CxVec3{start[0], start[1], start[2]});
    for (size_t i = 2; i + 2 < n.size(); i += 3) points.push_back(CxVec3{n[i], n[i + 1], n[i + 2]});
    return new CCameraMoveAlongSplineEvent(move ? CCameraMoveAlongSplineEvent::EYE : CCameraMoveAlongSplineEvent::TARGET,
                                           std::move(points), samples, speed);
}

int C3DRoom::OnCommand(const char* command, CxLinkedList<CxString>& arguments)
{
    std::vector<float> n = Numbers(arguments);
    // Padded with zeros to at least three numbers, so "SetCameraPosition 5" puts the eye at (5, 0,
    // 0).
    n.resize(std::max<size_t>(n.size(), 3), 0.0f);
    if (TextEquals(command, "SetCameraPosition", true)) {
        camera_.eye[0] = n[0], camera_.eye[1] = n[1], camera_.eye[2] = n[2];
        camera_.valid = 1;
        return 0;
    }
    if (TextEquals(command, "SetCameraLookAt", true)) {
        camera_.target[0] = n[0], camera_.target[1] = n[1], camera_.target[2] = n[2];
        camera_.valid = 1;
        return 0;
    }
    if (TextEquals(command, "SetCameraDistance", true)) {
        camera_.SetDistance(n[0]);
        return 0;
    }
    // Commands not handled above go to the base room.
    return CBaseRoom::OnCommand(command, arguments);
}
