/*
 * Connects the model runtime to the engine and builds animated, drawable rigs from model files.
 * Installing the host sends the runtime's allocations, file reads and errors through the engine's
 * allocator, file layer and error reports. A use-counted cache reads each model file once,
 * converts it to the engine's basis, and keeps it until a purge finds it unused. A CxModelRig
 * takes the first model of a file, adds animation channels from other files, and poses its
 * skeleton into a world pose on each Pose or Draw. Draw then skins or places each mesh into lazily
 * made GPU buffers, and Pick tests rays against the posed bone boxes or triangles.
 */
#include "game/world/CxModelManager.h"

#include "core/CxError.h"
#include "files/QorFile.h"
#include "foundation/CxMemory.h"
#include "foundation/Qorstr.h"
#include "game/world/CxTextureCache.h"
#include "graphics/CxD3DDevice.h"
#include "graphics/CxTextureSurface.h"
#include "platform/model/ModelRuntime.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
// The runtime wants 16-byte blocks; the engine's allocator promises 8, so
// each block carries its own offset back to what the allocator gave.
void* HostAllocate(void*, size_t size, const char* file, int line)
{
    // Sixteen spare bytes always leave room for the shift to the next 16-byte boundary plus the
    // one byte that records it.
    auto* raw = static_cast<uint8_t*>(QorAlloc(size + 16, file, line, false));
    if (!raw) return nullptr;
    // The shift is always 1 to 16, never 0, so a byte before the block is free to hold it. A raw
    // address ending in 0x8 shifts by 8; one already on a boundary shifts by a full 16.
    uint8_t* block = raw + (16 - (reinterpret_cast<uintptr_t>(raw) & 15));
    block[-1] = uint8_t(block - raw);
    return block;
}

void HostRelease(void*, void* block, const char*, int)
{
    if (!block) return;
    auto* bytes = static_cast<uint8_t*>(block);
    // Steps back by the stored shift to the address the allocator returned.
    QorFree(bytes - bytes[-1]);
}

struct EngineReader {
    // Because base is the first member, the MdlFileReader pointer the runtime passes back can be
    // cast to the EngineReader around it.
    MdlFileReader base;   // first, so the runtime's pointer is ours
    QorFileHandle* handle;
};

long ReadAtMost(MdlFileReader* reader, uint64_t offset, size_t count, void* buffer)
{
    auto* own = reinterpret_cast<EngineReader*>(reader);
    // The engine seeks with a signed 32-bit position, so larger offsets or counts are refused with
    // -1 and are not truncated.
    if (offset > 0x7FFFFFFF || count > 0x7FFFFFFF) return -1;
    if (QorFileSeek(own->handle, int32_t(offset), 0) != 0) return -1;
    uint32_t read = 0;
    // A failed read still counts as a short read if some bytes arrived. Only a failure with
    // nothing read is reported as -1.
    if (QorFileRead(own->handle, buffer, uint32_t(count), &read) != 0 && read == 0) return -1;
    return long(read);
}

void CloseReader(MdlFileReader* reader)
{
    auto* own = reinterpret_cast<EngineReader*>(reader);
    QorFileClose(own->handle);
    // The reader came from HostAllocate, so it goes back through HostRelease and not straight to
    // QorFree.
    HostRelease(nullptr, own, nullptr, 0);
}

MdlFileReader* OpenReader(void*, const char* file, int line, const char* name)
{
    QorFileHandle* handle = QorFileOpen(name, 0);
    if (!handle) {
        ReportError(ERR_OPEN_FILE, "Cannot open the model file \"%s\"", name);
        return nullptr;
    }
    auto* reader = static_cast<EngineReader*>(HostAllocate(nullptr, sizeof(EngineReader), file, line));
    if (!reader) {
        // Without this the opened handle would be left open when the reader cannot be allocated.
        QorFileClose(handle);
        return nullptr;
    }
    reader->handle = handle;
    MdlInitializeFileReader(file, line, CloseReader, ReadAtMost, &reader->base);
    return &reader->base;
}

void HostError(void*, int code, const char* message) { ReportError(code, "%s", message); }

bool gInstalled = false;
}  // namespace

void CxModelManagerInstall()
{
    if (gInstalled) return;
    // Static, so the table MdlSetHost receives stays valid after this call returns. Calls after
    // the first do nothing.
    static const MdlHost host = {nullptr, HostAllocate, HostRelease, OpenReader, HostError};
    MdlSetHost(&host);
    gInstalled = true;
}

