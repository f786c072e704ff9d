// meshgen: writes the 3D world's small meshes as Wavefront OBJ files with their MTL material
// libraries, and the mesh list that names them.
//
//   meshgen <output folder>
//
// The output folder receives "World/Meshes/<shape>.obj" and "<shape>.mtl" for the shapes box,
// plane, crate, pillar, arch, pane and tower, and the coordinate marker's arrows, rings and
// handles ("coords_..."; positions in metres, y up, faces counter-clockwise
// seen from outside, with normals and texture coordinates), the sky's dome ("skydome", seen
// from inside) and the sun's disc ("sundisc"), and "World/Meshes/meshes.msh", the
// mesh list that loads them under their shape names, and "World/Meshes/walker.gltf" with its
// buffer "walker.bin": a skinned figure with a walk cycle, an animated mesh. The build packs
// the folder into the game's archive under "data\", so the list is
// "data\World\Meshes\meshes.msh". The materials
// name the pictures tools/worldart draws ("bricks.png" and so on); the mesh loader finds the
// textures by those names. Every run writes the same bytes.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Vec3 {
    double x, y, z;
};

struct Vec2 {
    double u, v;
};

// One corner of a face: its position, texture coordinate and normal.
struct Corner {
    Vec3 position;
    Vec2 uv;
    Vec3 normal;
};

// A material of the MTL library: colours, shininess, opacity and the pictures it names.
struct Material {
    std::string name;
    Vec3 diffuse;
    Vec3 specular;
    double shininess;
    double opacity;
    std::string diffuseMap;
    std::string bumpMap;
};

// A shape under construction: faces grouped by material, in the order the materials are used.
class Shape {
public:
    // Starts the faces of a material.
    void use(const std::string& material) { m_groups.push_back({material, {}}); }

    // A face of three or four corners, counter-clockwise seen from the side its normals face.
    void face(std::vector<Corner> corners) { m_groups.back().faces.push_back(std::move(corners)); }

