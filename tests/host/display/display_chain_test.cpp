// The way from the scan-out to the outputs: every output sees each refresh once, tagged with
// where the presentation stood at its time, after the display stages in the order added.
#include "host/display/display_chain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vga.h"

namespace {

struct Seen final : host::RefreshSink {
  std::vector<std::string> lines;
  void OnRefresh(const host::Refresh& r) override {
    lines.push_back(std::to_string(r.number) + " " + std::to_string(r.tags.position) + ":" +
                    std::to_string(r.tags.row) + " " + r.tags.scene + " px " +
                    std::to_string(r.pixels[0]) + " dac " + std::to_string((*r.dac)[0].r));
  }
};

// Paints the first pixel and the first DAC entry in copies of its own, as a real stage would.
struct Paint final : host::DisplayStage {
  explicit Paint(uint8_t v) : value(v) {}
  const host::Refresh& Apply(const host::Refresh& in) override {
    pixels[0] = static_cast<uint8_t>(in.pixels[0] + value);
    dac = *in.dac;
    dac[0].r = value;
    out = in;
    out.pixels = pixels;
    out.dac = &dac;
    return out;
  }
  uint8_t value;
  uint8_t pixels[platform::kScreenBytes] = {};
  platform::Palette dac{};
  host::Refresh out{};
};

TEST(DisplayChain, TagsEachRefreshPassesItThroughTheStagesInOrderAndToEachOutputOnce) {
  host::DisplayChain chain([](platform::Ticks t) {
    return host::RefreshTags{static_cast<uint16_t>(t / 100), static_cast<uint16_t>(t % 100),
                             "scene"};
  });
  Paint first(1), second(10);
  chain.AddStage(&first);
  chain.AddStage(&second);
  Seen a, b;
  chain.AddOutput(&a);
  chain.AddOutput(&b);
  chain.AddOutput(&a);

  uint8_t pixels[platform::kScreenBytes] = {5};
  const platform::Palette dac{};
  chain.OnRefresh({7, 1203, platform::kMode13h, pixels, &dac});
  chain.RemoveOutput(&b);
  chain.OnRefresh({8, 1250, platform::kMode13h, pixels, &dac});

  EXPECT_EQ(a.lines,
            (std::vector<std::string>{"7 12:3 scene px 16 dac 10", "8 12:50 scene px 16 dac 10"}));
  EXPECT_EQ(b.lines, (std::vector<std::string>{"7 12:3 scene px 16 dac 10"}));
  EXPECT_EQ(pixels[0], 5) << "the machine's own memory is left alone";
}

}  // namespace