// ---------------------------------------------------------------- file cache
struct CxModelFileEntry {
    // The path as it was first asked for. Later lookups compare against it with TextEquals.
    std::string name;
    MdlFile* file = nullptr;
    // Counts acquisitions that have not yet been released. An entry at 0 stays cached until
    // CxModelManagerPurgeFiles.
    int uses = 0;
};

namespace {
std::vector<CxModelFileEntry*>& Files()
{
    static std::vector<CxModelFileEntry*> files;
    return files;
}

// A missing or damaged file is reported the first time only: every pet made
// from it would report it again, and a few reports end the game.  It is still
// tried each time, so a file mended while the game runs is taken.
bool FirstFailureOf(const char* path)
{
    // Holds every path that has ever failed, for as long as the program runs. A path that later
    // loads stays in the list, so a second failure of it is not reported.
    static std::vector<std::string> failed;
    for (const std::string& name : failed)
        if (TextEquals(name.c_str(), path, true)) return false;
    failed.emplace_back(path);
    return true;
}

// Read once per name, converted to the engine's basis (mirrored Z, fronts
// kept clockwise).
CxModelFileEntry* AcquireFile(const char* path)
{
    // Every load path runs through here, so the runtime always has its host before the first file
    // is read.
    CxModelManagerInstall();
    for (CxModelFileEntry* entry : Files())
        if (TextEquals(entry->name.c_str(), path, true)) {
            // A cached hit reuses the loaded and converted file. It counts one more use and reads
            // nothing from disk.
            ++entry->uses;
            return entry;
        }
    char* bytes = nullptr;
    uint32_t size = 0;
    int code = QorFileReadAll(path, &bytes, &size);
    if (code != 0) {
        if (FirstFailureOf(path)) ReportError(code, "Cannot read the model file \"%s\"", path);
        return nullptr;
    }
    MdlFile* file = nullptr;
    MdlResult result;
    code = MdlLoadFileFromMemory(bytes, size, &file, &result);
    // The raw bytes are freed whether or not loading succeeded.
    QorFree(bytes);
    if (code != MDL_OK) {
        if (FirstFailureOf(path)) ReportError(code, "The model file \"%s\" is unusable: %s", path, result.message);
        return nullptr;
    }
    // The target basis has right along -X, up along +Y and back along +Z, at unit scale about the
    // origin.
    const float origin[3] = {0, 0, 0}, right[3] = {-1, 0, 0}, up[3] = {0, 1, 0}, back[3] = {0, 0, 1};
    MdlBasisConversion conversion;
    if (!MdlComputeBasisConversion(MdlGetFileInfo(file), 1.0f, origin, right, up, back, &conversion) ||
        !MdlTransformFile(file, &conversion, 1e-4f, 1e-4f, MDL_RENORMALIZE_NORMALS | MDL_REORDER_TRIANGLE_INDICES)) {
        MdlFreeFile(file);
        if (FirstFailureOf(path))
            ReportError(ERR_INVALID_FILE_TYPE, "The model file \"%s\" has an unusable coordinate system", path);
        return nullptr;
    }
    // Failures are not cached, so a path that failed is read again on its next request.
    auto* entry = new CxModelFileEntry{path, file, 1};
    Files().push_back(entry);
    return entry;
}

void ReleaseFile(CxModelFileEntry* entry)
{
    // Clamped at zero, so releasing a null entry or releasing one too many times leaves the count
    // unchanged. The file itself is freed only by a purge.
    if (entry && entry->uses > 0) --entry->uses;
}
}  // namespace

void CxModelManagerPurgeFiles()
{
    auto& files = Files();
    // i advances only when nothing was erased, because erasing shifts the next entry into slot i.
    for (size_t i = 0; i < files.size();) {
        if (files[i]->uses == 0) {
            MdlFreeFile(files[i]->file);
            delete files[i];
            files.erase(files.begin() + long(i));
        } else {
            ++i;
        }
    }
}

int CxModelManagerCachedFiles() { return int(Files().size()); }

