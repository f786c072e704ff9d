// Tests of the device's vertex input and drawing: vertex and index buffers, declarations and
// FVFs, indexed and strip draws with the built-in colour shader, state blocks over transforms
// and vertex input, render to surface and copies between targets. Real pixels in a 128 x 96
// texture target on SDL's offscreen driver.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/engine/devices/GLDeviceTestSupport.h"

#include "engine/devices/D3DRenderToSurface.h"

#include <algorithm>
#include <cstring>

namespace {

using DeviceTest::device;
using DeviceTest::hex;
using DeviceTest::readTarget;
using Lanthorn::D3DDevice;
using Lanthorn::D3DIndexBuffer;
using Lanthorn::D3DRenderToSurface;
using Lanthorn::D3DStateBlock;
using Lanthorn::D3DVertexBuffer;
using Lanthorn::D3DVertexDeclaration;
using Lanthorn::GLRenderTarget;
using Lanthorn::GLTexture;

constexpr UINT kWidth = 128;
constexpr UINT kHeight = 96;
// Colours are 0xAARRGGBB with full alpha. covered() compares the whole 32 bits with kBlack, so a
// pixel whose alpha had changed would count as drawn too.
constexpr DWORD kBlack = 0xFF000000u;
constexpr DWORD kRed = 0xFFFF0000u;
constexpr DWORD kGreen = 0xFF00FF00u;
constexpr DWORD kBlue = 0xFF0000FFu;

// A vertex of the FVF XYZ | DIFFUSE.
struct ColourVertex {
    // The layout has to match kColourFVF byte for byte: three floats take bytes 0 to 11, the
    // colour starts at 12 and the next vertex at 16. The tests pass sizeof(ColourVertex) as the
    // stride and one of them locks the colour at offset 12 directly, so a new or moved member
    // breaks both.
    float x, y, z;
    DWORD colour;
};
constexpr DWORD kColourFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// The corners of the pixel rectangle [left, right) x [top, bottom): top-left, top-right,
// bottom-left, bottom-right.
std::vector<ColourVertex> corners(float left, float top, float right, float bottom, DWORD colour, float z = 0.5f)
{
    // The order suits a triangle strip: vertices 0, 1, 2 and then 1, 2, 3 fill the rectangle with
    // two primitives. As a list the same area needs the indices 0, 1, 2, 2, 1, 3, where both
    // triangles wind the same way, so culling treats them alike.
    return {{left, top, z, colour}, {right, top, z, colour}, {left, bottom, z, colour}, {right, bottom, z, colour}};
}

// A vertex buffer holding the vertices.
std::unique_ptr<D3DVertexBuffer> vertexBuffer(D3DDevice& dev, const std::vector<ColourVertex>& vertices,
                                              DWORD usage = 0)
{
    // The checks here are EXPECT and not ASSERT because the fatal form returns without a value,
    // which a function with a result cannot do.
    std::unique_ptr<D3DVertexBuffer> buffer;
    EXPECT_EQ(dev.CreateVertexBuffer(UINT(vertices.size() * sizeof(ColourVertex)), usage, kColourFVF, buffer), D3D_OK);
    void* data = nullptr;
    // Offset 0 with size 0 locks the whole buffer, which is what the copy of all vertices below
    // needs.
    EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(ColourVertex));
    // The buffer has to be unlocked before it is handed out, since the device refuses to draw from
    // a locked one.
    EXPECT_EQ(buffer->Unlock(), D3D_OK);
    // The caller owns the buffer and must keep it alive while it draws: destroying it takes it off
    // the device's stream.
    return buffer;
}

// Gives each test a fresh black target of 128 x 96 on the device, with a projection that lets
// vertices be written in pixels. Tests draw, then compare covered() and single pixels of the
// read-back with the numbers they put into the vertices.
class D3DDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dev = device();
        ASSERT_NE(dev, nullptr);
        // With no target set the device draws to its back buffer. The old target is taken off
        // first so that the reset does not run with a texture target current.
        dev->SetRenderTarget(nullptr);
        // The reset drops clip planes, streams and the declaration, so a test does not start with
        // what the one before it left set. Tests of missing input, such as a draw without a
        // declaration, depend on this.
        ASSERT_EQ(dev->reset(dev->getPresentParameters()), D3D_OK);
        texture = GLTexture::create(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
        ASSERT_TRUE(texture);
        target = GLRenderTarget::create(*texture, true);
        ASSERT_TRUE(target);
        dev->SetRenderTarget(target.get());
        // Without the depth test a draw lands whatever its z is. The render-to-surface test, which
        // needs depth, turns it on for itself and off again.
        dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        // The clear follows SetRenderTarget because it works on the current target; covered()
        // later treats what is not this black as drawn.
        dev->clear(kBlack);
        // Made while the 128 x 96 target is current. It is kept in the fixture because later tests
        // compare it with the device's matrix or load it into their own program; a target of
        // another size needs its own projection.
        projection = DeviceTest::pixelProjection(*dev);
        dev->SetTransform(D3DTS_PROJECTION, &projection);
    }

    void TearDown() override
    {
        // GoogleTest calls TearDown even when an ASSERT in SetUp has failed, so dev can still be
        // null here.
        if (dev) {
            // TearDown runs before the fixture's members are destroyed, so the device lets go of
            // the target while it still exists.
            dev->SetRenderTarget(nullptr);
            dev->SetStreamSource(0, nullptr, 0, 0);
            dev->SetIndices(nullptr);
            dev->SetVertexDeclaration(nullptr);
        }
    }

    // Which pixels of the current target are not black, as a rectangle; empty when none.
    RECT covered()
    {
        DeviceTest::Pixels pixels = readTarget(*dev);
        // The box starts inside out, with left and top at the far edges and right and bottom at 0,
        // so the first drawn pixel sets all four sides through min and max.
        RECT box{LONG(pixels.width), LONG(pixels.height), 0, 0};
        for (UINT y = 0; y < pixels.height; ++y)
            for (UINT x = 0; x < pixels.width; ++x)
                if (pixels.at(x, y) != kBlack) {
                    box.left = std::min(box.left, LONG(x));
                    box.top = std::min(box.top, LONG(y));
                    // Right and bottom are exclusive, hence the + 1: a quad filling the pixels 20
                    // to 59 by 10 to 49 gives {20, 10, 60, 50}, the same numbers that were passed
                    // to corners().
                    box.right = std::max(box.right, LONG(x + 1));
                    box.bottom = std::max(box.bottom, LONG(y + 1));
                }
        // When no pixel differs from black, left is still the width and right still 0. One
        // comparison is enough, as a drawn pixel moves all four sides together.
        return box.left < box.right ? box : RECT{0, 0, 0, 0};
    }

    // Not owned: the pointer comes from device() and the fixture does not delete it.
    D3DDevice* dev = nullptr;
    std::unique_ptr<GLTexture> texture;
    // Declared after the texture it is made from, so it is destroyed before it.
    std::unique_ptr<GLRenderTarget> target;
    D3DXMATRIX projection;
};

