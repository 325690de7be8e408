// mp4_compare A B: two captures decoded side by side with the tests' reader, picture by picture
// and sample by sample, for files too long to hold in memory (a whole demo at 1280x720). Prints
// how many pictures and samples are the same, the times, and for pictures that differ how much
// (PSNR of the luma). Exit status: 0 the same in every picture, time and sample; 1 not; 2 usage.
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/capture/mp4_reader.h"

namespace {

// The first file's pictures wait here for the second's: a few at a time.
class PictureQueue {
 public:
  void Push(const mp4test::Picture& picture) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return pictures_.size() < kDepth; });
    pictures_.push_back(picture);
    changed_.notify_all();
  }
  void Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    changed_.notify_all();
  }
  // false once the first file is read through and every picture taken
  bool Pop(mp4test::Picture* picture) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return closed_ || !pictures_.empty(); });
    if (pictures_.empty()) return false;
    *picture = std::move(pictures_.front());
    pictures_.pop_front();
    changed_.notify_all();
    return true;
  }

 private:
  static constexpr size_t kDepth = 8;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<mp4test::Picture> pictures_;
  bool closed_ = false;
};

double LumaPsnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 0.0;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const double d = double(a[i]) - double(b[i]);
    sum += d * d;
  }
  const double mse = sum / double(a.size());
  return mse == 0.0 ? INFINITY : 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mp4_compare A.mp4 B.mp4\n");
    return 2;
  }
  PictureQueue queue;
  mp4test::Contents a;
  std::thread reader([&] {
    a = mp4test::ReadMp4(argv[1], [&](const mp4test::Picture& picture) { queue.Push(picture); });
    queue.Close();
  });

  int64_t compared = 0, same = 0, timesDiffer = 0, onlyA = 0, onlyB = 0;
  double worst = INFINITY, psnrSum = 0;
  std::vector<int64_t> firstDifferent;
  mp4test::Picture fromA;
  const mp4test::Contents b = mp4test::ReadMp4(argv[2], [&](const mp4test::Picture& picture) {
    if (!queue.Pop(&fromA)) {
      ++onlyB;
      return;
    }
    if (std::abs(fromA.time - picture.time) > 1e-9) ++timesDiffer;
    if (fromA.y == picture.y && fromA.u == picture.u && fromA.v == picture.v) {
      ++same;
    } else {
      const double psnr = LumaPsnr(fromA.y, picture.y);
      worst = std::min(worst, psnr);
      psnrSum += psnr;
      if (firstDifferent.size() < 10) firstDifferent.push_back(compared);
    }
    ++compared;
  });
  while (queue.Pop(&fromA)) ++onlyA;
  reader.join();

  for (const mp4test::Contents* c : {static_cast<const mp4test::Contents*>(&a), &b}) {
    const char* name = c == &a ? argv[1] : argv[2];
    std::printf("%s: %s%zu pictures %dx%d at %g fps, %.3f s; sound %d Hz, %zu samples from %.6f s\n", name,
                c->error.empty() ? "" : ("READ ERROR " + c->error + "; ").c_str(), c->pictures.size(), c->width,
                c->height, c->frameRate, c->videoDuration, c->sampleRate, c->left.size(), c->audioStart);
  }
  const int64_t different = compared - same;
  std::printf("pictures: %lld of %lld the same byte for byte; %lld with another time; %lld only in the first, %lld only in the second\n",
              (long long)same, (long long)compared, (long long)timesDiffer, (long long)onlyA, (long long)onlyB);
  if (different > 0) {
    std::printf("  differing: luma PSNR worst %.2f dB, mean %.2f dB; first at", worst, psnrSum / double(different));
    for (int64_t index : firstDifferent) std::printf(" %lld", (long long)index);
    std::printf("\n");
  }
  const size_t samples = std::min(a.left.size(), b.left.size());
  size_t sameSamples = 0;
  double loudestDifference = 0;
  for (size_t i = 0; i < samples; ++i) {
    if (a.left[i] == b.left[i] && a.right[i] == b.right[i]) {
      ++sameSamples;
    } else {
      loudestDifference = std::max({loudestDifference, double(std::abs(a.left[i] - b.left[i])),
                                    double(std::abs(a.right[i] - b.right[i]))});
    }
  }
  std::printf("sound: %zu of %zu samples the same in both channels (%zu and %zu decoded), largest difference %g; start %s\n",
              sameSamples, samples, a.left.size(), b.left.size(), loudestDifference,
              a.audioStart == b.audioStart ? "the same" : "differs");
  const bool identical = a.error.empty() && b.error.empty() && compared > 0 && different == 0 && timesDiffer == 0 &&
                         onlyA == 0 && onlyB == 0 && a.left.size() == b.left.size() && sameSamples == samples &&
                         a.audioStart == b.audioStart;
  std::printf("%s\n", identical ? "the same" : "NOT the same");
  return identical ? 0 : 1;
}