    // A flat quad p0 p1 p2 p3 (counter-clockwise seen from outside) with texture coordinates
    // from (0, 0) at p0 to (u, v) at p2.
    void quad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, double u = 1.0, double v = 1.0)
    {
        const Vec3 n = normalOf(p0, p1, p2);
        face({{p0, {0, 0}, n}, {p1, {u, 0}, n}, {p2, {u, v}, n}, {p3, {0, v}, n}});
    }

    // An axis-aligned box from `lo` to `hi`; `top` and `bottom` say whether those faces exist.
    void box(Vec3 lo, Vec3 hi, double tile = 1.0, bool top = true, bool bottom = true)
    {
        const double w = (hi.x - lo.x) * tile, h = (hi.y - lo.y) * tile, d = (hi.z - lo.z) * tile;
        quad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, w, h); // +z
        quad({hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, w, h); // -z
        quad({hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, d, h); // +x
        quad({lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, d, h); // -x
        if (top)
            quad({lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, w, d); // +y
        if (bottom)
            quad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, w, d); // -y
    }

    // Writes the OBJ text that uses the library `mtl`.
    std::string obj(const std::string& title, const std::string& mtl) const
    {
        std::string out = "# " + title + ", made by tools/meshgen; edit the tool, not this file.\nmtllib " + mtl + "\n";
        std::string faces;
        size_t count = 0;
        for (const Group& group : m_groups) {
            faces += "usemtl " + group.material + "\n";
            for (const auto& corners : group.faces) {
                faces += "f";
                for (const Corner& c : corners) {
                    ++count;
                    out += "v " + number(c.position.x) + " " + number(c.position.y) + " " + number(c.position.z) + "\n";
                    out += "vt " + number(c.uv.u) + " " + number(c.uv.v) + "\n";
                    out += "vn " + number(c.normal.x) + " " + number(c.normal.y) + " " + number(c.normal.z) + "\n";
                    const std::string i = std::to_string(count);
                    faces += " " + i + "/" + i + "/" + i;
                }
                faces += "\n";
            }
        }
        return out + faces;
    }

    static std::string number(double value)
    {
        if (std::fabs(value) < 5e-7)
            value = 0.0;
        char text[32];
        std::snprintf(text, sizeof text, "%.6g", value);
        return text;
    }

    static Vec3 normalOf(Vec3 a, Vec3 b, Vec3 c)
    {
        const Vec3 e{b.x - a.x, b.y - a.y, b.z - a.z}, f{c.x - a.x, c.y - a.y, c.z - a.z};
        Vec3 n{e.y * f.z - e.z * f.y, e.z * f.x - e.x * f.z, e.x * f.y - e.y * f.x};
        const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        return length > 0 ? Vec3{n.x / length, n.y / length, n.z / length} : Vec3{0, 1, 0};
    }

private:
    struct Group {
        std::string material;
        std::vector<std::vector<Corner>> faces;
    };
    std::vector<Group> m_groups;
};

const double kPi = 3.14159265358979323846;

const Material kMaterials[] = {
    {"stone", {0.8, 0.8, 0.8}, {0.1, 0.1, 0.1}, 8, 1.0, "stone.png", ""},
    {"bricks", {0.9, 0.85, 0.8}, {0.05, 0.05, 0.05}, 4, 1.0, "bricks.png", "normals.png"},
    {"planks", {0.9, 0.8, 0.7}, {0.1, 0.1, 0.1}, 12, 1.0, "planks.png", ""},
    {"metal", {0.7, 0.72, 0.75}, {0.8, 0.8, 0.8}, 64, 1.0, "metal.png", ""},
    {"glass", {0.6, 0.75, 0.8}, {0.9, 0.9, 0.9}, 96, 0.35, "", ""},
    {"axis_x", {0.9, 0.1, 0.1}, {0, 0, 0}, 1, 1.0, "", ""},
    {"axis_y", {0.1, 0.8, 0.1}, {0, 0, 0}, 1, 1.0, "", ""},
    {"axis_z", {0.15, 0.3, 0.95}, {0, 0, 0}, 1, 1.0, "", ""},
    {"handle", {0.95, 0.85, 0.1}, {0, 0, 0}, 1, 1.0, "", ""},
    {"handle_velocity", {0.1, 0.85, 0.9}, {0, 0, 0}, 1, 1.0, "", ""},
    {"sky", {1, 1, 1}, {0, 0, 0}, 1, 1.0, "", ""},
};

std::string mtl(const std::vector<std::string>& names)
{
    std::string out = "# Made by tools/meshgen; edit the tool, not this file.\n";
    for (const Material& m : kMaterials) {
        bool used = false;
        for (const std::string& name : names)
            used = used || name == m.name;
        if (!used)
            continue;
        out += "newmtl " + m.name + "\n";
        out += "Ka 0.2 0.2 0.2\n";
        out += "Kd " + Shape::number(m.diffuse.x) + " " + Shape::number(m.diffuse.y) + " " + Shape::number(m.diffuse.z) + "\n";
        out += "Ks " + Shape::number(m.specular.x) + " " + Shape::number(m.specular.y) + " " +
               Shape::number(m.specular.z) + "\n";
        out += "Ns " + Shape::number(m.shininess) + "\n";
        out += "d " + Shape::number(m.opacity) + "\n";
        if (!m.diffuseMap.empty())
            out += "map_Kd " + m.diffuseMap + "\n";
        if (!m.bumpMap.empty())
            out += "norm " + m.bumpMap + "\n";
        out += "\n";
    }
    return out;
}

// [SECTION] The shapes

// A cube of side 1 around the origin.
Shape box()
{
    Shape s;
    s.use("stone");
    s.box({-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5});
    return s;
}

// A ground plane of 10 x 10 at height 0, facing up, its picture repeated 4 times each way.
Shape plane()
{
    Shape s;
    s.use("stone");
    s.quad({-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {-5, 0, -5}, 4, 4);
    return s;
}

// A wooden crate of side 1 standing on the ground, with metal lids.
Shape crate()
{
    Shape s;
    s.use("planks");
    s.box({-0.5, 0, -0.5}, {0.5, 1, 0.5}, 1.0, false, false);
    s.use("metal");
    s.quad({-0.5, 1, 0.5}, {0.5, 1, 0.5}, {0.5, 1, -0.5}, {-0.5, 1, -0.5});
    s.quad({-0.5, 0, -0.5}, {0.5, 0, -0.5}, {0.5, 0, 0.5}, {-0.5, 0, 0.5});
    return s;
}

// A round pillar of radius 0.3 and height 3 on the ground (16 sides, smooth), with caps.
Shape pillar()
{
    const int sides = 16;
    const double r = 0.3, h = 3.0;
    Shape s;
    s.use("stone");
    for (int i = 0; i < sides; ++i) {
        const double a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
        const Vec3 n0{std::cos(a0), 0, std::sin(a0)}, n1{std::cos(a1), 0, std::sin(a1)};
        const double u0 = double(i) / sides * 2, u1 = double(i + 1) / sides * 2;
        // Counter-clockwise seen from outside: around the y axis, angle grows from +x to +z,
        // so the outside view goes from the later angle to the earlier one at the bottom.
        s.face({{{r * n1.x, 0, r * n1.z}, {u1, 0}, n1},
                {{r * n0.x, 0, r * n0.z}, {u0, 0}, n0},
                {{r * n0.x, h, r * n0.z}, {u0, h}, n0},
                {{r * n1.x, h, r * n1.z}, {u1, h}, n1}});
        const Vec3 up{0, 1, 0}, down{0, -1, 0};
        s.face({{{0, h, 0}, {0.5, 0.5}, up},
                {{r * n1.x, h, r * n1.z}, {0.5 + n1.x / 2, 0.5 + n1.z / 2}, up},
                {{r * n0.x, h, r * n0.z}, {0.5 + n0.x / 2, 0.5 + n0.z / 2}, up}});
        s.face({{{0, 0, 0}, {0.5, 0.5}, down},
                {{r * n0.x, 0, r * n0.z}, {0.5 + n0.x / 2, 0.5 + n0.z / 2}, down},
                {{r * n1.x, 0, r * n1.z}, {0.5 + n1.x / 2, 0.5 + n1.z / 2}, down}});
    }
    return s;
}

// A brick arch: two posts 2 high and a half ring (inner radius 1, outer 1.5) on them,
// 0.6 deep, in the x-y plane.
Shape arch()
{
    const int steps = 12;
    const double inner = 1.0, outer = 1.5, spring = 2.0, d = 0.3;
    Shape s;
    s.use("bricks");
    s.box({-outer, 0, -d}, {-inner, spring, d}, 1.0, false, true);
    s.box({inner, 0, -d}, {outer, spring, d}, 1.0, false, true);
    for (int i = 0; i < steps; ++i) {
        const double a0 = kPi * i / steps, a1 = kPi * (i + 1) / steps;
        const Vec3 r0{std::cos(a0), std::sin(a0), 0}, r1{std::cos(a1), std::sin(a1), 0};
        auto at = [&](const Vec3& dir, double radius, double z) {
            return Vec3{dir.x * radius, spring + dir.y * radius, z};
        };
        const double u0 = double(i) / steps * 3, u1 = double(i + 1) / steps * 3;
        // Outside of the ring (normals away from the centre).
        s.face({{at(r0, outer, d), {u0, 0}, r0}, {at(r0, outer, -d), {u0, 1}, r0},
                {at(r1, outer, -d), {u1, 1}, r1}, {at(r1, outer, d), {u1, 0}, r1}});
        // Inside of the ring (normals toward the centre).
        const Vec3 n0{-r0.x, -r0.y, 0}, n1{-r1.x, -r1.y, 0};
        s.face({{at(r0, inner, -d), {u0, 0}, n0}, {at(r0, inner, d), {u0, 1}, n0},
                {at(r1, inner, d), {u1, 1}, n1}, {at(r1, inner, -d), {u1, 0}, n1}});
        // Front (+z) and back (-z).
        s.quad(at(r0, inner, d), at(r0, outer, d), at(r1, outer, d), at(r1, inner, d), 0.5, 0.5);
        s.quad(at(r1, inner, -d), at(r1, outer, -d), at(r0, outer, -d), at(r0, inner, -d), 0.5, 0.5);
    }
    return s;
}

// A glass pane of 1 x 1 standing on the ground in the x-y plane, seen from both sides.
Shape pane()
{
    Shape s;
    s.use("glass");
    s.quad({-0.5, 0, 0}, {0.5, 0, 0}, {0.5, 1, 0}, {-0.5, 1, 0});
    s.quad({0.5, 0, 0}, {-0.5, 0, 0}, {-0.5, 1, 0}, {0.5, 1, 0});
    return s;
}

// A square brick tower of 2 x 6 x 2 on the ground with a metal pyramid roof.
Shape tower()
{
    Shape s;
    s.use("bricks");
    s.box({-1, 0, -1}, {1, 6, 1}, 1.0, false, false);
    s.use("metal");
    const Vec3 apex{0, 7.5, 0};
    const Vec3 c[4] = {{-1.2, 6, 1.2}, {1.2, 6, 1.2}, {1.2, 6, -1.2}, {-1.2, 6, -1.2}};
    for (int i = 0; i < 4; ++i) {
        const Vec3 a = c[i], b = c[(i + 1) % 4];
        const Vec3 n = Shape::normalOf(a, b, apex);
        s.face({{a, {0, 0}, n}, {b, {1, 0}, n}, {apex, {0.5, 1}, n}});
    }
    s.quad(c[3], c[2], c[1], c[0]);
    return s;
}

// [SECTION] The coordinate marker's parts

// A point given along the marker's axis `axis` (0 x, 1 y, 2 z) and across it. The engine reads
// OBJ files into its left-handed space by turning z round, so the z axis is written as -z.
Vec3 onAxis(int axis, double along, double across1, double across2)
{
    if (axis == 0)
        return {along, across1, -across2};
    if (axis == 1)
        return {across2, along, -across1};
    return {across1, across2, -along};
}

// An arrow from the origin along an axis, 1.5 long: a square rod and a four-sided tip, in the
// axis's colour (x red, y green, z blue).
Shape arrow(int axis)
{
    const double rod = 0.03, tip = 0.1, shaft = 1.2, length = 1.5;
    Shape s;
    s.use(std::string("axis_") + "xyz"[axis]);
    const Vec3 lo = onAxis(axis, 0, -rod, -rod), hi = onAxis(axis, shaft, rod, rod);
    s.box({std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::min(lo.z, hi.z)},
          {std::max(lo.x, hi.x), std::max(lo.y, hi.y), std::max(lo.z, hi.z)});
    const double square[4][2] = {{-tip, -tip}, {tip, -tip}, {tip, tip}, {-tip, tip}};
    const Vec3 apex = onAxis(axis, length, 0, 0);
    for (int i = 0; i < 4; ++i) {
        const Vec3 a = onAxis(axis, shaft, square[i][0], square[i][1]);
        const Vec3 b = onAxis(axis, shaft, square[(i + 1) % 4][0], square[(i + 1) % 4][1]);
        // Both windings, so the tip shows from every side whatever the axis's handedness.
        s.face({{a, {0, 0}, Shape::normalOf(a, b, apex)}, {b, {1, 0}, Shape::normalOf(a, b, apex)},
                {apex, {0.5, 1}, Shape::normalOf(a, b, apex)}});
        s.face({{b, {0, 0}, Shape::normalOf(b, a, apex)}, {a, {1, 0}, Shape::normalOf(b, a, apex)},
                {apex, {0.5, 1}, Shape::normalOf(b, a, apex)}});
    }
    return s;
}

// The rotate handle: three flat rings of radius 1 around the x, y and z axes in their colours.
Shape rings()
{
    const int steps = 32;
    const double inner = 0.95, outer = 1.05;
    Shape s;
    for (int axis = 0; axis < 3; ++axis) {
        s.use(std::string("axis_") + "xyz"[axis]);
        for (int i = 0; i < steps; ++i) {
            const double a0 = 2 * kPi * i / steps, a1 = 2 * kPi * (i + 1) / steps;
            auto at = [&](double a, double r) { return onAxis(axis, 0, r * std::cos(a), r * std::sin(a)); };
            // Both sides of the band.
            s.quad(at(a0, inner), at(a0, outer), at(a1, outer), at(a1, inner));
            s.quad(at(a1, inner), at(a1, outer), at(a0, outer), at(a0, inner));
        }
    }
    return s;
}

// The scale handle: a cube of side 0.25 around the origin.
Shape handleCube()
{
    Shape s;
    s.use("handle");
    s.box({-0.125, -0.125, -0.125}, {0.125, 0.125, 0.125});
    return s;
}

// The move handle (yellow) or the velocity handle (cyan): a sphere of radius 0.15.
Shape handleSphere(const std::string& material)
{
    const int rings = 8, sides = 12;
    const double r = 0.15;
    Shape s;
    s.use(material);
    auto at = [&](int ring, int side) {
        const double polar = kPi * ring / rings, around = 2 * kPi * side / sides;
        return Vec3{std::sin(polar) * std::cos(around), std::cos(polar), std::sin(polar) * std::sin(around)};
    };
    for (int ring = 0; ring < rings; ++ring)
        for (int side = 0; side < sides; ++side) {
            const Vec3 n[4] = {at(ring, side), at(ring, side + 1), at(ring + 1, side + 1), at(ring + 1, side)};
            std::vector<Corner> corners;
            for (int i = 0; i < 4; ++i) {
                if ((ring == 0 && i == 1) || (ring == rings - 1 && i == 3))
                    continue; // the poles make the first and the last ring's faces triangles
                const Vec3& d = n[i];
                corners.push_back({{d.x * r, d.y * r, d.z * r}, {double(side) / sides, double(ring) / rings}, d});
            }
            s.face(corners);
        }
    return s;
}

// [SECTION] The sky

// The sky dome: a whole sphere of radius 100 around the origin seen from inside (faces
// counter-clockwise seen from the centre, normals pointing in), texture coordinates u around
// from +x, v from the top (0) to the bottom (1). The sky effect colours it by direction.
Shape skyDome()
{
    const int rings = 16, sides = 32;
    const double r = 100.0;
    Shape s;
    s.use("sky");
    auto at = [&](int ring, int side) {
        const double polar = kPi * ring / rings, around = 2 * kPi * side / sides;
        return Vec3{std::sin(polar) * std::cos(around), std::cos(polar), std::sin(polar) * std::sin(around)};
    };
    for (int ring = 0; ring < rings; ++ring)
        for (int side = 0; side < sides; ++side) {
            const int rs[4] = {ring + 1, ring + 1, ring, ring}, ss[4] = {side, side + 1, side + 1, side};
            std::vector<Corner> corners;
            for (int i = 0; i < 4; ++i) {
                if ((ring == 0 && rs[i] == 0 && ss[i] == side + 1) || (ring == rings - 1 && rs[i] == rings && ss[i] == side))
                    continue; // the poles make the first and the last ring's faces triangles
                const Vec3 d = at(rs[i], ss[i]);
                corners.push_back({{d.x * r, d.y * r, d.z * r}, {double(ss[i]) / sides, double(rs[i]) / rings},
                                   {-d.x, -d.y, -d.z}});
            }
            s.face(corners);
        }
    return s;
}

// The sun's disc: a flat disc of radius 0.12 around (0, 0, -1), facing the origin (faces
// counter-clockwise seen from there, normals along +z), texture coordinates 0 .. 1 across it
// with (0.5, 0.5) at its centre. The mesh importer's left-handed coordinates mirror z, so in
// the engine the disc lies around (0, 0, 1): the sky effect turns that +z towards the sun and
// draws a bright core with a soft halo out to the rim.
Shape sunDisc()
{
    const int sides = 24;
    const double r = 0.12;
    Shape s;
    s.use("sky");
    const Vec3 n{0, 0, 1};
    const Corner centre{{0, 0, -1}, {0.5, 0.5}, n};
    for (int side = 0; side < sides; ++side) {
        const double a0 = 2 * kPi * side / sides, a1 = 2 * kPi * (side + 1) / sides;
        const Corner c0{{r * std::cos(a0), r * std::sin(a0), -1}, {0.5 + 0.5 * std::cos(a0), 0.5 - 0.5 * std::sin(a0)}, n};
        const Corner c1{{r * std::cos(a1), r * std::sin(a1), -1}, {0.5 + 0.5 * std::cos(a1), 0.5 - 0.5 * std::sin(a1)}, n};
        s.face({centre, c0, c1});
    }
    return s;
}

bool writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "meshgen: cannot write %s\n", path.string().c_str());
        return false;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && ok;
}