// ---------------------------------------------------------------- rig
namespace {
struct RigMesh {
    const MdlMesh* mesh = nullptr;
    // Null when the runtime cannot bind the mesh. Draw and Pick skip such meshes.
    MdlMeshBinding* binding = nullptr;
    MdlMeshDeformer* deformer = nullptr;   // null for rigid meshes
    // Both buffers stay null until the first Draw that needs them, and again after ReleaseDevice.
    GpuVertexBuffer* vertices = nullptr;
    GpuIndexBuffer* indices = nullptr;
};

struct RigChannel {
    std::string name;
    CxModelFileEntry* file = nullptr;
    // Set only for channels limited to one bone's chain. Null means the clip drives the whole
    // model.
    MdlTrackMask* mask = nullptr;
    MdlControl* control = nullptr;
};

// Position, normal and one texture pair make a 32-byte vertex (12 + 12 + 8), the stride used in
// MakeBuffers and Draw.
constexpr uint32_t kFvfPNT = GPUFVF_XYZ | GPUFVF_NORMAL | GPUFVF_TEX1;   // 274

// Copies the sixteen floats in their existing order, with no transpose.
void ToGpu(const MdlMatrix4& in, GpuMatrix* out) { std::memcpy(out->m, in.m, sizeof in.m); }

// The runtime's local pose as the hooks see it: bone orientations only,
// and nothing outside the skeleton.  A non-finite orientation is refused, so
// a hook can never poison the world pose.
class RigLocalPose : public CxRigLocalPose {
public:
    explicit RigLocalPose(MdlLocalPose* pose) : pose_(pose) {}
    int GetBoneCount() const override { return MdlGetLocalPoseBoneCount(pose_); }
    bool GetOrientation(int bone, float q[4]) const override
    {
        // A bone the pose does not hold yields null, which is reported here as false.
        MdlTransform* t = MdlGetLocalPoseTransform(pose_, bone);
        if (!t) return false;
        std::memcpy(q, t->orientation, sizeof t->orientation);
        return true;
    }
    void SetOrientation(int bone, const float q[4]) override
    {
        MdlTransform* t = MdlGetLocalPoseTransform(pose_, bone);
        if (!t) return;
        for (int i = 0; i < 4; ++i)
            if (!std::isfinite(q[i])) return;
        std::memcpy(t->orientation, q, sizeof t->orientation);
    }

private:
    MdlLocalPose* pose_;
};
}  // namespace

struct CxModelRig::Impl {
    // The cache entry this rig holds one use of. The destructor releases it.
    CxModelFileEntry* file = nullptr;
    const MdlModel* model = nullptr;
    MdlModelInstance* instance = nullptr;
    MdlBlendDagNode* blend = nullptr;
    MdlLocalPose* local = nullptr;
    MdlWorldPose* world = nullptr;
    std::vector<RigMesh> meshes;
    std::vector<RigChannel> channels;
    // True only after the last Pose built a world pose. Bone queries, Draw and Pick refuse to work
    // until then.
    bool posed = false;
    CxPoseHook hook = nullptr;
    // Cleared whenever the hook is cleared, so a stale user pointer is never passed on.
    void* hookUser = nullptr;
    std::string path;
    // The file's embedded images as cached textures, made at the first draw
    // that wants them; keyed by path and index, so objects of one model share them.
    std::unique_ptr<CxTextureHandle[]> images;
    // Filled by the first Image call and left at 0 before it.
    int imageCount = 0;
    bool imagesMade = false;

    const MdlSkeleton* Skeleton() const { return model->skeleton; }
    // Returns null for any index outside the channel list. Every channel method relies on this to
    // ignore bad indices.
    RigChannel* Channel(int i) { return i >= 0 && i < int(channels.size()) ? &channels[size_t(i)] : nullptr; }
    const RigChannel* Channel(int i) const
    {
        return i >= 0 && i < int(channels.size()) ? &channels[size_t(i)] : nullptr;
    }
    int MakeBuffers(CxD3DDevice* device, RigMesh& m);
    GpuTexture* Image(int index);
};

GpuTexture* CxModelRig::Impl::Image(int index)
{
    // The flag is set before any texture is made, so a file whose images fail is never tried again
    // by this rig.
    if (!imagesMade) {
        imagesMade = true;
        const MdlFileInfo* info = MdlGetFileInfo(file->file);
        imageCount = info ? info->imageCount : 0;
        images.reset(imageCount > 0 ? new CxTextureHandle[size_t(imageCount)] : nullptr);
        for (int i = 0; i < imageCount; ++i) {
            const MdlImage* image = MdlGetFileImage(file->file, i);
            // For a path "pets/cat.mdl" image 2 is keyed "pets/cat.mdl#image2". Rigs loaded from
            // the same path therefore ask the texture cache for the same keys.
            std::string key = path + "#image" + std::to_string(i);
            // A missing image leaves its handle default-constructed.
            if (image) GetTextureFromPixels(key.c_str(), image->width, image->height, image->pixels, &images[size_t(i)]);
        }
    }
    // An index of -1, or one past the file's images, returns no texture, so a group with no image
    // draws untextured when the rig sets its own textures.
    return index >= 0 && index < imageCount ? images[size_t(index)].GetTexture() : nullptr;
}

