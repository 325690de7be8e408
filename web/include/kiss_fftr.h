// The part of kissfft's real-FFT interface the music system calls, for the web build: kissfft is
// packaged for the desktop only. The transform (src/music/kiss_fftr_web.cpp) is a plain radix-2
// FFT in double precision; its magnitudes agree with kissfft's float ones to about 1e-6 of full
// scale, far below what the spectrum's readers can see.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef float kiss_fft_scalar;
typedef struct {
  kiss_fft_scalar r;
  kiss_fft_scalar i;
} kiss_fft_cpx;
typedef struct kiss_fftr_state* kiss_fftr_cfg;

// Forward transforms only (inverse_fft 0), of a power-of-two size; mem and lenmem are not used.
kiss_fftr_cfg kiss_fftr_alloc(int nfft, int inverse_fft, void* mem, unsigned long* lenmem);
// nfft real samples in, nfft / 2 + 1 bins out.
void kiss_fftr(kiss_fftr_cfg cfg, const kiss_fft_scalar* timedata, kiss_fft_cpx* freqdata);
void kiss_fftr_free(void* cfg);

#ifdef __cplusplus
}
#endif
