// One nozzle of the condition diagram: the pipe stub out of the wall, the flange at its end
// and the nozzle's mark. Geometry is worked in the nozzle's own frame (a along the nozzle
// from the insertion point, r across it) and mapped per direction; the order in which the
// entities are created, and which way each line runs, are fixed per direction below.
#include <span>

#include "tab1_condition_diagram/tab1_fittings.h"
#include "tab1_condition_diagram/tab1_flange_table.h"
#include "tab1_condition_diagram/tab1_vessel_primitives.h"

namespace vm::tab1 {

namespace {

using vm::cad::Block;
using vm::cad::kPi;
using vm::cad::Point;

enum class Dir { Right, Left, Up };

// Every nozzle ends 150 beyond the wall's outer face.
constexpr double kExtension = 150;

struct Frame {
    double x0, y0;
    Dir dir;
    Point at(double a, double r) const
    {
        switch (dir) {
        case Dir::Right:
            return {x0 + a, y0 + r, 0};
        case Dir::Left:
            return {x0 - a, y0 + r, 0};
        case Dir::Up:
            break;
        }
        return {x0 + r, y0 + a, 0};
    }
};

// The flange's outline pieces. P and M are the pair on the +r and the −r side.
enum class Id {
    PlateBack,          // plate flange's back face, across the whole diameter
    FrontFace,          // flange front face at A − h, across the whole diameter
    FrontFaceReversed,  // the same line drawn from −r to +r
    RimP,
    RimM,       // outside rim, from the back face forward to the front face
    StepFront,  // front of the raised ring or boss, in the face plane
    SideP,
    SideM,   // ring bevels or boss sides, from the face plane back
    HubEnd,  // slip-on hub end, across the hub
    HubP,
    HubM,  // hub outline up to the fillet
    BackP,
    BackM,  // slip-on back face, from the rim in to the fillet
    ArcP,
    ArcM,  // hub fillets
};

// Measures of one flange in the frame. h is the height of the ring or boss in front of the
// flange face (0 for a flat face), w its front diameter and k how far its sides flare
// (h for a 45° raised ring, 0 for a straight boss).
struct Shape {
    double A, C, D, h, w, k;
    double H = 0, N = 0, r = 0;  // slip-on hub
};

struct Seg {
    double a0, r0, a1, r1;
};

Seg segment(Id id, const Shape &f)
{
    const double back = f.A - f.C, face = f.A - f.h;
    switch (id) {
    case Id::PlateBack:
        return {back, f.D / 2, back, -f.D / 2};
    case Id::FrontFace:
        return {face, f.D / 2, face, -f.D / 2};
    case Id::FrontFaceReversed:
        return {face, -f.D / 2, face, f.D / 2};
    case Id::RimP:
        return {back, f.D / 2, face, f.D / 2};
    case Id::RimM:
        return {back, -f.D / 2, face, -f.D / 2};
    case Id::StepFront:
        return {f.A, f.w / 2, f.A, -f.w / 2};
    case Id::SideP:
        return {f.A, f.w / 2, face, f.w / 2 + f.k};
    case Id::SideM:
        return {f.A, -f.w / 2, face, -(f.w / 2 + f.k)};
    case Id::HubEnd:
        return {f.A - f.H, f.N / 2, f.A - f.H, -f.N / 2};
    case Id::HubP:
        return {f.A - f.H, f.N / 2, back - f.r, f.N / 2};
    case Id::HubM:
        return {f.A - f.H, -f.N / 2, back - f.r, -f.N / 2};
    case Id::BackP:
        return {back, f.D / 2, back, f.N / 2 + f.r};
    case Id::BackM:
        return {back, -f.D / 2, back, -(f.N / 2 + f.r)};
    case Id::ArcP:
    case Id::ArcM:
        break;
    }
    return {};
}

// The arc angle pair (start to end, counter-clockwise, as a DXF arc holds it) of each hub fillet,
// so that the mapped arc is the frame's quarter circle between hub line and back face.
struct Angles {
    double start, end;
};
Angles fillet_angles(Dir dir, bool plus)
{
    switch (dir) {
    case Dir::Right:
        return plus ? Angles{1.5 * kPi, 2 * kPi} : Angles{0, kPi / 2};
    case Dir::Left:
        return plus ? Angles{kPi, 1.5 * kPi} : Angles{kPi / 2, kPi};
    case Dir::Up:
        break;
    }
    return plus ? Angles{kPi / 2, kPi} : Angles{0, kPi / 2};
}

using Order = std::span<const Id>;

constexpr Id kPlateFlat[] = {Id::PlateBack, Id::FrontFace, Id::RimP, Id::RimM};
constexpr Id kPlateRaised[] = {Id::PlateBack, Id::StepFront, Id::FrontFace, Id::SideP,
                               Id::SideM,     Id::RimP,      Id::RimM};
constexpr Id kPlateRaisedUp[] = {Id::PlateBack, Id::StepFront, Id::SideP, Id::SideM,
                                 Id::FrontFace, Id::RimP,      Id::RimM};
constexpr Id kSlipOnFlat[] = {Id::HubEnd, Id::FrontFace, Id::HubP,  Id::HubM, Id::RimP,
                              Id::BackP,  Id::RimM,      Id::BackM, Id::ArcP, Id::ArcM};
constexpr Id kSlipOnFlatUp[] = {Id::HubEnd,    Id::HubP, Id::HubM, Id::ArcM,  Id::ArcP,
                                Id::FrontFace, Id::RimP, Id::RimM, Id::BackM, Id::BackP};
constexpr Id kSlipOnStep[] = {Id::HubEnd, Id::HubP,  Id::HubM, Id::StepFront, Id::FrontFace,
                              Id::SideP,  Id::SideM, Id::RimP, Id::RimM,      Id::BackP,
                              Id::BackM,  Id::ArcP,  Id::ArcM};
constexpr Id kSlipOnStepUp[] = {Id::HubEnd,
                                Id::StepFront,
                                Id::SideP,
                                Id::SideM,
                                Id::HubP,
                                Id::HubM,
                                Id::ArcM,
                                Id::ArcP,
                                Id::RimP,
                                Id::RimM,
                                Id::FrontFaceReversed,
                                Id::BackM,
                                Id::BackP};

Order pick(Dir dir, Order right_left, Order up) { return dir == Dir::Up ? up : right_left; }

void draw_shape(Block &ms, const Frame &fr, const Shape &f, Order order)
{
    for (Id id : order) {
        if (id == Id::ArcP || id == Id::ArcM) {
            const double s = id == Id::ArcP ? 1 : -1;
            const Angles ang = fillet_angles(fr.dir, id == Id::ArcP);
            const Point cc = fr.at(f.A - f.C - f.r, s * (f.N / 2 + f.r));
            ms.AddArc(cc, f.r, ang.start, ang.end)->Layer(QStringLiteral("设备轮廓线"));
            continue;
        }
        const Seg g = segment(id, f);
        add_line(ms, fr.at(g.a0, g.r0), fr.at(g.a1, g.r1));
    }
}

}  // namespace

void draw_tube_fl(Block &model_space, const FlangedNozzle &tube_size, const Point &pos,
                  const QString &direction, const QString &tube_num, double ktbh, double offset)
{
    // Everything that can miss is looked up before the first entity.
    const double di_t = tube_size.DO - 2 * tube_size.Th;
    const QString &flange_type = tube_size.flange_type;
    const QString &mfm_type = tube_size.mfm_type;
    const FlangeRow &row = falan_PN_db().row(flange_type, tube_size.PN, tube_size.DN);
    const double D_f = row.at(0), C_f = row.at(1), d_f = row.at(2);
    const bool slip_on = flange_type == QLatin1String("SO");
    const double t_len = kExtension - (slip_on ? row.at(4) : C_f);

    Dir dir;
    if (direction == QLatin1String("right"))
        dir = Dir::Right;
    else if (direction == QLatin1String("left"))
        dir = Dir::Left;
    else if (direction == QLatin1String("up"))
        dir = Dir::Up;
    else
        return;
    const Frame fr{pos.x, pos.y, dir};

    // Pipe stub, each line from the wall out; bore lines start `offset` further out on a
    // top nozzle, where the head's outer contour rises across the pipe wall.
    const double o = dir == Dir::Up ? offset : 0;
    const double stub_end = t_len + ktbh;
    const auto outer = [&](double s) {
        add_line(model_space, fr.at(ktbh, s * tube_size.DO / 2),
                 fr.at(stub_end, s * tube_size.DO / 2));
    };
    const auto bore = [&](double s) {
        add_line(model_space, fr.at(ktbh + o, s * di_t / 2), fr.at(stub_end, s * di_t / 2));
    };
    const double first = dir == Dir::Up ? -1 : 1;  // "up" draws the −r line of each pair first
    outer(first);
    outer(-first);
    bore(first);
    bore(-first);

    const double A = kExtension + ktbh;
    if (!slip_on) {
        if (mfm_type == QLatin1String("FF")) {
            draw_shape(model_space, fr, {A, C_f, D_f, 0, 0, 0}, kPlateFlat);
        } else if (mfm_type == QLatin1String("RF")) {
            const double f1_f = row.at(3);
            draw_shape(model_space, fr, {A, C_f, D_f, f1_f, d_f, f1_f},
                       pick(dir, kPlateRaised, kPlateRaisedUp));
        }
    } else {
        // Hub measures are read for every face, also one the table has no outline for.
        Shape f{A, C_f, D_f, 0, 0, 0, row.at(4), row.at(5), row.at(6)};
        enum class Face { None, Flat, Step } face = Face::None;
        if (mfm_type == QLatin1String("FF")) {
            face = Face::Flat;
        } else if (mfm_type == QLatin1String("RF") || mfm_type == QLatin1String("MF(F)") ||
                   mfm_type == QLatin1String("TG(G)") || mfm_type == QLatin1String("OSG(OS)")) {
            f.h = f.k = row.at(3);  // 45° raised ring
            f.w = d_f;
            face = Face::Step;
        } else if (mfm_type == QLatin1String("MF(M)") || mfm_type == QLatin1String("TG(T)")) {
            f.h = row.at(7);  // boss
            f.w = row.at(8);
            face = Face::Step;
        } else if (mfm_type == QLatin1String("OSG(OG)")) {
            f.h = row.at(9);
            f.w = row.at(10);
            face = Face::Step;
        }
        if (face == Face::Flat)
            draw_shape(model_space, fr, f, pick(dir, kSlipOnFlat, kSlipOnFlatUp));
        else if (face == Face::Step)
            draw_shape(model_space, fr, f, pick(dir, kSlipOnStep, kSlipOnStepUp));
    }

    // The mark, neither mirrored nor turned with the direction.
    const Point mark = dir == Dir::Up ? fr.at(350 + ktbh, -200) : fr.at(300 + ktbh, 0);
    vm::cad::MText *text = model_space.AddMText(mark, 0, tube_num);
    text->Height(130);
    text->Layer(QStringLiteral("文本"));
}

}  // namespace vm::tab1