CxModelRig* CxModelRig::Load(const char* path)
{
    CxModelFileEntry* file = AcquireFile(path);
    if (!file) return nullptr;
    const MdlFileInfo* info = MdlGetFileInfo(file->file);
    // The file stays cached even without a model, and the one use taken above is returned.
    if (!info || info->modelCount < 1) {
        ReleaseFile(file);
        if (FirstFailureOf(path)) ReportError(ERR_INVALID_FILE_TYPE, "The file \"%s\" holds no model", path);
        return nullptr;
    }
    auto* impl = new Impl;
    impl->file = file;
    impl->path = path;
    // Only the first model of the file is used, whatever the count.
    impl->model = info->models[0];
    impl->instance = MdlInstantiateModel(impl->model);
    int bones = impl->Skeleton()->boneCount;
    impl->local = MdlNewLocalPose(bones);
    impl->world = MdlNewWorldPose(bones);
    impl->blend = impl->instance ? MdlCreateBlendDagNodeAnimationBlend(impl->instance) : nullptr;
    // The rig is made before the checks so that, on failure, its destructor frees whatever was
    // created and releases the file use.
    auto* rig = new CxModelRig(impl);
    if (!impl->instance || !impl->local || !impl->world || !impl->blend) {
        delete rig;
        ReportError(ERR_OUT_OF_MEMORY, "No memory for the model \"%s\"", path);
        return nullptr;
    }
    for (int i = 0; i < impl->model->meshCount; ++i) {
        RigMesh m;
        m.mesh = impl->model->meshes[i];
        m.binding = MdlNewMeshBinding(m.mesh, impl->Skeleton(), impl->Skeleton());
        // Only skinned meshes get a deformer. Rigid meshes are moved as a whole by their first
        // bound bone in Draw and Pick.
        if (!MdlMeshIsRigid(m.mesh))
            m.deformer = MdlNewMeshDeformer(MdlGetMeshVertexType(m.mesh), MDL_LAYOUT_PNT, MDL_DEFORM_POSITION_NORMAL);
        impl->meshes.push_back(m);
    }
    return rig;
}

CxModelRig::~CxModelRig()
{
    // GPU buffers go first. Controls and masks are then freed before the blend tree and the
    // instance they were made for.
    ReleaseDevice();
    for (RigChannel& c : impl_->channels) {
        if (c.control) MdlFreeControl(c.control);
        if (c.mask) MdlFreeTrackMask(c.mask);
        ReleaseFile(c.file);
    }
    for (RigMesh& m : impl_->meshes) {
        if (m.deformer) MdlFreeMeshDeformer(m.deformer);
        if (m.binding) MdlFreeMeshBinding(m.binding);
    }
    if (impl_->blend) MdlFreeBlendDagEntireTree(impl_->blend);
    if (impl_->instance) MdlFreeModelInstance(impl_->instance);
    if (impl_->local) MdlFreeLocalPose(impl_->local);
    if (impl_->world) MdlFreeWorldPose(impl_->world);
    ReleaseFile(impl_->file);
    delete impl_;
}

int CxModelRig::AddChannel(const char* name, const char* path, const char* bone)
{
    CxModelFileEntry* file = AcquireFile(path);
    if (!file) return -1;
    const MdlFileInfo* info = MdlGetFileInfo(file->file);
    if (!info || info->animationCount < 1) {
        ReleaseFile(file);
        if (FirstFailureOf(path)) ReportError(ERR_INVALID_FILE_TYPE, "The file \"%s\" holds no animation", path);
        return -1;
    }
    RigChannel c;
    c.name = name ? name : "";
    c.file = file;
    int boneIndex = -1;
    // A bone name not found in the skeleton gives -1, and the clip then plays on the whole model,
    // not on nothing.
    if (bone && *bone) boneIndex = FindBone(bone);
    if (boneIndex >= 0) {
        // The mask starts every bone at weight 0, then gives weight 1 to the named bone and the
        // chain below it.
        c.mask = MdlNewTrackMask(0.0f, impl_->Skeleton()->boneCount);
        MdlSetSkeletonTrackMaskChainDownwards(c.mask, impl_->Skeleton(), boneIndex, 1.0f);
        // Only the file's first animation is used.
        MdlControlledAnimationBuilder* builder = MdlBeginControlledAnimation(0.0f, info->animations[0]);
        MdlSetTrackGroupTarget(builder, 0, impl_->instance);
        MdlSetTrackGroupModelMask(builder, 0, c.mask);
        c.control = MdlEndControlledAnimation(builder);
    } else {
        c.control = MdlPlayControlledAnimation(0.0f, info->animations[0], impl_->instance);
    }
    if (!c.control) {
        if (c.mask) MdlFreeTrackMask(c.mask);
        // Each failure path gives back the file use it took, so the cache count stays balanced.
        ReleaseFile(file);
        ReportError(ERR_OUT_OF_MEMORY, "Cannot play the animation \"%s\"", path);
        return -1;
    }
    // The rig owns its controls: a finished one stays, inactive, for the
    // next play.
    MdlSetControlFreeOnCompletion(c.control, false);
    MdlSetControlActive(c.control, false);
    MdlSetControlEaseIn(c.control, true);
    MdlSetControlEaseOut(c.control, true);
    // New channels start inactive with a loop count of 0, and stay so until Play or BlendIn sets
    // them running.
    MdlSetControlLoopCount(c.control, 0);
    impl_->channels.push_back(c);
    // The returned index stays valid for the rig's lifetime, because channels are never removed.
    return int(impl_->channels.size()) - 1;
}

