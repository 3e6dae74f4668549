// The smallest program of the same kind as the site's: the C++ runtime,
// one frame of 640x400 drawn on the page's canvas, then a wait for a key
// through Asyncify as the program's own waits go. The web bench builds it
// with the program's own link flags and times its first paint beside the
// program's.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <vector>

// clang-format off
EM_JS(void, hello_show, (const uint8_t* rgba, int width, int height), {
  const canvas = document.getElementById('screen');
  const image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
  canvas.getContext('2d').putImageData(image, 0, 0);
});
EM_ASYNC_JS(void, hello_wait, (), {
  await new Promise((resolve) => window.addEventListener('keydown', resolve, { once: true }));
});
// clang-format on

int main() {
  constexpr int kWidth = 640, kHeight = 400;
  std::vector<uint8_t> frame(static_cast<size_t>(kWidth) * kHeight * 4);
  for (size_t i = 0; i < frame.size(); i += 4) {
    frame[i + 2] = 0xAA;  // blue, opaque
    frame[i + 3] = 0xFF;
  }
  hello_show(frame.data(), kWidth, kHeight);
  std::printf("hello\n");
  hello_wait();
  return 0;
}
