// The walkers under the flag: two silhouettes walking to the right, an upright one and, to its
// right, one bent forward over a walking stick. Two poses of the stride alternate frame by
// frame. Limbs are tapered strokes on a jointed skeleton; everything stays in rows 0..61, the
// part of a frame that the flag scene copies.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "tools/picturemaker/brush.h"
#include "tools/picturemaker/drawings.h"

namespace picturemaker {
namespace {

constexpr double kGround = 61.9;  // bottom edge of the soles
constexpr uint8_t kInk = 255;

// Angles in degrees from straight down, positive towards the walking direction (+x).
struct Limb {
  double upper, bend;  // the lower part turns by bend against the upper part
};

struct Body {
  double scale;  // 1 for the upright walker
  double hip_x;
  double lean;  // of the back, from straight up, forward positive
  double neck;  // extra forward lean of neck and head
  Limb legs[2];
  Limb arms[2];
  bool stick;  // the front hand holds a stick down to the ground
};

struct Figure {
  Body pose[2];
};

constexpr double kThigh = 14, kShin = 14, kBack = 19, kUpperArm = 10.5, kForearm = 10;

Point Reach(Point from, double angle_deg, double length) {
  const double a = angle_deg * std::numbers::pi / 180;
  return {from.x + length * std::sin(a), from.y + length * std::cos(a)};
}

void DrawLeg(Brush& brush, Point hip, const Limb& leg, double s) {
  const Point knee = Reach(hip, leg.upper, kThigh * s);
  const Point ankle = Reach(knee, leg.upper - leg.bend, kShin * s);
  brush.Stroke(hip, knee, 3.3 * s, 2.7 * s, 1);
  brush.Stroke(knee, ankle, 2.6 * s, 1.9 * s, 1);
  // The toe rises when the shin reaches forward (heel strike) and dips when it trails
  // (toe-off), but never sinks into the ground.
  Point toe = Reach(ankle, 90 + 0.5 * (leg.upper - leg.bend), 5.5 * s);
  toe.y = std::min(toe.y, kGround - 1.5 * s);
  brush.Stroke(ankle, toe, 1.9 * s, 1.5 * s, 1);
}

Point DrawArm(Brush& brush, Point shoulder, const Limb& arm, double s) {
  const Point elbow = Reach(shoulder, arm.upper, kUpperArm * s);
  const Point hand = Reach(elbow, arm.upper + arm.bend, kForearm * s);
  brush.Stroke(shoulder, elbow, 2.3 * s, 2.0 * s, 1);
  brush.Stroke(elbow, hand, 1.9 * s, 1.6 * s, 1);
  brush.Disc(hand, 2.0 * s, 1);
  return hand;
}

void DrawBody(Brush& brush, const Body& b) {
  const double s = b.scale;
  // The lower foot stands on the ground; that fixes how high the hip is.
  double leg_drop = 0;
  for (const Limb& leg : b.legs) {
    const double thigh = leg.upper * std::numbers::pi / 180;
    const double shin = (leg.upper - leg.bend) * std::numbers::pi / 180;
    leg_drop = std::max(leg_drop, kThigh * s * std::cos(thigh) + kShin * s * std::cos(shin));
  }
  const Point hip{b.hip_x, kGround - 1.9 * s - leg_drop};
  const Point shoulder = Reach(hip, 180 - b.lean, kBack * s);
  const Point neck = Reach(shoulder, 180 - b.lean - b.neck, 3.5 * s);
  const Point head = Reach(neck, 180 - b.lean - b.neck, 5.5 * s);

  for (const Limb& leg : b.legs) DrawLeg(brush, hip, leg, s);
  brush.Stroke(hip, shoulder, 4.0 * s, 4.6 * s, 1);
  brush.Stroke(shoulder, neck, 2.2 * s, 2.2 * s, 1);
  brush.Disc(head, 5.3 * s, 1);
  const Point hand = DrawArm(brush, shoulder, b.arms[0], s);
  DrawArm(brush, shoulder, b.arms[1], s);
  if (b.stick) brush.Stroke({hand.x + 0.5, hand.y - 2}, {hand.x + 2.5, kGround - 1.0}, 0.9, 0.9, 1);
}

// Pose 0: the legs at their widest; pose 1: legs passing, the swing foot off the ground.
constexpr Figure kUpright{{
    {1.0, 12, 4, 4, {{-21, 6}, {18, 10}}, {{26, 28}, {-28, 12}}, false},
    {1.0, 13, 3, 4, {{3, 3}, {14, 62}}, {{-8, 20}, {10, 22}}, false},
}};
constexpr Figure kBent{{
    {0.95, 40, 54, 12, {{-13, 14}, {22, 18}}, {{24, 6}, {-8, 16}}, true},
    {0.95, 41, 56, 12, {{4, 8}, {16, 64}}, {{18, 10}, {4, 22}}, true},
}};

}  // namespace

Canvas DrawWalkFrame(int pose) {
  if (pose != 0 && pose != 1) throw std::runtime_error("a walk has two poses");
  Brush brush(kWidth, kHeight);
  DrawBody(brush, kUpright.pose[pose]);
  DrawBody(brush, kBent.pose[pose]);
  Canvas canvas;
  canvas.Stamp(brush.Threshold(), 0, 0, kInk);
  for (int x = 0; x < kWidth; ++x) {
    for (int y = 62; y < kHeight; ++y) {
      if (canvas.At(x, y) != 0) throw std::runtime_error("a walker reaches below row 61");
    }
  }
  return canvas;
}

}  // namespace picturemaker