int CxModelRig::FindChannel(const char* name) const
{
    for (size_t i = 0; i < impl_->channels.size(); ++i)
        if (TextEquals(impl_->channels[i].name.c_str(), name ? name : "", true)) return int(i);
    return -1;
}

// Counts every added channel, active or not.
int CxModelRig::GetChannelCount() const { return int(impl_->channels.size()); }
bool CxModelRig::ChannelHasMask(int channel) const
{
    const RigChannel* c = impl_->Channel(channel);
    return c && c->mask;
}

// Restarting a control clears any ease that left it at weight 0, so a clip
// eased out before plays at full weight again.
void CxModelRig::Play(int channel, int loops, float weight)
{
    RigChannel* c = impl_->Channel(channel);
    if (!c) return;
    // Rewinding to 0 is what lets a finished control play again, because finished controls are
    // kept rather than freed.
    MdlSetControlRawLocalClock(c->control, 0.0f);
    MdlEaseControlIn(c->control, 0.0f, false);
    MdlSetControlWeight(c->control, weight);
    MdlSetControlActive(c->control, true);
    MdlSetControlLoopCount(c->control, loops);
}

void CxModelRig::BlendIn(int channel, float duration, int loops, bool fromCurrent)
{
    RigChannel* c = impl_->Channel(channel);
    if (!c) return;
    if (!fromCurrent) MdlSetControlRawLocalClock(c->control, 0.0f);
    // A control left at weight 0 would ease in to nothing, so it is raised to full weight first.
    // Any nonzero weight is kept.
    if (MdlGetControlWeight(c->control) <= 0.0f) MdlSetControlWeight(c->control, 1.0f);
    MdlSetControlActive(c->control, true);
    // A loops value of -1 keeps the control's current loop count.
    if (loops != -1) MdlSetControlLoopCount(c->control, loops);
    // A zero or negative duration becomes 0, an immediate blend.
    MdlEaseControlIn(c->control, duration > 0 ? duration : 0.0f, fromCurrent);
}

void CxModelRig::BlendOut(int channel, float duration, int loops)
{
    RigChannel* c = impl_->Channel(channel);
    if (!c) return;
    if (loops != -1) MdlSetControlLoopCount(c->control, loops);
    // The control stays in the rig after it eases out, ready for the next Play or BlendIn.
    MdlEaseControlOut(c->control, duration > 0 ? duration : 0.0f);
}

void CxModelRig::Stop(int channel)
{
    if (RigChannel* c = impl_->Channel(channel)) MdlSetControlActive(c->control, false);
}

void CxModelRig::StopAll()
{
    for (size_t i = 0; i < impl_->channels.size(); ++i) Stop(int(i));
}

void CxModelRig::SetLoopCount(int channel, int loops)
{
    if (RigChannel* c = impl_->Channel(channel)) MdlSetControlLoopCount(c->control, loops);
}

void CxModelRig::SetWeight(int channel, float weight)
{
    // Non-finite input is stored as 0, which silences the channel rather than passing NaN into the
    // blend.
    if (RigChannel* c = impl_->Channel(channel)) MdlSetControlWeight(c->control, std::isfinite(weight) ? weight : 0.0f);
}

void CxModelRig::SetSpeed(int channel, float speed)
{
    // Non-finite input falls back to normal speed, 1.
    if (RigChannel* c = impl_->Channel(channel)) MdlSetControlSpeed(c->control, std::isfinite(speed) ? speed : 1.0f);
}

float CxModelRig::GetDuration(int channel) const
{
    const RigChannel* c = impl_->Channel(channel);
    // Bad channel indices read as 0 here and in GetEffectiveWeight. IsActive reads them as false.
    return c ? MdlGetControlLocalDuration(c->control) : 0.0f;
}

