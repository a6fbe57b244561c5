/*
 * Drives the pet room: it turns mouse presses, moves and releases into pokes, pushes, petting
 * strokes and toy drags, and reports each to the room script as a Room callback whose arguments
 * are Lua text. A state machine in state_ carries a press from OnLButtonDown through OnMouseMove
 * to OnLButtonUp, with a one-shot timer ending petting that stalls. The pressed object, the
 * grabbed toy and the flying toy are held by id and looked up on each use, so a toy the script has
 * dropped simply reads as absent. The Lua functions registered in PrepareRoom reach the room
 * through gRunningPetRoom, which PrepareRoom and StartRoom set and StopRoom or the destructor
 * clear. Pausing counts into the pet, the clocks, the timer and a flying toy, and resuming counts
 * back out in the reverse order.
 */
#include "game/world/CPetRoom.h"

#include "app/CxRoomManager.h"
#include "core/CxAppServices.h"
#include "core/CxMainLoopHook.h"
#include "core/CxTime.h"
#include "display/CxCursor.h"
#include "display/CxNotify.h"
#include "display/CxButton.h"
#include "events/CxEventWords.h"
#include "foundation/Qorstr.h"
#include "framework/CKelButton.h"
#include "game/CBaseApp.h"
#include "game/world/C3DPhysicsObject.h"
#include "game/world/CMenuDialog.h"
#include "game/world/CPet.h"
#include "game/world/CPetEvents.h"
#include "game/world/CxAngles.h"
#include "media/CxSoundServices.h"
#include "script/CxLuaEngine.h"
#include "script/CxScriptText.h"

#include <lua.hpp>

#include <cmath>
#include <iterator>
#include <cstdlib>
#include <cstring>

namespace {
// Guarded: a house without its pet scripts yet answers false, not an error.
constexpr const char* kHandlingMode =
    "PetAI ~= nil and PetAI.PET_STATES ~= nil and ("
    "(PetAI.CUR_STATE == PetAI.PET_STATES.ATTENTION_MODE) or (PetAI.CUR_STATE == PetAI.PET_STATES.BATHTUB_MODE) or "
    "(PetAI.CUR_STATE == PetAI.PET_STATES.BRUSHING_MODE))";
// Cursor id shown over the pet while petting or while it can be handled, and over clickable
// objects on hover.
constexpr int32_t kCursorHand = 4;

// Only this room's own methods set or clear it, and they clear it only when it still points at the
// room itself, so a second room's stop does not unset the first. The Lua functions fail with a
// script error while it is null.
CPetRoom* gRunningPetRoom = nullptr;

// Only `text` is lower-cased (null reads as empty), so `part` must already be lower-case, as
// "duck" and "jingle" are.
bool ContainsNoCase(const char* text, const char* part)
{
    std::string a = text ? text : "", b = part;
    for (char& c : a) c = char(std::tolower(static_cast<unsigned char>(c)));
    return a.find(b) != std::string::npos;
}

// The pass hook: the rooms' frame update skips paused rooms and runs once
// per frame, but a flying toy must be stepped every pass of the loop.
class PassHook : public CxMainLoopHook {
public:
    // Holds the room by reference, so it must be reset before the room goes away; StopRoom and the
    // destructor both do so.
    explicit PassHook(CPetRoom& room) : room_(room) {}
    void OnMainLoop() override { room_.OnMainLoopPass(); }

private:
    CPetRoom& room_;
};
}  // namespace

// Fires when petting has paused too long.
class CPetRoomTimeout : public CxTimerListener {
public:
    // Forwards the one-shot petting timer's firing to the room that owns this listener.
    explicit CPetRoomTimeout(CPetRoom& room) : room_(room) {}
    void OnTimer(CxTimerCallBack*) override { room_.OnPettingTimeout(); }

private:
    CPetRoom& room_;
};

CPetRoom::CPetRoom()
{
    // Made once and kept for the room's life; the petting timer, created lazily later, holds a raw
    // pointer to this listener.
    timeoutListener_ = std::make_unique<CPetRoomTimeout>(*this);
}

CPetRoom::~CPetRoom()
{
    // The hook and the timer refer back to this room and its listener, so they are dropped here,
    // before any member is destroyed.
    passHook_.reset();
    pettingTimeout_.reset();
    if (gRunningPetRoom == this) gRunningPetRoom = nullptr;
}

CPetRoom* CPetRoom::GetRunningPetRoom() { return gRunningPetRoom; }

// ---------------------------------------------------------------- script helpers
int CPetRoom::Run(const char* line)
{
    // Without a script engine nothing runs, and the line reports ERR_INVALID_ARGUMENT.
    CxLuaEngine* engine = GetScriptEngine();
    return engine ? engine->RunString(line) : ERR_INVALID_ARGUMENT;
}

