// The mesh cache's lists and lookups, and the frame hierarchy of animated meshes.

#include "engine/devices/D3DInterface.h"
#include "engine/world/AnimatedMesh.h"
#include "engine/world/MeshCache.h"
#include "engine/world/StaticMesh.h"

#include <gtest/gtest.h>

using namespace Lanthorn;

namespace {

// A cache made without a device interface must still answer lookups, with null when nothing
// matches; an empty name is looked up like any other.
TEST(MeshCacheTest, AnEmptyCacheFindsNothing)
{
    MeshCache cache;
    EXPECT_EQ(cache.findMesh(L"box"), nullptr);
    EXPECT_EQ(cache.findMesh(L""), nullptr);
    EXPECT_EQ(cache.findAnimatedMesh(L"walker"), nullptr);
}

// Two meshes of one name may both be in a list; the lookup gives the one added first. Meshes and
// animated meshes are separate lists, each with its own lookup.
TEST(MeshCacheTest, TheFirstMeshOfANameIsFoundByTheExactName)
{
    MeshCache cache;
    auto* first = new AnimatedMesh(L"walker");
    auto* second = new AnimatedMesh(L"walker");
    auto* box = new StaticMesh(L"box");
    auto* otherBox = new StaticMesh(L"box");
    cache.addAnimatedMesh(first);
    cache.addAnimatedMesh(second);
    cache.addMesh(box);
    cache.addMesh(otherBox);
    // A null mesh must leave no entry: the size checked below is 2, the two boxes, so a duplicate
    // name is kept but null isn't.
    cache.addMesh(nullptr);
    EXPECT_EQ(cache.findAnimatedMesh(L"walker"), first);
    EXPECT_EQ(cache.findMesh(L"box"), box);
    EXPECT_EQ(cache.getMeshes().size(), 2u);
    // These differ from a stored name only in case, by a missing last letter or by a space at the
    // end, so a lookup that folds case, trims or compares prefixes would fail here.
    for (const wchar_t* near : {L"Walker", L"walke", L"walker ", L"BOX"}) {
        EXPECT_EQ(cache.findAnimatedMesh(near), nullptr);
        EXPECT_EQ(cache.findMesh(near), nullptr);
    }
    // This test calls neither addRef nor release on the box, so the single reference is the one
    // the cache gives up in clear().
    EXPECT_EQ(box->getRefCount(), 1) << "a lookup adds no reference";
}

TEST(MeshCacheTest, ClearReleasesEachMeshOnceAndASecondClearDoesNothing)
{
    MeshCache cache;
    auto* mesh = new StaticMesh(L"box");
    auto* animated = new AnimatedMesh(L"walker");
    mesh->addRef(); // this test's own reference, so the mesh outlives the cache's
    animated->addRef();
    cache.addMesh(mesh);
    cache.addAnimatedMesh(animated);
    // Each count goes from 2 to 1 here: the cache's reference goes and the test's own stays, which
    // keeps both meshes valid for the checks.
    cache.clear();
    EXPECT_EQ(mesh->getRefCount(), 1);
    EXPECT_EQ(animated->getRefCount(), 1);
    EXPECT_TRUE(cache.getMeshes().empty());
    EXPECT_TRUE(cache.getAnimatedMeshes().empty());
    EXPECT_EQ(cache.findMesh(L"box"), nullptr);
    // If the first call had left the pointers in the lists, this one would release the test's own
    // references and the counts would no longer be 1.
    cache.clear();
    EXPECT_EQ(mesh->getRefCount(), 1);
    EXPECT_EQ(animated->getRefCount(), 1);
    mesh->release();
    animated->release();
}

TEST(MeshCacheTest, TheDeviceInterfaceOwnsACacheThatFollowsItsLosses)
{
    D3DInterface device;
    MeshCache* cache = device.getMeshCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_TRUE(cache->getMeshes().empty());
    auto* mesh = new StaticMesh(L"box");
    cache->addMesh(mesh);
    // The mesh is in the cache but prepareBuffers was never called for it, so the loss reaches a
    // mesh whose buffers are still null.
    device.deviceLost.emit(); // nothing made yet: nothing to release, nothing breaks
    EXPECT_EQ(mesh->getVertexBuffer(), nullptr);
}

// [SECTION] Frame hierarchy

D3DXMATRIX translation(float x, float y, float z)
{
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, y, z);
    return m;
}

