// The web build's real FFT behind kissfft's interface (web/include/kiss_fftr.h).
#include <kiss_fftr.h>

#include <cmath>
#include <complex>
#include <new>
#include <vector>

struct kiss_fftr_state {
  int n = 0;
  std::vector<std::complex<double>> twiddles;  // e^(-2 pi i k / n), k < n / 2
  std::vector<int> reversed;                   // bit-reversed index of each input
  std::vector<std::complex<double>> work;
};

extern "C" {

kiss_fftr_cfg kiss_fftr_alloc(int nfft, int inverse_fft, void*, unsigned long*) {
  // Only forward transforms whose size is a power of two, at least 2, get a state; any other
  // request returns null, which MusicSystem::Init reports as a failure.
  if (inverse_fft != 0 || nfft < 2 || (nfft & (nfft - 1)) != 0) return nullptr;
  auto* state = new (std::nothrow) kiss_fftr_state;
  if (!state) return nullptr;
  state->n = nfft;
  const double pi = std::acos(-1.0);
  for (int k = 0; k < nfft / 2; ++k) state->twiddles.push_back(std::polar(1.0, -2.0 * pi * k / nfft));
  int bits = 0;
  while ((1 << bits) < nfft) ++bits;
  for (int i = 0; i < nfft; ++i) {
    int r = 0;
    for (int b = 0; b < bits; ++b) r |= ((i >> b) & 1) << (bits - 1 - b);
    state->reversed.push_back(r);
  }
  state->work.resize(size_t(nfft));
  return state;
}

void kiss_fftr(kiss_fftr_cfg cfg, const kiss_fft_scalar* timedata, kiss_fft_cpx* freqdata) {
  const int n = cfg->n;
  std::vector<std::complex<double>>& x = cfg->work;
  // Scattering the input into bit-reversed order lets the in-place butterflies below leave the
  // spectrum in natural order.
  for (int i = 0; i < n; ++i) x[size_t(cfg->reversed[size_t(i)])] = std::complex<double>(timedata[i], 0.0);
  for (int size = 2; size <= n; size *= 2) {
    // The table holds twiddles for n points; taking every stride-th entry gives e^(-2 pi i k /
    // size) for this stage.
    const int half = size / 2, stride = n / size;
    for (int start = 0; start < n; start += size) {
      for (int k = 0; k < half; ++k) {
        const std::complex<double> t = cfg->twiddles[size_t(k * stride)] * x[size_t(start + k + half)];
        x[size_t(start + k + half)] = x[size_t(start + k)] - t;
        x[size_t(start + k)] += t;
      }
    }
  }
  // Only bins 0 to n/2 are written, so freqdata needs n/2 + 1 entries.
  for (int k = 0; k <= n / 2; ++k) {
    freqdata[k].r = kiss_fft_scalar(x[size_t(k % n)].real());
    freqdata[k].i = kiss_fft_scalar(x[size_t(k % n)].imag());
  }
}

void kiss_fftr_free(void* cfg) { delete static_cast<kiss_fftr_state*>(cfg); }

}  // extern "C"
