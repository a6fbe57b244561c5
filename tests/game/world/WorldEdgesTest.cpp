// The 3D world without a device: the camera's degenerate cases, the tree,
// lights that die while a scene holds them, the texture cache and the
// animation channels.
#include "TestSupport.h"
#include "../../core/ErrorCapture.h"
#include "game/world/C3DRoom.h"
#include "game/world/Cx3DObject.h"
#include "game/world/CxModelManager.h"
#include "game/world/CxTextureCache.h"
#include "events/CxEvent.h"
#include "graphics/QorImageFilters.h"

#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <string>

namespace {
// the game's own cat, as the art generator makes it
const std::string kCat = std::string(VORN_GENERATED_DATA) + "/cat/";

// Exact comparison, so this holds only for a view never built or left exactly as identity.
bool IsIdentity(const GpuMatrix& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m.m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
    return true;
}

bool AllFinite(const GpuMatrix& m)
{
    for (auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v)) return false;
    return true;
}
}  // namespace

TEST(Camera, DegenerateViewsKeepTheLastGoodMatrixAndNeverNaN)
{
    CxCamera camera;
    // The camera's valid flag was never set, so its view stays identity.
    EXPECT_TRUE(IsIdentity(camera.GetView())) << "a camera never set keeps identity";
    camera.eye[0] = 1, camera.eye[1] = 2, camera.eye[2] = 3;
    camera.target[0] = 1, camera.target[1] = 2, camera.target[2] = 3;
    camera.valid = 1;
    // With eye on target there is no view direction. No good view was ever built, so identity is
    // kept.
    EXPECT_TRUE(IsIdentity(camera.GetView())) << "eye equal to target";
    camera.target[2] = 10;
    // The up vector (0, 0, 1) is parallel to the view direction (0, 0, 7), so world Y stands in.
    // The axes then line up with the world's, giving m[1][1] = m[2][2] = 1.
    camera.up[2] = 1;   // parallel to the view: world Y is used
    GpuMatrix view = camera.GetView();
    ASSERT_TRUE(AllFinite(view));
    EXPECT_NEAR(view.m[1][1], 1.0f, 1e-5f);
    EXPECT_NEAR(view.m[2][2], 1.0f, 1e-5f);
    // A NaN eye must keep the last finite view instead of spreading NaN into it.
    camera.eye[0] = NAN;
    EXPECT_TRUE(AllFinite(camera.GetView()));

    // A point behind the camera has no screen position.
    CxCamera c2;
    c2.SetPerspective(0.8f, 4.0f / 3, 0.1f, 100);
    // The eye stays at the origin, looking down +z at (0, 0, 1).
    c2.target[2] = 1, c2.up[1] = 1, c2.valid = 1;
    int x = -1, y = -1;
    const float ahead[3] = {0, 0, 5}, behind[3] = {0, 0, -5};
    EXPECT_TRUE(c2.ScreenPosition(ahead, 800, 600, &x, &y));
    // A point on the view axis lands in the middle of an 800 by 600 screen.
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);
    // Behind the eye the call returns false and writes 0 to x.
    EXPECT_FALSE(c2.ScreenPosition(behind, 800, 600, &x, &y));
    EXPECT_EQ(x, 0);
    // A NaN distance is ignored, so the eye stays at z = 0.
    c2.SetDistance(NAN);
    EXPECT_EQ(c2.eye[2], 0.0f);
    c2.eye[2] = 1;   // eye on the target: no direction to keep
    c2.SetDistance(3);
    EXPECT_EQ(c2.eye[2], 1.0f);
}

TEST(Scene, TreeFindsDepthFirstAndDyingNodesLeaveTheirParents)
{
    CxSceneManager scene;
    auto* a = new Cx3DObject;
    Cx3DObject b, deep;
    a->SetName("Alpha");
    b.SetName("beta");
    deep.SetName("beta");
    a->Link(&scene);
    deep.Link(a);
    b.Link(&scene);
    // Names compare without case. The plain search looks only at direct children, so it finds b.
    EXPECT_EQ(scene.FindChild("BETA"), &b);
    // The deep search goes below a, the first child, before it reaches b, so it finds deep first.
    EXPECT_EQ(scene.FindChild("BETA", true), &deep) << "below the first child before the next child";
    // The scene would become a child of its own descendant, so the link is refused and the scene
    // keeps no parent.
    scene.Link(&deep);   // a ring is refused
    EXPECT_EQ(scene.GetParent(), nullptr);
    // Deleting a takes it out of the scene's children, leaving b, and deep loses its parent.
    delete a;
    EXPECT_EQ(scene.GetChildren().size(), 1u);
    EXPECT_EQ(deep.GetParent(), nullptr);

    auto* light = new CxLight;
    scene.AddLight(light);
    {
        CxSceneManager other;
        // The same light is held by a second scene, which then dies.
        other.AddLight(light);
    }
    delete light;   // a script collects it while the room holds it
    // Deleting the light also takes it out of every scene still holding it.
    EXPECT_TRUE(scene.GetLights().empty());
}