// D3DX matrices act on row vectors, so the product applies a first and b second; a child's matrix
// therefore stands on the left of its parent's.
D3DXMATRIX product(const D3DXMATRIX& a, const D3DXMATRIX& b)
{
    D3DXMATRIX m;
    D3DXMatrixMultiply(&m, &a, &b);
    return m;
}

void expectMatrix(const D3DXMATRIX& actual, const D3DXMATRIX& expected)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], 1e-5f) << "row " << r << " column " << c;
}

// Checks the whole tree from the root, then from a frame below it, then without any parent matrix.
// The expected values are multiplied out here from each frame's own matrix, so they don't depend
// on combined matrices the mesh computed.
TEST(AnimatedMeshTest, CombinedMatricesFollowTheHierarchyToWorldSpace)
{
    // root -> A (first child) with sibling B; A -> C. Rotations make the order of the products visible.
    AnimatedMesh mesh(L"walker");
    auto* root = new MeshFrame();
    auto* a = new MeshFrame();
    auto* b = new MeshFrame();
    auto* c = new MeshFrame();
    D3DXMATRIX rotation;
    D3DXMatrixRotationY(&rotation, 0.5f);
    root->transformationMatrix = translation(0, 1, 0);
    a->transformationMatrix = product(rotation, translation(1, 0, 0));
    b->transformationMatrix = translation(0, 0, 2);
    D3DXMatrixRotationZ(&c->transformationMatrix, 0.25f);
    root->firstChild = a;
    a->sibling = b;
    a->firstChild = c;
    mesh.setRootFrame(root);

    D3DXMATRIX world;
    D3DXMatrixRotationX(&world, 0.3f);
    // Set after the rotation call, which fills the whole matrix and would overwrite it. World is
    // then a turn about x followed by a move of 5 along x.
    world._41 = 5.0f;
    // A null start frame means the root.
    mesh.updateFrameMatrices(nullptr, &world);
    const D3DXMATRIX rootWorld = product(root->transformationMatrix, world);
    expectMatrix(root->combinedMatrix, rootWorld);
    // Read from the left: c's own matrix, then a's, then the root's, then world. The sibling b
    // below skips a, because siblings share a parent and don't build on each other.
    expectMatrix(c->combinedMatrix, product(c->transformationMatrix, product(a->transformationMatrix, rootWorld)));
    expectMatrix(b->combinedMatrix, product(b->transformationMatrix, rootWorld));

    // A start below the root with its own parent, and a start without a parent.
    const D3DXMATRIX parent = translation(0, 0, -3);
    // The given matrix takes the place of the root's combined one. The siblings after the start
    // frame are updated with it too, so b changes along with a.
    mesh.updateFrameMatrices(a, &parent);
    expectMatrix(a->combinedMatrix, product(a->transformationMatrix, parent));
    expectMatrix(b->combinedMatrix, product(b->transformationMatrix, parent));
    // A null parent counts as the identity, so the root's combined matrix equals its own.
    mesh.updateFrameMatrices(nullptr, nullptr);
    expectMatrix(root->combinedMatrix, root->transformationMatrix);
    expectMatrix(c->combinedMatrix, product(c->transformationMatrix, product(a->transformationMatrix, root->transformationMatrix)));
}

TEST(AnimatedMeshTest, AMeshWithoutFramesAndLongChainsAreHandled)
{
    AnimatedMesh empty(L"empty");
    D3DXMATRIX world = translation(1, 2, 3);
    empty.updateFrameMatrices(nullptr, &world); // no root: nothing happens

    // A hundred thousand siblings and as deep a chain of children: no recursion runs out of stack.
    AnimatedMesh deep(L"deep");
    auto* root = new MeshFrame();
    // Both cursors start at the root, so the siblings hang beside the root and the children below
    // it.
    MeshFrame* sibling = root;
    MeshFrame* child = root;
    for (int i = 0; i < 100000; ++i) {
        sibling->sibling = new MeshFrame();
        sibling = sibling->sibling;
        child->firstChild = new MeshFrame();
        child = child->firstChild;
        child->transformationMatrix = translation(1, 0, 0);
    }
    deep.setRootFrame(root);
    deep.updateFrameMatrices(nullptr, &world);
    // World moves x by 1 and each of the 100000 children by 1 more, which gives 100001.
    EXPECT_NEAR(child->combinedMatrix._41, 100001.0f, 1e-2f);
    // The siblings' own matrices were never set, so a new frame must start as the identity; as
    // siblings of the root they take world directly.
    expectMatrix(sibling->combinedMatrix, world);
}

} // namespace
