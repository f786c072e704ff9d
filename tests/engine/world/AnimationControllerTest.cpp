// The animation controller and skinning on the processor: keys interpolated and wrapped into
// the period, tracks blended by weight, clones that play on their own, sets refused for
// damaged keys and periods, and skinned vertices against values worked out by hand.

#include "engine/world/AnimatedMesh.h"
#include "engine/world/AnimationController.h"
#include "engine/world/MeshSkinning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

using namespace Lanthorn;

namespace {

// Plays one hand-made animation set through a controller that writes into a plain matrix, and
// compares that matrix with a pose built separately from a shift and a turn. Most cases set a
// track's position and then call `advanceTime`, since the matrix changes in that call and not when
// the track is set. Damaged sets go through both `check` and registration, and clones are tested
// while writing to the same matrix as their original. The last test needs no controller: it fills
// a container by hand and skins five vertices with it.
constexpr float kPoseEps = 1e-4f;

D3DXQUATERNION turnY(float degrees)
{
    D3DXQUATERNION q;
    const D3DXVECTOR3 up(0, 1, 0);
    D3DXQuaternionRotationAxis(&q, &up, D3DXToRadian(degrees));
    return q;
}

// A set of one channel for frame "A": from x = 0 to x = 2 in the first half of a period of 1,
// turning 90 degrees about y over the whole period.
std::shared_ptr<const AnimationSet> slideAndTurn(const std::wstring& name = L"Slide", float to = 2.0f)
{
    // Positions and rotations have their own key times, so the two are sampled independently. At
    // 0.25 the position is halfway between its keys at 0 and 0.5, which gives x = 1, while the
    // turn is a quarter of the way to 90 degrees, which gives 22.5.
    AnimationChannel channel;
    channel.frameName = L"A";
    channel.positions = {{0.0, D3DXVECTOR3(0, 0, 0)}, {0.5, D3DXVECTOR3(to, 0, 0)}, {1.0, D3DXVECTOR3(to, 0, 0)}};
    channel.rotations = {{0.0, turnY(0)}, {1.0, turnY(90)}};
    return std::make_shared<AnimationSet>(name, 1.0, std::vector<AnimationChannel>{channel});
}

void expectFrameMatrix(const D3DXMATRIX& actual, const D3DXMATRIX& expected)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], kPoseEps) << "row " << r << " column " << c;
}

// With row vectors the left matrix acts first, so the frame turns in place and then moves. The
// other order would swing the shift around the y axis as well, and x would no longer be the
// distance moved.
D3DXMATRIX pose(float x, float degrees)
{
    D3DXMATRIX turn, move;
    D3DXMatrixRotationY(&turn, D3DXToRadian(degrees));
    D3DXMatrixTranslation(&move, x, 0, 0);
    return turn * move;
}

// A controller of one output "A" writing into `matrix`, with the set on track 0.
std::unique_ptr<AnimationController> controllerFor(D3DXMATRIX& matrix)
{
    // The controller keeps the address of `matrix`, so the caller's matrix has to outlive it. The
    // set must be registered before the track can take it, as a set the controller does not hold
    // is refused. The checks are `EXPECT` because the fatal `ASSERT` forms cannot be used in a
    // function that returns a value.
    auto controller = std::make_unique<AnimationController>(4, 4, AnimationController::TRACK_COUNT, 0);
    EXPECT_TRUE(controller->registerOutput(L"A", &matrix));
    EXPECT_TRUE(controller->registerAnimationSet(slideAndTurn()));
    EXPECT_TRUE(controller->setTrackAnimationSet(0, controller->getAnimationSet(0)));
    EXPECT_TRUE(controller->setTrackEnable(0, true));
    return controller;
}

// [SECTION] Sampling and tracks