// [SECTION] The walker

// A little figure of boxes with a skin of seven bones (hips, upper and lower arms, legs) and a
// walk cycle of one second in place, written as glTF 2.0: "walker.gltf" with its buffer
// "walker.bin". Positions in metres, y up, the figure facing -z; every vertex follows one bone.
class Walker {
public:
    Walker()
    {
        // Bones: name, parent (-1 for the skeleton's root), position relative to the parent.
        m_bones = {{"Hips", -1, {0.0, 0.9, 0.0}},      {"ArmL", 0, {-0.32, 0.55, 0.0}},
                   {"ForearmL", 1, {0.0, -0.3, 0.0}},  {"ArmR", 0, {0.32, 0.55, 0.0}},
                   {"ForearmR", 3, {0.0, -0.3, 0.0}},  {"LegL", 0, {-0.12, 0.0, 0.0}},
                   {"LegR", 0, {0.12, 0.0, 0.0}}};
        box({-0.25, 0.9, -0.12}, {0.25, 1.5, 0.12}, 0);     // body
        box({-0.12, 1.52, -0.12}, {0.12, 1.78, 0.12}, 0);   // head
        box({-0.38, 1.15, -0.06}, {-0.26, 1.47, 0.06}, 1);  // upper arms
        box({0.26, 1.15, -0.06}, {0.38, 1.47, 0.06}, 3);
        box({-0.38, 0.83, -0.06}, {-0.26, 1.15, 0.06}, 2);  // forearms
        box({0.26, 0.83, -0.06}, {0.38, 1.15, 0.06}, 4);
        box({-0.2, 0.0, -0.08}, {-0.04, 0.9, 0.08}, 5);     // legs
        box({0.04, 0.0, -0.08}, {0.2, 0.9, 0.08}, 6);
    }

