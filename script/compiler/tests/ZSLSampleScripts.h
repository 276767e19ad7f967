/*
 * Holds script sources as plain string constants, ready to be handed to the compiler one at a
 * time. The geometry script has a name of its own and is also the last entry of the array, so it
 * must be defined before the array. Both are inline, which lets several test programs' sources
 * include the header and still share one definition. Each source line ends in its own newline
 * escape, since adjacent literals are joined without one and a line comment would otherwise
 * swallow the code after it.
 */
#pragma once
// Whole scripts that use every construct of the grammar; the parser tests
// parse them and the fuzz target of the compiler starts from them.

// Probes and culls with the geometric value types of the engine's bindings.
inline const char *const kZSLGeometrySampleScript =
    "// Keeps what the view sees of a box and probes it.\n"
    "float Cull(Bbox b) {\n"
    "    Frustum f;\n"
    "    Matrix m;\n"
    "    m.SetIdentity();\n"
    "    if (f.Classify(b) > 0.0) return 1.0;\n"
    "    Vector up(0, 1, 0);\n"
    "    Plane p(up, 0);\n"
    "    Vector ax[4];\n"
    "    ax[3] = b.GetCenter();\n"
    "    return p.XClassify(ax[0]) + f.Classify(b, m) + p.ClassifyFace(ax[0], ax[1], ax[3]);\n"
    "}\n"
    "void main() {\n"
    "    Bbox b(2.0);\n"
    "    Vector from(-5, 0, 0), to(1, 0, 0), axis(0, 0, 1);\n"
    "    b.Merge(to);\n"
    "    Ray r(from, to);\n"
    "    Vector in, out;\n"
    "    float t = 0;\n"
    "    if (Intersect.RayBox(r, b, in, out) && Distance.PointRayDistance(in, r, t) < 10.0) {\n"
    "        Sphere s(in, 0.5);\n"
    "        Cone c(from, axis, 0.3);\n"
    "        Matrix m;\n"
    "        m.SetIdentity();\n"
    "        OBB o(b, m);\n"
    "        t += Intersect.RaySphere(r, s, in, out);\n"
    "        t += c.IsPointInside(out);\n"
    "        if (o.VectorIn(in)) t += 1.0;\n"
    "    }\n"
    "    Frustum f;\n"
    "    Vector corners[8];\n"
    "    f.ComputeVertices(corners[0]);\n"
    "    t += Cull(b) + Distance.SegmentSegmentDistance(r, r) + corners[7].z;\n"
    "}\n";

// Each entry is one complete script, and a comma alone separates it from the next; leaving one out
// would silently join two scripts into one. The entries include forms that are easy to break in a
// grammar: a trailing comma in an enum, empty enums, structs and functions, a two-dimensional
// member, a function whose body is a bare return statement, stacked case labels with a character
// among them, an empty statement after default, and variables initialised in parentheses. Loop
// over the array rather than relying on an index, so that entries can be added.
inline const char *const kZSLSampleScripts[] = {
    // A behaviour script.
    "// Moves the owner along its path.\n"
    "enum State { IDLE, WALKING = 2, RUNNING, };\n"
    "struct Step { float length; int marks[4][2]; };\n"
    "shared int g_Count = 0;\n"
    "static float s_Speed = 1.5f, s_Limit(2.0);\n"
    "extern Vector e_Target;\n"
    "float Distance(Vector a, Vector b) {\n"
    "    Vector d = a - b;\n"
    "    return sqrt(d.x * d.x + d.y * d.y + d.z * d.z);\n"
    "}\n"
    "void main() {\n"
    "    int i, n(3), state = IDLE;\n"
    "    /* Walk, then run. */\n"
    "    for (i = 0; i < n && !done(); i++) {\n"
    "        if (Distance(position(), e_Target) > 10.0) state = RUNNING;\n"
    "        else if (state == IDLE) state = WALKING;\n"
    "        else continue;\n"
    "        g_Count += 1;\n"
    "    }\n"
    "    switch (state) {\n"
    "    case IDLE: case 'i': break;\n"
    "    case -1: s_Speed = -s_Speed; s_Speed *= 0.5e1f;\n"
    "    default: ;\n"
    "    }\n"
    "    while (--n >= 0x0) owner.path[n].reset();\n"
    "    do { n++; } while (n < 10 || FALSE);\n"
    "    owner.Say(\"done \\\"now\\\"\\n\", TRUE, NULL);\n"
    "}\n",
    // A globals script: functions only.
    "int Twice(int x) return x * 2;\n"
    "int Clamp(int v, int low = 0, int high = 100) {\n"
    "    if (v < low) return low;\n"
    "    if (v > high) return high;\n"
    "    return v % (high + 1);\n"
    "}\n"
    "void Reset() { }\n",
    // An entity script: transformations, a cast, the render context.
    "void main() {\n"
    "    Vector p;\n"
    "    ent.GetPosition(p, NULL);\n"
    "    ent.SetPosition(p.x + 1.0, p.y, p.z);\n"
    "    ent.Rotate(0.0, 1.0, 0.0, 0.1);\n"
    "    Camera c;\n"
    "    c = Camera.Cast(ent);\n"
    "    if (c) c.SetFov(c.GetFov() * 0.5);\n"
    "    rc.SetAmbientLight(0xFF202020);\n"
    "    mgr.RegisterSphere(s, 0xFFFF0000, 2.0);\n"
    "}\n",
    // Declarations only.
    "enum Empty { };\n"
    "struct Nothing { };\n"
    "int table[3];\n",
    kZSLGeometrySampleScript,
};
