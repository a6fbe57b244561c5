// The 3D frame of the game: the current 3D room's scene in its passes, then
// the interface drawn over it through the overlay target, at most once per
// 16 ms and only while the game is the active application.
//
// Terms.  The *screen* is the 3D screen (CxD3DScreen) with its device; its
// drawing *surface* is what 2D rooms paint into.  The *overlay* is a render
// target of the window's size that holds the interface (the display tree) at
// the game's internal size and is blended over the scene.  A *pass* is one
// walk of the room's scene manager: every renderable draws what belongs to
// that pass (RenderContext carries the pass and whether all is redrawn).
//
// One frame (UpdateDisplay):
//   1. Capped: nothing within 16 ms of the last frame, nothing while the game
//      is not the active application.
//   2. A 2D room: the screen shows its surface and the dirty rectangles are
//      painted and presented as on any screen (CKelApp::UpdateDisplay).
//   3. A 3D room: the surface is hidden and the frame is drawn whole --
//      PrepareScene sizes the room to the internal size, begins its render,
//      marks the whole interface dirty (the scene covers every pixel) and
//      sets the fill mode from the application's options; then the passes
//        opaque        depth tested and written
//        transparent   depth tested, not written
//        foreground    no depth test (things held in front of everything)
//        interface     the overlay: the dirty rectangles of the display tree
//                      painted into it, then blended over the frame
//      and the room's EndRender.  The cursor goes to the screen, which
//      presents.
//   4. A present that answers "not reset" releases the device objects,
//      resets the screen and restores them; the next frame redraws all.
//
// Device objects.  ReleaseDevice lets the scripts' collector run first (so
// objects scripts dropped release nothing twice), then releases the overlay,
// the preview room's window, every 3D object's buffers and the texture cache;
// RestoreDevice puts the states back and remakes the overlay and the preview;
// models and textures are remade as they are next drawn.  The same pair runs
// around a lost device (Step), a reset after presenting, and a window resize
// (CxDisplayApp::OnSize), so there is one path for all three.
#include "game/CBaseApp.h"

#include "core/CxTime.h"
#include "display/CxDisplayTree.h"
#include "game/screens/CPreviewRoom.h"
#include "game/world/C3DRoom.h"
#include "game/world/Cx3DObject.h"
#include "game/world/CxSplineEvents.h"
#include "game/world/CxTextureCache.h"
#include "foundation/Qorstr.h"
#include "graphics/CxD3DDevice.h"
#include "graphics/CxD3DRenderTarget.h"
#include "graphics/CxD3DScreen.h"
#include "platform/os/PlatformSystem.h"
#include "platform/window/PlatformWindow.h"
#include "script/CxLuaEngine.h"

namespace {
constexpr uint32_t kDisplayInterval = 16;

}  // namespace

CxD3DDevice* CBaseApp::GetD3DDevice() const
{
    auto* screen = dynamic_cast<CxD3DScreen*>(GetScreen());
    return screen ? screen->GetD3DDevice() : nullptr;
}

// The interface is drawn over the 3D frame at the frame's own size; the
// screen shows the frame scaled to the window.
CxSize CBaseApp::FrameSize() const
{
    CxScreenSurface* screen = GetScreen();
    CxDrawSurface* surface = screen ? screen->GetSurface() : nullptr;
    return surface ? surface->GetSize() : CxSize{GetClientWidth(), GetClientHeight()};
}

C3DRoom* CBaseApp::GetCurrent3DRoom() const
{
    if (!GetD3DDevice()) return nullptr;
    return dynamic_cast<C3DRoom*>(GetCurrentRoom());
}