    // The JSON of the file; `binName` is the buffer's file name.
    std::string gltf(const std::string& binName)
    {
        buildBuffer();
        std::string j = "{\n\"asset\": {\"version\": \"2.0\", \"generator\": \"tools/meshgen\"},\n\"scene\": 0,\n";
        j += "\"scenes\": [{\"nodes\": [0]}],\n\"nodes\": [\n";
        // Node 0 the figure, 1 its mesh, 2.. the bones.
        j += "{\"name\": \"Walker\", \"children\": [1, 2]},\n";
        j += "{\"name\": \"Body\", \"mesh\": 0, \"skin\": 0},\n";
        for (size_t b = 0; b < m_bones.size(); ++b) {
            const Bone& bone = m_bones[b];
            j += "{\"name\": \"" + bone.name + "\", \"translation\": [" + num(bone.at.x) + ", " + num(bone.at.y) +
                 ", " + num(bone.at.z) + "]";
            std::string children;
            for (size_t c = 0; c < m_bones.size(); ++c)
                if (m_bones[c].parent == int(b))
                    children += (children.empty() ? "" : ", ") + std::to_string(c + 2);
            if (!children.empty())
                j += ", \"children\": [" + children + "]";
            j += b + 1 < m_bones.size() ? "},\n" : "}\n";
        }
        j += "],\n\"meshes\": [{\"name\": \"Body\", \"primitives\": [{\"attributes\": {\"POSITION\": 0, "
             "\"NORMAL\": 1, \"JOINTS_0\": 2, \"WEIGHTS_0\": 3}, \"indices\": 4, \"material\": 0}]}],\n";
        j += "\"materials\": [{\"name\": \"cloth\", \"pbrMetallicRoughness\": {\"baseColorFactor\": "
             "[0.75, 0.3, 0.2, 1.0], \"metallicFactor\": 0.0}}],\n";
        std::string joints;
        for (size_t b = 0; b < m_bones.size(); ++b)
            joints += (b ? ", " : "") + std::to_string(b + 2);
        j += "\"skins\": [{\"name\": \"Skeleton\", \"inverseBindMatrices\": 5, \"skeleton\": 2, \"joints\": [" +
             joints + "]}],\n";
        j += "\"animations\": [{\"name\": \"Walk\", \"channels\": [";
        for (size_t c = 0; c < m_channels.size(); ++c)
            j += std::string(c ? ", " : "") + "{\"sampler\": " + std::to_string(c) + ", \"target\": {\"node\": " +
                 std::to_string(m_channels[c].bone + 2) + ", \"path\": \"" +
                 (m_channels[c].rotation ? "rotation" : "translation") + "\"}}";
        j += "], \"samplers\": [";
        for (size_t c = 0; c < m_channels.size(); ++c)
            j += std::string(c ? ", " : "") + "{\"input\": 6, \"output\": " + std::to_string(7 + c) +
                 ", \"interpolation\": \"LINEAR\"}";
        j += "]}],\n\"buffers\": [{\"uri\": \"" + binName + "\", \"byteLength\": " + std::to_string(m_bytes.size()) +
             "}],\n\"bufferViews\": [\n";
        for (size_t v = 0; v < m_views.size(); ++v)
            j += "{\"buffer\": 0, \"byteOffset\": " + std::to_string(m_views[v].offset) +
                 ", \"byteLength\": " + std::to_string(m_views[v].length) + (v + 1 < m_views.size() ? "},\n" : "}\n");
        j += "],\n\"accessors\": [\n";
        for (size_t a = 0; a < m_accessors.size(); ++a)
            j += m_accessors[a] + (a + 1 < m_accessors.size() ? ",\n" : "\n");
        j += "]\n}\n";
        return j;
    }

