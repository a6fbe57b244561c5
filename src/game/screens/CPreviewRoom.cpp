/*
 * Runs the room that previews the pet. StartRoom creates an owned Cx3DWindow whose listener sends
 * BeginRender, Render and EndRender back to PreviewBegin, PreviewRender and PreviewEnd, sets the
 * device states and a camera from the room's description, and then records the room as the running
 * preview. PreviewBegin pushes projection, world and render states, multiplies in the room's
 * camera and clears the target; PreviewEnd pops them again. ReleaseDevice and RestoreDevice drop
 * and rebuild the window's target along with the device. StopRoom and the destructor detach the
 * listener before the window is deleted and clear the running pointer only if it is this room.
 */
#include "game/screens/CPreviewRoom.h"

#include "core/CxTime.h"
#include "display/CxDrawText.h"
#include "game/CBaseApp.h"
#include "game/world/CPet.h"
#include "graphics/CxD3DDevice.h"
#include "graphics/CxTextureSurface.h"
#include "script/CxLuaEngine.h"

#include <cstdlib>

namespace {
// Set as the last step of StartRoom. It is cleared only when it still points at the room being
// stopped or destroyed, so stopping an older room cannot clear a newer one.
CPreviewRoom* gRunningPreview = nullptr;

// The fallback corners are inclusive: right = 589 + 336 - 1 = 924 and bottom = 188 + 267 - 1 =
// 454, which gives the 336 x 267 window.
constexpr CxRect kPreviewRect{589, 188, 589 + 336 - 1, 188 + 267 - 1};
constexpr CxVector3 kPreviewEye{-5, 40, 30};
constexpr CxVector3 kPreviewTarget{0, 15, 0};
// The colour that PreviewBegin clears the preview's colour target to, each frame.
constexpr uint32_t kPreviewSky = 0xFFABEEF6;

// Alpha is set to v as well, so Grey(0) is also fully transparent.
GpuColorValue Grey(float v) { return GpuColorValue{v, v, v, v}; }
}  // namespace

CPreviewRoom::CPreviewRoom() = default;

CPreviewRoom::~CPreviewRoom()
{
    if (gRunningPreview == this) gRunningPreview = nullptr;
    // The listener is detached before deletion, so tearing down the window cannot call back into a
    // room that is being destroyed. window_ is null when the room never started or was already
    // stopped.
    if (window_) window_->SetListener(nullptr);
    delete window_;
}

CPreviewRoom* CPreviewRoom::GetRunning() { return gRunningPreview; }

Cx3DObject* CPreviewRoom::PreviewPet() { return GetRegisteredPet(); }

CxD3DDevice* CPreviewRoom::FindDevice()
{
    CBaseApp* app = CBaseApp::Get();
    // With no app, the device is null and the room runs without 3D.
    return app ? app->GetD3DDevice() : nullptr;
}

void CPreviewRoom::StartRoom()
{
    C3DRoom::StartRoom();
    device_ = FindDevice();
    CxOptions& description = GetDescription();
    CxRect rect;
    description.GetRect("Preview", "Rect", &rect, kPreviewRect);
    // Also needed by the aspect ratio below: a zero height would divide by zero.
    if (rect.Width() <= 0 || rect.Height() <= 0) rect = kPreviewRect;
    // Replaces a window left over if StartRoom runs twice without StopRoom.
    delete window_;
    window_ = new Cx3DWindow;
    // The listener is attached before the window is created, so its first frame already reaches
    // PreviewBegin, PreviewRender and PreviewEnd.
    window_->SetListener(&listener_);
    // Without a 3D device the window has no target and draws nothing (it
    // is not asked for one: that would be an error); the room works on.
    if (device_) window_->CreateWindow(rect.left, rect.top, rect.Width(), rect.Height(), this, 0);
    else window_->Create(rect.left, rect.top, rect.Width(), rect.Height(), this, 0);
    window_->Show();
    if (device_) SetDeviceState(device_);

    CxVector3 eye, target;
    description.GetVector("Preview", "Eye", &eye, kPreviewEye);
    description.GetVector("Preview", "Target", &target, kPreviewTarget);
    camera_.up[0] = 0, camera_.up[1] = 1, camera_.up[2] = 0;
    float zNear = description.ReadFloat("Preview", "Near", 1), zFar = description.ReadFloat("Preview", "Far", 300);
    // The negated tests also reject NaN. For example, Near 0, or Near 5 with Far 2, puts both
    // planes back to 1 and 300.
    if (!(zNear > 0) || !(zFar > zNear)) zNear = 1, zFar = 300;
    // Only the aspect ratio follows the window. For 336 x 267 it is about 1.258.
    camera_.SetPerspective(0.7853982f, float(rect.Width()) / float(rect.Height()), zNear, zFar);
    camera_.target[0] = target.x, camera_.target[1] = target.y, camera_.target[2] = target.z;
    camera_.eye[0] = eye.x, camera_.eye[1] = eye.y, camera_.eye[2] = eye.z;
    camera_.valid = 1;

    // The pet, if one is registered, loops its "SitIdle" clip while the room is shown.
    if (Cx3DObject* pet = PreviewPet()) pet->PlayInfinite("SitIdle", 1);
    // Set last, so GetRunning never returns a room that is only half started.
    gRunningPreview = this;
}