// The pet room's callbacks are not among the scripted room's defaults: a
// room script that leaves one out is not an error.
int CPetRoom::Callback(const char* name, const char* arguments)
{
    // `arguments` is pasted into the Lua line verbatim, so string values must already be quoted;
    // e.g. name "OnGrabToy" with "" runs Room.OnGrabToy() only when Room and that field exist.
    return Run(CxString::FormatNew("if Room ~= nil and Room.%s ~= nil then Room.%s(%s) end", name, name, arguments).Text());
}

bool CPetRoom::Eval(const char* expression, bool fallback)
{
    // Without an engine the fallback is the answer, so a scriptless room reads every guarded
    // expression as false.
    CxLuaEngine* engine = GetScriptEngine();
    return engine ? engine->EvalBool(expression, fallback) : fallback;
}

float CPetRoom::Global(const char* path, float fallback)
{
    CxLuaEngine* engine = GetScriptEngine();
    float value = engine ? engine->GetGlobalFloat(path, fallback) : fallback;
    // A NaN or infinite script value falls back too, so a bad setting cannot spread into positions
    // or velocities.
    return std::isfinite(value) ? value : fallback;
}

// Zero means "no special cursor" and shows the room's resting cursor instead of id 0.
void CPetRoom::SetCursorShown(int32_t id) { SetCursorId(id == 0 ? RestingCursor() : id); }

// ---------------------------------------------------------------- objects held by id
namespace {
// Id 0 means none; an id whose object is gone, or is not a physics object, also yields null.
C3DPhysicsObject* LiveToy(uint32_t id) { return id ? dynamic_cast<C3DPhysicsObject*>(Cx3DObject::FindLive(id)) : nullptr; }
}  // namespace

Cx3DObject* CPetRoom::GetPressedObject() const { return pressedId_ ? Cx3DObject::FindLive(pressedId_) : nullptr; }
C3DPhysicsObject* CPetRoom::GetGrabbedToy() const { return LiveToy(grabbedId_); }
C3DPhysicsObject* CPetRoom::GetToyInFlight() const { return LiveToy(inFlightId_); }

// ---------------------------------------------------------------- lifecycle
namespace {
// The effects the pet room's scripts throw: bubbles of growing dirt while
// shampooing, the brush's cloud, splashes at the bowls, a flea.
const CxGlitterEffect kPetRoomGlitter[] = {
    {"bubblesLv1", "generated/Textures/Efx_xVRwhitebubble_01T.tga", 7},
    {"bubblesLv2", "generated/Textures/Efx_xVRwhitebubble_01T.tga", 7},
    {"bubblesLv3", "generated/Textures/Efx_xVRbrownbubble_01T.tga", 7},
    {"bubblesLv4", "generated/Textures/Efx_xVRdkbrownbubble_01T.tga", 7},
    {"sparkles", "generated/Textures/Efx_xVRbrushcloud_01T.tga", 9},
    {"kibblesplash", "generated/Textures/Efx_xRreplenishfood_01T.tga", 5},
    {"watersplash", "generated/Textures/Efx_xVRreplenishwater_01T.tga", 9},
    {"brushcloud", "generated/Textures/Efx_xVRbrushcloud_01T.tga", 9},
    {"flees", "generated/Textures/Efx_xVRflea_01T.tga", 1},
};
}  // namespace

void CPetRoom::AddGlitterTemplates()
{
    // Without an application object no effects are added.
    if (CBaseApp* app = CBaseApp::Get()) app->AddGlitterEffects(kPetRoomGlitter, int(std::size(kPetRoomGlitter)));
}

void CPetRoom::PrepareRoom()
{
    // Set before registration and before the base prepares the room, so any Lua function called
    // during preparation finds this room.
    gRunningPetRoom = this;
    RegisterPetRoomFunctions();
    C3DRoom::PrepareRoom();
}

void CPetRoom::StartRoom()
{
    // Set again here because the room may be restarted after StopRoom cleared it.
    gRunningPetRoom = this;
    // Ready before the room script's start callback, which may grab a toy
    // or turn the camera.
    state_ = STATE_IDLE;
    buttonDown_ = 0;
    pressedId_ = grabbedId_ = inFlightId_ = 0;
    screenMotion_.Clear();
    worldMotion_.Clear();
    // Game time for rendering counts from here.
    roomClock_.Start(0);
    FillClickables();
    AddGlitterTemplates();
    // From now on the main loop steps a flying toy on every pass.
    passHook_ = std::make_unique<PassHook>(*this);
    CxCamera& camera = GetCamera();
    camera.up[0] = 0, camera.up[1] = 1, camera.up[2] = 0;
    C3DRoom::StartRoom();
    float fov = Global("globals.camera.field_of_view", 0);
    if (fov > 0 && fov < 180) {
        float zNear = Global("globals.camera.near_clip", 0.1f), zFar = Global("globals.camera.far_clip", 100);
        // The script gives the field of view in degrees: 45 becomes about 0.785 radians. A missing
        // or out-of-range value keeps whatever projection the base start left.
        camera.SetPerspective(fov / kDegreesPerRadian, float(GetRoomWidth()) / float(GetRoomHeight()), zNear, zFar);
    }
}