float CxModelRig::GetEffectiveWeight(int channel) const
{
    const RigChannel* c = impl_->Channel(channel);
    return c ? MdlGetControlEffectiveWeight(c->control) : 0.0f;
}

bool CxModelRig::IsActive(int channel) const
{
    const RigChannel* c = impl_->Channel(channel);
    return c && MdlGetControlActive(c->control);
}

int CxModelRig::GetBoneCount() const { return impl_->Skeleton()->boneCount; }

int CxModelRig::FindBone(const char* name) const
{
    if (!name) return -1;
    for (int i = 0; i < impl_->Skeleton()->boneCount; ++i)
        if (TextEquals(impl_->Skeleton()->bones[i].name, name, true)) return i;
    return -1;
}

bool CxModelRig::GetBoneMatrix(int bone, float matrix[16]) const
{
    // Any bone matrix would be stale or unset before the first successful Pose.
    if (bone < 0 || bone >= GetBoneCount() || !impl_->posed) return false;
    const MdlMatrix4* m = MdlGetWorldPose4x4(impl_->world, bone);
    if (!m) return false;
    std::memcpy(matrix, m->m, sizeof m->m);
    return true;
}

void CxModelRig::GetInitialPlacement(float matrix[16]) const
{
    MdlMatrix4 m;
    // Reads the model's own placement from the file, independent of any pose.
    MdlBuildCompositeTransform4x4(&impl_->model->initialPlacement, &m);
    std::memcpy(matrix, m.m, sizeof m.m);
}

void CxModelRig::Pose(const float world[16], float gameTime)
{
    // gameTime sets the blend tree's clock for the sample. Every channel is sampled at this same
    // time.
    MdlSetBlendDagTreeClock(impl_->blend, gameTime);
    MdlSampleBlendDagTree(impl_->blend, impl_->local);
    if (impl_->hook) {
        RigLocalPose pose(impl_->local);
        // The hook sees the sampled local pose before it becomes world matrices, so orientations
        // it sets show in this frame's world pose.
        impl_->hook(impl_->hookUser, *this, pose);
    }
    MdlMatrix4 offset;
    std::memcpy(offset.m, world, sizeof offset.m);
    // The caller's world matrix is the root offset for the whole skeleton. If building fails,
    // posed turns false and drawing and picking stop.
    impl_->posed = MdlBuildWorldPose(impl_->Skeleton(), 0, impl_->Skeleton()->boneCount, impl_->local, &offset,
                                     impl_->world);
}

void CxModelRig::SetPoseHook(CxPoseHook hook, void* user)
{
    impl_->hook = hook;
    impl_->hookUser = hook ? user : nullptr;
}

int CxModelRig::Impl::MakeBuffers(CxD3DDevice* device, RigMesh& m)
{
    int vertexCount = MdlGetMeshVertexCount(m.mesh);
    int triangles = MdlGetMeshTriangleCount(m.mesh);
    // An empty mesh makes no buffers and is not an error, but its vertices stay null, so every
    // Draw tries again.
    if (vertexCount <= 0 || triangles <= 0) return 0;
    // 16-bit indices reach only 65535, so larger meshes are refused through ReportError's return
    // value.
    if (vertexCount > 65535) return ReportError(ERR_INVALID_FILE_TYPE, "A mesh has more vertices than 16-bit indices reach");
    // Only deformed meshes get a dynamic buffer, because their vertices are rewritten every Draw.
    uint32_t usage = GPUUSAGE_WRITEONLY | (m.deformer ? GPUUSAGE_DYNAMIC : 0u);
    // Vertices take 32 bytes each. Indices take 6 bytes per triangle, three 16-bit values, so 100
    // triangles need 600 bytes.
    if (device->CreateVertexBuffer(uint32_t(vertexCount) * 32, usage, kFvfPNT, GPUPOOL_DEFAULT, &m.vertices) != GPU_OK ||
        device->CreateIndexBuffer(uint32_t(triangles) * 6, GPUUSAGE_WRITEONLY, GPUFMT_INDEX16, GPUPOOL_DEFAULT,
                                  &m.indices) != GPU_OK)
        return ReportError(ERR_DIRECTX, "Cannot make the buffers of a mesh");
    void* bytes = nullptr;
    if (m.indices->Lock(0, 0, &bytes, 0) == GPU_OK) {
        // The 2 asks the runtime for 2-byte indices, matching GPUFMT_INDEX16.
        MdlCopyMeshIndices(m.mesh, 2, bytes);
        m.indices->Unlock();
    }
    // Rigid meshes are filled once here. Deformed ones are filled in Draw, so filling them here
    // would be wasted.
    if (!m.deformer && m.vertices->Lock(0, 0, &bytes, 0) == GPU_OK) {
        MdlCopyMeshVertices(m.mesh, MDL_LAYOUT_PNT, bytes);
        m.vertices->Unlock();
    }
    return 0;
}