void CBaseApp::CreateOverlay()
{
    CxD3DDevice* device = GetD3DDevice();
    if (!device || (overlay_ && overlayDevice_ == device)) return;
    DestroyOverlay();
    CxSize internal = GetDisplaySize();
    overlay_ = new CxD3DRenderTarget(device, FrameSize().width, FrameSize().height, internal, 32);
    overlayDevice_ = device;
    device->Clear(0, nullptr, GPUCLEAR_TARGET | GPUCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->SetSamplerState(0, GPUSAMP_MINFILTER, GPUTEXF_LINEAR);
    device->SetSamplerState(0, GPUSAMP_MAGFILTER, GPUTEXF_LINEAR);
}

void CBaseApp::DestroyOverlay()
{
    delete overlay_;
    overlay_ = nullptr;
    overlayDevice_ = nullptr;
}

void CBaseApp::UpdateDisplay()
{
    CxScreenSurface* screen = GetScreen();
    if (!forceDisplay_) {
        if (!screen) return;
        uint32_t now = QorTickCount();
        if (displayedOnce_ && now - lastDisplayTick_ < kDisplayInterval) return;
        lastDisplayTick_ = now;
        displayedOnce_ = true;
    }
    if (!(GetStateFlags() & WINSTATE_ACTIVE)) return;
    auto* d3dScreen = dynamic_cast<CxD3DScreen*>(screen);
    C3DRoom* room = GetCurrent3DRoom();
    if (!room) {
        // A 2D room: the screen shows its own surface, as on any screen.
        if (d3dScreen) d3dScreen->SetSurfaceShown(true);
        CKelApp::UpdateDisplay();
        return;
    }
    d3dScreen->SetSurfaceShown(false);
    room->SetSceneShown(true);
    CxD3DDevice* device = d3dScreen->GetD3DDevice();
    if (presentAnswer_ == 0) Render3DFrame(device);
    PassCursorToScreen();
    presentAnswer_ = screen->Present(nullptr);
    if (presentAnswer_ == ERR_D3D_NOT_RESET) {
        ReleaseDevice();
        screen->Reset();
        RestoreDevice();
        fullRedraw_ = true;
        presentAnswer_ = 0;
    }
}

void CBaseApp::Render3DFrame(CxD3DDevice* device)
{
    CreateOverlay();
    device->BeginScene();
    PrepareScene(device);
    pass_ = RENDERPASS_OPAQUE;
    RenderPass(RENDERPASS_OPAQUE);
    device->SetRenderState(GPURS_ZWRITEENABLE, 0);
    RenderPass(RENDERPASS_TRANSPARENT);
    device->SetRenderState(GPURS_ZENABLE, 0);
    RenderPass(RENDERPASS_FOREGROUND);
    RenderPass(RENDERPASS_INTERFACE);
    FinishScene(device);
    fullRedraw_ = false;
    ++frames3D_;
}

void CBaseApp::PrepareScene(CxD3DDevice* device)
{
    GpuCaps caps;
    bool antiAlias = device->GetCaps(&caps) == GPU_OK && caps.maxSamples > 0 && ReadInt("Options", "AntiAlias", 0) != 0;
    CxSize internal = GetDisplaySize();
    if (C3DRoom* room = GetCurrent3DRoom()) {
        room->SetRoomSize(internal.width, internal.height);
        room->BeginRender(device);
    }
    // The scene covers every pixel, so the interface is painted whole on top.
    InvalidateRect(CxRect{0, 0, internal.width - 1, internal.height - 1});
    device->SetRenderState(GPURS_FILLMODE, ReadInt("Options", "WireFrame", 0) != 0 ? GPUFILL_WIREFRAME : GPUFILL_SOLID);
    device->SetRenderState(GPURS_MULTISAMPLEANTIALIAS, antiAlias ? 1 : 0);
}

void CBaseApp::RenderPass(int pass)
{
    CxD3DDevice* device = GetD3DDevice();
    if (!device) return;
    if (pass != RENDERPASS_INTERFACE) {
        if (C3DRoom* room = GetCurrent3DRoom()) room->RenderScene(RenderContext{device, pass, fullRedraw_ ? 1 : 0});
        return;
    }
    if (!overlayOn_ || !overlay_ || CurrentDirtyRects().IsEmpty()) {
        PaintDirtyRects(nullptr, nullptr);   // the lists move on all the same
        return;
    }
    // The interface is never drawn in wireframe.
    device->SetRenderState(GPURS_FILLMODE, GPUFILL_SOLID);
    overlay_->BeginDraw();
    PaintDirtyRects(overlay_, nullptr);
    overlay_->EndDraw();
}

void CBaseApp::FinishScene(CxD3DDevice* device)
{
    if (C3DRoom* room = GetCurrent3DRoom()) room->EndRender(device);
    device->EndScene();
}

void CBaseApp::ReleaseDevice()
{
    if (CxLuaEngine* engine = GetScriptEngine()) engine->RunString("collectgarbage('collect')");
    if (overlay_) overlay_->ReleaseTarget();
    if (CPreviewRoom* preview = CPreviewRoom::GetRunning()) preview->ReleaseDevice();
    Cx3DObject::ReleaseAllDeviceObjects();
    ReleaseTextureCacheDevice();
}

void CBaseApp::RestoreDevice()
{
    CxD3DDevice* device = GetD3DDevice();
    if (!device) return;
    device->ReapplyStates();
    device->SetSamplerState(0, GPUSAMP_MINFILTER, GPUTEXF_LINEAR);
    device->SetSamplerState(0, GPUSAMP_MAGFILTER, GPUTEXF_LINEAR);
    if (overlay_) overlay_->RestoreTarget(device, FrameSize().width, FrameSize().height);
    if (CPreviewRoom* preview = CPreviewRoom::GetRunning()) preview->RestoreDevice();
    CxSize internal = GetDisplaySize();
    InvalidateRect(CxRect{0, 0, internal.width - 1, internal.height - 1});
    fullRedraw_ = true;
}

// While the device is lost nothing is drawn; once it can be reset it is,
// and the frame after redraws everything.
int CBaseApp::Step()
{
    CxD3DDevice* device = GetD3DDevice();
    if (!device) return CKelApp::Step();
    int level = device->TestCooperativeLevel();
    if (level == GPU_ERR_DEVICE_LOST) {
        PlatSleep(500);
        PlatMessage message;
        while (PlatPeekMessage(&message)) {
            if (message.type == PMSG_QUIT) return 1;
            HandleMessage(message);
        }
        return 0;
    }
    if (level == GPU_ERR_DEVICE_NOT_RESET) {
        ReleaseDevice();
        GetScreen()->Reset();
        RestoreDevice();
        return 0;
    }
    return CKelApp::Step();
}

CxEvent* CBaseApp::CreateEvent(const char* creatorName, const char* kind, CxLinkedList<CxString>& arguments)
{
    if (TextEquals(kind, "MoveSprite", true)) return NewMoveSpriteEvent(arguments);
    return CKelApp::CreateEvent(creatorName, kind, arguments);
}
