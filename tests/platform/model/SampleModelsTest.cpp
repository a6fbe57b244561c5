// glTF files made by another tool, Blender, as the art generators export
// them (or those of VORN_MODELS_DIR): each must read, convert, pose and skin
// at rest without error, and skinning at rest must give back the bind
// vertices.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ModelTestSupport.h"

namespace {

// Has nothing of its own; it gives the test ModelTest's Load and ModelOf.
class SampleModelsTest : public ModelTest {};

static std::vector<std::filesystem::path> SampleFiles()
{
    // VORN_MODELS_DIR, when set, replaces the generated-data folder.
    const char* override = getenv("VORN_MODELS_DIR");
    std::filesystem::path folder = override ? override : VORN_GENERATED_DATA;
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // The error_code overloads keep a missing folder from throwing; the empty list then makes the
    // test skip.
    if (!std::filesystem::is_directory(folder, error)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        std::string extension = entry.path().extension().string();
        // Both spellings of the extension are taken because the comparison is case-sensitive.
        if (entry.is_regular_file() && (extension == ".glb" || extension == ".GLB")) files.push_back(entry.path());
    }
    return files;
}

static void CheckRestSkinning(const MdlModel* model)
{
    const MdlSkeleton* skeleton = model->skeleton;
    // The pose buffers are sized by bone count, and the world pose is built for every bone from
    // index 0.
    MdlLocalPose* local = MdlNewLocalPose(skeleton->boneCount);
    MdlWorldPose* world = MdlNewWorldPose(skeleton->boneCount);
    MdlBuildRestLocalPose(skeleton, local);
    ASSERT_TRUE(MdlBuildWorldPose(skeleton, 0, skeleton->boneCount, local, nullptr, world));
    for (int m = 0; m < model->meshCount; ++m) {
        const MdlMesh* mesh = model->meshes[m];
        // The same skeleton is passed for both skeleton arguments.
        MdlMeshBinding* binding = MdlNewMeshBinding(mesh, skeleton, skeleton);
        ASSERT_NE(binding, nullptr);
        std::vector<MdlVertexPNT> out(size_t(mesh->vertexCount));
        // Reads skinned vertices and writes position-normal-texture vertices, deforming positions
        // and normals.
        MdlMeshDeformer* deformer = MdlNewMeshDeformer(MDL_LAYOUT_SKINNED, MDL_LAYOUT_PNT, MDL_DEFORM_POSITION_NORMAL);
        ASSERT_TRUE(MdlDeformVertices(deformer, MdlGetMeshBindingToBoneIndices(binding), MdlGetMeshBindingBoneCount(binding),
                                      MdlGetWorldPoseComposite4x4Array(world), skeleton->boneCount, mesh->vertexCount,
                                      mesh->vertices, out.data()));
        float worst = 0;
        // Keeps the largest single-axis gap between any skinned position and its bind position.
        for (int v = 0; v < mesh->vertexCount; ++v)
            for (int c = 0; c < 3; ++c) worst = std::fmax(worst, std::fabs(out[size_t(v)].position[c] - mesh->vertices[v].position[c]));
        EXPECT_LT(worst, 1e-2f) << mesh->name;   // bind matrices from other tools only match the rest pose roughly
        MdlFreeMeshDeformer(deformer);
        MdlFreeMeshBinding(binding);
    }
    MdlFreeWorldPose(world);
    MdlFreeLocalPose(local);
}

TEST_F(SampleModelsTest, ExportedModelsReadAndSkinAtRest)
{
    std::vector<std::filesystem::path> files = SampleFiles();
    if (files.empty()) GTEST_SKIP() << "no .glb files in " << VORN_GENERATED_DATA << " (Blender makes them)";
    for (const auto& path : files) {
        SCOPED_TRACE(path.string());
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        MdlFile* file = nullptr;
        MdlResult result{};
        // The file is first loaded raw, so that a failure's message reaches the output; it is then
        // freed and loaded again through the fixture.
        if (MdlLoadFileFromMemory(bytes.data(), bytes.size(), &file, &result) != MDL_OK) {
            ADD_FAILURE() << result.message;
            continue;
        }
        MdlFreeFile(file);
        file = Load(bytes);
        // Files without a model are loaded but not skinned.
        if (file && ModelOf(file)) CheckRestSkinning(ModelOf(file));
    }
}

}  // namespace