void expectRect(const RECT& actual, const RECT& expected)
{
    // The sides are compared one by one so that a failure names the edge that is off; the checks
    // are not fatal, so one run shows all wrong edges.
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.top, expected.top);
    EXPECT_EQ(actual.right, expected.right);
    EXPECT_EQ(actual.bottom, expected.bottom);
}

// [SECTION] Declarations

TEST(D3DVertexDeclarationTest, FVFsLayOutTheirElementsInDirect3DsOrder)
{
    struct Case {
        DWORD fvf;
        UINT stride;
        std::vector<std::pair<BYTE, WORD>> usageAndOffset;
    };
    // The strides add up from the parts: 12 bytes of position and 4 of colour make 16; 16 bytes of
    // XYZRHW and two texture coordinates of 8 make 32; 12 + 12 + 4 + 8 make 36. Each offset is the
    // sum of the parts before it, so the texture coordinate of the last case starts at 28.
    const Case cases[] = {
        {D3DFVF_XYZ | D3DFVF_DIFFUSE, 16, {{D3DDECLUSAGE_POSITION, 0}, {D3DDECLUSAGE_COLOR, 12}}},
        {D3DFVF_XYZRHW | D3DFVF_TEX2, 32, {{D3DDECLUSAGE_POSITIONT, 0}, {D3DDECLUSAGE_TEXCOORD, 16}, {D3DDECLUSAGE_TEXCOORD, 24}}},
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, 36,
         {{D3DDECLUSAGE_POSITION, 0}, {D3DDECLUSAGE_NORMAL, 12}, {D3DDECLUSAGE_COLOR, 24}, {D3DDECLUSAGE_TEXCOORD, 28}}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<D3DVertexDeclaration> declaration = D3DVertexDeclaration::fromFVF(c.fvf);
        ASSERT_TRUE(declaration) << c.fvf;
        EXPECT_EQ(D3DVertexDeclaration::strideOfFVF(c.fvf), c.stride) << c.fvf;
        const auto& elements = declaration->getElements();
        // A fatal check, because the loop uses the index of one list in the other and would run
        // past the end if the sizes differed.
        ASSERT_EQ(elements.size(), c.usageAndOffset.size()) << c.fvf;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            EXPECT_EQ(elements[i].Usage, c.usageAndOffset[i].first) << c.fvf << " element " << i;
            EXPECT_EQ(elements[i].Offset, c.usageAndOffset[i].second) << c.fvf << " element " << i;
        }
    }
    // An FVF that cannot be turned into a declaration gives an empty pointer; callers have to test
    // for it.
    EXPECT_FALSE(D3DVertexDeclaration::fromFVF(D3DFVF_DIFFUSE)) << "no position";
    EXPECT_FALSE(D3DVertexDeclaration::fromFVF(D3DFVF_XYZ | 0x10000000u)) << "unknown bits";
}

