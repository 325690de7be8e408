// The page around the demo: the launch panel, the release's files fetched into the module's file
// system with a progress bar, the music decoded in a worker (mpg123, as on the desktop), what is
// wrong with a file said in plain words, and on Go the engine started with the panel's choices.
// Then the picture, scaled into the window with black bars, and a control bar shown when the
// pointer moves or the picture is tapped; Escape or the demo's end brings the panel back, with
// "resume at" where the clock was.
//
// The address may carry ?t=MS or ?t=M:SS.mmm (open at that moment, an exact seek), &paused=1
// (paused there) and &mode=ROW (the launch dialog's display-mode row, 0 to 9).
"use strict";

(function () {
  const $ = (id) => document.getElementById(id);
  const kModes = [  // the launch dialog's display-mode rows
    "640x480  (4:3)", "800x600  (4:3)", "1024x768 (4:3)", "1280x960  (4:3)", "1280x800  (16:10)",
    "1440x900  (16:10)", "1680x1050  (16:10)", "1920x1200  (16:10)", "1280x720  (16:9)", "1920x1080  (16:9)",
  ];
  const kMusicPath = "data/music.mp3";
  const kFitWindow = -2;

  const page = {
    state: "loading",   // loading, ready, playing, ended, failed
    notices: [],        // every line in plain words shown on the panel
    log: [],            // the lines behind "details": the engine's log and what the page found
    readyMs: null,      // since the page's start (performance.timeOrigin): files fetched, music decoded
    progress: null,     // { loaded, total } bytes of the demo's files
    goMs: null,         // when Go was clicked
    firstFrameMs: null, // since Go
    ended: null,        // why the last run ended: "end", "escape"
    bytes: 0,           // what the page downloaded for the demo's data
  };
  window.morvane = page;

  const kDemoEndMs = 180000;  // the demo's end on its clock, 3:00.000

  function clockText(ms) {
    const m = Math.floor(ms / 60000), s = Math.floor(ms / 1000) % 60;
    return m + ":" + String(s).padStart(2, "0") + "." + String(ms % 1000).padStart(3, "0");
  }

  // --- the address: ?t=MS or ?t=M:SS.mmm, &paused=1, &mode=ROW; what cannot be read or lies out
  // of range is ignored or clamped, and said on the panel ---
  const params = new URLSearchParams(location.search);
  const addressNotes = [];
  const shown = (name) => {
    const text = params.get(name);
    return name + "=" + (text.length > 24 ? text.slice(0, 24) + "…" : text);
  };
  function readMoment(text) {
    let match = /^\d{1,15}$/.exec(text);
    if (match) return Number(text);
    match = /^(\d{1,6}):([0-5]\d)(?:\.(\d{1,3}))?$/.exec(text);
    if (match) return Number(match[1]) * 60000 + Number(match[2]) * 1000 + Number((match[3] || "0").padEnd(3, "0"));
    return null;
  }
  let startMs = 0;
  if (params.has("t")) {
    const ms = readMoment(params.get("t"));
    if (ms === null) {
      addressNotes.push(shown("t") + " is not a moment: from 0:00");
    } else if (ms >= kDemoEndMs) {  // the end itself would end at once: the last second plays
      startMs = kDemoEndMs - 1000;
      addressNotes.push(shown("t") + " is past the end (" + clockText(kDemoEndMs) + "): from " + clockText(startMs));
    } else {
      startMs = ms;
    }
  }
  let startPaused = false;
  if (params.has("paused")) {
    if (params.get("paused") === "1") startPaused = true;
    else if (params.get("paused") !== "0") addressNotes.push(shown("paused") + " is not 0 or 1: the demo plays");
  }
  let modeRow = null;
  if (params.has("mode")) {
    const text = params.get("mode");
    if (/^\d{1,2}$/.test(text) && Number(text) < kModes.length) modeRow = Number(text);
    else addressNotes.push(shown("mode") + " is not a display mode (0 to " + (kModes.length - 1) + "): the picture fits the window");
  }
  const keepImages = params.get("images") === "1";  // the tests read the decoded images back

  // --- what the viewer is told: one line in plain words a file (or address value) on the panel,
  // the log's own lines behind "details"; nothing over the picture ---
  const saidFor = new Set();  // the files a line was given for
  function notice(text, level, file) {
    if (file) {
      if (saidFor.has(file)) return;
      saidFor.add(file);
    }
    page.notices.push(text);
    const item = document.createElement("li");
    item.textContent = text;
    $("notices").appendChild(item);
    if (level === "error") console.error(text); else if (level === "warn") console.warn(text);
  }

  function detail(line) {
    page.log.push(line);
    $("log").textContent += line + "\n";
    $("details").hidden = false;
    $("details").querySelector("summary").textContent = "details (" + page.log.length + (page.log.length === 1 ? " line)" : " lines)");
  }

  const baseName = (file) => file.substring(file.lastIndexOf("/") + 1);
  // What a file's trouble means for the play, by the file.
  function consequence(file) {
    if (file === "config.dat") return "the demo plays with its built-in timing";
    if (file === kMusicPath) return "the demo plays on the silent clock";
    return "the demo plays without it";
  }

  // A log line of the engine's in plain words, for the lines that concern a file.
  function plainWords(line) {
    let match = /Error loading file:.*?(\S+)\s*$/.exec(line);
    if (match) return [match[1].replace(/^\.\//, ""), baseName(match[1]) + " is damaged: " + consequence(match[1])];
    match = /Image larger than a texture can hold, skipped:.*?(\S+)\s*$/.exec(line);
    if (match) return [match[1], baseName(match[1]) + " is too large for this browser: " + consequence(match[1])];
    if (/ConfigManager::Load - (Damaged file|Can't open)/.test(line)) {
      return ["config.dat", "config.dat is damaged: " + consequence("config.dat")];
    }
    if (/MusicSystem::Play - No music loaded/.test(line)) {
      return [kMusicPath, "music.mp3 could not be played: " + consequence(kMusicPath)];
    }
    if (/MusicSystem::Play - No sound output/.test(line)) return ["sound", "There is no sound output: the demo plays silently"];
    return null;
  }

  function logLine(line) {
    detail(line);
    const plain = plainWords(line);
    if (plain) notice(plain[1], null, plain[0]);
  }

  function status(text) { $("status").textContent = text; }

  // --- the form ---
  if (modeRow !== null && modeRow < kModes.length) {
    let option = [...$("mode").options].find((o) => o.value === String(modeRow));
    if (!option) {
      option = new Option(kModes[modeRow], String(modeRow));
      $("mode").add(option);
    }
    option.selected = true;
  }
  if (startMs > 0 || startPaused) {
    $("from").textContent = "from " + clockText(startMs) + (startPaused ? ", paused" : "");
  }
  for (const text of addressNotes) notice(text);

  // --- WebGL 2 ---
  // Asked of a canvas in a worker where the browser has them: a page's first WebGL context holds
  // its thread a second or more (the GPU process starts its renderer), time the page spends
  // loading instead. Without WebGL 2 the loading stops and the page says why.
  const loading = new AbortController();
  function probeWebGL2() {
    const here = () => !!document.createElement("canvas").getContext("webgl2");
    if (typeof WebGL2RenderingContext === "undefined") return Promise.resolve(false);
    if (typeof OffscreenCanvas === "undefined" || typeof Worker === "undefined") return Promise.resolve(here());
    return new Promise((resolve) => {
      const url = URL.createObjectURL(new Blob(['postMessage(!!new OffscreenCanvas(1, 1).getContext("webgl2"));'],
                                               { type: "text/javascript" }));
      const worker = new Worker(url);
      const done = (has) => { worker.terminate(); URL.revokeObjectURL(url); resolve(has); };
      worker.onmessage = (e) => done(e.data === true);
      worker.onerror = () => done(here());
    });
  }
  const hasWebGL2 = probeWebGL2().then((has) => {
    if (has) return true;
    const text = "Morvane needs WebGL 2, which this browser does not offer (or has switched off): it cannot play here.";
    $("nowebgl").textContent = text;
    $("nowebgl").hidden = false;
    console.error(text);
    page.state = "failed";
    status("");
    $("loading").hidden = true;
    loading.abort();
    return false;
  });

  // --- the engine ---
  let runtimeReady;
  const runtime = new Promise((resolve) => { runtimeReady = resolve; });
  window.Module = {
    canvas: $("canvas"),
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onRuntimeInitialized: () => runtimeReady(),
    morvanePage: {
      logLine: (line) => logLine(line),  // the engine already wrote it to the console
      errorBox: (text, caption) => notice(caption + ": " + text, "error"),
      firstFrame: () => {
        page.firstFrameMs = performance.now() - page.goMs;
        page.state = "playing";
      },
      demoEnded: (why) => finish(why),
    },
    morvaneAudio: null,
  };

  // --- the release's files ---
  let music = null;  // { samples: Int16Array interleaved stereo, frames, rate }

  // Every file's bytes counted as they arrive, over the sizes files.json lists (a file that
  // turns out larger or smaller, or missing, corrects the whole).
  const progress = { loaded: 0, total: 0, step: "files" };  // then "music": its decoding
  page.progress = progress;
  let progressShown = false;  // an update is waiting for the next frame (at most one a frame)
  function showProgress() {
    if (progressShown) return;
    progressShown = true;
    requestAnimationFrame(() => { progressShown = false; drawProgress(); });
  }
  function drawProgress() {
    $("progress").max = Math.max(1, progress.total);
    $("progress").value = progress.loaded;
    const text = (progress.loaded / 1e6).toFixed(1) + " of " + (progress.total / 1e6).toFixed(1) + " MB";
    $("progress").setAttribute("aria-valuetext", text);
    if (progress.step === "files") status("Loading the demo's files… " + text);
  }

  async function fetchBytes(path, listedSize = 0) {
    const response = await fetch(path, { signal: loading.signal });
    if (!response.ok) throw new Error(response.status + " " + response.statusText);
    const chunks = [];
    let size = 0;
    const reader = response.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      size += value.length;
      if (listedSize) { progress.loaded += value.length; showProgress(); }
    }
    if (listedSize) { progress.total += size - listedSize; showProgress(); }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const chunk of chunks) { bytes.set(chunk, at); at += chunk.length; }
    page.bytes += size;
    return bytes;
  }

  // The MP3 decoded in a worker (music_decoder.js: the same libmpg123, 16-bit samples), so that
  // the page keeps answering; the bytes are moved to it.
  function decodeMusic(bytes) {
    return new Promise((resolve, reject) => {
      const worker = new Worker("music_decoder.js");
      worker.onmessage = (event) => {
        worker.terminate();
        const decoded = event.data;
        if (decoded.error) return reject(new Error(decoded.error));
        if (decoded.errors) detail(kMusicPath + ": " + decoded.errors + " frames the decoder could not read");
        resolve(decoded.frames ? decoded : null);
      };
      worker.onerror = (event) => { worker.terminate(); reject(new Error(event.message || "the decoder did not start")); };
      worker.postMessage(bytes.buffer, [bytes.buffer]);
    });
  }

  // The music as the page will hand it to the engine: null when missing or damaged (said).
  async function readMusic(bytes) {
    let decoded = null;
    try {
      decoded = await decodeMusic(bytes);
    } catch (e) {
      detail(kMusicPath + ": " + e.message);
    }
    // much less than the demo: damaged (the engine would loop the little there is)
    const seconds = decoded ? decoded.frames / decoded.rate : 0;
    if (decoded) detail(kMusicPath + ": " + seconds.toFixed(1) + " s decoded at " + decoded.rate + " Hz");
    if (!decoded || seconds < 0.5) {
      notice("music.mp3 is damaged, no sound could be read from it: " + consequence(kMusicPath), "warn", kMusicPath);
      decoded = null;
    } else if (seconds < 0.9 * kDemoEndMs / 1000) {
      notice("music.mp3 holds " + Math.round(seconds) + " s of the " + kDemoEndMs / 1000 + " s: " + consequence(kMusicPath),
             "warn", kMusicPath);
      decoded = null;
    }
    return decoded;
  }

  async function load() {
    let list;
    try {
      list = JSON.parse(new TextDecoder().decode(await fetchBytes("files.json")));
    } catch (e) {
      notice("files.json: " + e.message + " (the page cannot tell which files the demo has)", "error");
      list = { files: [] };
    }
    const listed = (path) => Math.max(1, (list.bytes && list.bytes[path]) || 1);
    progress.total = list.files.reduce((sum, path) => sum + listed(path), 0);
    showProgress();
    const files = {};
    let musicRead = null;  // decoding starts as soon as the music is here, the rest still loading
    await Promise.all(list.files.map(async (path) => {
      try {
        files[path] = await fetchBytes(path, listed(path));
        if (path === kMusicPath) musicRead = readMusic(files[path]);
      } catch (e) {
        progress.total -= listed(path);
        showProgress();
        detail(path + ": " + e.message);
        notice(baseName(path) + " is missing: " + consequence(path), "warn", path);
      }
    }));
    if (musicRead) {
      progress.step = "music";
      drawProgress();
      status("Decoding the music…");
      music = await musicRead;
    }
    if (!(await hasWebGL2)) return;
    await runtime;
    for (const [path, bytes] of Object.entries(files)) {
      if (path === kMusicPath) continue;  // decoded here, not read by the engine
      const folder = path.substring(0, path.lastIndexOf("/"));
      if (folder) Module.FS.mkdirTree(folder);
      Module.FS.writeFile(path, bytes);
    }
    if (files["config.dat"] && Module._web_check_config() === 2) {
      notice("config.dat is damaged: " + consequence("config.dat"), "warn", "config.dat");
    }
    page.readyMs = performance.now();  // since the page's own start (performance.timeOrigin)
    $("loading").hidden = true;
    if (page.state === "loading") {
      page.state = "ready";
      status("Ready.");
      $("go").disabled = false;
    }
  }

  // --- Go ---
  let wantFullscreen = false;

  // "Fit the window": the largest 16:9 band in `w` x `h` device pixels.
  function bandIn(w, h) {
    const width = Math.max(16, Math.floor(Math.min(w, h * 16 / 9)));
    return { width, height: Math.max(9, Math.floor(width * 9 / 16)) };
  }

  // The canvas keeps its own size (the display mode's, bars and all, or the fitted band) and is
  // scaled into the window, its proportions kept: black bars where they differ.
  function fitCanvas() {
    const canvas = $("canvas");
    if (!canvas.width || !canvas.height) return;
    const scale = Math.min(window.innerWidth / canvas.width, window.innerHeight / canvas.height);
    canvas.style.width = Math.floor(canvas.width * scale) + "px";
    canvas.style.height = Math.floor(canvas.height * scale) + "px";
  }
  window.addEventListener("resize", fitCanvas);

  let runMode = "fit";  // the display choice of the run, for its links
  // Where the last run left the clock and whether it was paused, for "resume at".
  let leftAt = null;

  function go(event) {
    event.preventDefault();
    start(startMs, startPaused);
  }

  function start(atMs, paused) {
    if (page.state !== "ready" && page.state !== "ended") return;
    page.goMs = performance.now();
    page.firstFrameMs = null;
    // sound may start only here, in the click; the page keeps one context, silent between runs
    try {
      if (!Module.morvaneAudio) Module.morvaneAudio = { ctx: new AudioContext({ latencyHint: "interactive" }) };
      Module.morvaneAudio.ctx.resume();
    } catch (e) {
      Module.morvaneAudio = null;
      notice("Web Audio: " + e.message + " (the music plays silently)", "warn");
    }
    wantFullscreen = $("fullscreen").checked;
    if (wantFullscreen && document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
    $("launch").hidden = true;
    $("stage").hidden = false;
    if (music) {
      const at = Module.ccall("web_music_frames", "number", ["string", "number", "number"],
                              [kMusicPath, music.frames, music.rate]);
      if (at) Module.HEAP16.set(music.samples, at >> 1);
    }
    const modeValue = $("mode").value;
    const fit = modeValue === "fit";
    // in full screen the window is the screen, once the browser has switched
    const ratio = window.devicePixelRatio || 1;
    const size = wantFullscreen ? bandIn(screen.width * ratio, screen.height * ratio)
                                : bandIn(window.innerWidth * ratio, window.innerHeight * ratio);
    page.state = "starting";
    const failed = Module.ccall("web_start", "number",
      ["number", "number", "number", "number", "number", "number", "number", "number", "number"],
      [fit ? kFitWindow : Number(modeValue), size.width, size.height, Number($("fsaa").value),
       wantFullscreen ? 1 : 0, $("sound").checked ? 1 : 0, atMs, paused ? 1 : 0, keepImages ? 1 : 0]);
    fitCanvas();
    $("canvas").focus();
    if (failed) return finish("failed");
    runMode = modeValue;
    bar.begin();
  }

  function finish(why) {
    page.ended = why;
    leftAt = why === "failed" ? null : { ms: Module._web_clock(), paused: !!Module._web_paused() };
    page.state = why === "failed" ? "failed" : "ended";
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    if (Module.morvaneAudio && Module.morvaneAudio.ctx) Module.morvaneAudio.ctx.suspend();
    bar.end();
    $("stage").hidden = true;
    $("launch").hidden = false;
    document.title = "Morvane";
    status(why === "end" ? "The demo ended." : why === "escape" ? "Left with Escape." : "The demo could not start.");
    if (why !== "failed") page.state = "ended";
    // the end offers the start again; Escape also where it was, as it was
    const resumable = leftAt && leftAt.ms < kDemoEndMs;
    $("go").hidden = $("from").hidden = !!leftAt;
    $("again").hidden = !leftAt;
    $("resume").hidden = !resumable;
    if (resumable) $("resume").textContent = "resume at " + clockText(leftAt.ms) + (leftAt.paused ? ", paused" : "");
    if (leftAt) $(resumable ? "resume" : "restart").focus();
  }
  $("resume").addEventListener("click", () => start(leftAt.ms, leftAt.paused));
  $("restart").addEventListener("click", () => start(0, false));

  // Escape that the browser takes for leaving full screen never reaches the engine: leaving full
  // screen while the demo plays is Escape, unless the bar's button left it.
  let leavingFullscreen = false;
  document.addEventListener("fullscreenchange", () => {
    if (!document.fullscreenElement && !leavingFullscreen && Module._web_running && Module._web_running()) {
      Module._web_escape();
    }
    if (!document.fullscreenElement) leavingFullscreen = false;
    bar.update(true);
    setTimeout(fitCanvas, 0);
  });

  // --- the control bar while playing ---
  const kSceneNames = { tree: "the tree", tunnel: "the tunnel", octopus: "the octopus", tetras: "the tetrahedra",
                        medusas: "the jellyfish", kernel: "the kernel", creditos: "the credits" };
  const kBarStillMs = 3000;  // the bar fades after this long without a move, a tap or a key
  const bar = {
    scenes: [],        // { name, title, start, end } from the engine's table
    hideTimer: 0,
    frame: 0,          // the animation frame that keeps the bar's time
    dragging: null,    // a drag of the seek bar: { wasPaused }
    muted: false,
    shownText: "",

    begin() {
      if (!this.scenes.length) this.makeMarks();
      this.hide();
      this.applySound();
      const loop = () => { this.update(false); this.frame = requestAnimationFrame(loop); };
      this.frame = requestAnimationFrame(loop);
    },
    end() {
      cancelAnimationFrame(this.frame);
      clearTimeout(this.hideTimer);
      this.hide();
      this.dragging = null;
      $("keys").hidden = true;
    },
    makeMarks() {
      const table = Module.UTF8ToString(Module._web_scenes()).trim().split("\n");
      for (const line of table) {
        const [name, start, end] = line.split(" ");
        const scene = { name, title: kSceneNames[name] || name, start: Number(start), end: Number(end) };
        this.scenes.push(scene);
        const mark = document.createElement("button");
        mark.type = "button";
        mark.dataset.scene = name;
        mark.style.left = (100 * scene.start / kDemoEndMs) + "%";
        mark.title = scene.title + ", " + clockText(scene.start);
        mark.setAttribute("aria-label", "Go to " + scene.title + ", " + clockText(scene.start));
        mark.addEventListener("click", () => { seekTo(scene.start); this.poke(); });
        $("marks").appendChild(mark);
      }
    },
    show() {
      $("bar").classList.add("shown");
      $("stage").classList.remove("idle");
      this.update(true);
    },
    hide() {
      $("bar").classList.remove("shown");
      $("stage").classList.add("idle");
      $("said").textContent = "";
    },
    // Something moved: the bar shows, and fades after a while of stillness unless held (the
    // pointer on it, a keyboard focus in it, a drag, the list of keys).
    poke() {
      this.show();
      clearTimeout(this.hideTimer);
      this.hideTimer = setTimeout(() => this.fadeWhenStill(), kBarStillMs);
    },
    fadeWhenStill() {
      const focused = document.activeElement;
      const held = $("bar").matches(":hover") || this.dragging || !$("keys").hidden ||
                   ($("bar").contains(focused) && focused.matches(":focus-visible"));
      if (held) this.hideTimer = setTimeout(() => this.fadeWhenStill(), kBarStillMs);
      else this.hide();
    },
    update(force) {
      if (!Module._web_running || !Module._web_running()) return;
      const ms = Module._web_clock(), paused = !!Module._web_paused();
      const scene = this.scenes.find((s) => ms >= s.start && ms <= s.end);
      const text = clockText(Math.min(ms, kDemoEndMs)) + "|" + (scene ? scene.title : "") + "|" + paused + "|" +
                   !!document.fullscreenElement + "|" + this.muted;
      if (!this.dragging) $("seek").value = String(ms);
      if (text === this.shownText && !force) return;
      this.shownText = text;
      $("time").textContent = clockText(Math.min(ms, kDemoEndMs));
      $("scene").textContent = scene ? " · " + scene.title : "";
      $("seek").setAttribute("aria-valuetext", clockText(Math.min(ms, kDemoEndMs)) + (scene ? ", " + scene.title : ""));
      $("play").textContent = paused ? "Play" : "Pause";
      $("play").setAttribute("aria-label", paused ? "Play" : "Pause");
      $("full").textContent = document.fullscreenElement ? "Leave full screen" : "Full screen";
      $("full").setAttribute("aria-pressed", String(!!document.fullscreenElement));
      $("mute").textContent = this.muted ? "Sound off" : "Sound on";
      $("mute").setAttribute("aria-pressed", String(this.muted));
    },
    // The sound's gain as the bar has it (the engine makes the gain at each start-up).
    applySound() {
      const audio = Module.morvaneAudio;
      const gain = audio && audio.gain ? audio.gain.gain : null;
      $("mute").disabled = !gain;
      if (!gain) { $("mute").title = "The demo plays without sound"; return; }
      if (audio.volume === undefined) audio.volume = gain.value;
      gain.value = this.muted ? 0 : audio.volume;
    },
    say(text) {
      $("said").textContent = text;
      this.poke();
    },
  };

  function seekTo(ms) {
    Module._web_seek(Math.max(0, Math.min(kDemoEndMs, Math.round(ms))));
    bar.update(true);
  }

  // The address of the frame shown: its clock, paused when paused, the run's display row.
  function momentLink() {
    const query = new URLSearchParams();
    query.set("t", String(Module._web_clock()));
    if (Module._web_paused()) query.set("paused", "1");
    if (runMode !== "fit") query.set("mode", runMode);
    return location.origin + location.pathname + "?" + query.toString();
  }

  $("play").addEventListener("click", () => { Module._web_set_paused(Module._web_paused() ? 0 : 1); bar.update(true); bar.poke(); });
  $("mute").addEventListener("click", () => { bar.muted = !bar.muted; bar.applySound(); bar.update(true); bar.poke(); });
  $("full").addEventListener("click", () => {
    if (document.fullscreenElement) {
      leavingFullscreen = true;
      document.exitFullscreen().catch(() => { leavingFullscreen = false; });
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch((e) => bar.say("Full screen is not allowed here: " + e.message));
    }
    bar.poke();
  });
  $("link").addEventListener("click", () => {
    // paused, the picture becomes the exact seek's frame of its clock, the one the link opens at
    // (a play's frames come at the machine's pace, and a scene that follows the music's level
    // carries what it met on the way)
    if (Module._web_paused()) seekTo(Module._web_clock());
    const link = momentLink();
    page.lastLink = link;
    const shown = () => bar.say("Link to this moment: " + link);
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(link).then(() => bar.say("Copied: " + link), (e) => { page.copyError = String(e); shown(); });
    } else {
      shown();
    }
  });
  function toggleKeys() {
    $("keys").hidden = !$("keys").hidden;
    $("help").setAttribute("aria-expanded", String(!$("keys").hidden));
    if (!$("keys").hidden) $("keys-close").focus();
    bar.poke();
  }
  $("help").addEventListener("click", toggleKeys);
  $("keys-close").addEventListener("click", () => { toggleKeys(); $("help").focus(); });

  // The seek bar: a drag pauses and the picture follows each exact seek; at its release the play
  // goes on if it was playing. Its keys are the demo's (the engine takes them): it does not move
  // by itself.
  $("seek").addEventListener("input", () => {
    if (!bar.dragging) {
      bar.dragging = { wasPaused: !!Module._web_paused() };
      Module._web_set_paused(1);
    }
    seekTo(Number($("seek").value));
    bar.poke();
  });
  $("seek").addEventListener("change", () => {
    if (!bar.dragging) return;
    const { wasPaused } = bar.dragging;
    bar.dragging = null;
    seekTo(Number($("seek").value));
    if (!wasPaused) Module._web_set_paused(0);
    bar.poke();
  });

  // A move of the mouse, a tap or a click on the picture shows the bar.
  $("stage").addEventListener("pointermove", (e) => { if (e.pointerType === "mouse") bar.poke(); });
  $("stage").addEventListener("pointerdown", () => bar.poke());
  $("bar").addEventListener("focusin", () => bar.poke());

  // Keys while playing. This listener comes before the engine's (both on the window, capturing):
  // a key that a focused control of the bar uses itself (Space or Enter on a button, Tab to move
  // between them, which also shows the bar) does not reach the engine; the seek bar leaves its
  // keys to the engine; "?" shows the list of keys, Escape closes it; the keys the demo takes do
  // not scroll the page.
  const kControlKeys = [" ", "Enter", "Tab"];
  const kDemoKeys = [" ", "ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Home", "End", "PageUp", "PageDown"];
  for (const type of ["keydown", "keypress", "keyup"]) {
    window.addEventListener(type, (e) => {
      if ($("stage").hidden) return;
      const target = e.target;
      const onControl = target instanceof HTMLButtonElement || target instanceof HTMLInputElement;
      if (type === "keydown" && e.key === "Tab") bar.poke();  // the bar's controls become reachable
      if (e.key === "Escape" && !$("keys").hidden) {  // closes the list of keys first
        if (type === "keydown") toggleKeys();
        e.stopImmediatePropagation();
        return;
      }
      if (e.key === "?") {
        if (type === "keydown") toggleKeys();
        e.stopImmediatePropagation();
        return;
      }
      if (e.key === "Tab" || (onControl && target.id !== "seek" && kControlKeys.includes(e.key))) {
        e.stopImmediatePropagation();
        return;
      }
      if (type === "keydown" && kDemoKeys.includes(e.key)) e.preventDefault();
    }, { capture: true, passive: false });
  }

  $("choices").addEventListener("submit", go);

  // --- what the tests read ---
  page.probe = () => {
    const at = Module._malloc(2 * 512 * 4);
    const position = Module._web_music_position();
    Module._web_spectrum(at);
    Module._web_spectrum_at(position, at + 512 * 4);
    const values = Module.HEAPF32.slice(at >> 2, (at >> 2) + 1024);
    Module._free(at);
    const audio = Module.morvaneAudio;
    return {
      clock: Module._web_clock(), position, output: Module.UTF8ToString(Module._web_output_name()),
      contextTime: audio && audio.ctx ? audio.ctx.currentTime : null,
      spectrum: Array.from(values.subarray(0, 512)), spectrumAt: Array.from(values.subarray(512)),
    };
  };
  page.seek = (ms) => Module._web_seek(ms);  // an exact seek, drawn at the next frame
  page.framesDrawn = () => Module._web_frames();
  page.startupSteps = () => Module.UTF8ToString(Module._web_startup_report());
  page.spectrumAt = (ms) => {
    const at = Module._malloc(512 * 4);
    Module._web_spectrum_at(ms, at);
    const values = Array.from(Module.HEAPF32.subarray(at >> 2, (at >> 2) + 512));
    Module._free(at);
    return values;
  };
  // A decoded image's bytes where the page can compare them (a copy out of the module's memory).
  page.imageBytes = (name) => {
    const sizes = Module._malloc(8);
    const at = Module.ccall("web_image", "number", ["string", "number", "number"], [name, sizes, sizes + 4]);
    let result = null;
    if (at) {
      const width = Module.HEAP32[sizes >> 2], height = Module.HEAP32[(sizes >> 2) + 1];
      result = { width, height, rgba: Module.HEAPU8.slice(at, at + width * height * 4) };
    }
    Module._free(sizes);
    return result;
  };
  // The canvas as the engine left it after its next frame: width, height and RGBA rows bottom
  // first, as the GL reads them (render-frames' PNGs are top first).
  page.readCanvas = () => new Promise((resolve) => {
    Module.morvanePage.readback = (width, height, pixels) => resolve({ width, height, base64: bytesToBase64(pixels) });
    Module._web_request_readback();
  });

  function bytesToBase64(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }

  const script = document.createElement("script");
  script.src = "morvane.js";
  script.onerror = () => { notice("morvane.js could not be loaded", "error"); page.state = "failed"; };
  document.body.appendChild(script);
  load().catch((e) => {
    if (loading.signal.aborted) return;  // no WebGL 2: said
    notice("Loading failed: " + e.message, "error");
    page.state = "failed";
    $("loading").hidden = true;
  });
})();
