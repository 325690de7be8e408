// The music as the scenes see it: the spectrum at a frame's clock, and the level of a band of it
// that shapes pulse with. It does NOT draw: scenes read it in Update, so a frame that is only
// stepped (a seek) reads the same music as one that is drawn.
#pragma once

#include <cstdint>

#include "music/music_system.h"
#include "scenes/scene_windows.h"

// Fills MusicSystem::kSpectrumSize values with the spectrum of the music heard up to `time` ms.
using SpectrumSource = void (*)(uint32_t time, float* values);
// Tests put a spectrum of their own in; null gives the music system's back.
void SetSpectrumSource(SpectrumSource source);
void ReadSpectrum(uint32_t time, float* values);

// The mean of bins first..last (both included) times `factor`, summed in single precision from
// the lowest bin up.
float SpectrumLevel(const float* spectrum, int first, int last, float factor);
inline float SpectrumLevel(const float* spectrum, const MusicBand& band) {
  return SpectrumLevel(spectrum, band.first, band.last, band.factor);
}