TEST(D3DVertexDeclarationTest, ListsEndAtTheMarkerAndBadElementsAreRefused)
{
    const D3DVERTEXELEMENT9 good[] = {
        {0, 0, D3DDECLTYPE_SHORT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {1, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
        D3DDECL_END(),
    };
    std::unique_ptr<D3DVertexDeclaration> declaration = D3DVertexDeclaration::create(good);
    ASSERT_TRUE(declaration);
    UINT count = 0;
    // The first call passes no array and only asks for the number of elements. The end marker is
    // counted, so two elements give 3 and the copy made with that count ends with the marker,
    // whose stream is 0xFF.
    ASSERT_EQ(declaration->GetDeclaration(nullptr, &count), D3D_OK);
    EXPECT_EQ(count, 3u);
    std::vector<D3DVERTEXELEMENT9> copy(count);
    declaration->GetDeclaration(copy.data(), &count);
    EXPECT_EQ(copy[1].Stream, 1);
    EXPECT_EQ(copy[2].Stream, 0xFF);

    // Type 99 lies outside the D3DDECLTYPE values, and stream 16 is one past the last of Direct3D
    // 9's streams 0 to 15. Both lists end properly, so it is the element itself that gets them
    // refused.
    const D3DVERTEXELEMENT9 badType[] = {{0, 0, 99, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    const D3DVERTEXELEMENT9 badStream[] = {{16, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    EXPECT_FALSE(D3DVertexDeclaration::create(badType));
    EXPECT_FALSE(D3DVertexDeclaration::create(badStream));
    EXPECT_FALSE(D3DVertexDeclaration::create(nullptr));
    // The array has 100 entries so that a reader which stops at 64 stays inside it even though no
    // marker ever comes.
    std::vector<D3DVERTEXELEMENT9> endless(100, D3DVERTEXELEMENT9{0, 0, D3DDECLTYPE_FLOAT1, 0, D3DDECLUSAGE_TEXCOORD, 0});
    EXPECT_FALSE(D3DVertexDeclaration::create(endless.data())) << "no end marker within 64 elements";
}

// [SECTION] Buffers

TEST_F(D3DDrawTest, BufferLocksCheckTheirRangeAndKeepTheBytes)
{
    // Twelve bytes, so six indices of 16 bits. The range checks below are all in bytes, not in
    // indices.
    std::unique_ptr<D3DIndexBuffer> indices = D3DIndexBuffer::create(12, 0, D3DFMT_INDEX16);
    ASSERT_TRUE(indices);
    EXPECT_EQ(indices->getIndexSize(), 2u);
    EXPECT_FALSE(D3DIndexBuffer::create(12, 0, D3DFMT_A8R8G8B8));
    EXPECT_FALSE(D3DIndexBuffer::create(0, 0, D3DFMT_INDEX32));

    void* data = nullptr;
    // 8 + 8 = 16 is more than the 12 bytes there are. In the next call the size is 0, but the
    // offset 13 alone is already outside.
    EXPECT_EQ(indices->Lock(8, 8, &data, 0), D3DERR_INVALIDCALL) << "past the end";
    EXPECT_EQ(indices->Lock(13, 0, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(indices->Lock(0, 4, nullptr, 0), D3DERR_INVALIDCALL);
    // Size 0 means up to the end: from offset 4 that is the bytes 4 to 11, exactly the 8 that are
    // filled below.
    ASSERT_EQ(indices->Lock(4, 0, &data, 0), D3D_OK);
    // The refused call gets the same pointer variable. The memset that follows relies on it
    // leaving the address from the first lock in place.
    EXPECT_EQ(indices->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL) << "locked already";
    std::memset(data, 0xAB, 8);
    EXPECT_EQ(indices->Unlock(), D3D_OK);
    EXPECT_EQ(indices->Unlock(), D3DERR_INVALIDCALL);
    // Byte 3 lies just before the locked range and still has the 0 of a new buffer; bytes 4 and 11
    // are the first and last of the range. Together they show that the offset was applied and the
    // length was right.
    EXPECT_EQ(indices->getBytes()[3], 0);
    EXPECT_EQ(indices->getBytes()[4], 0xAB);
    EXPECT_EQ(indices->getBytes()[11], 0xAB);
}

// [SECTION] Drawing

TEST_F(D3DDrawTest, IndexedDrawsReadSixteenAndThirtyTwoBitIndicesFromTheBaseVertex)
{
    // Four vertices of another quad first: the indices count from the base vertex 4.
    std::vector<ColourVertex> vertices = corners(0, 0, 8, 8, kBlue);
    // The red quad becomes vertices 4 to 7 behind the blue one. A draw that ignored the base
    // vertex would show blue in the top left corner.
    const std::vector<ColourVertex> quad = corners(20, 10, 60, 50, kRed);
    vertices.insert(vertices.end(), quad.begin(), quad.end());
    std::unique_ptr<D3DVertexBuffer> buffer = vertexBuffer(*dev, vertices);
    const unsigned indexValues[] = {0, 1, 2, 2, 1, 3};
    for (D3DFORMAT format : {D3DFMT_INDEX16, D3DFMT_INDEX32}) {
        SCOPED_TRACE(format == D3DFMT_INDEX16 ? "16-bit" : "32-bit");
        dev->clear(kBlack);
        const UINT size = format == D3DFMT_INDEX16 ? 2 : 4;
        std::unique_ptr<D3DIndexBuffer> indices;
        // Two unused indices in front: the draw starts at index 2.
        ASSERT_EQ(dev->CreateIndexBuffer(8 * size, 0, format, indices), D3D_OK);
        BYTE* data = nullptr;
        ASSERT_EQ(indices->Lock(0, 0, reinterpret_cast<void**>(&data), 0), D3D_OK);
        // The values go to slots 2 to 7 of eight; slots 0 and 1 are not written by the test. The
        // indices stay 0 to 3 because the device adds the base vertex.
        for (int i = 0; i < 6; ++i) {
            if (size == 2) {
                // The value is narrowed first, as copying two bytes straight out of an unsigned
                // would depend on the byte order of the machine.
                const WORD value = WORD(indexValues[i]);
                std::memcpy(data + (i + 2) * 2, &value, 2);
            } else {
                std::memcpy(data + (i + 2) * 4, &indexValues[i], 4);
            }
        }
        ASSERT_EQ(indices->Unlock(), D3D_OK);
        // The input is set again in each pass because the index buffer is new each time: the one
        // of the first pass is destroyed at the end of the loop body, which also unsets it.
        ASSERT_EQ(dev->SetFVF(kColourFVF), D3D_OK);
        ASSERT_EQ(dev->SetStreamSource(0, buffer.get(), 0, sizeof(ColourVertex)), D3D_OK);
        ASSERT_EQ(dev->SetIndices(indices.get()), D3D_OK);
        const auto calls = dev->getDrawCallCount();
        // Base vertex 4, lowest index 0, four vertices, first index 2, two triangles: the draw
        // reads indices 2 to 7 and through them vertices 4 to 7.
        ASSERT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 2, 2), D3D_OK);
        EXPECT_EQ(dev->getDrawCallCount(), calls + 1);
        expectRect(covered(), RECT{20, 10, 60, 50});
        EXPECT_EQ(hex(readTarget(*dev).at(40, 30)), hex(kRed));
    }
}

// One draw that just fits is followed by draws that leave a buffer by a single step. A refused
// draw must neither count nor touch the target, which the call counter and the final rectangle
// check.
TEST_F(D3DDrawTest, IndexedDrawsRefuseRangesOutsideTheirBuffers)
{
    std::unique_ptr<D3DVertexBuffer> buffer = vertexBuffer(*dev, corners(10, 10, 20, 20, kRed));
    std::unique_ptr<D3DIndexBuffer> indices;
    ASSERT_EQ(dev->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, indices), D3D_OK);
    const WORD order[] = {0, 1, 2, 2, 1, 3};
    void* data = nullptr;
    indices->Lock(0, 0, &data, 0);
    std::memcpy(data, order, sizeof order);
    indices->Unlock();
    dev->SetFVF(kColourFVF);
    dev->SetStreamSource(0, buffer.get(), 0, sizeof(ColourVertex));
    dev->SetIndices(indices.get());
    struct Case {
        int baseVertex;
        // The fields stand in the order of the parameters of DrawIndexedPrimitive. The ranges
        // follow from them: a list needs startIndex + 3 * count indices and the vertices
        // baseVertex + minIndex up to vertexCount more.
        UINT minIndex, vertexCount, startIndex, count;
        HRESULT expected;
    };
    const Case cases[] = {
        {0, 0, 4, 0, 2, D3D_OK},
        {0, 0, 4, 1, 2, D3DERR_INVALIDCALL},  // seven indices of six
        {-1, 0, 4, 0, 2, D3DERR_INVALIDCALL}, // before the first vertex
        {1, 0, 4, 0, 2, D3DERR_INVALIDCALL},  // vertices 1 to 4 of four
        {0, 0, 4, 0, 0, D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases) {
        const auto calls = dev->getDrawCallCount();
        EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, c.baseVertex, c.minIndex, c.vertexCount, c.startIndex,
                                            c.count),
                  c.expected)
            << c.baseVertex << " " << c.startIndex << " " << c.count;
        // The counter moves for accepted draws only, so it shows that a refused one never reached
        // GL as a draw.
        EXPECT_EQ(dev->getDrawCallCount(), calls + (c.expected == D3D_OK ? 1 : 0));
    }
    // Even a read-only lock blocks the draw, and it is the index buffer that is locked here, not
    // the vertices.
    indices->Lock(0, 0, &data, D3DLOCK_READONLY);
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL) << "locked";
    indices->Unlock();
    // The target was not cleared in between, so this is the picture of all calls together: just
    // the quad of the one accepted draw.
    expectRect(covered(), RECT{10, 10, 20, 20});
}

TEST_F(D3DDrawTest, StripsListsAndTheirErrors)
{
    std::vector<ColourVertex> vertices = corners(0, 0, 4, 4, kBlue);
    const std::vector<ColourVertex> strip = corners(30, 20, 90, 70, kGreen);
    vertices.insert(vertices.end(), strip.begin(), strip.end());
    std::unique_ptr<D3DVertexBuffer> buffer = vertexBuffer(*dev, vertices);

    // The order of the next steps matters: SetUp left neither a declaration nor a stream, and the
    // test adds one at a time, so each refusal has one cause. The same draw succeeds further down
    // once everything is in place.
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2), D3DERR_INVALIDCALL) << "no declaration";
    ASSERT_EQ(dev->SetFVF(kColourFVF), D3D_OK);
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2), D3DERR_INVALIDCALL) << "no stream";
    ASSERT_EQ(dev->SetStreamSource(0, buffer.get(), 0, sizeof(ColourVertex)), D3D_OK);
    const auto calls = dev->getDrawCallCount();
    // Two strip triangles need four vertices. From vertex 5 these are 5 to 8, but the buffer ends
    // with vertex 7.
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 5, 2), D3DERR_INVALIDCALL) << "past the end";
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 0), D3DERR_INVALIDCALL) << "nothing to draw";
    // Direct3D's primitive types run from 1 to 6, so 9 is none of them.
    EXPECT_EQ(dev->DrawPrimitive(D3DPRIMITIVETYPE(9), 4, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 1), D3DERR_INVALIDCALL) << "no indices";
    void* data = nullptr;
    // Only the first 16 bytes are locked, which is vertex 0 of the blue quad. The draw does not
    // read it and is refused all the same: a lock on any part counts for the whole buffer.
    ASSERT_EQ(buffer->Lock(0, 16, &data, 0), D3D_OK);
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2), D3DERR_INVALIDCALL) << "locked";
    buffer->Unlock();
    // The counter was taken after the stream was set, so this covers the refusals since then; the
    // black pixel in the middle of the strip's area shows that nothing was drawn either.
    EXPECT_EQ(dev->getDrawCallCount(), calls);
    EXPECT_EQ(hex(readTarget(*dev).at(60, 40)), hex(kBlack));

    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2), D3D_OK);
    expectRect(covered(), RECT{30, 20, 90, 70});

    // A line list from the first corner across the top edge of the strip's rectangle.
    dev->clear(kBlack);
    // The .5 puts the line through the pixel centres of row 80, so it fills that one row and not
    // its neighbour.
    const std::vector<ColourVertex> line = {{10.5f, 80.5f, 0.5f, kRed}, {50.5f, 80.5f, 0.5f, kRed}};
    std::unique_ptr<D3DVertexBuffer> lineBuffer = vertexBuffer(*dev, line);
    dev->SetStreamSource(0, lineBuffer.get(), 0, sizeof(ColourVertex));
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_LINELIST, 0, 1), D3D_OK);
    const RECT lineBox = covered();
    EXPECT_EQ(lineBox.top, 80);
    EXPECT_EQ(lineBox.bottom, 81);
    // The line is 40 pixels long, but GL's line rule may leave out the pixel at its end, so 39 is
    // accepted as well.
    EXPECT_GE(lineBox.right - lineBox.left, 39);
}