void CPreviewRoom::SetDeviceState(CxD3DDevice* device)
{
    GpuMaterial material;
    material.diffuse = Grey(1);
    material.ambient = Grey(1);
    material.specular = Grey(0);
    material.emissive = Grey(0);
    material.power = 0;
    device->SetMaterial(material);
    // Applies the model states shared with C3DRoom, then the preview's own overrides. World and
    // view are reset here because PreviewBegin multiplies the camera onto whatever they hold.
    SetModelDrawStates(device);
    device->SetRenderState(GPURS_CULLMODE, GPUCULL_CCW);
    device->SetRenderState(GPURS_AMBIENT, 0xFFF0F0F0);
    device->SetRenderState(GPURS_NORMALIZENORMALS, 1);
    device->SetRenderState(GPURS_MULTISAMPLEANTIALIAS, 0);
    device->SetRenderState(GPURS_DITHERENABLE, 0);
    device->SetRenderState(GPURS_SPECULARENABLE, 0);
    device->SetTransform(GPUTS_WORLD, GpuMatrix{});
    device->SetTransform(GPUTS_VIEW, GpuMatrix{});
}

void CPreviewRoom::StopRoom()
{
    // Order: give up the running slot, detach the listener, Kill and delete the window, and only
    // then stop the base room.
    if (gRunningPreview == this) gRunningPreview = nullptr;
    if (window_) {
        window_->SetListener(nullptr);
        window_->Kill();
        delete window_;
        window_ = nullptr;
    }
    device_ = nullptr;
    C3DRoom::StopRoom();
}

// The room's picture stays the background even while the game's 3D frame
// draws the room.
void CPreviewRoom::OnPaint(CxRenderTarget* target, const CxRect* rect) { CBaseRoom::OnPaint(target, rect); }

void CPreviewRoom::ReleaseDevice()
{
    // device_ is nulled so that nothing draws through a released device.
    if (window_) window_->ReleaseTarget();
    device_ = nullptr;
}

void CPreviewRoom::RestoreDevice()
{
    device_ = FindDevice();
    // Without a window (the room is not running) or without a device, only device_ is refreshed.
    if (!window_ || !device_) return;
    SetDeviceState(device_);
    window_->CreateTarget();
}

void CPreviewRoom::PreviewBegin(CxD3DDevice* device)
{
    if (!device) return;
    // Each push here is matched by a pop in PreviewEnd. The window's listener brackets every
    // Render call with the two.
    device->PushTransform(GPUTS_PROJECTION);
    device->PushTransform(GPUTS_WORLD);
    device->PushRenderStates();
    device->MultiplyTransform(GPUTS_PROJECTION, camera_.projection);
    device->MultiplyTransform(GPUTS_WORLD, camera_.GetView());
    device->Clear(0, nullptr, GPUCLEAR_TARGET | GPUCLEAR_ZBUFFER, kPreviewSky, 1.0f, 0);
}

void CPreviewRoom::PreviewRender(const RenderContext& context)
{
    // The pet's clips run on the clock of every 3D room: a clock of the
    // visit's own would move them back in time between rooms.
    Cx3DObject::SetGameTime(float(QorTickCount()) / 1000.0f);
    Cx3DObject* pet = PreviewPet();
    // The game clock is set even on frames that draw nothing.
    if (!context.device || !pet) return;
    float offset[3] = {0, 0, 0};
    // Read every frame, so a script that changes globals.preview_offset moves the pet on the next
    // frame. Each axis defaults to 0, and so does every axis when there is no engine.
    if (CxLuaEngine* engine = GetScriptEngine()) {
        offset[0] = float(engine->EvalNumber("globals.preview_offset.x", 0));
        offset[1] = float(engine->EvalNumber("globals.preview_offset.y", 0));
        offset[2] = float(engine->EvalNumber("globals.preview_offset.z", 0));
    }
    pet->SetPosition(offset[0], offset[1], offset[2]);
    pet->Render(context);
}

void CPreviewRoom::PreviewEnd(CxD3DDevice* device)
{
    if (!device) return;
    device->PopTransform(GPUTS_WORLD);
    device->PopTransform(GPUTS_PROJECTION);
    device->PopRenderStates();
}