void CPetRoom::StopRoom()
{
    // Unhooked first, so no pass steps a toy while the room is torn down.
    passHook_.reset();
    DisarmPettingTimeout();
    inFlightId_ = pressedId_ = grabbedId_ = 0;
    state_ = STATE_IDLE;
    roomClock_.Reset();
    clickables_.clear();
    C3DRoom::StopRoom();
    if (gRunningPetRoom == this) gRunningPetRoom = nullptr;
}

void CPetRoom::FillClickables()
{
    // Each name is searched in the scene; -1 matches every room, any other number only the
    // script's Room.m_nCurRoom. ObjectAt tests them in this order and takes the first hit.
    static const Clickable kClickables[] = {
        {"Poop", -1},           {"Pee Stain", -1},     {"BoomBox", 3},      {"Cat Perch", 4},
        {"Bathroom Faucet", 4}, {"Toilet", 4},         {"Refrigerator", 3}, {"Tub", 4},
        {"Fireplace", 2},       {"Kitchen Faucet", 3}, {"Dog House", 1},    {"Sofa", 2},
        {"Pet Bed", 2},         {"Coffee Table", 2},   {"Scratching Post", 2},
    };
    clickables_.assign(std::begin(kClickables), std::end(kClickables));
}

void CPetRoom::UpdateRoom()
{
    C3DRoom::UpdateRoom();
    // A drag is redrawn once per frame from the last pointer position, so the toy follows even
    // when the mouse is still.
    if (state_ == STATE_DRAGGING && !IsPaused()) UpdateDrag();
}

void CPetRoom::BeginRender(CxD3DDevice* device)
{
    C3DRoom::BeginRender(device);
    // Milliseconds of the room clock to seconds: 2500 ms gives 2.5.
    Cx3DObject::SetGameTime(float(roomClock_.Elapsed()) / 1000.0f);
}

void CPetRoom::OnMainLoopPass()
{
    if (IsPaused()) return;
    // A toy that no longer exists also ends the flight, so its id is not looked up again.
    if (C3DPhysicsObject* toy = GetToyInFlight()) toy->Update(QorTickCount());
    else inFlightId_ = 0;
}

void CPetRoom::OnPause()
{
    // The reverse of OnResume's order, so the base pause callback runs after every clock has
    // stopped.
    if (CPet* pet = GetRegisteredPet()) pet->CountPause();
    roomClock_.CountPause();
    if (pettingTimeout_) pettingTimeout_->CountPause();
    if (C3DPhysicsObject* toy = GetToyInFlight()) toy->CountPause();
    C3DRoom::OnPause();   // the room's channel, then "Room.OnPause()"
}

void CPetRoom::OnResume()
{
    C3DRoom::OnResume();   // "Room.OnResume()" last of the base's steps
    // The base's resume, including the script's callback, runs before the clocks restart.
    if (C3DPhysicsObject* toy = GetToyInFlight()) toy->CountResume();
    if (pettingTimeout_) pettingTimeout_->CountResume();
    roomClock_.CountResume();
    if (CPet* pet = GetRegisteredPet()) pet->CountResume();
}

CxEvent* CPetRoom::CreateEvent(const char* creatorName, const char* kind, CxLinkedList<CxString>& arguments)
{
    // Only "MakePetFaceCamera" is handled here; every other kind goes to the base room.
    if (!TextEquals(kind, "MakePetFaceCamera", true)) return C3DRoom::CreateEvent(creatorName, kind, arguments);
    CPet* pet = GetRegisteredPet();
    if (!pet) return nullptr;
    // A speed that is not a number gets the turn's default.
    return NewPetFaceCameraEvent(*pet, GetCamera(), EventNumber(arguments, 0, 0.0f) / kDegreesPerRadian);
}

// ---------------------------------------------------------------- hit tests
CxString CPetRoom::BodyPartAt(CxPoint point)
{
    float origin[3], direction[3];
    // Casts a ray from the camera through the pointer; an empty result means no body part is under
    // it.
    GetCamera().PickingRay(point.x, point.y, GetRoomWidth(), GetRoomHeight(), origin, direction);
    return PetBodyPartUnderRay(origin, direction);
}

bool CPetRoom::PetHitAt(CPet& pet, CxPoint point)
{
    float origin[3], direction[3];
    GetCamera().PickingRay(point.x, point.y, GetRoomWidth(), GetRoomHeight(), origin, direction);
    // Any non-empty bone name counts as a hit on the pet.
    return !pet.PickBone(origin, direction, "*").IsEmpty();
}

bool CPetRoom::ObjectHitAt(Cx3DObject& object, CxPoint point)
{
    // Picking uses the pose of the last draw: an object never drawn has none.
    if (object.GetDrawCount() <= 0) return false;
    float origin[3], direction[3];
    // Same camera ray as BodyPartAt, tested against the object's own pick.
    GetCamera().PickingRay(point.x, point.y, GetRoomWidth(), GetRoomHeight(), origin, direction);
    return object.Pick(origin, direction);
}