    const std::vector<unsigned char>& bytes() const { return m_bytes; }

private:
    struct Bone {
        std::string name;
        int parent;
        Vec3 at;
    };
    struct Vertex {
        Vec3 position, normal;
        int bone;
    };
    struct View {
        size_t offset, length;
    };
    struct Channel {
        int bone;
        bool rotation;
        std::vector<std::vector<double>> values; // one per key time
    };

    static std::string num(double v)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.6g", v);
        return text;
    }

    // A box moved by one bone, its faces counter-clockwise seen from outside.
    void box(Vec3 lo, Vec3 hi, int bone)
    {
        const Vec3 c{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
        const Vec3 h{(hi.x - lo.x) / 2, (hi.y - lo.y) / 2, (hi.z - lo.z) / 2};
        // Per face: the normal and two axes u, v with u x v = normal.
        const Vec3 faces[6][3] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                  {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                                  {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
        for (const auto& face : faces) {
            const Vec3 n = face[0], u = face[1], v = face[2];
            const unsigned first = unsigned(m_vertices.size());
            const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& corner : corners) {
                const double a = corner[0], b = corner[1];
                m_vertices.push_back({{c.x + (n.x + a * u.x + b * v.x) * h.x, c.y + (n.y + a * u.y + b * v.y) * h.y,
                                       c.z + (n.z + a * u.z + b * v.z) * h.z},
                                      n,
                                      bone});
            }
            for (unsigned i : {0u, 1u, 2u, 0u, 2u, 3u})
                m_indices.push_back(first + i);
        }
    }

    Vec3 boneOrigin(int bone) const
    {
        Vec3 at{0, 0, 0};
        for (int b = bone; b >= 0; b = m_bones[size_t(b)].parent) {
            at.x += m_bones[size_t(b)].at.x;
            at.y += m_bones[size_t(b)].at.y;
            at.z += m_bones[size_t(b)].at.z;
        }
        return at;
    }

    void putFloat(double v)
    {
        const float f = float(v);
        unsigned char raw[4];
        std::memcpy(raw, &f, 4);
        m_bytes.insert(m_bytes.end(), raw, raw + 4);
    }

    // Starts a buffer view at the end of the bytes; `finish` closes it as an accessor.
    size_t startView() const { return m_bytes.size(); }
    void finish(size_t start, const std::string& accessor)
    {
        while (m_bytes.size() % 4)
            m_bytes.push_back(0);
        m_views.push_back({start, m_bytes.size() - start});
        m_accessors.push_back("{\"bufferView\": " + std::to_string(m_views.size() - 1) + ", " + accessor + "}");
    }

    // The key values of the walk: times 0, 0.25, 0.5, 0.75 and 1 s.
    void buildChannels()
    {
        const double pi = 3.14159265358979323846;
        auto turnX = [pi](double degrees) {
            const double half = degrees * pi / 360.0;
            return std::vector<double>{std::sin(half), 0.0, 0.0, std::cos(half)};
        };
        const double swing[5] = {0, 30, 0, -30, 0};
        const double elbow[5] = {-10, -70, -10, -25, -10};
        m_channels.push_back({0, false, {}});
        for (double bob : {0.0, 0.03, 0.0, 0.03, 0.0})
            m_channels.back().values.push_back({0.0, 0.9 + bob, 0.0});
        const struct {
            int bone;
            const double* angles;
            double sign;
        } turns[] = {{1, swing, 1}, {3, swing, -1}, {2, elbow, 1}, {4, elbow, 1}, {5, swing, -1}, {6, swing, 1}};
        for (const auto& turn : turns) {
            m_channels.push_back({turn.bone, true, {}});
            for (int k = 0; k < 5; ++k) {
                // The right elbow bends half a cycle after the left.
                const double angle = turn.bone == 4 ? turn.angles[(k + 2) % 4] : turn.angles[k];
                m_channels.back().values.push_back(turnX(turn.sign * angle));
            }
        }
    }

    void buildBuffer()
    {
        m_bytes.clear();
        m_views.clear();
        m_accessors.clear();
        m_channels.clear();
        const std::string count = std::to_string(m_vertices.size());
        Vec3 lo = m_vertices[0].position, hi = lo;
        size_t start = startView();
        for (const Vertex& v : m_vertices) {
            putFloat(v.position.x);
            putFloat(v.position.y);
            putFloat(v.position.z);
            lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
            hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
        }
        finish(start, "\"componentType\": 5126, \"count\": " + count + ", \"type\": \"VEC3\", \"min\": [" + num(lo.x) +
                          ", " + num(lo.y) + ", " + num(lo.z) + "], \"max\": [" + num(hi.x) + ", " + num(hi.y) + ", " +
                          num(hi.z) + "]");
        start = startView();
        for (const Vertex& v : m_vertices) {
            putFloat(v.normal.x);
            putFloat(v.normal.y);
            putFloat(v.normal.z);
        }
        finish(start, "\"componentType\": 5126, \"count\": " + count + ", \"type\": \"VEC3\"");
        start = startView();
        for (const Vertex& v : m_vertices)
            for (int i = 0; i < 4; ++i)
                m_bytes.push_back(i == 0 ? (unsigned char)v.bone : 0);
        finish(start, "\"componentType\": 5121, \"count\": " + count + ", \"type\": \"VEC4\"");
        start = startView();
        for (size_t v = 0; v < m_vertices.size(); ++v)
            for (int i = 0; i < 4; ++i)
                putFloat(i == 0 ? 1.0 : 0.0);
        finish(start, "\"componentType\": 5126, \"count\": " + count + ", \"type\": \"VEC4\"");
        start = startView();
        for (unsigned index : m_indices) {
            m_bytes.push_back((unsigned char)(index & 0xFF));
            m_bytes.push_back((unsigned char)(index >> 8));
        }
        finish(start, "\"componentType\": 5123, \"count\": " + std::to_string(m_indices.size()) + ", \"type\": \"SCALAR\"");
        // Inverse bind matrices: the bones stand unturned, so each is a move back from its origin
        // (column-major, the translation in the last column).
        start = startView();
        for (size_t b = 0; b < m_bones.size(); ++b) {
            const Vec3 at = boneOrigin(int(b));
            const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -at.x, -at.y, -at.z, 1};
            for (double value : m)
                putFloat(value);
        }
        finish(start, "\"componentType\": 5126, \"count\": " + std::to_string(m_bones.size()) + ", \"type\": \"MAT4\"");
        start = startView();
        for (double t : {0.0, 0.25, 0.5, 0.75, 1.0})
            putFloat(t);
        finish(start, "\"componentType\": 5126, \"count\": 5, \"type\": \"SCALAR\", \"min\": [0], \"max\": [1]");
        buildChannels();
        for (const Channel& channel : m_channels) {
            start = startView();
            for (const std::vector<double>& value : channel.values)
                for (double component : value)
                    putFloat(component);
            finish(start, std::string("\"componentType\": 5126, \"count\": 5, \"type\": \"") +
                              (channel.rotation ? "VEC4" : "VEC3") + "\"");
        }
    }

    std::vector<Bone> m_bones;
    std::vector<Vertex> m_vertices;
    std::vector<unsigned> m_indices;
    std::vector<unsigned char> m_bytes;
    std::vector<View> m_views;
    std::vector<std::string> m_accessors;
    std::vector<Channel> m_channels;
};

