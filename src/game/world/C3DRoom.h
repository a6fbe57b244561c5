// A scripted room that draws a 3D scene behind its interface: its camera,
// its scene manager with the lights, its ambient colour and the per-frame
// device set-up every 3D room shares.
#pragma once
#include "framework/CBaseRoom.h"
#include "game/world/CxCamera.h"
#include "game/world/CxSceneManager.h"
#include "platform/gpu/GpuDevice.h"

class CxD3DDevice;
class CxModelRig;
class CxRigLocalPose;

class C3DRoom : public CBaseRoom {
public:
    C3DRoom();
    ~C3DRoom() override;

    // Registers the camera functions, exposes `Room.m_cSceneManager` and
    // takes the camera's perspective from the description's [Camera].
    void PrepareRoom() override;
    void StartRoom() override;
    void StopRoom() override;
    // While the 3D frame draws the room, its picture is the scene: only the
    // interface above it is painted.
    void OnPaint(CxRenderTarget* target, const CxRect* rect) override;
    void SetSceneShown(bool shown) { sceneShown_ = shown; }

    // "MoveCamera", "TrackCamera", "ZoomCamera" events and the camera
    // commands; everything else goes to the base room.
    CxEvent* CreateEvent(const char* creatorName, const char* kind, CxLinkedList<CxString>& arguments) override;
    int OnCommand(const char* command, CxLinkedList<CxString>& arguments) override;

    // The 3D room the camera functions steer (the one running), or null.
    static C3DRoom* GetRunning();
    // Rooms set it as they start; hosts without a room manager (tests, tools) set it themselves.
    static void SetRunning(C3DRoom* room);

    virtual void BeginRender(CxD3DDevice* device);
    virtual void RenderScene(const RenderContext& context);
    virtual void EndRender(CxD3DDevice* device);
    // The pose hook of the pet's model: the running room may bend bones of
    // the sampled pose before it is drawn (the house bends the tweak bone).
    virtual void AdjustPose(CxModelRig& rig, CxRigLocalPose& pose) { (void)rig, (void)pose; }

    CxCamera& GetCamera() { return camera_; }
    CxSceneManager& GetSceneManager() { return scene_; }
    void SetAmbient(uint32_t argb) { ambient_ = argb; }
    uint32_t GetAmbient() const { return ambient_; }
    void SetRoomSize(int width, int height) { width_ = width, height_ = height; }
    int GetRoomWidth() const { return width_; }
    int GetRoomHeight() const { return height_; }

private:
    CxCamera camera_;
    CxSceneManager scene_;
    uint32_t ambient_ = 0xFFFFFFFF;
    int width_ = 800, height_ = 600;
    bool sceneShown_ = false;
};

class CxLuaEngine;
int RegisterCameraFunctions(CxLuaEngine& engine);

// What every drawing of lit, textured models starts from: texture times
// diffuse in colour and alpha, source-alpha blending with an alpha test
// that keeps every drawn pixel, depth test and write, lighting on.
void SetModelDrawStates(CxD3DDevice* device);