TEST_F(D3DDrawTest, ADiscardLockReplacesWhatTheNextDrawReads)
{
    // D3DLOCK_DISCARD belongs to buffers made with D3DUSAGE_DYNAMIC, hence the usage here.
    std::unique_ptr<D3DVertexBuffer> buffer = vertexBuffer(*dev, corners(10, 10, 30, 30, kRed), D3DUSAGE_DYNAMIC);
    dev->SetFVF(kColourFVF);
    dev->SetStreamSource(0, buffer.get(), 0, sizeof(ColourVertex));
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    EXPECT_EQ(hex(readTarget(*dev).at(20, 20)), hex(kRed));

    const std::vector<ColourVertex> moved = corners(70, 40, 100, 80, kGreen);
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
    // After a discard the old contents can no longer be counted on, so all four vertices are
    // written again, not just the changed parts.
    std::memcpy(data, moved.data(), moved.size() * sizeof(ColourVertex));
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    dev->clear(kBlack);
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    // The target was cleared before the draw, so any use of the old vertices would show as an area
    // starting at 10, 10 and widen the box.
    expectRect(covered(), RECT{70, 40, 100, 80});
    EXPECT_EQ(hex(readTarget(*dev).at(80, 50)), hex(kGreen));

    // A partial lock without discard changes only its bytes: the last vertex's colour.
    ASSERT_EQ(buffer->Lock(3 * sizeof(ColourVertex) + 12, 4, &data, 0), D3D_OK);
    // The lock started at 3 * 16 + 12 = 60, so these are the bytes 60 to 63, the colour of the
    // bottom right corner.
    std::memcpy(data, &kBlue, 4);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    dev->clear(kBlack);
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    expectRect(covered(), RECT{70, 40, 100, 80});
    // Pixel 71, 41 lies in the first triangle, made of vertices 0, 1 and 2, so it keeps pure
    // green. Pixel 98, 78 is near the changed vertex, where the colour is blended from green and
    // blue; the exact mix is left open and only pure green is ruled out.
    EXPECT_EQ(hex(readTarget(*dev).at(71, 41)), hex(kGreen));
    EXPECT_NE(hex(readTarget(*dev).at(98, 78)), hex(kGreen));
}