TEST(TextureCache, TwoSpellingsShareOneEntryUntilThePurge)
{
    std::string file = std::string(VORN_TEST_DATA) + "/gpu/lit_cube.tga";
    std::string shouted = std::string(VORN_TEST_DATA) + "/gpu/LIT_CUBE.TGA";
    RegisterEngineImageFilters();
    int before = GetTextureCacheCount();
    {
        Cx3DObject a, b;
        EXPECT_EQ(a.SetTexture(file.c_str()), 0);
        b.SetTexture(shouted.c_str());
        // The two paths differ only in letter case, so they share one cache entry used twice.
        EXPECT_EQ(GetTextureCacheCount(), before + 1);
        EXPECT_EQ(GetTextureUseCount(file.c_str()), 2);
    }
    EXPECT_EQ(GetTextureUseCount(file.c_str()), 0) << "kept until the purge";
    PurgeTextures();
    // After the purge the path is not cached at all, which reads as -1.
    EXPECT_EQ(GetTextureUseCount(file.c_str()), -1);
    EXPECT_EQ(GetTextureCacheCount(), before);
}

TEST(TextureCache, ObjectsOfOneModelShareItsEmbeddedImage)
{
    std::string model = kCat + "cat.glb";
    // An embedded image is cached under the model's path with "#image0" added.
    std::string key = model + "#image0";
    {
        Cx3DObject a, b;
        ASSERT_EQ(a.LoadModel(model.c_str()), 0);
        ASSERT_EQ(b.LoadModel(model.c_str()), 0);
        EXPECT_EQ(GetTextureUseCount(key.c_str()), 2);
        a.UnLoad();
        EXPECT_EQ(GetTextureUseCount(key.c_str()), 1);
    }
    EXPECT_EQ(GetTextureUseCount(key.c_str()), 0);
    PurgeTextures();
    EXPECT_EQ(GetTextureUseCount(key.c_str()), -1);
}

TEST(Channels, BlendOutOfNothingNamedEasesTheCurrentAndAClipEasedOutPlaysAgain)
{
    Cx3DObject cat;
    ASSERT_EQ(cat.LoadModel((kCat + "cat.glb").c_str()), 0);
    ASSERT_TRUE(cat.HasModel());
    // Bone names are matched without case.
    EXPECT_EQ(cat.GetBoneIndex("head"), cat.GetBoneIndex("Head"));
    EXPECT_GE(cat.GetBoneIndex("head"), 0);
    ASSERT_EQ(cat.LoadAnim("Idle", (kCat + "anim/idle.glb").c_str(), ""), 0);
    ASSERT_EQ(cat.LoadAnim("walk", (kCat + "anim/walk.glb").c_str(), ""), 0);
    CxModelRig* rig = cat.GetRig();
    // The clip was loaded as "Idle". The lookup ignores case.
    int idle = rig->FindChannel("idle");
    ASSERT_GE(idle, 0);
    cat.PlayOnce("nothing", 1.0f);   // unknown: nothing changes
    EXPECT_FALSE(rig->IsActive(idle));

    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Posing at 10 s sets the rig's time. A blend in over 0.5 s is then complete by 11 s.
    rig->Pose(world, 10.0f);
    cat.BlendIn("idle", 0.5f, 0, 0);
    EXPECT_STREQ(cat.GetCurrentAnim(), "idle");
    rig->Pose(world, 11.0f);
    EXPECT_NEAR(rig->GetEffectiveWeight(idle), 1.0f, 1e-3f);
    // The empty name means the current clip. It eases out over 0.5 s, so its weight is 0 by 12 s.
    cat.BlendOut("", 0.5f, -1);
    rig->Pose(world, 12.0f);
    EXPECT_NEAR(rig->GetEffectiveWeight(idle), 0.0f, 1e-3f) << "the current clip eased out";
    // A clip that has been eased out can be played again, and comes back at full weight.
    cat.PlayOnce("IDLE", 1.0f);
    rig->Pose(world, 12.1f);
    EXPECT_NEAR(rig->GetEffectiveWeight(idle), 1.0f, 1e-3f) << "played again at full weight";
    float p[3];
    EXPECT_TRUE(cat.GetBonePosition(cat.GetBoneIndex("head"), p));
    EXPECT_GT(cat.GetAnimDuration("walk"), 0.1f);
}