// Exact white on all four channels means the group tint would change nothing, and the material
// push is skipped.
static bool IsWhite(const float color[4]) { return color[0] == 1 && color[1] == 1 && color[2] == 1 && color[3] == 1; }

static GpuColorValue Modulated(const GpuColorValue& c, const float by[4])
{
    return {c.r * by[0], c.g * by[1], c.b * by[2], c.a * by[3]};
}

int CxModelRig::Draw(CxD3DDevice* device, const float world[16], float gameTime, bool ownTextures)
{
    // Posing runs even without a device, so bone matrices and Pick stay current.
    Pose(world, gameTime);
    // Always returns 0. Mesh errors are reported through ReportError and the mesh is skipped.
    if (!device || !impl_->posed) return 0;
    const MdlMatrix4* composite = MdlGetWorldPoseComposite4x4Array(impl_->world);
    int bones = GetBoneCount();
    for (RigMesh& m : impl_->meshes) {
        // When making the buffers fails, the mesh is skipped for this frame and tried again on the
        // next.
        if (!m.vertices && impl_->MakeBuffers(device, m) != 0) continue;
        if (!m.vertices || !m.binding) continue;
        const int* boneIndices = MdlGetMeshBindingToBoneIndices(m.binding);
        int boneIndexCount = MdlGetMeshBindingBoneCount(m.binding);
        int vertexCount = MdlGetMeshVertexCount(m.mesh);
        // Each mesh's world transform is pushed and later popped, so a rigid mesh's bone matrix
        // does not carry into the next mesh.
        device->PushTransform(GPUTS_WORLD);
        if (m.deformer) {
            void* bytes = nullptr;
            // Discard gives a fresh buffer for the whole rewrite, so last frame's contents need
            // not be kept.
            if (m.vertices->Lock(0, 0, &bytes, GPULOCK_DISCARD) == GPU_OK) {
                MdlDeformVertices(m.deformer, boneIndices, boneIndexCount, composite, bones, vertexCount,
                                  MdlGetMeshVertices(m.mesh), bytes);
                m.vertices->Unlock();
            }
        } else if (boneIndexCount > 0 && boneIndices[0] >= 0 && boneIndices[0] < bones) {
            GpuMatrix bone;
            ToGpu(composite[boneIndices[0]], &bone);
            device->MultiplyTransform(GPUTS_WORLD, bone);
        }
        device->SetIndices(m.indices);
        device->SetStreamSource(0, m.vertices, 0, 32);
        device->SetFVF(kFvfPNT);
        const MdlTriangleGroup* groups = MdlGetMeshTriangleGroups(m.mesh);
        for (int g = 0; g < MdlGetMeshTriangleGroupCount(m.mesh); ++g) {
            const MdlTriangleGroup& group = groups[g];
            if (ownTextures) device->SetTexture(0, impl_->Image(group.imageIndex));
            // The material is pushed only for tinted groups. tinted then decides whether a pop is
            // owed, so pushes and pops stay paired.
            bool tinted = !IsWhite(group.baseColor) && device->PushMaterial();
            if (tinted) {
                GpuMaterial material;
                device->GetMaterial(&material);
                material.diffuse = Modulated(material.diffuse, group.baseColor);
                material.ambient = Modulated(material.ambient, group.baseColor);
                device->SetMaterial(material);
            }
            // Start index is three times the group's first triangle, so a group starting at
            // triangle 10 begins at index 30.
            device->DrawIndexedPrimitive(GPUPT_TRIANGLELIST, 0, 0, uint32_t(vertexCount),
                                         uint32_t(group.firstTriangle) * 3, uint32_t(group.triangleCount));
            if (tinted) device->PopMaterial();
        }
        device->PopTransform(GPUTS_WORLD);
    }
    return 0;
}