TEST_F(D3DDrawTest, DeclarationsReadSeveralStreamsAndMissingColoursDrawWhite)
{
    // Positions in stream 0 (after 16 bytes of something else), colours in stream 1.
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {1, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
        D3DDECL_END(),
    };
    std::unique_ptr<D3DVertexDeclaration> declaration;
    ASSERT_EQ(dev->CreateVertexDeclaration(elements, declaration), D3D_OK);
    // Four floats are the 16 bytes in front of the first position. A draw that ignored the stream
    // offset would take them for vertex data.
    std::vector<float> positions(4, 0.0f);
    for (const ColourVertex& v : corners(40, 30, 80, 60, 0)) {
        positions.push_back(v.x);
        positions.push_back(v.y);
        positions.push_back(v.z);
    }
    const DWORD colours[] = {kGreen, kGreen, kGreen, kGreen};
    std::unique_ptr<D3DVertexBuffer> positionBuffer, colourBuffer;
    dev->CreateVertexBuffer(UINT(positions.size() * 4), 0, 0, positionBuffer);
    dev->CreateVertexBuffer(sizeof colours, 0, 0, colourBuffer);
    void* data = nullptr;
    positionBuffer->Lock(0, 0, &data, 0);
    std::memcpy(data, positions.data(), positions.size() * 4);
    positionBuffer->Unlock();
    colourBuffer->Lock(0, 0, &data, 0);
    std::memcpy(data, colours, sizeof colours);
    colourBuffer->Unlock();

    dev->SetVertexDeclaration(declaration.get());
    // A declaration set directly has no FVF, so the device reports 0 and not the one used before.
    EXPECT_EQ(dev->GetFVF(), 0u);
    // Offset 16 skips the filler and the stride 12 is three floats. The four positions then start
    // at bytes 16, 28, 40 and 52 and end at 64, the size of the buffer.
    dev->SetStreamSource(0, positionBuffer.get(), 16, 12);
    dev->SetStreamSource(1, colourBuffer.get(), 0, 4);
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    expectRect(covered(), RECT{40, 30, 80, 60});
    EXPECT_EQ(hex(readTarget(*dev).at(50, 40)), hex(kGreen));

    // Without a colour element the built-in shader draws white.
    dev->clear(kBlack);
    // The FVF replaces the declaration. Stream 1 remains set, but no element refers to it any
    // more, so its green must not show.
    dev->SetFVF(D3DFVF_XYZ);
    dev->SetStreamSource(0, positionBuffer.get(), 16, 12);
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    EXPECT_EQ(hex(readTarget(*dev).at(50, 40)), hex(0xFFFFFFFFu));
}

TEST_F(D3DDrawTest, TheColourShaderUsesTheTransformsAndTheFillMode)
{
    // A unit square moved by the world and view transforms onto pixels 40..80 x 20..60.
    std::unique_ptr<D3DVertexBuffer> buffer = vertexBuffer(*dev, corners(0, 0, 1, 1, kRed));
    // World is applied before view: the corner 1, 1 is scaled to 40, 40 and then moved to 80, 60.
    // In the other order x would become (1 + 40) * 40 = 1640, far outside the target.
    D3DXMATRIX world, view;
    D3DXMatrixScaling(&world, 40.0f, 40.0f, 1.0f);
    D3DXMatrixTranslation(&view, 40.0f, 20.0f, 0.0f);
    dev->SetTransform(D3DTS_WORLD, &world);
    dev->SetTransform(D3DTS_VIEW, &view);
    dev->SetFVF(kColourFVF);
    dev->SetStreamSource(0, buffer.get(), 0, sizeof(ColourVertex));
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    expectRect(covered(), RECT{40, 20, 80, 60});
    EXPECT_EQ(hex(readTarget(*dev).at(60, 40)), hex(kRed));

    dev->clear(kBlack);
    dev->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    // The fill mode goes back to solid as soon as the draw is done, so that the device is not left
    // in wireframe.
    dev->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    const RECT outline = covered();
    // Lines on the edge of the square may fall on the pixel beside it, so the outline may reach
    // one pixel further than the filled square.
    EXPECT_GE(outline.left, 39);
    EXPECT_LE(outline.right, 81);
    // The strip also draws its inner diagonal, from 80, 20 to 40, 60, where x + y is 100. At 50,
    // 30 the sum is 80, well away from that line.
    EXPECT_EQ(hex(readTarget(*dev).at(50, 30)), hex(kBlack)) << "inside the outline stays clear";
}

// The quad fills the target, so what is missing afterwards was cut by the plane alone.
TEST_F(D3DDrawTest, TheColourShaderIsCutByUserClipPlanes)
{
    std::unique_ptr<D3DVertexBuffer> buffer = vertexBuffer(*dev, corners(0, 0, float(kWidth), float(kHeight), kRed));
    const float rightHalf[4] = {1, 0, 0, 0};  // clip x > 0
    dev->SetClipPlane(0, rightHalf);
    // The state is a bit mask with one bit for each plane; 1 turns on plane 0.
    dev->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
    dev->SetFVF(kColourFVF);
    dev->SetStreamSource(0, buffer.get(), 0, sizeof(ColourVertex));
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    expectRect(covered(), RECT{LONG(kWidth / 2), 0, LONG(kWidth), LONG(kHeight)});

    // With clipping off the planes are ignored although bit 0 is still set. No clear is needed
    // before the second draw, as it has to cover the left half that was black until now.
    dev->SetRenderState(D3DRS_CLIPPING, FALSE);
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    expectRect(covered(), RECT{0, 0, LONG(kWidth), LONG(kHeight)});
}