Cx3DObject* CPetRoom::ObjectAt(CxPoint point)
{
    // Priority: the pet first, then the script's current toy, then the clickables in table order.
    CPet* pet = GetRegisteredPet();
    if (pet && PetHitAt(*pet, point)) return pet;
    CxSceneManager& scene = GetSceneManager();
    // The toy is skipped while dragging, since the dragged toy sits under the pointer and would
    // hide everything else. The engine exists inside this branch, because Eval gives false without
    // one.
    if (state_ != STATE_DRAGGING && Eval("toy ~= nil and toy.GetName ~= nil", false)) {
        CxLuaEngine* engine = GetScriptEngine();
        CxString name = engine->EvalString("toy:GetName()", "NOEXIST");
        auto* toy = dynamic_cast<C3DPhysicsObject*>(scene.FindChild(name.Text(), true));
        if (toy && ObjectHitAt(*toy, point)) return toy;
    }
    CxLuaEngine* engine = GetScriptEngine();
    int32_t room = engine ? engine->GetGlobalInt("Room.m_nCurRoom", 1) : 1;
    for (const Clickable& clickable : clickables_) {
        if (clickable.room != -1 && clickable.room != room) continue;
        auto* object = dynamic_cast<Cx3DObject*>(scene.FindChild(clickable.name.c_str(), true));
        // An object hidden itself or through its direct parent cannot be clicked.
        if (!object || !object->IsVisible()) continue;
        if (object->GetParent() && !object->GetParent()->IsVisible()) continue;
        if (ObjectHitAt(*object, point)) return object;
    }
    return nullptr;
}

bool CPetRoom::InterfaceAt(CxPoint point)
{
    // A hit on the room itself does not count, so only interface elements drawn over the room
    // block a press.
    CxDisplayObject* hit = HitTest(ToGlobal(point), 1);
    return hit && hit != this;
}

int CPetRoom::PushDirection(CxPoint from, CxPoint to)
{
    // Counter-clockwise from screen-up; screen y grows downward.
    double dx = double(to.x) - from.x, dy = double(to.y) - from.y;
    // Angles run from screen-up toward screen-left. Up gives 0, left 3, down 2, right 1; from
    // (100,100) to (130,90) the angle is about 5.03 radians, so 1.
    double angle = std::atan2(-dx, -dy);
    if (angle < 0) angle += 2 * M_PI;
    if (angle < M_PI / 4 || angle >= 7 * M_PI / 4) return 0;
    if (angle >= 5 * M_PI / 4) return 1;
    if (angle >= 3 * M_PI / 4) return 2;
    return 3;
}

// ---------------------------------------------------------------- callbacks
void CPetRoom::OnPokePet(const char* part)
{
    // The part name is quoted for Lua before it reaches the callback.
    Callback("OnPokePet", ScriptQuote(part).Text());
}

void CPetRoom::OnStartPetting(const char* part, bool changed)
{
    // The hand shows from the first stroke and the resting cursor returns in OnEndPetting.
    SetCursorShown(kCursorHand);
    Callback("OnStartPetting", CxString::FormatNew("%s, %s", ScriptQuote(part).Text(), changed ? "true" : "false").Text());
}

void CPetRoom::OnEndPetting(const char* part, uint32_t ms, bool changed)
{
    SetCursorShown(0);
    Callback("OnEndPetting",
             CxString::FormatNew("%s, %u, %s", ScriptQuote(part).Text(), unsigned(ms), changed ? "true" : "false").Text());
}

void CPetRoom::OnPushPet(const char* part, int direction)
{
    Callback("OnPushPet", CxString::FormatNew("%s, %d", ScriptQuote(part).Text(), direction).Text());
}

// ---------------------------------------------------------------- pressing and petting
void CPetRoom::RecordPress(const char* part, CxPoint point)
{
    // Starts the petting clock at the press, so OnEndPetting's duration includes the stroke that
    // started the petting.
    state_ = STATE_PRESSED;
    bodyPart_ = part;
    downPoint_ = point;
    pettingClock_.Start(0);
    // Reset so OnMouseMove and OnLButtonUp measure only this press's reach.
    farthest_ = 0;
}

void CPetRoom::ArmPettingTimeout()
{
    // 900 ms by default. Re-arming restarts the countdown, so each stroke on the same part extends
    // petting.
    CxLuaEngine* engine = GetScriptEngine();
    int32_t ms = engine ? engine->GetGlobalInt("globals.PETTING_TIMEOUT", 900) : 900;
    if (!pettingTimeout_) pettingTimeout_ = std::make_unique<CxTimerCallBack>(timeoutListener_.get(), TIMER_NO_PERIOD);
    // Start(0) would make a stopwatch that never fires.
    pettingTimeout_->Start(uint32_t(ms > 0 ? ms : 1));
}

void CPetRoom::DisarmPettingTimeout()
{
    if (pettingTimeout_) pettingTimeout_->Reset();
}

bool CPetRoom::IsPettingTimeoutArmed() const { return pettingTimeout_ && pettingTimeout_->IsStarted(); }