bool CxModelRig::Pick(const float origin[3], const float direction[3], const char* filter, bool precise, char* bone,
                      int boneSize, float* distance) const
{
    // The bone name is emptied up front, so it is empty whenever nothing is hit.
    if (bone && boneSize > 0) bone[0] = 0;
    if (!impl_->posed) return false;
    const MdlMatrix4* composite = MdlGetWorldPoseComposite4x4Array(impl_->world);
    int bones = GetBoneCount();
    // Hits beyond 99999 are never reported. With no hit, *distance still receives 99999.
    float best = 99999.0f;
    bool found = false;
    std::vector<MdlVertexPNT> scratch;
    for (const RigMesh& m : impl_->meshes) {
        if (!m.binding) continue;
        const int* boneIndices = MdlGetMeshBindingToBoneIndices(m.binding);
        int boneIndexCount = MdlGetMeshBindingBoneCount(m.binding);
        int vertexCount = MdlGetMeshVertexCount(m.mesh);
        // Precise picking needs world-space vertices, built here as a deformed copy or a rigid
        // copy moved by the first bound bone. Box picking skips this.
        if (precise) {
            scratch.resize(size_t(vertexCount));
            if (m.deformer) {
                MdlDeformVertices(m.deformer, boneIndices, boneIndexCount, composite, bones, vertexCount,
                                  MdlGetMeshVertices(m.mesh), scratch.data());
            } else {
                MdlCopyMeshVertices(m.mesh, MDL_LAYOUT_PNT, scratch.data());
                if (boneIndexCount > 0 && boneIndices[0] >= 0 && boneIndices[0] < bones)
                    for (MdlVertexPNT& v : scratch) {
                        float p[3];
                        MdlTransformPoint(&composite[boneIndices[0]], v.position, p);
                        std::memcpy(v.position, p, sizeof p);
                    }
            }
        }
        // Bounded by both counts, so a binding list longer than the mesh's bone list is never
        // overrun.
        for (int b = 0; b < m.mesh->boneBindingCount && b < boneIndexCount; ++b) {
            const MdlBoneBinding& binding = m.mesh->boneBindings[b];
            int skeletonBone = boneIndices[b];
            if (skeletonBone < 0 || skeletonBone >= bones) continue;
            const char* name = impl_->Skeleton()->bones[skeletonBone].name;
            // An empty or null filter accepts every bone. Otherwise the bone's name must match the
            // wildcard filter.
            if (filter && *filter && !MatchWildcards(filter, name)) continue;
            float boxT = 0;
            const MdlMatrix4* boneWorld = MdlGetWorldPose4x4(impl_->world, skeletonBone);
            // Every bone's box is tested in the bone's world matrix first. A ray that misses the
            // box never reaches the triangle test.
            if (!boneWorld || !MdlRayIntersectsBoxAt(boneWorld, binding.boxMin, binding.boxMax, origin, direction,
                                       &boxT))
                continue;
            // Without precise picking, or for a bone with no triangles, the distance at which the
            // ray meets the box counts as the hit.
            if (!precise || binding.triangleCount == 0) {
                if (boxT < best) {
                    best = boxT;
                    CopyText(bone, name, size_t(boneSize));
                    found = true;
                }
                continue;
            }
            const uint32_t* indices = m.mesh->indices;
            for (int t = 0; t < binding.triangleCount; ++t) {
                int tri = binding.triangleIndices[t];
                if (tri < 0 || tri >= m.mesh->triangleCount) continue;
                MdlTriangleHit hit{};
                if (MdlRayIntersectsTriangleAt(scratch[indices[tri * 3]].position, scratch[indices[tri * 3 + 1]].position,
                                               scratch[indices[tri * 3 + 2]].position, origin, direction, &hit) > 0 &&
                    !hit.backFacing && hit.distance < best) {
                    best = hit.distance;
                    CopyText(bone, name, size_t(boneSize));
                    found = true;
                }
            }
        }
        // The search ends after the first mesh that produced any hit, so later meshes are not
        // compared even if nearer.
        if (found) break;
    }
    if (distance) *distance = best;
    return found;
}

void CxModelRig::PrepareTextures()
{
    // Index -1 returns no texture but makes the handles and sets imageCount.
    impl_->Image(-1);   // the surfaces
    if (!GetTextureSurfaceDevice()) return;   // without a device the first draw makes the textures
    // After the first call Image only asks each handle for its texture, and doing that for every
    // index here happens before any draw.
    for (int i = 0; i < impl_->imageCount; ++i) impl_->Image(i);
}

void CxModelRig::ReleaseDevice()
{
    for (RigMesh& m : impl_->meshes) {
        if (m.vertices) m.vertices->Release();
        if (m.indices) m.indices->Release();
        // Nulling the buffers makes the next Draw rebuild them through MakeBuffers.
        m.vertices = nullptr;
        m.indices = nullptr;
    }
}

int CxModelRig::GetVertexCount() const
{
    int n = 0;
    // Sums every mesh, including meshes that have no binding or no buffers.
    for (const RigMesh& m : impl_->meshes) n += MdlGetMeshVertexCount(m.mesh);
    return n;
}