// Shows both ways a draw can get its shader: the program the caller has in use is taken as it is,
// and without one the device brings in its colour shader for the draw and takes it out again.
TEST_F(D3DDrawTest, AProgramInUseDrawsInsteadOfTheColourShader)
{
    // The device's world transform would move the quad away; the program in use ignores it.
    std::unique_ptr<D3DVertexBuffer> buffer = vertexBuffer(*dev, corners(10, 10, 40, 30, kBlue));
    D3DXMATRIX away;
    D3DXMatrixTranslation(&away, 500.0f, 0.0f, 0.0f);
    dev->SetTransform(D3DTS_WORLD, &away);
    DeviceTest::Kit& kit = DeviceTest::kit();
    glUseProgram(kit.program);
    // Only the projection is given to the program, so the quad appears at its own pixel
    // coordinates in spite of the device's world transform.
    Lanthorn::uploadMatrixUniform(kit.transform, &projection._11);
    // The caller's program has to be given the device's correction of clip space, a flip of y and
    // a scale and offset of z, through its own uniforms; it is asked for while the target to draw
    // to is current.
    const Lanthorn::ClipFix fix = dev->getClipFix();
    glUniform4f(kit.clipFix, fix.flipY, fix.zScale, fix.zOffset, 0.0f);
    glUniform3f(kit.alphaTest, 0.0f, 8.0f, 0.0f);
    glUniform1i(kit.useTexture, 0);
    dev->SetFVF(kColourFVF);
    dev->SetStreamSource(0, buffer.get(), 0, sizeof(ColourVertex));
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    GLint program = 0;
    // The program in use is asked for before glUseProgram(0), otherwise the check would see the
    // test's own change.
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(GLuint(program), kit.program) << "the caller's program stays in use";
    glUseProgram(0);
    expectRect(covered(), RECT{10, 10, 40, 30});

    // With no program in use the colour shader applies the transform: nothing on the target.
    dev->clear(kBlack);
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0) << "the colour shader leaves no program in use";
    // The world transform moves the quad to x 510 to 540, beyond the target's 128 pixels, so an
    // empty box means that the transform was used.
    expectRect(covered(), RECT{0, 0, 0, 0});
}

// The device holds plain pointers to what is set on it, so the objects have to take themselves off
// when they are destroyed. The second stream shows that only the slot of the destroyed buffer is
// emptied.
TEST_F(D3DDrawTest, DestroyingWhatIsSetUnsetsIt)
{
    std::unique_ptr<D3DVertexBuffer> buffer = vertexBuffer(*dev, corners(0, 0, 1, 1, kRed));
    std::unique_ptr<D3DVertexBuffer> kept = vertexBuffer(*dev, corners(0, 0, 1, 1, kRed));
    std::unique_ptr<D3DIndexBuffer> indices;
    dev->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, indices);
    std::unique_ptr<D3DVertexDeclaration> declaration = D3DVertexDeclaration::fromFVF(kColourFVF);
    dev->SetVertexDeclaration(declaration.get());
    dev->SetStreamSource(0, buffer.get(), 0, 16);
    dev->SetStreamSource(1, kept.get(), 0, 16);
    dev->SetIndices(indices.get());
    buffer.reset();
    indices.reset();
    declaration.reset();
    D3DVertexBuffer* stream = nullptr;
    UINT offset = 0, stride = 0;
    dev->GetStreamSource(0, &stream, &offset, &stride);
    EXPECT_EQ(stream, nullptr);
    dev->GetStreamSource(1, &stream, &offset, &stride);
    EXPECT_EQ(stream, kept.get());
    EXPECT_EQ(dev->GetIndices(), nullptr);
    EXPECT_EQ(dev->GetVertexDeclaration(), nullptr);
}

// [SECTION] State blocks