TEST(Attachments, ChildFollowsItsBoneInXAndZButKeepsItsFixedY)
{
    Cx3DObject cat, hat;
    ASSERT_EQ(cat.LoadModel((kCat + "cat.glb").c_str()), 0);
    ASSERT_TRUE(cat.HasModel());
    ASSERT_EQ(hat.LoadModel((kCat + "cat.glb").c_str()), 0);
    cat.SetPosition(2, 0, 1);
    hat.Link(&cat);
    hat.SetAttachmentBoneIndex(3);
    hat.SetAttachOrientation(0);
    // Flag value 2 sets bit 1, which keeps the hat's y at its fixed position, 7.
    hat.SetFlags(2);   // bit 1: Y stays fixed
    hat.SetFixedPos(0, 7, 0);
    hat.SetOffset(0.5f, 0, 0);
    GpuMatrix world;
    cat.GetWorldMatrix(&world);
    // Posing with the cat's world matrix puts bone positions in world space. Rendering with no
    // device then places the attached hat.
    cat.GetRig()->Pose(&world.m[0][0], 0);
    cat.Render(RenderContext{nullptr, RENDERPASS_OPAQUE, 0});
    float bone[3];
    ASSERT_TRUE(cat.GetBonePosition(3, bone));
    float x, y, z;
    hat.GetPosition(&x, &y, &z);
    EXPECT_NEAR(x, bone[0] + 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(y, 7);
    EXPECT_NEAR(z, bone[2], 1e-4f);
    // The cat stands at x = 2, so its bone must lie past x = 1.
    EXPECT_GT(bone[0], 1.0f) << "the bone is where the cat stands";
}

// Every pet made from a missing or damaged model used to report it again,
// with each of its clips, until the error limit closed the game.
TEST(ModelFiles, AFileThatCannotBeLoadedIsSaidOnceAndGivesItsCode)
{
    ErrorCapture errors;
    InTempDir folder;
    WriteFileBytes("broken.glb", "glTF but not really");
    // Three pets load the same missing and broken files, yet only two reports may come out, one
    // for each file.
    for (int pet = 0; pet < 3; ++pet) {
        Cx3DObject cat;
        EXPECT_EQ(cat.LoadModel("gone-for-the-edges-test.glb"), ERR_FILE_NOT_FOUND);
        // With no model loaded, the clip cannot load either.
        EXPECT_NE(cat.LoadAnim("idle", (kCat + "anim/idle.glb").c_str(), ""), 0);
        EXPECT_EQ(cat.LoadModel("broken.glb"), ERR_INVALID_FILE_TYPE);
        EXPECT_FALSE(cat.HasModel());
    }
    ASSERT_EQ(errors.Reports().size(), 2u);
    EXPECT_NE(errors.Reports()[0].message.find("gone-for-the-edges-test.glb"), std::string::npos);
    EXPECT_NE(errors.Reports()[1].message.find("broken.glb"), std::string::npos);
    Cx3DObject cat;
    // The failures do not stop a good file from loading afterwards.
    EXPECT_EQ(cat.LoadModel((kCat + "cat.glb").c_str()), 0);
}

TEST(Picking, ARayThroughTheHeadFindsABoneAndOneBesideItNone)
{
    Cx3DObject cat;
    ASSERT_EQ(cat.LoadModel((kCat + "cat.glb").c_str()), 0);
    ASSERT_TRUE(cat.HasModel());
    GpuMatrix world;
    cat.GetWorldMatrix(&world);
    cat.GetRig()->Pose(&world.m[0][0], 0);
    float head[3];
    ASSERT_TRUE(cat.GetBonePosition(cat.GetBoneIndex("head"), head));
    // The ray starts 5 units in front of the head and points along +z, so it should hit at a
    // distance around 5.
    const float origin[3] = {head[0], head[1], head[2] - 5}, along[3] = {0, 0, 1};
    char bone[64];
    float distance = 0;
    for (bool precise : {false, true}) {
        // Both the rough and the precise test must hit and name a bone.
        EXPECT_TRUE(cat.GetRig()->Pick(origin, along, "", precise, bone, sizeof bone, &distance)) << precise;
        EXPECT_NE(bone[0], 0);
        EXPECT_GT(distance, 3.0f);
        EXPECT_LT(distance, 5.5f);
    }
    const float beside[3] = {head[0] + 10, head[1], head[2] - 5};
    EXPECT_FALSE(cat.GetRig()->Pick(beside, along, "", true, bone, sizeof bone, &distance));
    // A miss leaves the bone name empty.
    EXPECT_EQ(bone[0], 0);
}

TEST(ObjectEvents, CommandsReachALiveObjectAndNothingAfterItDies)
{
    auto* cat = new Cx3DObject;
    ASSERT_EQ(cat->LoadModel((kCat + "cat.glb").c_str()), 0);
    ASSERT_EQ(cat->LoadAnim("idle", (kCat + "anim/idle.glb").c_str(), ""), 0);
    ASSERT_EQ(cat->RegisterEventName("Whiskers"), 0);
    // Lookup by event name ignores case.
    EXPECT_EQ(FindEventCreator("whiskers"), cat);
    CxLinkedList<CxString> args;
    args.AddTail(CxString("idle"));
    // An event addressed to another name is not this object's, and an unknown command is refused
    // too. Both give nullptr.
    EXPECT_EQ(cat->CreateEvent("Other", "PlayOnce", args), nullptr);
    EXPECT_EQ(cat->CreateEvent("this", "TODO: add new events here", args), nullptr);
    std::unique_ptr<CxEvent> play(cat->CreateEvent("WHISKERS", "PlayOnce", args));
    // "this" addresses the object just as its registered name does.
    std::unique_ptr<CxEvent> late(cat->CreateEvent("this", "PlayOnce", args));
    ASSERT_NE(play, nullptr);
    int idle = cat->GetRig()->FindChannel("idle");
    EXPECT_FALSE(cat->GetRig()->IsActive(idle));
    play->Start();
    EXPECT_TRUE(cat->GetRig()->IsActive(idle));
    cat->UnLoad();
    EXPECT_EQ(FindEventCreator("Whiskers"), nullptr) << "unloading unregisters";
    delete cat;
    // Started after its object is deleted, the event must reach nothing.
    late->Start();   // the object is gone: nothing to reach, nothing freed touched
}

// An object's event channel lives from the first time it is asked for
// until the object unloads; its pauses nest like every other pause.
TEST(ObjectEvents, TheChannelLastsUntilUnLoadAndPausesNest)
{
    Cx3DObject object;
    uint32_t channel = object.GetChannel();
    ASSERT_NE(channel, 0u);
    // The channel is made on the first call and the same one is returned after.
    EXPECT_EQ(object.GetChannel(), channel);
    EXPECT_TRUE(CxEvent::ChannelExists(channel));
    object.UnLoad();
    EXPECT_FALSE(CxEvent::ChannelExists(channel));

    // Only the first pause reports a change from running to paused, and only the resume that lifts
    // the last pause reports one back.
    EXPECT_TRUE(object.CountPause());
    EXPECT_FALSE(object.CountPause());
    EXPECT_FALSE(object.CountResume());
    EXPECT_TRUE(object.IsPaused());
    EXPECT_TRUE(object.CountResume());
    EXPECT_FALSE(object.CountResume()) << "an unmatched resume changes nothing";
    EXPECT_FALSE(object.IsPaused());
}

TEST(Placement, ScalingARotatedObjectKeepsItsTurnAndItsPlace)
{
    Cx3DObject box;
    box.SetPosition(1, 2, 3);
    box.Rotate(1, 0.5f);
    GpuMatrix before = box.GetOrientation();
    box.SetScale(2);
    const GpuMatrix& after = box.GetOrientation();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(after.m[r][c], before.m[r][c] * 2, 1e-5f);
    // Row 3 holds the translation, which keeps the place (1, 2, 3).
    EXPECT_FLOAT_EQ(after.m[3][0], 1);
    EXPECT_FLOAT_EQ(after.m[3][2], 3);
    box.SetScale(NAN);
    box.Rotate(0, INFINITY);
    EXPECT_FLOAT_EQ(box.GetOrientation().m[0][0], after.m[0][0]);
}

TEST(Placement, RotatingAboutYMatchesTheAxisTurnAndAZeroAxisTurnsNothing)
{
    Cx3DObject a, b;
    // Axis index 1 is Y. The axis (0, 2, 0) is not unit length, yet it gives the same turn, so
    // RotateAbout normalises its axis.
    a.Rotate(1, 0.7f);
    b.RotateAbout(0.7f, 0, 2, 0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.GetOrientation().m[r][c], b.GetOrientation().m[r][c], 1e-5f);
    Cx3DObject still;
    still.RotateAbout(1.0f, 0, 0, 0);
    // A zero axis has no direction, so the orientation stays identity.
    EXPECT_FLOAT_EQ(still.GetOrientation().m[0][0], 1);
}