void CPetRoom::OnPettingTimeout()
{
    // The timer can fire after a release or a drag began; it then does nothing.
    if (state_ != STATE_PETTING) return;
    CxString part = BodyPartAt(CxPoint{int32_t(lastMouse_[0]), int32_t(lastMouse_[1])});
    uint32_t ms = pettingClock_.Elapsed();
    // The pointer has stopped over the same part or left the pet: petting ends without a change of
    // part.
    if (part.IsEmpty() || part == bodyPart_) {
        state_ = STATE_IDLE;
        OnEndPetting(bodyPart_.Text(), ms, false);
        return;
    }
    CxString old = bodyPart_;
    // Otherwise petting moves to the part now under the pointer, reported as an end and a start
    // both flagged as changes, and the countdown starts over.
    OnEndPetting(old.Text(), ms, true);
    bodyPart_ = part;
    OnStartPetting(part.Text(), true);
    ArmPettingTimeout();
}

void CPetRoom::OnLButtonDown(uint32_t keys, CxPoint point)
{
    // Counted as held for drags even when the press goes to a plain 3D room.
    buttonDown_ = 1;
    CPet* pet = GetRegisteredPet();
    // Without a pet the room is a plain 3D room; while a toy is dragged the
    // press belongs to the drag.
    if (!pet) {
        C3DRoom::OnLButtonDown(keys, point);
        return;
    }
    if (state_ == STATE_DRAGGING) return;
    Cx3DObject* object = ObjectAt(point);
    // In a handling mode a press on the pet or on empty space is recorded as "None" first, then
    // replaced by the real part when a ray finds one. A "None" press can still push but never
    // starts petting.
    if ((!object || object == pet) && Eval(kHandlingMode, false)) {
        RecordPress("None", point);
        CxString part = BodyPartAt(point);
        if (!part.IsEmpty()) {
            RecordPress(part.Text(), point);
            object = pet;
        }
    }
    // The base room sees the press only outside drags and petting, and only when no interface
    // element lies under the pointer.
    if ((state_ == STATE_IDLE || state_ == STATE_PRESSED) && !InterfaceAt(point)) C3DRoom::OnLButtonDown(keys, point);
    // Kept so the release can tell whether it ended on the same object.
    if (object) pressedId_ = object->GetId();
}

void CPetRoom::HoldCursor()
{
    // Paired with OnMouseMove, which turns the default cursor back on at the next move.
    Run("g_bAllowDefaultCursor = false");
    cursorHeld_ = true;
}

void CPetRoom::OnMouseMove(uint32_t keys, CxPoint point)
{
    // Kept for the drag, the petting timeout and MouseToToy, which have no pointer position of
    // their own.
    lastMouse_[0] = float(point.x), lastMouse_[1] = float(point.y), lastMouse_[2] = 0;
    // The hold lasts one move: left set, it would turn the framework's
    // hover and cursor handling off for the rest of the game.
    if (cursorHeld_) {
        Run("g_bAllowDefaultCursor = true");
        cursorHeld_ = false;
    }
    CPet* pet = GetRegisteredPet();
    CxLuaEngine* engine = GetScriptEngine();
    // While the script scolds, or without a pet, every move goes to the base room unchanged.
    bool scolding = engine && engine->GetGlobalBool("Room.m_bScolding", false);
    if (!pet || scolding) {
        C3DRoom::OnMouseMove(keys, point);
        return;
    }
    bool attention = engine && engine->GetGlobalBool("Room.m_bAttentionMode", false);
    if (state_ == STATE_PRESSED) {
        // Petting is a swipe out and back: moving out only raises farthest_. Pressed at (0,0), out
        // to 40 then back to 15, the 15 is over the minimum of 10 and under half of 40, so petting
        // starts; back at 25 it does not.
        float d = std::hypot(float(point.x - downPoint_.x), float(point.y - downPoint_.y));
        if (d > farthest_) {
            farthest_ = d;
        } else if (!(bodyPart_ == "None")) {
            HoldCursor();
            if (d > Global("globals.MIN_PETTING_SWIPE", 10.0f) && d < farthest_ * 0.5f) {
                state_ = STATE_PETTING;
                ArmPettingTimeout();
                OnStartPetting(bodyPart_.Text(), false);
            }
        }
    } else if (state_ == STATE_IDLE && attention) {
        // Hovering the pet in attention mode shows the hand and holds it against the default
        // cursor.
        if (!BodyPartAt(point).IsEmpty()) {
            SetCursorShown(kCursorHand);
            HoldCursor();
        } else {
            SetCursorShown(0);
        }
    } else if (state_ == STATE_PETTING) {
        CxString part = BodyPartAt(point);
        if (!part.IsEmpty()) {
            // A sparkle under the stroking hand; stroking the same part keeps
            // petting going, with or without glitter.
            if (CBaseApp* app = CBaseApp::Get(); app && app->IsGlitterAllowed())
                app->EmitGlitter(1, activeGlitter_.Text(), point.x, point.y, false, -1, 1, this);
            SetCursorShown(kCursorHand);
            // Only a stroke on the same part re-arms; on another part the countdown runs out and
            // OnPettingTimeout switches parts.
            if (part == bodyPart_) ArmPettingTimeout();
            HoldCursor();
        } else {
            SetCursorShown(0);
        }
    } else if (GetCursorId() != CURSOR_BUSY) {
        // Over a clickable object other than the pet the hand shows and the base room does not see
        // the move.
        Cx3DObject* object = ObjectAt(point);
        if (object && object != pet) {
            SetCursorShown(kCursorHand);
            return;
        }
    }
    C3DRoom::OnMouseMove(keys, point);
}