TEST_F(D3DDrawTest, AStateBlockRestoresTransformsClipPlanesAndVertexInput)
{
    std::unique_ptr<D3DVertexBuffer> first = vertexBuffer(*dev, corners(0, 0, 1, 1, kRed));
    std::unique_ptr<D3DVertexBuffer> second = vertexBuffer(*dev, corners(0, 0, 1, 1, kGreen));
    std::unique_ptr<D3DIndexBuffer> indices, otherIndices;
    dev->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, indices);
    dev->CreateIndexBuffer(12, 0, D3DFMT_INDEX32, otherIndices);
    D3DXMATRIX world, view;
    // The two matrices differ from each other and from the identity, so a block that mixed up
    // world and view would be noticed.
    D3DXMatrixTranslation(&world, 1, 2, 3);
    D3DXMatrixScaling(&view, 2, 2, 2);
    const float plane[4] = {0, 1, 0, -5};
    dev->SetTransform(D3DTS_WORLD, &world);
    dev->SetTransform(D3DTS_VIEW, &view);
    dev->SetClipPlane(2, plane);
    // 4 is bit 2, the bit of plane 2 that was set just before.
    dev->SetRenderState(D3DRS_CLIPPLANEENABLE, 4);
    dev->SetFVF(kColourFVF);
    dev->SetStreamSource(0, first.get(), 16, 16);
    dev->SetIndices(indices.get());

    std::unique_ptr<D3DStateBlock> block;
    // D3DSBT_ALL records the state at the moment of creation; what is set after this line is what
    // Apply has to undo.
    ASSERT_EQ(dev->CreateStateBlock(D3DSBT_ALL, block), D3D_OK);

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    const float otherPlane[4] = {1, 0, 0, 0};
    // Each value checked below is changed first. Without that, the checks would pass even if Apply
    // did nothing.
    dev->SetTransform(D3DTS_WORLD, &identity);
    dev->SetTransform(D3DTS_VIEW, &identity);
    dev->SetTransform(D3DTS_PROJECTION, &identity);
    dev->SetClipPlane(2, otherPlane);
    dev->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    dev->SetFVF(D3DFVF_XYZRHW);
    dev->SetStreamSource(0, second.get(), 0, 20);
    dev->SetIndices(otherIndices.get());
    ASSERT_EQ(block->Apply(), D3D_OK);

    D3DXMATRIX matrix;
    dev->GetTransform(D3DTS_WORLD, &matrix);
    EXPECT_EQ(matrix, world);
    dev->GetTransform(D3DTS_VIEW, &matrix);
    EXPECT_EQ(matrix, view);
    dev->GetTransform(D3DTS_PROJECTION, &matrix);
    // The projection was set in SetUp and not here, so this also shows that the block takes in
    // state from before the test body.
    EXPECT_EQ(matrix, projection);
    float restored[4] = {};
    dev->GetClipPlane(2, restored);
    // Wrapped in vectors because comparing the arrays would compare their addresses.
    EXPECT_EQ(std::vector<float>(restored, restored + 4), std::vector<float>(plane, plane + 4));
    DWORD enabled = 0;
    dev->GetRenderState(D3DRS_CLIPPLANEENABLE, &enabled);
    EXPECT_EQ(enabled, 4u);
    EXPECT_EQ(dev->GetFVF(), kColourFVF);
    D3DVertexBuffer* stream = nullptr;
    UINT offset = 0, stride = 0;
    dev->GetStreamSource(0, &stream, &offset, &stride);
    EXPECT_EQ(stream, first.get());
    EXPECT_EQ(offset, 16u);
    EXPECT_EQ(stride, 16u);
    EXPECT_EQ(dev->GetIndices(), indices.get());

    // What was destroyed since the capture is unset, never drawn from.
    std::unique_ptr<D3DVertexDeclaration> declaration = D3DVertexDeclaration::fromFVF(D3DFVF_XYZ);
    dev->SetVertexDeclaration(declaration.get());
    // The new block replaces the first one, which is destroyed by the assignment inside the call.
    // It remembers the stream, the indices and the declaration that are destroyed next.
    ASSERT_EQ(dev->CreateStateBlock(D3DSBT_ALL, block), D3D_OK);
    first.reset();
    indices.reset();
    declaration.reset();
    // Apply still succeeds: a vanished object is no error, its slot just ends up empty.
    ASSERT_EQ(block->Apply(), D3D_OK);
    dev->GetStreamSource(0, &stream, &offset, &stride);
    // Until the call above, stream had the address of the destroyed buffer from the earlier check,
    // so null can only have been written by the device.
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(dev->GetIndices(), nullptr);
    EXPECT_EQ(dev->GetVertexDeclaration(), nullptr);
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
}

TEST_F(D3DDrawTest, AResetClearsTransformsClipPlanesAndVertexInput)
{
    std::unique_ptr<D3DVertexBuffer> buffer = vertexBuffer(*dev, corners(0, 0, 1, 1, kRed));
    const float plane[4] = {1, 2, 3, 4};
    dev->SetClipPlane(0, plane);
    dev->SetFVF(kColourFVF);
    dev->SetStreamSource(0, buffer.get(), 0, 16);
    dev->SetRenderTarget(nullptr);
    ASSERT_EQ(dev->reset(dev->getPresentParameters()), D3D_OK);
    // Filled with 9 so that the zeros must come from the device; stream, offset and stride below
    // start with other values for the same reason.
    float after[4] = {9, 9, 9, 9};
    dev->GetClipPlane(0, after);
    EXPECT_EQ(std::vector<float>(after, after + 4), std::vector<float>(4, 0.0f));
    EXPECT_EQ(dev->GetVertexDeclaration(), nullptr);
    D3DVertexBuffer* stream = buffer.get();
    UINT offset = 1, stride = 1;
    dev->GetStreamSource(0, &stream, &offset, &stride);
    EXPECT_EQ(stream, nullptr);
    // Planes are numbered from 0, so the count itself is the first number that is refused.
    EXPECT_EQ(dev->SetClipPlane(Lanthorn::kClipPlaneCount, plane), D3DERR_INVALIDCALL);
}

// [SECTION] Render to surface and copies

