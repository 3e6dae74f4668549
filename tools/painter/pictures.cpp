/*
 * Paints six 320x200 reward scenes, one canvas to a scene, and returns them in a fixed order. A
 * scene starts by filling the whole canvas, then works from back to front and ends with its title,
 * so the order of the calls is the depth order: a shape painted later covers what lies under it.
 * Shapes are passed as signed-distance lambdas and colours as shader lambdas, while the hill
 * curves are functions of x that serve for outline, shading and placing things on the slope. Every
 * scene seeds its own Random and hands it to its helpers by reference. Adding, removing or
 * reordering a draw therefore changes the random details after it in that scene, but leaves the
 * other scenes alone.
 */
#include "painter/pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "painter/lettering.h"
#include "screen/counted_string.h"

namespace paint {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int W = Canvas::kWidth;
constexpr int H = Canvas::kHeight;

// Callers use the returned view inside the same full expression as the literal, so even a
// temporary operand lives until PaintTitle returns. Don't store the view in a variable without
// checking who owns the bytes.
std::string_view Bytes(const CountedString& text) { return text.Bytes(); }

// Vertical gradient through `stops`, from y0 (first stop) to y1 (last).
Shader VerticalGradient(std::vector<Colour> stops, float y0, float y1) {
  // The closure owns its stops, so the shader can outlive the call that made it. y0 and y1 are
  // canvas rows and must differ, since their difference is the divisor. With 0 and 135, a pixel at
  // y = 67.5 gets t = 0.5, halfway between the second and third of four stops.
  return [stops = std::move(stops), y0, y1](Point p) { return Ramp(stops, (p.y - y0) / (y1 - y0)); };
}

// Builds 2 * points vertices, alternating between the outer and inner radius. With rotation 0 the
// first tip points straight up, and the angle runs clockwise because y grows downwards. For 5
// points the step is 36 degrees: tips at 0, 72, 144 and so on, notches at 36, 108 and so on.
std::vector<Point> StarPolygon(Point centre, float outer, float inner, int points, float rotation) {
  std::vector<Point> v;
  for (int i = 0; i < 2 * points; ++i) {
    float angle = rotation + kPi * static_cast<float>(i) / static_cast<float>(points);
    float r = i % 2 == 0 ? outer : inner;
    v.push_back({centre.x + r * std::sin(angle), centre.y - r * std::cos(angle)});
  }
  return v;
}

// A four-pointed twinkle: a thin cross of light with a bright core.
void Twinkle(Canvas& canvas, Point centre, float size, Colour colour, float strength = 1.0f) {
  std::vector<Point> star = StarPolygon(centre, size, size * 0.16f, 4, 0);
  // The box reaches at least size + 1 pixels from the centre on every side, which leaves room for
  // the tips and their smooth edge. Size 5.5 gives r = 7 and a box 15 pixels wide.
  int r = static_cast<int>(size) + 2;
  int x0 = static_cast<int>(centre.x) - r, y0 = static_cast<int>(centre.y) - r;
  canvas.FillShape([&](Point p) { return PolygonDistance(p, star); }, colour, x0, y0, x0 + 2 * r + 1, y0 + 2 * r + 1,
                   0.85f * strength);
  // The floor of 0.8 keeps the core visible on small twinkles; it takes effect below a size of
  // about 3.6.
  canvas.AddSpot(centre, std::max(0.8f, size * 0.22f), colour, 0.9f * strength);
}

// A fluffy cloud of overlapping puffs, flat underneath, light from above.
void Cloud(Canvas& canvas, Point c, float size, Colour top, Colour bottom, float opacity = 1.0f) {
  // clang-format off
  static constexpr std::array<std::array<float, 3>, 6> kPuffs = {{
      {-1.25f, 0.25f, 0.62f}, {-0.55f, -0.2f, 0.85f}, {0.3f, -0.45f, 1.0f},
      {1.1f, -0.05f, 0.75f},  {1.75f, 0.3f, 0.5f},    {0.2f, 0.25f, 0.8f},
  }};
  // clang-format on
  auto distance = [&](Point p) {
    // Taking the smallest distance joins the puffs into one shape, so a translucent cloud shows no
    // darker overlaps where they cross.
    float d = 1e9f;
    for (const auto& puff : kPuffs)
      d = std::min(d, CircleDistance(p, {c.x + puff[0] * size, c.y + puff[1] * size}, puff[2] * size));
    // Taking the larger of two distances intersects the puffs with the half-plane above y = c.y +
    // 0.55 * size, which makes the flat base. The lowest puff would otherwise reach 1.05 * size
    // below c.
    return std::max(d, p.y - (c.y + 0.55f * size));
  };
  auto shade = [&](Point p) {
    // t runs from 0 at 1.4 sizes above c to 1 at 0.6 sizes below it. Squaring it holds the top
    // colour for longer: halfway down, the mix is a quarter of the bottom colour.
    float t = std::clamp((p.y - (c.y - 1.4f * size)) / (2.0f * size), 0.0f, 1.0f);
    return Mix(top, bottom, t * t);
  };
  // The box must enclose the puffs, which span -1.87 to 2.25 sizes across and start 1.45 sizes
  // above c. Moving or enlarging a puff means widening it too, or the cloud gets a straight cut.
  int x0 = static_cast<int>(c.x - 2.2f * size), x1 = static_cast<int>(c.x + 2.6f * size);
  int y0 = static_cast<int>(c.y - 1.6f * size), y1 = static_cast<int>(c.y + size);
  canvas.FillShape(distance, shade, x0, y0, x1, y1, opacity);
}

// The ground below the curve y = height(x), shaded by `shader`.
void Ground(Canvas& canvas, const std::function<float(float)>& height, const Shader& shader) {
  // Negative below the curve, as y grows downwards. This is the vertical gap rather than the true
  // distance, which is close enough while the slopes stay gentle; a steep curve would get a harder
  // edge. With no box given, the fill runs to the bottom of the canvas.
  canvas.FillShape([&](Point p) { return height(p.x) - p.y; }, shader);
}

// Polished gold across a shape: t runs 0..1 from its left to its right edge.
Colour Gold(float t) {
  // Static because Gold runs for each pixel of a gold shape and the list need not be rebuilt. The
  // palest of the eight stops is the fourth, at t = 3/7, so the highlight sits a little left of
  // the middle.
  static const std::vector<Colour> kStops = {Hex(0x6E3F00), Hex(0xB87A0A), Hex(0xF2C23A), Hex(0xFFF2B0),
                                             Hex(0xFFD54A), Hex(0xD29A18), Hex(0x8C5600), Hex(0x5E3400)};
  return Ramp(kStops, t);
}

// Leaves fill empty. The caller must set it before PaintTitle, which paints the letters through
// it; calling an empty std::function throws.
TitleStyle GoldTitle() {
  TitleStyle style;
  style.outline = Hex(0x5A2200);
  style.outline_width = 2.5f;
  return style;
}

// ---------------------------------------------------------------------------

void PaintTree(Canvas& canvas, Point base, Random& random) {
  // Shadow on the grass, towards the lower left (the sun is to the right).
  canvas.FillShape(
      [&](Point p) {
        return EllipseDistance(p, {base.x - 14, base.y + 3}, 34, 6);
      },
      Hex(0x1E5A1A), 0, 0, W, H, 0.35f);
  // Trunk and two branches.
  std::vector<Point> trunk = {{base.x - 7, base.y + 2},  {base.x - 4, base.y - 30}, {base.x - 3, base.y - 46},
                              {base.x + 3, base.y - 46}, {base.x + 4, base.y - 30}, {base.x + 7, base.y + 2}};
  // Colour runs across the 14-pixel foot of the trunk. The noise is sampled at three times x and
  // half y, which squeezes its features sideways and stretches them along the trunk into vertical
  // grain.
  auto bark = [&](Point p) {
    float t = std::clamp((p.x - (base.x - 7)) / 14, 0.0f, 1.0f);
    Colour c = Ramp({Hex(0x3E2410), Hex(0x6B4423), Hex(0x94643A)}, t);
    return Scaled(c, 0.85f + 0.3f * Noise({p.x * 3, p.y * 0.5f}, 2, 7));
  };
  canvas.FillShape([&](Point p) { return PolygonDistance(p, trunk); }, bark);
  // The branches come before the crown so that leaves hide their tips: this one ends at (-17, -44)
  // from the base, inside the clump of radius 14 at (-19, -48).
  canvas.FillShape(
      [&](Point p) {
        return SegmentDistance(p, {base.x - 2, base.y - 28}, {base.x - 17, base.y - 44}, 2.2f);
      },
      Hex(0x5A381C));
  canvas.FillShape(
      [&](Point p) {
        return SegmentDistance(p, {base.x + 2, base.y - 32}, {base.x + 16, base.y - 48}, 2);
      },
      Hex(0x7A5030));

  // The crown: leafy clumps, back ones first, each lit from the upper right.
  // clang-format off
  static constexpr std::array<std::array<float, 3>, 10> kClumps = {{
      {0, -88, 15}, {-20, -78, 15}, {20, -80, 15}, {-31, -60, 15}, {31, -62, 14},
      {-12, -66, 19}, {13, -68, 18}, {-19, -48, 14}, {19, -50, 14}, {0, -52, 17},
  }};
  // clang-format on
  Point light{0.6f, -0.8f};
  for (const auto& clump : kClumps) {
    Point c{base.x + clump[0], base.y + clump[1]};
    float r = clump[2];
    auto leaves = [&, c, r](Point p) {
      // Offset from the clump's centre in radii, so its length is 1 at the rim whatever the
      // clump's size.
      Point n = (p - c) * (1 / r);
      // light has length 1, so the value is 0.5 at the centre, 0.5 + 0.55 - 0.15 = 0.9 at the rim
      // facing the light, and clamps to 0 at the opposite rim.
      float lit = std::clamp(0.5f + 0.55f * Dot(n, light) - 0.15f * Dot(n, n), 0.0f, 1.0f);
      Colour g = Ramp({Hex(0x1F5E1E), Hex(0x2F8A2A), Hex(0x5CB840), Hex(0xA6E070)}, lit);
      // The noise is sampled at the canvas position, not relative to the clump, so neighbouring
      // clumps don't repeat the same speckle.
      return Scaled(g, 0.82f + 0.36f * FractalNoise(p, 4, 2, 11));
    };
    int x0 = static_cast<int>(c.x - r - 2), y0 = static_cast<int>(c.y - r - 2);
    canvas.FillShape([&](Point p) { return CircleDistance(p, c, r); }, leaves, x0, y0, x0 + 2 * static_cast<int>(r) + 5,
                     y0 + 2 * static_cast<int>(r) + 5);
  }
  // Apples.
  for (int i = 0; i < 9; ++i) {
    // Braced initialisers are evaluated left to right, so x is drawn before y on every compiler. A
    // plain function call would not promise that order.
    Point a{base.x + random.Uniform(-34, 34), base.y + random.Uniform(-92, -44)};
    // Keeps apples inside an ellipse of 36 by 30 around the crown's middle, so nine is the upper
    // limit. An offset of (30, -90) gives (0.83, -0.8), length 1.15, and is skipped; its two
    // random numbers are used up all the same.
    if (Length(Point{(a.x - base.x) / 36, (a.y - (base.y - 66)) / 30}) > 1) continue;
    canvas.FillShape([&](Point p) { return CircleDistance(p, a, 2.6f); }, Hex(0xD42020), static_cast<int>(a.x) - 4,
                     static_cast<int>(a.y) - 4, static_cast<int>(a.x) + 5, static_cast<int>(a.y) + 5);
    canvas.Blend(static_cast<int>(a.x) + 1, static_cast<int>(a.y) - 1, Hex(0xFFB0A0), 0.8f);
  }
}

// Scatters flowers between the curve `ground` and the row y_limit. y_limit has to lie more than 4
// pixels below the curve's lowest dip, or the range for y turns upside down. A flower takes three
// draws: x, y, then petal colour.
void Flowers(Canvas& canvas, Random& random, const std::function<float(float)>& ground, int count, float size,
             int y_limit) {
  static const std::array<Colour, 5> kPetals = {Hex(0xFFFFFF), Hex(0xFF4D6D), Hex(0xFFE14D), Hex(0xC77DFF),
                                                Hex(0xFF9F40)};
  for (int i = 0; i < count; ++i) {
    float x = random.Uniform(4, W - 4);
    float y = random.Uniform(ground(x) + 4, static_cast<float>(y_limit));
    Colour petal = kPetals[random.Below(static_cast<int>(kPetals.size()))];
    // Flowers higher up the slope are smaller, as if farther away: 0.7 of size at the curve, full
    // size at y_limit. With ground 150, limit 168 and y = 159 the factor is 0.85. The max keeps
    // the divisor at 1 or more.
    float s = size * (0.7f + 0.3f * (y - ground(x)) / std::max(1.0f, y_limit - ground(x)));
    canvas.FillShape(
        [&](Point p) {
          return SegmentDistance(p, {x, y}, {x, y + 3 * s}, 0.45f);
        },
        Hex(0x2E7D27), static_cast<int>(x) - 2, static_cast<int>(y) - 1, static_cast<int>(x) + 3,
        static_cast<int>(y + 3 * s) + 2);
    for (int k = 0; k < 5; ++k) {
      // The first petal points straight up and the others follow in steps of 72 degrees.
      Point c = Point{x, y} + Rotated({0, -s}, 2 * kPi * k / 5);
      // The box leaves at least 3 pixels on every side of the petal's centre. A petal has radius
      // 0.75 * s, so sizes up to about 3.3 fit with their smooth edge; larger flowers need a
      // larger box.
      canvas.FillShape([&](Point p) { return CircleDistance(p, c, 0.75f * s); }, petal, static_cast<int>(c.x) - 3,
                       static_cast<int>(c.y) - 3, static_cast<int>(c.x) + 4, static_cast<int>(c.y) + 4);
    }
    // The middle goes on last, covering the place where the petals and the stem meet.
    canvas.FillShape(
        [&](Point p) {
          return CircleDistance(p, {x, y}, 0.6f * s);
        },
        Hex(0xFFB300), static_cast<int>(x) - 3, static_cast<int>(y) - 3, static_cast<int>(x) + 4,
        static_cast<int>(y) + 4);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// A sunny day: sky, sun, clouds, hills and an apple tree.

void PaintSunnyDay(Canvas& canvas) {
  Random random(1);
  canvas.FillAll(VerticalGradient({Hex(0x1F5FC8), Hex(0x3F86E0), Hex(0x8CC8F2), Hex(0xDDF2FF)}, 0, 135));

  Point sun{266, 38};
  for (int i = 0; i < 12; ++i) {
    float a = 2 * kPi * i / 12 + 0.13f;
    Point dir{std::cos(a), std::sin(a)}, side{-dir.y, dir.x};
    // A triangle whose base, 9 pixels wide, lies 22 pixels from the sun's centre, just clear of
    // the disc of radius 19, and whose tip lies at 54.
    std::vector<Point> ray = {sun + dir * 22 + side * 4.5f, sun + dir * 54, sun + dir * 22 - side * 4.5f};
    // The box has to hold the ray tips: 54 pixels from (266, 38) reaches x = 212 on the left and y
    // = 92 below.
    canvas.FillShape([&](Point p) { return PolygonDistance(p, ray); }, Hex(0xFFF4B8), 190, 0, W, 110, 0.35f);
  }
  // The glow goes under the disc, which then covers it with full colour. At 14 pixels outside the
  // edge the light has fallen to exp(-1), about 37% of its strength at the edge.
  canvas.AddGlow([&](Point p) { return CircleDistance(p, sun, 19); }, Hex(0xFFE890), 0.75f, 14);
  canvas.FillShape([&](Point p) { return CircleDistance(p, sun, 19); },
                   [&](Point p) {
                     return Ramp({Hex(0xFFFDE8), Hex(0xFFF06A), Hex(0xFFC81E)}, Length(p - sun) / 19);
                   });

  Cloud(canvas, {128, 70}, 9, Hex(0xFFFFFF), Hex(0xC6D8F0));
  Cloud(canvas, {218, 92}, 6.5f, Hex(0xFFFFFF), Hex(0xCADCF2), 0.95f);
  Cloud(canvas, {20, 22}, 7, Hex(0xFFFFFF), Hex(0xD2E2F4), 0.9f);

  // Larger y is lower on the canvas and so nearer to the viewer. The curves stay within 111..133,
  // 126..154 and 158..182, so these ridges never cross and can be filled from far to near.
  auto far = [](float x) { return 122 + 7 * std::sin(x * 0.021f + 1) + 4 * std::sin(x * 0.053f); };
  auto mid = [](float x) { return 140 + 11 * std::sin(x * 0.016f + 2.4f) + 3 * std::sin(x * 0.061f); };
  auto near = [](float x) { return 170 + 9 * std::sin(x * 0.013f - 0.6f) + 3 * std::sin(x * 0.071f + 1); };
  Ground(canvas, far, [](Point p) { return Mix(Hex(0x8CC2A8), Hex(0x6FAF8C), (p.y - 110) / 30); });
  // Shading by depth below the ridge, not by absolute y, makes the colour bands follow the curve
  // of the hill.
  Ground(canvas, mid, [&](Point p) {
    Colour c = Ramp({Hex(0x7CCB52), Hex(0x55AE3C), Hex(0x3F932F)}, (p.y - mid(p.x)) / 40);
    return Scaled(c, 0.92f + 0.16f * FractalNoise(p, 6, 2, 3));
  });
  // The base stands 6 pixels below the ridge, so the trunk's foot and the shadow fall on grass.
  // The apples take their random numbers before the flowers do.
  PaintTree(canvas, {62, mid(62) + 6}, random);
  Ground(canvas, near, [&](Point p) {
    Colour c = Ramp({Hex(0x6CC044), Hex(0x47A232), Hex(0x2E7D27)}, (p.y - near(p.x)) / 30);
    return Scaled(c, 0.88f + 0.24f * FractalNoise({p.x * 2, p.y}, 3, 2, 5));
  });
  Flowers(canvas, random, mid, 16, 1.5f, 168);
  Flowers(canvas, random, near, 22, 2.2f, 196);

  TitleStyle style = GoldTitle();
  // The gradient rows are canvas rows and don't follow the title. At top 0 and scale 3.75 the
  // capitals, on font rows 2..10, span y = 7.5 to 41.25; after a change of top or scale these two
  // numbers need changing as well.
  style.fill = VerticalGradient({Hex(0xFFF9C0), Hex(0xFFD23A), Hex(0xFF8A00)}, 12, 40);
  PaintTitle(canvas, Bytes("Чудово!"_cp), 136, 0, 3.75f, style);
}

// ---------------------------------------------------------------------------
// A starry night: stars, a crescent moon, dark hills, a lit window.

void PaintStarryNight(Canvas& canvas) {
  Random random(2);
  canvas.FillAll(VerticalGradient({Hex(0x02041A), Hex(0x08113A), Hex(0x16306A), Hex(0x2A4A88)}, 0, 160));

  // A faint band of the Milky Way across the sky.
  canvas.FillAll([&](Point p) {
    // The shader reads the very pixel it is about to replace, so the band is laid over the
    // gradient from the previous FillAll. Truncating the pixel centre gives the pixel's own index.
    Colour base = canvas.At(static_cast<int>(p.x), static_cast<int>(p.y));
    // Vertical distance from a line through (40, 20) that drops 0.45 pixels per pixel, in units of
    // 30. At x = 140 the band's middle is at y = 65; 30 pixels above or below it the weight is
    // exp(-1).
    float across = std::abs((p.y - 20) - (p.x - 40) * 0.45f) / 30;
    float band = std::exp(-across * across) * FractalNoise(p, 18, 4, 21);
    return Mix(base, Hex(0x9AA8FF), 0.22f * band);
  });
  for (int i = 0; i < 260; ++i) {
    Point s{random.Uniform(0, W), random.Uniform(0, 150)};
    float bright = random.Uniform(0, 1);
    // Cubing makes bright stars rare: a draw of 0.5 becomes 0.125, so half of the stars lie below
    // that. Radius and strength both grow with it.
    bright = bright * bright * bright;
    Colour tint = Ramp({Hex(0xBFD0FF), Hex(0xFFFFFF), Hex(0xFFE8B0)}, random.Uniform(0, 1));
    canvas.AddSpot(s, 0.45f + 0.5f * bright, tint, 0.5f + 1.2f * bright);
  }
  for (Point s : {Point{40, 24}, Point{128, 14}, Point{196, 52}, Point{88, 70}, Point{300, 110}, Point{20, 98}})
    Twinkle(canvas, s, 5.5f, Hex(0xFFFFFF));

  Point moon{258, 42};
  canvas.AddGlow([&](Point p) { return CircleDistance(p, moon, 20); }, Hex(0x8FA6FF), 0.45f, 16);
  // The moon's disc minus a second disc: the larger of one distance and the negated other is the
  // difference of two shapes. The cutting disc sits up and to the right, so the crescent is
  // thickest at the lower left, about 14 pixels.
  auto crescent = [&](Point p) {
    return std::max(CircleDistance(p, moon, 20), -CircleDistance(p, moon + Point{9, -6}, 17));
  };
  canvas.FillShape(crescent, [&](Point p) {
    Colour c = Mix(Hex(0xFFF8DC), Hex(0xF0D890), std::clamp(Length(p - moon) / 20, 0.0f, 1.0f));
    return Scaled(c, 0.93f + 0.1f * Noise(p, 3, 31));
  });

  auto far = [](float x) { return 150 + 9 * std::sin(x * 0.018f + 0.5f) + 4 * std::sin(x * 0.05f); };
  auto near = [](float x) { return 168 + 7 * std::sin(x * 0.014f + 2) + 2 * std::sin(x * 0.09f); };
  Ground(canvas, far, [](Point) { return Hex(0x101C44); });
  // Fir trees on the far hill.
  for (int i = 0; i < 14; ++i) {
    // The foot is 3 pixels below the ridge, which leaves no sky between a tree and the slope. The
    // near hill is painted afterwards and covers whatever reaches behind it.
    float x = random.Uniform(0, W), h = random.Uniform(10, 20), base = far(x) + 3;
    std::vector<Point> fir = {{x, base - h}, {x + h * 0.32f, base}, {x - h * 0.32f, base}};
    canvas.FillShape([&](Point p) { return PolygonDistance(p, fir); }, Hex(0x0A1434));
  }
  Ground(canvas, near, [](Point p) { return Mix(Hex(0x0B1230), Hex(0x050818), (p.y - 160) / 40); });

  // A little house with a warm window.
  Point house{96, near(96) - 8};
  // The roof's base is level with the top of the walls and sticks out 4 pixels on both sides. The
  // walls end at house.y + 12, which is 4 pixels below the hill's curve at x = 96, so the house
  // sinks into the ground.
  std::vector<Point> roof = {{house.x - 18, house.y - 12}, {house.x, house.y - 28}, {house.x + 18, house.y - 12}};
  canvas.FillShape([&](Point p) { return BoxDistance(p, house, 14, 12); }, Hex(0x070B1E));
  canvas.FillShape([&](Point p) { return PolygonDistance(p, roof); }, Hex(0x070B1E));
  canvas.FillShape([&](Point p) { return BoxDistance(p, {house.x + 10, house.y - 24}, 2.5f, 5); }, Hex(0x070B1E));
  auto window = [&](Point p) { return BoxDistance(p, {house.x - 2, house.y - 2}, 5, 4.5f); };
  // Comes after the walls, so that it lights them, and before the pane, which stays clean. The box
  // cuts off only faint light: its left side is 29 pixels from the pane, where exp(-29 / 6) is
  // under 1%.
  canvas.AddGlow(window, Hex(0xFFB84A), 0.5f, 6, 60, 130, 140, 200);
  canvas.FillShape(window, [&](Point p) { return Mix(Hex(0xFFE9A0), Hex(0xFFB040), (p.y - house.y + 6) / 9); });
  // Glazing bars: the smaller of the two distances joins an upright and a crossbar into one cross.
  canvas.FillShape(
      [&](Point p) {
        return std::min(BoxDistance(p, {house.x - 2, house.y - 2}, 0.6f, 4.5f),
                        BoxDistance(p, {house.x - 2, house.y - 2}, 5, 0.6f));
      },
      Hex(0x5A3010));

  // Fireflies in the grass.
  for (int i = 0; i < 16; ++i) {
    Point f{random.Uniform(150, 318), random.Uniform(172, 196)};
    // A wide, dim spot for the halo, with a small bright one for the core added at the same place.
    canvas.AddSpot(f, 1.6f, Hex(0xC8FF70), 0.5f);
    canvas.AddSpot(f, 0.5f, Hex(0xF4FFC0), 1.0f);
  }

  TitleStyle style;
  style.fill = VerticalGradient({Hex(0xFFFFFF), Hex(0xD6E4FF), Hex(0x8CAEFF)}, 86, 124);
  style.outline = Hex(0x0A1030);
  style.outline_width = 2;
  style.glow = Hex(0x5070FF);
  style.glow_strength = 0.7f;
  // Zero makes PaintTitle skip the shadow step. The glow step runs because its strength is above
  // zero, and PaintTitle puts it beneath the outline and the letters.
  style.shadow_opacity = 0;
  PaintTitle(canvas, Bytes("Молодець!"_cp), 150, 78, 3.5f, style);
}

// ---------------------------------------------------------------------------
// Fireworks over a sleeping town.

namespace {

// A spark starts near `inner` and reaches `outer` at its head; radius is in pixels. With sparks at
// 0 only the soft central light is painted.
struct Burst {
  Point centre;
  float radius;
  Colour outer, inner;
  int sparks;
};

// Light is added, never blended, so crossing trails brighten each other. A spark takes two draws,
// which means that changing `sparks` in one burst alters the bursts after it.
void PaintBurst(Canvas& canvas, const Burst& b, Random& random) {
  canvas.AddSpot(b.centre, b.radius * 0.35f, b.outer, 0.25f);
  for (int k = 0; k < b.sparks; ++k) {
    // The jitter is smaller than the gap between sparks: with 48 of them the gap is 0.131 radians,
    // and two neighbours can close in by at most 0.1, so none overtakes another.
    float angle = 2 * kPi * k / b.sparks + random.Uniform(-0.05f, 0.05f);
    float reach = b.radius * random.Uniform(0.85f, 1.05f);
    Point dir{std::cos(angle), std::sin(angle)};
    // A trail of light bending under gravity, brightest at its head.
    int steps = static_cast<int>(reach * 0.7f / 0.7f);
    // The trail covers the outer 70% of reach in about `reach` steps, so spots lie roughly 0.7
    // pixels apart and merge into a line. steps is a divisor and must be at least 1; the smallest
    // burst here, radius 20, still gives a reach of 17.
    for (int s = 0; s <= steps; ++s) {
      float t = 0.3f + 0.7f * s / steps;
      // The sag grows with t squared: for a reach of 40 it is 1.2 pixels at t = 0.5 and 4.8 at the
      // head.
      Point p = b.centre + dir * (reach * t) + Point{0, 0.12f * reach * t * t};
      Colour c = Mix(b.inner, b.outer, t);
      canvas.AddSpot(p, 0.6f, c, 0.1f + 0.3f * t * t);
    }
    // The trail's formula at t = 1, so the head sits exactly on the trail's last spot. Change the
    // sag in both places.
    Point head = b.centre + dir * reach + Point{0, 0.12f * reach};
    canvas.AddSpot(head, 1.4f, b.outer, 0.55f);
    canvas.AddSpot(head, 0.6f, Hex(0xFFFFFF), 0.9f);
  }
}

}  // namespace

void PaintFireworks(Canvas& canvas) {
  Random random(3);
  canvas.FillAll(VerticalGradient({Hex(0x05020E), Hex(0x120828), Hex(0x2A1248), Hex(0x452060)}, 0, 175));
  for (int i = 0; i < 90; ++i)
    canvas.AddSpot({random.Uniform(0, W), random.Uniform(0, 150)}, 0.5f, Hex(0xFFFFFF), random.Uniform(0.15f, 0.6f));

  const std::array<Burst, 6> bursts = {{
      {{62, 48}, 40, Hex(0xFF3B3B), Hex(0xFFE27A), 40},
      {{160, 36}, 46, Hex(0x5CFF6A), Hex(0xFFFFFF), 48},
      {{262, 52}, 40, Hex(0x4FA8FF), Hex(0xFFB0F0), 40},
      {{112, 96}, 24, Hex(0xFFC83A), Hex(0xFFFFFF), 28},
      {{222, 104}, 22, Hex(0xFF5AD8), Hex(0xFFFFFF), 26},
      {{300, 14}, 20, Hex(0xFFA040), Hex(0xFFF0C0), 22},
  }};
  // The bursts share one generator, so their order in the array matters. They come before the
  // town, whose dark walls then cover any light that falls behind them.
  for (const Burst& b : bursts) PaintBurst(canvas, b, random);
  // A rocket still on its way up.
  for (int s = 0; s < 30; ++s) {
    Point p{24 + s * 0.25f, 160 - s * 2.2f};
    canvas.AddSpot(p, 0.8f, Hex(0xFFC070), 0.05f + 0.02f * s);
  }
  // The head lies where step 30 of the trail would be: 24 + 30 * 0.25 = 31.5 and 160 - 30 * 2.2 =
  // 94.
  canvas.AddSpot({31.5f, 94}, 1.2f, Hex(0xFFFFFF), 1.2f);

  // The town: roofs and windows, some of them lit.
  float x = -4;
  // Places houses from left to right, the first starting beyond the left border, until one would
  // start past the right border. The width is at least 14, so x always advances.
  while (x < W) {
    float w = random.Uniform(14, 30), h = random.Uniform(18, 42);
    float left = x, top = H - h;
    // The wall runs from `top` to 2 pixels below the canvas, which keeps its smooth lower edge out
    // of the picture.
    canvas.FillShape(
        [&](Point p) {
          return BoxDistance(p, {left + w / 2, top + h / 2 + 1}, w / 2, h / 2 + 1);
        },
        Hex(0x0C0718));
    // About one house in three gets a gable. Its base overlaps the wall by a pixel to hide the
    // seam, and its peak rises 0.4 of the width: 8 pixels for a width of 20.
    if (random.Below(3) == 0) {
      std::vector<Point> roof = {{left, top + 1}, {left + w / 2, top - w * 0.4f}, {left + w, top + 1}};
      canvas.FillShape([&](Point p) { return PolygonDistance(p, roof); }, Hex(0x0C0718));
    }
    // Walks a grid of 6 by 7 pixels and lights about three windows in ten; a dark one costs a draw
    // too. The limits keep windows off the walls' edges: a house 20 wide has columns at left + 4
    // and left + 10, since left + 16 is past left + 15.
    for (float wy = top + 5; wy < H - 6; wy += 7)
      for (float wx = left + 4; wx < left + w - 5; wx += 6)
        if (random.Below(10) < 3) {
          canvas.FillShape(
              [&](Point p) {
                return BoxDistance(p, {wx + 1.5f, wy + 1.5f}, 1.5f, 2);
              },
              Hex(0xFFD27A), static_cast<int>(wx) - 1, static_cast<int>(wy) - 1, static_cast<int>(wx) + 5,
              static_cast<int>(wy) + 6);
        }
    x += w + random.Uniform(0, 3);
  }

  TitleStyle style = GoldTitle();
  style.fill = VerticalGradient({Hex(0xFFFFFF), Hex(0xFFE27A), Hex(0xFF7A30)}, 126, 160);
  style.outline = Hex(0x3A0A2A);
  style.glow = Hex(0xFF8A40);
  style.glow_strength = 0.45f;
  PaintTitle(canvas, Bytes("Браво!"_cp), 160, 112, 4.5f, style);
}

// ---------------------------------------------------------------------------
// A golden cup on a stand among confetti.

void PaintTrophy(Canvas& canvas) {
  Random random(4);
  Point centre{160, 100};
  canvas.FillAll([&](Point p) {
    Point d = p - centre;
    // A whole number of stripes, 16, fits the circle, so the pattern joins without a seam where
    // atan2 jumps from pi to -pi.
    float angle = std::atan2(d.y, d.x);
    float stripe = 0.5f + 0.5f * std::cos(angle * 16);
    // Steepens the cosine into flat bands with short soft borders: values above about 0.58 become
    // 1 and those below about 0.42 become 0.
    stripe = std::clamp((stripe - 0.5f) * 6 + 0.5f, 0.0f, 1.0f);
    Colour c = Mix(Hex(0x1E4FB8), Hex(0x3170E0), stripe);
    // Squaring the fade keeps the middle clear: 100 pixels out the dark blue weighs 0.25, in the
    // corners about 0.89.
    float fade = std::clamp(Length(d) / 200, 0.0f, 1.0f);
    return Mix(c, Hex(0x0A1A50), fade * fade);
  });
  canvas.AddSpot({160, 90}, 48, Hex(0xFFF0A0), 0.45f);

  static const std::array<Colour, 6> kConfetti = {Hex(0xFF3B5C), Hex(0xFFD23A), Hex(0x3BE07A),
                                                  Hex(0xFFFFFF), Hex(0xFF8A2A), Hex(0xC070FF)};
  // Called twice, with the cup painted in between, so that some pieces lie behind it and some in
  // front. The second call carries on the same random sequence.
  auto confetti = [&](int count) {
    for (int i = 0; i < count; ++i) {
      Point c{random.Uniform(0, W), random.Uniform(0, H)};
      float angle = random.Uniform(0, kPi), w = random.Uniform(1.2f, 2.4f), h = random.Uniform(2.5f, 4.5f);
      Colour colour = kConfetti[random.Below(static_cast<int>(kConfetti.size()))];
      // The pixel's offset is rotated instead of the rectangle, so a plain upright box distance
      // will do. The largest piece has a half diagonal of 5.1 pixels, which fits the 6-pixel
      // margin of the box with its smooth edge.
      canvas.FillShape(
          [&](Point p) {
            return BoxDistance(Rotated(p - c, angle), {0, 0}, w, h);
          },
          colour, static_cast<int>(c.x) - 6, static_cast<int>(c.y) - 6, static_cast<int>(c.x) + 7,
          static_cast<int>(c.y) + 7);
    }
  };
  confetti(70);

  // The cup, all in polished gold lit from the left.
  auto across = [](float x, float left, float right) { return std::clamp((x - left) / (right - left), 0.0f, 1.0f); };
  // The returned shader must copy left and right, as [=] does: they are parameters and end when
  // this lambda returns.
  auto gold_across = [&](float left, float right) { return [=](Point p) { return Gold(across(p.x, left, right)); }; };
  auto handle = [](Point p, Point c, bool left) {
    // The absolute distance to the ellipse minus 3.2 gives a tube 6.4 pixels thick along its
    // outline.
    float ring = std::abs(EllipseDistance(p, c, 14, 17)) - 3.2f;
    return std::max(ring, left ? p.x - (c.x + 4) : (c.x - 4) - p.x);
  };
  canvas.FillShape([&](Point p) { return handle(p, {126, 66}, true); }, gold_across(108, 130));
  canvas.FillShape([&](Point p) { return handle(p, {194, 66}, false); }, gold_across(188, 212));
  // The lower part of a tall ellipse, cut off above y = 46. The rim's ellipse, centred on that
  // same row, hides the straight cut.
  auto bowl = [](Point p) { return std::max(EllipseDistance(p, {160, 44}, 40, 70), 46 - p.y); };
  canvas.FillShape(bowl, gold_across(120, 200));
  // The rim and the inside of the cup.
  canvas.FillShape([](Point p) { return EllipseDistance(p, {160, 46}, 40, 6); }, gold_across(116, 204));
  // Smaller than the rim by 5 pixels at the sides and 2 above and below, which leaves a gold lip
  // around the opening.
  canvas.FillShape(
      [](Point p) {
        return EllipseDistance(p, {160, 46}, 35, 4);
      },
      [](Point p) { return Mix(Hex(0x5A3000), Hex(0xA06A10), (p.y - 42) / 8); });
  // The stem, a knob and the stand.
  std::vector<Point> stem = {{153, 110}, {167, 110}, {163, 132}, {157, 132}};
  // The gold range is wider than the stem, which spans 153..167, so t stays within 0.15..0.85 and
  // misses the darkest stops.
  canvas.FillShape([&](Point p) { return PolygonDistance(p, stem); }, gold_across(150, 170));
  canvas.FillShape([](Point p) { return EllipseDistance(p, {160, 122}, 9, 4); }, gold_across(151, 169));
  std::vector<Point> foot = {{146, 130}, {174, 130}, {184, 142}, {136, 142}};
  canvas.FillShape([&](Point p) { return PolygonDistance(p, foot); }, gold_across(136, 184));
  canvas.FillShape(
      [](Point p) {
        return BoxDistance(p, {160, 160}, 70, 18, 3);
      },
      [](Point p) {
        return Ramp({Hex(0x8A4E22), Hex(0x6A3816), Hex(0x3E1E0A)}, (p.y - 142) / 36);
      });
  // The plate spans x = 98..222, so t runs from 0.15 to 0.75, again clear of the dark ends of the
  // gold.
  canvas.FillShape(
      [](Point p) {
        return BoxDistance(p, {160, 160}, 62, 12, 2);
      },
      [](Point p) { return Gold(0.15f + 0.6f * (p.x - 98) / 124); });
  // A star on the bowl.
  std::vector<Point> star = StarPolygon({160, 78}, 15, 6.5f, 5, 0);
  // Subtracting 0.8 from the distance pushes the outline out by that much and rounds the tips. The
  // paler star on top is smaller and shifted up and left by a pixel, so more of the dark border
  // shows at the lower right.
  canvas.FillShape([&](Point p) { return PolygonDistance(p, star) - 0.8f; }, Hex(0x9A6400));
  std::vector<Point> inner_star = StarPolygon({159, 77}, 12, 5, 5, 0);
  canvas.FillShape([&](Point p) { return PolygonDistance(p, inner_star); }, Hex(0xFFF0A0));

  TitleStyle plate;
  plate.fill = [](Point) { return Hex(0x4A2604); };
  plate.outline_width = 0;
  // A light, unblurred shadow one pixel down and to the right of dark letters makes the text look
  // engraved.
  plate.shadow = Hex(0xFFF4C0);
  plate.shadow_opacity = 0.6f;
  plate.shadow_dx = 1, plate.shadow_dy = 1, plate.shadow_blur = 0;
  plate.shine_opacity = 0;
  PaintTitle(canvas, Bytes("169 слів"_cp), 160, 147, 2, plate);

  // Glints on the gold and confetti in front.
  Twinkle(canvas, {134, 62}, 7, Hex(0xFFFFFF));
  Twinkle(canvas, {186, 44}, 5, Hex(0xFFFFFF));
  Twinkle(canvas, {146, 134}, 4, Hex(0xFFFFFF));
  confetti(25);

  TitleStyle style = GoldTitle();
  style.fill = VerticalGradient({Hex(0xFFFFFF), Hex(0xFFE680), Hex(0xFFAA10)}, 6, 32);
  style.outline = Hex(0x0A1A50);
  // Glyph row 0 lies above the canvas here, and TextMask clips what falls outside. Capitals start
  // at row 2, which is y = -4 + 2 * 3 = 2.
  PaintTitle(canvas, Bytes("Відмінно!"_cp), 160, -4, 3, style);
}

// ---------------------------------------------------------------------------
// A big bevelled star with the top mark in it.

void PaintTopMarkStar(Canvas& canvas) {
  Random random(5);
  Point centre{160, 88};
  canvas.FillAll([&](Point p) {
    float r = Length(p - centre) / 190;
    return Ramp({Hex(0xFF8AD0), Hex(0xC040C8), Hex(0x6A1FA8), Hex(0x22085A)}, r);
  });
  for (int i = 0; i < 24; ++i) {
    float a = 2 * kPi * i / 24;
    Point dir{std::cos(a), std::sin(a)}, side{-dir.y, dir.x};
    // A wedge 3 pixels wide at the centre and 44 at its far end. The length of 260 exceeds the
    // distance to the farthest corner, about 197, so the ends never show.
    std::vector<Point> ray = {centre + side * 1.5f, centre + dir * 260 + side * 22, centre + dir * 260 - side * 22,
                              centre - side * 1.5f};
    canvas.FillShape([&](Point p) { return PolygonDistance(p, ray); }, Hex(0xFFFFFF), 0, 0, W, H, 0.07f);
  }
  canvas.AddSpot(centre, 55, Hex(0xFFE0A0), 0.35f);

  const float outer = 74, inner = 31, rounding = 3;
  // The polygon is drawn in by the amount that star_distance adds back: tips at 71 plus 3 give 74
  // again, now rounded. Change the rounding in one place only, through the constant.
  std::vector<Point> star = StarPolygon(centre, outer - rounding, inner - rounding * 0.5f, 5, 0);
  auto star_distance = [&](Point p) { return PolygonDistance(p, star) - rounding; };
  // Sampling the distance at p - (4, 5) moves the shape 4 pixels right and 5 down.
  canvas.FillShape([&](Point p) { return star_distance(p - Point{4, 5}); }, Hex(0x200040), 0, 0, W, H, 0.45f);
  // Bevelled: each point is a ridge, its two faces lit differently by a light
  // from the upper left.
  Point light{-0.62f, -0.78f};
  canvas.FillShape(star_distance, [&](Point p) {
    Point d = p - centre;
    float angle = std::atan2(d.x, -d.y);  // 0 at the top point, clockwise
    float sector = kPi / 5;
    // Finds the nearest of the five tips, which are 72 degrees apart. At 50 degrees k =
    // round(0.69) = 1, so the ridge is at 72; the pixel lies on its counter-clockwise side and the
    // face looks towards 72 - 18 = 54 degrees. All pixels of a face share that normal, which makes
    // the face flat.
    float k = std::round(angle / (2 * sector));
    float ridge = k * 2 * sector;  // the nearest point's direction
    float side = angle > ridge ? 1.0f : -1.0f;
    float face_angle = ridge + side * sector * 0.5f;
    Point normal{std::sin(face_angle), -std::cos(face_angle)};
    float lit = 0.5f + 0.5f * Dot(normal, light);
    float t = std::clamp(0.2f + 0.65f * (1 - lit), 0.0f, 1.0f);
    Colour c = Gold(t * 0.85f + 0.02f);
    // A pale sheen over the middle, 25% at the centre and about 9% at 18 pixels out.
    return Mix(c, Hex(0xFFF8D0), 0.25f * std::exp(-Length(d) / 18));
  });
  canvas.FillShape([&](Point p) { return std::abs(star_distance(p)) - 0.9f; }, Hex(0x7A3A00));

  TitleStyle mark;
  mark.fill = VerticalGradient({Hex(0xFF6A5A), Hex(0xE01818), Hex(0x900808)}, centre.y - 18, centre.y + 18);
  mark.outline = Hex(0xFFFFFF);
  mark.outline_width = 2;
  mark.shadow = Hex(0x5A2000);
  mark.shadow_dx = 2, mark.shadow_dy = 2;
  // Puts font rows 2..10 at y = 64.5 to 111.75, whose middle is centre.y to within a fraction of a
  // pixel. A new scale needs a new offset in place of 34.
  PaintTitle(canvas, Bytes("5"_cp), centre.x, centre.y - 34, 5.25f, mark);

  for (int i = 0; i < 14; ++i) {
    Point s{random.Uniform(10, W - 10), random.Uniform(8, 150)};
    // Keeps twinkles off the star, whose tips reach 74. A skipped one has used two draws but not
    // the third for its size, so changing 82 also moves the twinkles after it.
    if (Length(s - centre) < 82) continue;
    Twinkle(canvas, s, random.Uniform(3, 8), Hex(0xFFF6D0));
  }

  TitleStyle style = GoldTitle();
  style.fill = VerticalGradient({Hex(0xFFFFFF), Hex(0xFFE27A), Hex(0xFFA020)}, 160, 188);
  style.outline = Hex(0x2A0650);
  PaintTitle(canvas, Bytes("Так тримати!"_cp), 160, 154, 2.75f, style);
}

// ---------------------------------------------------------------------------
// A rainbow over a meadow with balloons.

void PaintRainbow(Canvas& canvas) {
  Random random(6);
  canvas.FillAll(VerticalGradient({Hex(0x3A9BF0), Hex(0x7CC4FF), Hex(0xD8F1FF)}, 0, 150));
  Point arc{160, 222};
  static const std::vector<Colour> kBands = {Hex(0xFF2A2A), Hex(0xFF8C1A), Hex(0xFFE633), Hex(0x3FD14A),
                                             Hex(0x2F9BFF), Hex(0x4A4AD8), Hex(0x9A48D8)};
  // Seven bands of 5.5 pixels make a ring from radius 139.5 to 178. Its centre lies below the
  // canvas, so just the upper part of the circle shows, with its top at y = 44.
  const float outer = 178, band = 5.5f;
  canvas.FillShape([&](Point p) { return std::abs(Length(p - arc) - (outer - band * 3.5f)) - band * 3.5f; },
                   [&](Point p) {
                     // t is 0 at the outer edge and 1 at the inner one, so the first colour in
                     // kBands lies outermost. Ramp blends between the stops, which leaves no hard
                     // lines between bands.
                     float t = (outer - Length(p - arc)) / (band * 7);
                     return Ramp(kBands, t);
                   },
                   0, 0, W, H, 0.78f);
  Cloud(canvas, {44, 120}, 11, Hex(0xFFFFFF), Hex(0xD0E0F4));
  Cloud(canvas, {284, 116}, 10, Hex(0xFFFFFF), Hex(0xD0E0F4));
  Cloud(canvas, {150, 112}, 6, Hex(0xFFFFFF), Hex(0xD6E6F6), 0.95f);

  auto far = [](float x) { return 150 + 6 * std::sin(x * 0.025f + 0.3f) + 3 * std::sin(x * 0.07f); };
  auto near = [](float x) { return 174 + 5 * std::sin(x * 0.02f + 2.2f); };
  Ground(canvas, far, [&](Point p) {
    Colour c = Mix(Hex(0x86D45A), Hex(0x4FAE3A), (p.y - far(p.x)) / 30);
    return Scaled(c, 0.92f + 0.16f * FractalNoise(p, 5, 2, 41));
  });
  // Painted before the near hill, which then hides the flowers that fall behind its ridge.
  Flowers(canvas, random, far, 24, 1.4f, 174);
  Ground(canvas, near, [&](Point p) {
    Colour c = Mix(Hex(0x5CBE40), Hex(0x2E8A2A), (p.y - near(p.x)) / 26);
    return Scaled(c, 0.88f + 0.24f * FractalNoise({p.x * 2, p.y}, 3, 2, 43));
  });
  Flowers(canvas, random, near, 26, 2.4f, 197);

  // Balloons on strings.
  struct Balloon {
    Point c;
    Colour colour;
  };
  const std::array<Balloon, 5> balloons = {{
      {{40, 62}, Hex(0xFF3B5C)},
      {{66, 84}, Hex(0xFFD23A)},
      {{26, 94}, Hex(0x3FA0FF)},
      {{272, 70}, Hex(0x3BE07A)},
      {{296, 92}, Hex(0xC070FF)},
  }};
  for (const Balloon& b : balloons) {
    // Strings lean towards the middle of the picture. `at` adds 13 to y, so a string starts at the
    // knot, 13 below the balloon's centre, and ends at y = 189, not 176.
    Point end{b.c.x + (b.c.x < 160 ? 10 : -8), 176};
    // The curve is drawn as 24 straight pieces; one piece's end is the next one's start, so there
    // are no gaps. The sway is 0 at t = 0, which keeps the string attached to the knot.
    for (int s = 0; s < 24; ++s) {
      float t0 = s / 24.0f, t1 = (s + 1) / 24.0f;
      auto at = [&](float t) {
        Point p = b.c + (end - b.c) * t + Point{0, 13};
        return p + Point{2.5f * std::sin(t * 9), 0};
      };
      Point a = at(t0), z = at(t1);
      canvas.FillShape([&](Point p) { return SegmentDistance(p, a, z, 0.35f); }, Hex(0x606060),
                       static_cast<int>(std::min(a.x, z.x)) - 2, static_cast<int>(std::min(a.y, z.y)) - 2,
                       static_cast<int>(std::max(a.x, z.x)) + 3, static_cast<int>(std::max(a.y, z.y)) + 3, 0.7f);
    }
    std::vector<Point> knot = {{b.c.x, b.c.y + 10}, {b.c.x + 2.5f, b.c.y + 14}, {b.c.x - 2.5f, b.c.y + 14}};
    canvas.FillShape([&](Point p) { return PolygonDistance(p, knot); }, Scaled(b.colour, 0.75f));
    // The body comes after the string and the knot and covers their upper ends.
    canvas.FillShape([&](Point p) { return EllipseDistance(p, b.c, 10, 12); },
                     [&](Point p) {
                       // Distance from a highlight up and to the left of the centre, in units of
                       // 14 pixels. White has faded into the balloon's colour about 6.4 pixels
                       // away, and darkening starts at 8.4, so the far side is the darkest.
                       float d = Length(p - (b.c + Point{-3.5f, -4.5f})) / 14;
                       return Mix(Mix(Hex(0xFFFFFF), b.colour, std::clamp(d * 2.2f, 0.0f, 1.0f)),
                                  Scaled(b.colour, 0.55f), std::clamp(d - 0.6f, 0.0f, 1.0f));
                     });
  }

  TitleStyle style = GoldTitle();
  style.fill = VerticalGradient({Hex(0xFFFFFF), Hex(0xFFE27A), Hex(0xFF8A10)}, 8, 28);
  style.outline = Hex(0x12306A);
  style.outline_width = 2;
  PaintTitle(canvas, Bytes("До нових перемог!"_cp), 160, 0, 2.25f, style);
}

// The order here is the order of the pictures in the output file, and main numbers its PNG files
// by it. The count must match the calls: a canvas that no scene paints stays black.
std::vector<Canvas> PaintRewardPictures() {
  std::vector<Canvas> pictures(6);
  PaintSunnyDay(pictures[0]);
  PaintStarryNight(pictures[1]);
  PaintFireworks(pictures[2]);
  PaintTrophy(pictures[3]);
  PaintTopMarkStar(pictures[4]);
  PaintRainbow(pictures[5]);
  return pictures;
}

}  // namespace paint