CxDisplayObject* CPetRoom::OnLButtonUp(uint32_t keys, CxPoint point)
{
    buttonDown_ = 0;
    CPet* pet = GetRegisteredPet();
    // Without a pet every press state is dropped and the base handles the release.
    if (!pet) {
        state_ = STATE_IDLE;
        pressedId_ = 0;
        return C3DRoom::OnLButtonUp(keys, point);
    }
    if (state_ == STATE_PRESSED) {
        // A release far from the press counts even when no move was seen.
        float d = std::hypot(float(point.x - downPoint_.x), float(point.y - downPoint_.y));
        if (d > farthest_) farthest_ = d;
        // With the defaults a reach of 20 or more pushes, 5 or less pokes, and a reach of 12 does
        // neither. A poke also needs the same part under the release.
        if (farthest_ >= Global("globals.MIN_PUSH_DISTANCE", 20.0f)) {
            state_ = STATE_PUSHED;
            OnPushPet(bodyPart_.Text(), PushDirection(downPoint_, point));
        } else if (farthest_ <= Global("globals.MAX_POKE_DISTANCE", 5.0f)) {
            CxString part = BodyPartAt(point);
            if (!part.IsEmpty() && part == bodyPart_) {
                state_ = STATE_POKED;
                OnPokePet(bodyPart_.Text());
            }
        }
    } else if (state_ == STATE_PETTING) {
        // A release ends petting at once, unflagged as a change of part.
        DisarmPettingTimeout();
        state_ = STATE_IDLE;
        OnEndPetting(bodyPart_.Text(), pettingClock_.Elapsed(), false);
    } else if (state_ == STATE_DRAGGING) {
        C3DPhysicsObject* toy = GetGrabbedToy();
        state_ = STATE_IDLE;
        if (!toy) {
            UnGrabToy();
        } else if (TextEquals(toy->GetName(), "Treat", true)) {
            bool overPet = !BodyPartAt(point).IsEmpty();
            UnGrabToy();
            Callback(overPet ? "TreatPet" : "PutTreatBack", "");
        } else {
            // Thrown with the motion tracked over the drag.
            ThrowToy(toy, screenMotion_.GetPosition(), screenMotion_.GetVelocity(), worldMotion_.GetPosition(),
                     worldMotion_.GetVelocity());
        }
    }
    // Set whatever path was taken above.
    state_ = STATE_IDLE;
    Cx3DObject* under = ObjectAt(point);
    Cx3DObject* pressed = GetPressedObject();
    // A click is a press and a release on the same object, reported with whether that object is
    // the pet.
    if (under && under == pressed) {
        Callback("OnClickedObject", CxString::FormatNew("%s, %s", ScriptQuote(under->GetName()).Text(),
                                                        under == GetRegisteredPet() ? "true" : "false")
                                        .Text());
    }
    pressedId_ = 0;
    CxDisplayObject* result = C3DRoom::OnLButtonUp(keys, point);
    // A script run during the release may have grabbed a toy; then the drag state is back and the
    // toy is placed under the pointer again.
    if (state_ == STATE_DRAGGING && !IsPaused()) UpdateDrag();
    return result;
}

// ---------------------------------------------------------------- toys
void CPetRoom::ScreenToWorld(float x, float y, float depth, float out[3])
{
    // The point on the pointer's ray whose distance along the view
    // direction is `depth`: the toy stays under the pointer at any depth.
    CxCamera& camera = GetCamera();
    // The forward axis is taken from the view matrix's third column.
    float origin[3], direction[3];
    camera.PickingRay(int(x), int(y), GetRoomWidth(), GetRoomHeight(), origin, direction);
    const GpuMatrix& view = camera.GetView();
    float forward[3] = {view.m[0][2], view.m[1][2], view.m[2][2]};
    float along = direction[0] * forward[0] + direction[1] * forward[1] + direction[2] * forward[2];
    // E.g. depth 5 and along 0.8 give t = 6.25. A ray nearly at right angles to the view uses the
    // depth as a distance along the ray.
    float t = std::fabs(along) > 1e-6f ? depth / along : depth;
    for (int i = 0; i < 3; ++i) {
        out[i] = origin[i] + direction[i] * t;
        // A coordinate that came out non-finite falls back to the ray's origin.
        if (!std::isfinite(out[i])) out[i] = origin[i];
    }
}