TEST_F(D3DDrawTest, RenderToSurfaceDrawsWithItsOwnDepthAndRestoresTheOuterTarget)
{
    std::unique_ptr<GLTexture> surface =
        GLTexture::create(64, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    ASSERT_TRUE(surface);
    // Differs from the full size of the outer target in all four numbers, so that EndScene putting
    // back a default viewport would be noticed.
    const D3DVIEWPORT9 outerViewport{8, 4, 100, 80, 0.0f, 1.0f};
    ASSERT_EQ(dev->SetViewport(outerViewport), D3D_OK);

    // The helper is tied to 64 x 32 from here on; a surface of another size is refused even when
    // it is smaller.
    D3DRenderToSurface helper(*dev, 64, 32, D3DFMT_A8R8G8B8, true);
    std::unique_ptr<GLTexture> wrongSize =
        GLTexture::create(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    EXPECT_EQ(helper.BeginScene(wrongSize.get(), nullptr), D3DERR_INVALIDCALL);
    // EndScene without a scene is an error, which also shows that the refused BeginScene has not
    // left one half open.
    EXPECT_EQ(helper.EndScene(), D3DERR_INVALIDCALL);
    const D3DVIEWPORT9 tooLarge{0, 0, 65, 32, 0.0f, 1.0f};
    EXPECT_EQ(helper.BeginScene(surface.get(), &tooLarge), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->GetRenderTarget(), target.get());

    // Without a viewport the scene covers the whole surface, as the 64 x 32 read below confirms.
    ASSERT_EQ(helper.BeginScene(surface.get(), nullptr), D3D_OK);
    EXPECT_EQ(helper.BeginScene(surface.get(), nullptr), D3DERR_INVALIDCALL) << "no nesting";
    EXPECT_NE(dev->GetRenderTarget(), target.get());
    D3DVIEWPORT9 viewport{};
    dev->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 64u);
    EXPECT_EQ(viewport.Height, 32u);
    // The near green quad first, then a far red one over it: the depth test keeps green.
    dev->clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    // The fixture's projection is for 128 x 96; on this surface the pixel coordinates need one
    // made while the surface is the current target.
    D3DXMATRIX surfaceProjection = DeviceTest::pixelProjection(*dev);
    dev->SetTransform(D3DTS_PROJECTION, &surfaceProjection);
    // Green covers the left half at z 0.2, red the whole surface at 0.8. Drawn second, red fails
    // the depth test on the left, where 0.8 is not nearer than 0.2, and remains only on the right.
    std::unique_ptr<D3DVertexBuffer> near = vertexBuffer(*dev, corners(0, 0, 32, 32, kGreen, 0.2f));
    std::unique_ptr<D3DVertexBuffer> far = vertexBuffer(*dev, corners(0, 0, 64, 32, kRed, 0.8f));
    dev->SetFVF(kColourFVF);
    dev->SetStreamSource(0, near.get(), 0, sizeof(ColourVertex));
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    dev->SetStreamSource(0, far.get(), 0, sizeof(ColourVertex));
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    ASSERT_EQ(helper.EndScene(), D3D_OK);

    EXPECT_EQ(dev->GetRenderTarget(), target.get());
    dev->GetViewport(&viewport);
    EXPECT_EQ(viewport.X, outerViewport.X);
    EXPECT_EQ(viewport.Y, outerViewport.Y);
    EXPECT_EQ(viewport.Width, outerViewport.Width);
    EXPECT_EQ(viewport.Height, outerViewport.Height);
    EXPECT_EQ(hex(readTarget(*dev).at(20, 20)), hex(kBlack)) << "the outer target saw nothing";

    // The drawing happened in GL; readBack brings level 0 into the texture's memory, so it has to
    // come before the texels are looked at.
    surface->readBack(0);
    const std::vector<BYTE>& texels = surface->getLevelData(0);
    auto texel = [&](UINT x, UINT y) {
        DWORD value = 0;
        // Rows are 64 texels of 4 bytes: texel 10, 10 starts at (10 * 64 + 10) * 4 = 2600. The
        // memcpy avoids reading a DWORD through a byte pointer.
        std::memcpy(&value, texels.data() + (size_t(y) * 64 + x) * 4, 4);
        return value;
    };
    EXPECT_EQ(hex(texel(10, 10)), hex(kGreen));
    EXPECT_EQ(hex(texel(50, 10)), hex(kRed));
}

TEST_F(D3DDrawTest, StretchRectCopiesBetweenTargetsTheRightWayUp)
{
    // Top half red, bottom half blue in the source target.
    std::unique_ptr<GLTexture> sourceTexture =
        GLTexture::create(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    std::unique_ptr<GLRenderTarget> source = GLRenderTarget::create(*sourceTexture, false);
    ASSERT_TRUE(source);
    dev->SetRenderTarget(source.get());
    dev->clear(D3DCLEAR_TARGET, kBlue, 1.0f, 0);
    // A clear is limited to the viewport, so the second one paints just the upper 8 of 16 rows and
    // leaves blue below.
    D3DVIEWPORT9 top{0, 0, 16, 8, 0.0f, 1.0f};
    dev->SetViewport(top);
    dev->clear(D3DCLEAR_TARGET, kRed, 1.0f, 0);
    dev->SetRenderTarget(target.get());

    // 16 x 16 is enlarged to 32 x 32, so red should fill rows 20 to 35 and blue rows 36 to 51. The
    // rows tested, 25 and 45, would swap colours if the copy were upside down.
    const RECT into{10, 20, 42, 52};
    ASSERT_EQ(dev->StretchRect(source.get(), nullptr, target.get(), &into, D3DTEXF_POINT), D3D_OK);
    // The copy has to leave the render target as it was, since the read-back below works on the
    // current one.
    EXPECT_EQ(dev->GetRenderTarget(), target.get());
    DeviceTest::Pixels pixels = readTarget(*dev);
    EXPECT_EQ(hex(pixels.at(20, 25)), hex(kRed));
    EXPECT_EQ(hex(pixels.at(20, 45)), hex(kBlue));
    EXPECT_EQ(hex(pixels.at(5, 25)), hex(kBlack));
    expectRect(covered(), into);

    // From the back buffer, whose GL rows start at the bottom: still the right way up.
    dev->SetRenderTarget(nullptr);
    dev->clear(D3DCLEAR_TARGET, kBlue, 1.0f, 0);
    const D3DVIEWPORT9 backTop{0, 0, dev->getTargetWidth(), dev->getTargetHeight() / 2, 0.0f, 1.0f};
    ASSERT_EQ(dev->SetViewport(backTop), D3D_OK);
    dev->clear(D3DCLEAR_TARGET, kGreen, 1.0f, 0);
    dev->SetRenderTarget(target.get());
    // The picture of the first copy has to go, or covered() would return a box around both.
    dev->clear(kBlack);
    // The same size as the back buffer, with no scaling. From 60, 10 there is room for 68 x 86 in
    // the target, so the test relies on a back buffer no larger than that.
    const RECT fromBack{60, 10, 60 + LONG(backTop.Width), 10 + 2 * LONG(backTop.Height)};
    ASSERT_EQ(dev->StretchRect(nullptr, nullptr, target.get(), &fromBack, D3DTEXF_POINT), D3D_OK);
    pixels = readTarget(*dev);
    EXPECT_EQ(hex(pixels.at(70, 12)), hex(kGreen));
    EXPECT_EQ(hex(pixels.at(70, fromBack.bottom - 2)), hex(kBlue));
    expectRect(covered(), fromBack);

    // Reaches past 128 on the right and past 96 at the bottom. The copy is refused and not cut to
    // the part that would fit.
    const RECT outside{120, 90, 130, 100};
    EXPECT_EQ(dev->StretchRect(source.get(), nullptr, target.get(), &outside, D3DTEXF_POINT), D3DERR_INVALIDCALL);
}

} // namespace