TEST(AnimationControllerTest, KeysAreInterpolatedLinearlyAndBySlerpAndWrapIntoThePeriod)
{
    D3DXMATRIX a;
    auto controller = controllerFor(a);
    struct Case {
        double position;
        float x, degrees;
    };
    // The last two positions lie outside the period of 1 on either side. 1.25 wraps back to 0.25
    // and -0.75 wraps forward to 0.25, so both expect the same pose as the second case.
    const Case cases[] = {{0.0, 0.0f, 0.0f},   {0.25, 1.0f, 22.5f}, {0.5, 2.0f, 45.0f},
                          {0.75, 2.0f, 67.5f}, {1.25, 1.0f, 22.5f}, {-0.75, 1.0f, 22.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("position " + std::to_string(c.position));
        controller->setTrackPosition(0, c.position);
        controller->advanceTime(0.0);
        expectFrameMatrix(a, pose(c.x, c.degrees));
    }
}

TEST(AnimationControllerTest, EnabledTracksMoveAtTheirSpeedAndBlendByWeight)
{
    D3DXMATRIX a;
    auto controller = controllerFor(a);
    // The track moves by the step times its speed, 0.5 * 0.5 = 0.25, while the controller's own
    // time moves by the full 0.5.
    controller->setTrackSpeed(0, 0.5f);
    controller->advanceTime(0.5);
    TrackDescription description;
    ASSERT_TRUE(controller->getTrackDescription(0, description));
    EXPECT_DOUBLE_EQ(description.position, 0.25);
    EXPECT_DOUBLE_EQ(controller->getTime(), 0.5);
    expectFrameMatrix(a, pose(1.0f, 22.5f));

    // A second set sliding to x = 6 on track 1 with three times the weight: a quarter of the
    // way from the first track's pose to the second's.
    ASSERT_TRUE(controller->registerAnimationSet(slideAndTurn(L"Far", 6.0f)));
    ASSERT_TRUE(controller->setTrackAnimationSet(1, controller->getAnimationSetByName(L"Far")));
    controller->setTrackPosition(0, 0.5);
    controller->setTrackPosition(1, 0.5);
    // The weights count by their share of the sum: x = (1 * 2 + 3 * 6) / 4 = 5. Both tracks stand
    // at 45 degrees, so the blended turn stays at 45.
    controller->setTrackWeight(0, 1.0f);
    controller->setTrackWeight(1, 3.0f);
    controller->setTrackEnable(1, true);
    controller->advanceTime(0.0);
    expectFrameMatrix(a, pose(5.0f, 45.0f));

    // Disabled tracks neither move nor count; a frame no playing set animates keeps its matrix.
    controller->setTrackEnable(1, false);
    controller->advanceTime(0.0);
    expectFrameMatrix(a, pose(2.0f, 45.0f));
    controller->setTrackEnable(0, false);
    // The matrix is overwritten first, so that a controller still writing the old pose would be
    // noticed. With track 0 disabled, the step of 0.25 must leave both this identity and the
    // position 0.5 as they are.
    D3DXMatrixIdentity(&a);
    controller->advanceTime(0.25);
    expectFrameMatrix(a, pose(0.0f, 0.0f));
    ASSERT_TRUE(controller->getTrackDescription(0, description));
    EXPECT_DOUBLE_EQ(description.position, 0.5);
}

TEST(AnimationControllerTest, TrackSettingsOutsideTheControllerAreRefused)
{
    D3DXMATRIX a, b;
    auto controller = controllerFor(a);
    // Tracks are counted from 0, so the count itself is the first number out of range.
    const unsigned past = AnimationController::TRACK_COUNT;
    EXPECT_FALSE(controller->setTrackAnimationSet(past, controller->getAnimationSet(0)));
    EXPECT_FALSE(controller->setTrackPosition(past, 1.0));
    EXPECT_FALSE(controller->setTrackEnable(past, true));
    EXPECT_EQ(controller->getTrackAnimationSet(past), nullptr);
    // This set is sound and would pass the checks. It is refused because the controller was not
    // given it through `registerAnimationSet`.
    const auto foreign = slideAndTurn(L"Foreign");
    EXPECT_FALSE(controller->setTrackAnimationSet(1, foreign.get())) << "a set the controller does not hold";
    EXPECT_FALSE(controller->setTrackPosition(0, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(controller->setTrackWeight(0, -1.0f));
    EXPECT_FALSE(controller->registerOutput(L"A", &b)) << "a frame is registered once";
    controller->advanceTime(std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ(controller->getTime(), 0.0) << "a step that is no number does not move the animation";
    EXPECT_TRUE(std::isfinite(a._41));
}

// [SECTION] Checks

TEST(AnimationControllerTest, DamagedSetsAreRefusedWithTheReason)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Leaving out the rotations gives an empty list, so a case damages one kind of key and the
    // other cannot be the cause of the refusal.
    auto channelWith = [](std::vector<VectorKey> positions, std::vector<RotationKey> rotations = {}) {
        AnimationChannel channel;
        channel.frameName = L"A";
        channel.positions = std::move(positions);
        channel.rotations = std::move(rotations);
        return std::vector<AnimationChannel>{channel};
    };
    const D3DXVECTOR3 o(0, 0, 0);
    struct Case {
        const char* what;
        double period;
        std::vector<AnimationChannel> channels;
        const wchar_t* reason;
    };
    // Not a number fails any comparison, which is why it stands beside the zero and negative
    // periods and expects the same reason. Equal times are refused as well as falling ones, so key
    // times must strictly rise. A quaternion of length 0 describes no rotation and cannot be
    // brought to length 1.
    const Case cases[] = {
        {"zero period", 0.0, {}, L"no positive period"},
        {"negative period", -1.0, {}, L"no positive period"},
        {"period no number", nan, {}, L"no positive period"},
        {"keys out of order", 1.0, channelWith({{0.5, o}, {0.25, o}}), L"position key 1 is out of time order"},
        {"two keys at one time", 1.0, channelWith({{0.5, o}, {0.5, o}}), L"out of time order"},
        {"key past the period", 1.0, channelWith({{0.0, o}, {1.5, o}}), L"position key 1 lies outside the period"},
        {"value no number", 1.0, channelWith({{0.0, D3DXVECTOR3(float(nan), 0, 0)}}), L"no finite number"},
        {"rotation of length 0", 1.0, channelWith({}, {{0.0, D3DXQUATERNION(0, 0, 0, 0)}}), L"rotation key 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto set = std::make_shared<AnimationSet>(L"Bad", c.period, c.channels);
        const std::wstring reason = set->check();
        EXPECT_NE(reason.find(c.reason), std::wstring::npos) << std::string(reason.begin(), reason.end());
        // There is room for one set, so the refusal comes from the damage and not from a full
        // controller.
        AnimationController controller(1, 1, 1, 0);
        EXPECT_FALSE(controller.registerAnimationSet(set));
        EXPECT_EQ(controller.getAnimationSetCount(), 0u);
    }
    // An empty reason means the set is sound, which shows that `check` does not simply refuse
    // everything.
    EXPECT_EQ(slideAndTurn()->check(), L"");
}

// [SECTION] Clones

TEST(AnimationControllerTest, ClonesPlayOnTheirOwnWithinTheirMaxima)
{
    D3DXMATRIX a;
    auto original = controllerFor(a);
    // Set before cloning, so that the clone starts from 0.25 too. The expected positions below
    // depend on that.
    original->setTrackPosition(0, 0.25);
    std::unique_ptr<AnimationController> clone(original->clone(4, 4, AnimationController::TRACK_COUNT, 2));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getMaxEvents(), 2u);
    EXPECT_EQ(clone->getAnimationSet(0), original->getAnimationSet(0)) << "the sets are shared";

    // The clone goes from 0.25 to 0.5, where x = 2 and the turn is 45 degrees. Both controllers
    // write into `a`, so it shows the pose of whichever was advanced last.
    clone->advanceTime(0.25); // the clone writes the same frame
    expectFrameMatrix(a, pose(2.0f, 45.0f));
    TrackDescription mine, theirs;
    clone->getTrackDescription(0, mine);
    original->getTrackDescription(0, theirs);
    EXPECT_DOUBLE_EQ(mine.position, 0.5);
    EXPECT_DOUBLE_EQ(theirs.position, 0.25) << "the original's track did not move";
    original->advanceTime(0.0); // the original writes its own pose again
    expectFrameMatrix(a, pose(1.0f, 22.5f));
    clone->setTrackAnimationSet(0, nullptr);
    EXPECT_NE(original->getTrackAnimationSet(0), nullptr);

    // The original has one output and one set registered, so room for none of them cannot hold
    // what a clone takes over.
    EXPECT_EQ(original->clone(0, 4, 10, 0), nullptr) << "fewer outputs than registered";
    EXPECT_EQ(original->clone(4, 0, 10, 0), nullptr) << "fewer sets than registered";
    // Tracks may be cut down, unlike outputs and sets: two are accepted although the original has
    // more. Track 2 is then the first one past the end.
    std::unique_ptr<AnimationController> narrow(original->clone(4, 4, 2, 0));
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(narrow->getMaxTracks(), 2u);
    EXPECT_FALSE(narrow->setTrackEnable(2, true));
}

// [SECTION] Skinning

// Two bones: bone 0 moves by (10, 0, 0), bone 1 turns 90 degrees about z; the container's
// own frame lifts what no bone moves by (0, 0, 1).
TEST(MeshSkinningTest, VerticesFollowTheirWeightedBonesAsWorkedOutByHand)
{
    MeshFrame frame0, frame1;
    // The bone's matrix is its offset followed by the frame's combined matrix. The offset of -1
    // below and the 11 here leave a move of 10, so an offset left out would show as 11.
    D3DXMatrixTranslation(&frame0.combinedMatrix, 11, 0, 0);
    D3DXMatrixRotationZ(&frame1.combinedMatrix, D3DXToRadian(90.0f));
    MeshContainer container;
    container.skinInfo = std::make_unique<SkinInfo>();
    // Vertex 0 on bone 0, vertex 1 half on each, vertex 2 on bone 1, vertex 3 on none, vertex 4
    // on bone 0 with a weight of a quarter only.
    container.skinInfo->bones = {{L"B0", {0, 1, 4}, {1.0f, 0.5f, 0.25f}}, {L"B1", {1, 2}, {0.5f, 1.0f}}};
    D3DXMATRIX offset0, offset1;
    D3DXMatrixTranslation(&offset0, -1, 0, 0);
    D3DXMatrixIdentity(&offset1);
    container.boneOffsetMatrices = {offset0, offset1};
    container.boneMatrixPointers = {&frame0.combinedMatrix, &frame1.combinedMatrix};
    std::vector<D3DXMATRIX> bones;
    computeBoneMatrices(container, bones);
    ASSERT_EQ(bones.size(), 2u);
    D3DXMATRIX expected;
    expectFrameMatrix(bones[0], *D3DXMatrixTranslation(&expected, 10, 0, 0));

    std::vector<MeshVertex> source(5);
    const D3DXVECTOR3 positions[5] = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}, {5, 5, 5}, {0, 0, 0}};
    for (int v = 0; v < 5; ++v) {
        source[size_t(v)].position = positions[v];
        source[size_t(v)].normal = D3DXVECTOR3(1, 0, 0);
        source[size_t(v)].tangent = D3DXVECTOR3(0, 0, 1);
        source[size_t(v)].binormal = D3DXVECTOR3(0, 1, 0);
        // The second coordinate carries the vertex number, so vertices written to the wrong place
        // would be noticed.
        source[size_t(v)].uv = D3DXVECTOR2(0.5f, float(v));
    }
    D3DXMATRIX lift;
    D3DXMatrixTranslation(&lift, 0, 0, 1);
    std::vector<MeshVertex> out;
    std::vector<float> scratch;
    skinVertices(*container.skinInfo, bones, lift, source, out, scratch);
    ASSERT_EQ(out.size(), 5u);
    // Vertex 1 is the mean of its two bones: (0, 2, 0) goes to (10, 2, 0) by bone 0 and to (-2, 0,
    // 0) by bone 1, which gives (4, 1, 0). Vertex 3 has no bone and takes the lift, from z = 5 to
    // 6. Vertex 4 has a weight of 0.25 in all, yet lands at 10 and not at 2.5: weights are scaled
    // to a sum of 1.
    const D3DXVECTOR3 expectedPositions[5] = {{11, 0, 0}, {4, 1, 0}, {0, 0, 3}, {5, 5, 6}, {10, 0, 0}};
    const float h = std::sqrt(0.5f);
    // Normals are turned and blended but not shifted, then brought back to length 1. For vertex 1
    // the mean of (1, 0, 0) and (0, 1, 0) is (0.5, 0.5, 0), which becomes (h, h, 0).
    const D3DXVECTOR3 expectedNormals[5] = {{1, 0, 0}, {h, h, 0}, {0, 1, 0}, {1, 0, 0}, {1, 0, 0}};
    for (int v = 0; v < 5; ++v) {
        SCOPED_TRACE("vertex " + std::to_string(v));
        EXPECT_NEAR(out[size_t(v)].position.x, expectedPositions[v].x, kPoseEps);
        EXPECT_NEAR(out[size_t(v)].position.y, expectedPositions[v].y, kPoseEps);
        EXPECT_NEAR(out[size_t(v)].position.z, expectedPositions[v].z, kPoseEps);
        EXPECT_NEAR(out[size_t(v)].normal.x, expectedNormals[v].x, kPoseEps);
        EXPECT_NEAR(out[size_t(v)].normal.y, expectedNormals[v].y, kPoseEps);
        EXPECT_NEAR(out[size_t(v)].normal.z, expectedNormals[v].z, kPoseEps);
        EXPECT_NEAR(D3DXVec3Length(&out[size_t(v)].tangent), 1.0f, kPoseEps);
        EXPECT_EQ(out[size_t(v)].uv.y, float(v)) << "texture coordinates stay";
    }
    // A bone entry naming a vertex past the mesh is passed over.
    container.skinInfo->bones[1].vertices.push_back(99);
    // Vertices and weights are matched by position, so the extra vertex needs its own weight to
    // keep the two lists equally long.
    container.skinInfo->bones[1].weights.push_back(1.0f);
    // Runs into the buffers left by the first call, so it also shows that old results are replaced
    // and not added to: vertex 2 must still be at z = 3.
    skinVertices(*container.skinInfo, bones, lift, source, out, scratch);
    EXPECT_NEAR(out[2].position.z, 3.0f, kPoseEps);
}

} // namespace