void CPetRoom::UpdateDrag()
{
    C3DPhysicsObject* toy = GetGrabbedToy();
    if (!toy) {
        // The script let the toy go (and the collector took it) mid-drag.
        grabbedId_ = 0;
        if (state_ == STATE_DRAGGING) state_ = STATE_IDLE;
        return;
    }
    // With the button up, old samples are dropped each step, so the throw's velocity covers only
    // the held part of the drag.
    if (!buttonDown_) {
        screenMotion_.Clear();
        worldMotion_.Clear();
    }
    uint32_t now = QorTickCount();
    screenMotion_.Add(lastMouse_, now);
    float world[3];
    ScreenToWorld(lastMouse_[0], lastMouse_[1], Global("globals.TOY_DRAG_Z_DISTANCE", 0), world);
    const float* offset = toy->GetOffset();
    // The toy's offset is added so its grab point, not its origin, sits under the pointer.
    for (int i = 0; i < 3; ++i) world[i] += offset[i];
    worldMotion_.Add(world, now);
    toy->SetPosition(world[0], world[1], world[2]);
    float width = float(GetRoomWidth() > 0 ? GetRoomWidth() : 1);
    // Tilt runs from -1 at the left edge through 0 at the middle to 1 at the right: in an 800-wide
    // room x = 600 gives 0.5.
    toy->GrabTilt((lastMouse_[0] - width / 2) * 2 / width);
}

void CPetRoom::GrabToy(C3DPhysicsObject* toy)
{
    // A grab cancels any flight, and resetting at the toy's own position leaves it where it is.
    if (!toy) return;
    inFlightId_ = 0;
    float x, y, z;
    toy->GetPosition(&x, &y, &z);
    toy->Reset(x, y, z);
    grabbedId_ = toy->GetId();
    state_ = STATE_DRAGGING;
    toy->SetVisible(1);
    // Linked to the room's scene so it draws while carried.
    toy->Link(&GetSceneManager());
    UpdateDrag();
    // The script hears of the grab after the toy is already under the pointer.
    Callback("OnGrabToy", "");
}

void CPetRoom::UnGrabToy()
{
    // The callback runs while grabbedId_ still names the toy; the drag state ends after it.
    Callback("OnUnGrabToy", "");
    state_ = STATE_IDLE;
    grabbedId_ = 0;
}

void CPetRoom::ThrowToy(C3DPhysicsObject* toy, const float screenPosition[3], const float screenVelocity[3],
                        const float worldPosition[3], const float worldVelocity[3])
{
    (void)screenPosition, (void)screenVelocity;
    // Only the world motion is used; the screen motion is ignored.
    if (!toy) return;
    uint32_t id = toy->GetId();
    // Set before UnGrabToy, so the script's callback sees the toy already in flight.
    inFlightId_ = id;
    toy->Reset(worldPosition[0], worldPosition[1], worldPosition[2]);
    float vx = worldVelocity[0], vy = worldVelocity[1];
    // The x and y velocities are scaled; z comes from the speed across the plane. With scales of
    // 1, 1 and 0.5 and a velocity of (3,4) this gives (3, 4, 2.5).
    float v[3] = {Global("physics.scale_initial_velocity.x", 0) * vx, Global("physics.scale_initial_velocity.y", 0) * vy,
                  Global("physics.scale_initial_velocity.z", 0) * std::sqrt(vx * vx + vy * vy)};
    UnGrabToy();
    float minZ = Global("physics.min_z_initial_velocity", 0);
    // A throw too flat on z is given the minimum speed in the negative z direction.
    if (std::fabs(v[2]) < minZ) v[2] = -minZ;
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    float maxSpeed = Global("physics.max_initial_velocity", 0);
    // Scaled down as a whole, keeping direction: (3, 4, 2.5) has a length of about 5.59, so a
    // maximum of 5 scales each part by about 0.894.
    if (maxSpeed > 0 && length > maxSpeed) {
        for (float& c : v) c *= maxSpeed / length;
    }
    for (float& c : v)
        if (!std::isfinite(c)) c = 0;
    // The script's OnUnGrabToy may have dropped the toy.
    toy = LiveToy(id);
    // A toy the script dropped ends the flight instead of being thrown.
    if (toy) {
        toy->Throw(v[0], v[1], v[2]);
        // Sound by name: any toy whose name contains "duck" or "jingle", in any case.
        if (ContainsNoCase(toy->GetName(), "duck")) {
            PlaySoundByName("throw-ducky.wav");
        } else if (ContainsNoCase(toy->GetName(), "jingle")) {
            PlaySoundByName("throw-jingle.wav");
            toy->SetHasAlpha(0);
        }
    } else {
        inFlightId_ = 0;
    }
    screenMotion_.Clear();
    worldMotion_.Clear();
    // Clears the inventory button's effect after every throw, when the script has that button.
    Run("if (Room.m_cInvIcon_btn ~= nil) then Room.m_cInvIcon_btn:SetEffects(BLT_EFFECTS.BLT_EFFECT_NONE) end");
}