bool writeBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes)
{
    return writeFile(path, std::string(bytes.begin(), bytes.end()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: meshgen <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "World" / "Meshes";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "meshgen: cannot create %s\n", folder.string().c_str());
        return 1;
    }
    struct Entry {
        const char* name;
        const char* title;
        Shape shape;
        std::vector<std::string> materials;
    };
    const Entry entries[] = {
        {"box", "A stone cube of side 1", box(), {"stone"}},
        {"plane", "A stone ground plane of 10 x 10", plane(), {"stone"}},
        {"crate", "A wooden crate with metal lids", crate(), {"planks", "metal"}},
        {"pillar", "A round stone pillar", pillar(), {"stone"}},
        {"arch", "A brick arch", arch(), {"bricks"}},
        {"pane", "A glass pane", pane(), {"glass"}},
        {"tower", "A brick tower with a metal roof", tower(), {"bricks", "metal"}},
        {"coords_arrow_x", "The coordinate marker's x arrow", arrow(0), {"axis_x"}},
        {"coords_arrow_y", "The coordinate marker's y arrow", arrow(1), {"axis_y"}},
        {"coords_arrow_z", "The coordinate marker's z arrow", arrow(2), {"axis_z"}},
        {"coords_rings", "The coordinate marker's rotate handle", rings(), {"axis_x", "axis_y", "axis_z"}},
        {"coords_cube", "The coordinate marker's scale handle", handleCube(), {"handle"}},
        {"coords_sphere", "The coordinate marker's move handle", handleSphere("handle"), {"handle"}},
        {"coords_velocity", "The coordinate marker's velocity handle", handleSphere("handle_velocity"),
         {"handle_velocity"}},
        {"skydome", "The sky dome, seen from inside", skyDome(), {"sky"}},
        {"sundisc", "The sun's disc", sunDisc(), {"sky"}},
    };
    std::string list = "<!-- The 3D world's meshes. Made by tools/meshgen; edit the tool, not this file. -->\n"
                       "<MESHES>\n";
    bool ok = true;
    for (const Entry& entry : entries) {
        const std::string name = entry.name;
        ok = writeFile(folder / (name + ".obj"), entry.shape.obj(entry.title, name + ".mtl")) && ok;
        ok = writeFile(folder / (name + ".mtl"), mtl(entry.materials)) && ok;
        list += "  <MESH NAME=\"" + name + "\" FILE=\"data\\World\\Meshes\\" + name + ".obj\"/>\n";
    }
    list += "</MESHES>\n";
    // The animated walker; the demo world's own list names it as an ANIMESH.
    Walker walker;
    ok = writeFile(folder / "walker.gltf", walker.gltf("walker.bin")) && ok;
    ok = writeBytes(folder / "walker.bin", walker.bytes()) && ok;
    ok = writeFile(folder / "meshes.msh", list) && ok;
    return ok ? 0 : 1;
}
