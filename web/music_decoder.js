// The page's MP3 decoding, off the page's thread: the same libmpg123 (mpg123-decoder's WebAssembly
// build), the samples turned into 16-bit interleaved stereo as the desktop asks its decoder for,
// and only those handed back (moved, not copied). The decoder's own complaint about each frame it
// cannot read is counted, not printed: a file of noise has thousands.
//
// In: the MP3's bytes (an ArrayBuffer). Out: { samples: Int16Array, frames, rate, errors } or
// { error }.
"use strict";

importScripts("mpg123-decoder.min.js");

onmessage = async (event) => {
  let errors = 0;
  const print = console.error;
  console.error = (...what) => {
    if (String(what[0]).startsWith("mpg123-decoder:")) errors++; else print(...what);
  };
  try {
    const decoder = new self["mpg123-decoder"].MPEGDecoder();
    await decoder.ready;
    const decoded = decoder.decode(new Uint8Array(event.data));
    decoder.free();
    const frames = decoded.samplesDecoded;
    const left = decoded.channelData[0] || new Float32Array(0), right = decoded.channelData[1] || left;
    const samples = new Int16Array(frames * 2);
    for (let i = 0; i < frames; ++i) {
      samples[2 * i] = Math.max(-32768, Math.min(32767, Math.round(left[i] * 32768)));
      samples[2 * i + 1] = Math.max(-32768, Math.min(32767, Math.round(right[i] * 32768)));
    }
    postMessage({ samples, frames, rate: decoded.sampleRate, errors: Math.max(errors, (decoded.errors || []).length) }, [samples.buffer]);
  } catch (e) {
    postMessage({ error: String(e && e.message || e) });
  } finally {
    console.error = print;
  }
};