// ---------------------------------------------------------------- script functions
namespace {
CPetRoom* PetRoom(lua_State* L)
{
    // luaL_error does not return, so callers never receive null.
    CPetRoom* room = CPetRoom::GetRunningPetRoom();
    if (!room) luaL_error(L, "no pet room is running");
    return room;
}

// Functions of the game screens that are still to come.
int NotAvailableFn(lua_State* L)
{
    // The function's name is kept in the closure's upvalue by RegisterNotAvailable.
    return luaL_error(L, "%s is not available yet", lua_tostring(L, lua_upvalueindex(1)));
}

int SetActiveGlitterSpriteFn(lua_State* L)
{
    // Any argument that is not a string is rejected with an argument error.
    if (lua_type(L, 1) != LUA_TSTRING) return luaL_argerror(L, 1, "bad argument");
    PetRoom(L)->SetActiveGlitter(lua_tostring(L, 1));
    return 0;
}

int GrabToyFn(lua_State* L)
{
    // A non-physics argument is rejected before the room is touched.
    C3DPhysicsObject* toy = CheckPhysicsObject(L, 1);
    if (!toy) return luaL_argerror(L, 1, "bad argument");
    PetRoom(L)->GrabToy(toy);
    return 0;
}

int UnGrabToyFn(lua_State* L)
{
    PetRoom(L)->UnGrabToy();
    return 0;
}

int UnRegisterToyFn(lua_State* L)
{
    // Ends both the grab and any flight, so neither the drag nor the main loop moves the toy
    // again.
    CPetRoom* room = PetRoom(L);
    room->UnGrabToy();
    room->ForgetToyInFlight();
    return 0;
}

int RemoveToyFromPhysicsFn(lua_State* L)
{
    PetRoom(L)->ForgetToyInFlight();
    return 0;
}

int MouseToToyFn(lua_State* L)
{
    // Where the pointer would place a dragged toy, returned as three numbers; unlike UpdateDrag,
    // no toy offset is added.
    CPetRoom* room = PetRoom(L);
    CxLuaEngine* engine = room->GetScriptEngine();
    float depth = engine ? engine->GetGlobalFloat("globals.TOY_DRAG_Z_DISTANCE", 0) : 0;
    if (!std::isfinite(depth)) depth = 0;
    float out[3];
    room->ScreenToWorld(room->GetLastMouseX(), room->GetLastMouseY(), depth, out);
    for (float v : out) lua_pushnumber(L, v);
    return 3;
}

int DoMenuDialogFn(lua_State* L)
{
    // A non-string target reaches Carry as null.
    CPetRoom* room = PetRoom(L);
    const char* target = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : nullptr;
    int32_t cursor = GetCursorId();
    // The cursor is set to 0 while the dialog is up and restored after it.
    SetCursorId(0);
    int result = CMenuDialog::RESULT_NONE;
    {
        CMenuDialog dialog;
        dialog.SetScriptEngine(room->GetScriptEngine());
        dialog.Load("COMMON/MenuDialog.ini");
        // The room's pause is counted around the modal loop, so its clocks do not run while the
        // dialog is up.
        room->CountPause();
        dialog.DoModal();
        room->CountResume();
        result = dialog.GetResult();
    }
    SetCursorId(cursor);
    // A scrapbook choice raises a script error instead of returning a result.
    if (result == CMenuDialog::RESULT_SCRAPBOOK) return luaL_error(L, "DoScrapBook is not available yet");
    CMenuDialog::Carry(result, target);
    lua_pushnumber(L, result);
    return 1;
}

// Registered under these global names by RegisterPetRoomFunctions.
const luaL_Reg kPetRoomFunctions[] = {
    {"SetActiveGlitterSprite", SetActiveGlitterSpriteFn},
    {"GrabToy", GrabToyFn},
    {"UnGrabToy", UnGrabToyFn},
    {"UnRegisterToy", UnRegisterToyFn},
    {"RemoveToyFromPhysics", RemoveToyFromPhysicsFn},
    {"MouseToToy", MouseToToyFn},
    {"DoMenuDialog", DoMenuDialogFn},
};

// Each becomes a global that raises a script error naming itself.
const char* const kNotAvailable[] = {"DoStoreDialog",    "ToggleInventory",         "HideInventory",
                                     "ShowInventory",    "AddItemToInventory",      "RemoveItemFromInventory",
                                     "DoBookOfTricks",   "DoScrapBook",             "TakePhoto"};
}  // namespace

// Each name gets its own closure, so one error function serves every unavailable call.
void RegisterNotAvailable(CxLuaEngine& engine, const char* name)
{
    lua_State* L = engine.GetState();
    if (!L) return;
    lua_pushstring(L, name);
    lua_pushcclosure(L, NotAvailableFn, 1);
    lua_setglobal(L, name);
}

void CPetRoom::RegisterPetRoomFunctions()
{
    // Without an engine nothing is registered, and the script's calls to these names fail later.
    CxLuaEngine* engine = GetScriptEngine();
    if (!engine) return;
    for (const luaL_Reg& entry : kPetRoomFunctions) engine->RegisterFunction(entry.name, entry.func);
    for (const char* name : kNotAvailable) RegisterNotAvailable(*engine, name);
}
